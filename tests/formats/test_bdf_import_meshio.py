"""Meshes imported from gmsh's thermal bulk-data decks against meshio's reading
of the same decks: node ids and coordinates, element ids and connectivity.

The importer runs in the C++ test binary (BdfFixtureDecks.DumpImportedMesh),
which dumps the imported mesh to a text file named by an environment variable.
"""
import os
import subprocess
from pathlib import Path

import meshio
import numpy as np
import pytest

FIXTURES = Path(os.environ.get("VELOSTRA_SOURCE_DIR", Path(__file__).resolve().parents[2])) / "tests" / "fixtures"
DECKS = ["%s_%s_thermal.bdf" % (g, f) for g in ("ring_hex", "ring_tet", "box_hex") for f in ("free", "small")]


def import_with_velostra(deck, dump):
    env = dict(os.environ, VELOSTRA_BDF_DECK=str(deck), VELOSTRA_BDF_DUMP=str(dump))
    run = subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=BdfFixtureDecks.DumpImportedMesh"],
                         env=env, capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    nodes, elements = {}, {}
    for line in dump.read_text().splitlines():
        kind, ident, *rest = line.split()
        if kind == "node":
            nodes[int(ident)] = [float(v) for v in rest]
        else:
            elements[int(ident)] = [int(v) for v in rest[1:]]
    return nodes, elements


def meshio_elements(reference):
    expected = {}
    for block, ids in zip(reference.cells, reference.cells_id):
        assert block.type in ("tetra", "hexahedron")
        for eid, row in zip(ids, block.data):
            expected[int(eid)] = reference.points_id[row].tolist()
    return expected


def test_large_field_deck_matches_meshio_on_the_small_field_export(tmp_path):
    """gmsh's field format 2 continues its element cards on lines with a
    blank name field, which meshio does not join; the same mesh exported in
    small field (with markers) is meshio's reference: the same elements on
    the same grids, coordinates to the small field's five digits."""
    nodes, elements = import_with_velostra(FIXTURES / "ring_hex_large_thermal.bdf", tmp_path / "dump.txt")
    reference = meshio.read(FIXTURES / "ring_hex_small_thermal.bdf", file_format="nastran")
    assert sorted(nodes) == sorted(reference.points_id.tolist())
    ours = np.array([nodes[i] for i in reference.points_id])
    np.testing.assert_allclose(ours, reference.points, atol=2e-5)
    assert elements == meshio_elements(reference)


@pytest.mark.parametrize("deck", DECKS)
def test_import_matches_meshio(deck, tmp_path):
    nodes, elements = import_with_velostra(FIXTURES / deck, tmp_path / "dump.txt")
    reference = meshio.read(FIXTURES / deck, file_format="nastran")

    assert sorted(nodes) == sorted(reference.points_id.tolist())
    ours = np.array([nodes[i] for i in reference.points_id])
    np.testing.assert_array_equal(ours, reference.points)

    expected = {}
    for block, ids in zip(reference.cells, reference.cells_id):
        assert block.type in ("tetra", "hexahedron")
        for eid, row in zip(ids, block.data):
            expected[int(eid)] = reference.points_id[row].tolist()
    assert elements == expected
