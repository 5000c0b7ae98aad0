"""Consistency of the committed mesh fixtures and of the ring example mesh.

The bulk-data decks are read with a small reader of their own here and compared
with gmsh's .msh export read by meshio; volumes and orientations are checked
with plain numpy geometry.
"""
import json
from pathlib import Path

import meshio
import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "fixtures"
RING = ROOT / "ThermalExample" / "ring"

NODE_COUNT = {"CHEXA": 8, "CTETRA": 4}
MESHIO_TYPE = {"CHEXA": "hexahedron", "CTETRA": "tetra"}


def bulk_fields(line):
    line = line.split("$", 1)[0].rstrip("\n")
    if "," in line:
        fields = [f.strip() for f in line.split(",")]
        if line.rstrip().endswith(","):
            fields.pop()
    else:
        fields = [line[:8].strip()] + [line[i:i + 8].strip() for i in range(8, len(line), 8)]
    while fields and not fields[-1]:
        fields.pop()
    return fields


def read_deck(path):
    """Cards (field lists, continuations joined) inside BEGIN BULK ... ENDDATA; None if no BEGIN BULK."""
    cards, in_bulk, seen_bulk = [], False, False
    for raw in path.read_text().splitlines():
        text = raw.strip()
        if not text or text.startswith("$"):
            continue
        if text.upper().startswith("BEGIN BULK"):
            in_bulk = seen_bulk = True
            continue
        if text.upper().startswith("ENDDATA"):
            break
        if text[0] in "+*" and cards:
            cards[-1].extend(bulk_fields(raw)[1:])
            continue
        cards.append(bulk_fields(raw))
    return cards, seen_bulk


def read_deck_without_bulk_line(path):
    """gmsh's own export has no BEGIN BULK line: read every card."""
    cards = []
    for raw in path.read_text().splitlines():
        s = raw.strip()
        if not s or s.startswith("$") or s.upper().startswith("ENDDATA"):
            continue
        if s[0] in "+*" and cards:
            cards[-1].extend(bulk_fields(raw)[1:])
        else:
            cards.append(bulk_fields(raw))
    return cards


def grids_and_elements(cards):
    grids, elements = {}, []
    for c in cards:
        name = c[0].upper()
        if name == "GRID":
            assert c[2] in ("", "0")
            grids[int(c[1])] = np.array([float(v) for v in c[3:6]])
        elif name in NODE_COUNT:
            ids = [int(v) for v in c[3:] if v.lstrip("-").isdigit()]
            elements.append((name, int(c[1]), int(c[2]), ids[:NODE_COUNT[name]]))
    return grids, elements


def tet_volume(p):
    return np.linalg.det(np.array([p[1] - p[0], p[2] - p[0], p[3] - p[0]])) / 6.0


def hex_volume(p):
    # Split into 6 tetrahedra around the diagonal 0-6 (exact for planar faces).
    return sum(tet_volume([p[0], p[a], p[b], p[6]])
               for a, b in ((1, 2), (2, 3), (3, 7), (7, 4), (4, 5), (5, 1)))


def element_volume(name, p):
    return hex_volume(p) if name == "CHEXA" else tet_volume(p)


GEOMETRIES = ["ring_hex", "ring_tet", "box_hex"]


@pytest.mark.parametrize("name", GEOMETRIES)
@pytest.mark.parametrize("fmt", ["free", "small"])
def test_bdf_export_matches_msh_reference(name, fmt):
    mesh = meshio.read(FIXTURES / (name + ".msh"))
    grids, elements = grids_and_elements(read_deck_without_bulk_line(FIXTURES / ("%s_%s.bdf" % (name, fmt))))

    assert sorted(grids) == list(range(1, len(mesh.points) + 1))
    coords = np.array([grids[i] for i in sorted(grids)])
    # Fixed 8-column fields keep about five significant digits.
    np.testing.assert_allclose(coords, mesh.points, atol=2e-5)

    kind = MESHIO_TYPE[elements[0][0]]
    reference = np.concatenate([block.data for block in mesh.cells if block.type == kind])
    connectivity = np.array([ids for _, _, _, ids in elements]) - 1
    np.testing.assert_array_equal(connectivity, reference)
    assert [eid for _, eid, _, _ in elements] == list(range(1, len(elements) + 1))
    assert {pid for _, _, pid, _ in elements} == {1}
    for block in mesh.cells:
        assert block.type == kind


@pytest.mark.parametrize("name", GEOMETRIES)
@pytest.mark.parametrize("fmt", ["free", "small"])
def test_thermal_deck_adds_bulk_line_property_material_and_heat(name, fmt):
    cards, seen_bulk = read_deck(FIXTURES / ("%s_%s_thermal.bdf" % (name, fmt)))
    assert seen_bulk
    grids, elements = grids_and_elements(cards)
    plain = grids_and_elements(read_deck_without_bulk_line(FIXTURES / ("%s_%s.bdf" % (name, fmt))))
    assert grids.keys() == plain[0].keys()
    assert elements == plain[1]

    by_name = {}
    for c in cards:
        by_name.setdefault(c[0].upper(), []).append(c)
    assert by_name["PSOLID"] == [["PSOLID", "1", "1", "0"]]
    assert [float(v) for v in by_name["MAT4"][0][1:5]] == [1, 25.0, 460.0, 7650.0]

    qvol = {}
    for c in by_name["QVOL"]:
        assert c[1] == "1" and c[3] == ""
        for e in c[4:]:
            assert int(e) not in qvol
            qvol[int(e)] = float(c[2])
    assert sorted(qvol) == [eid for _, eid, _, _ in elements]
    assert set(qvol.values()) == {2.0e5}

    volumes = [element_volume(n, [grids[i] for i in ids]) for n, _, _, ids in elements]
    assert min(volumes) > 0
    if name == "ring_hex":
        # 12 chords around the circle: the annulus between two 12-gons.
        polygon = 0.5 * 12 * np.sin(2 * np.pi / 12) * (0.08 ** 2 - 0.05 ** 2) * 0.04
        assert sum(volumes) == pytest.approx(polygon, rel=1e-4)
    elif name == "ring_tet":
        # Chords cut both circles: the bore gains what the outside loses, roughly.
        exact = np.pi * (0.08 ** 2 - 0.05 ** 2) * 0.04
        assert sum(volumes) == pytest.approx(exact, rel=0.02)
    else:
        assert sum(volumes) == pytest.approx(0.03 * 0.02 * 0.01, rel=1e-6)


def test_cube_deck_has_48_positive_tetrahedra_with_qvol():
    cards, seen_bulk = read_deck(FIXTURES / "cube_tet_qvol.bdf")
    assert seen_bulk
    grids, elements = grids_and_elements(cards)
    assert len(grids) == 27 and len(elements) == 48
    volumes = [tet_volume([grids[i] for i in ids]) for _, _, _, ids in elements]
    np.testing.assert_allclose(volumes, 1.0 / 48.0, rtol=1e-12)
    qvol = {int(e): float(c[2]) for c in cards if c[0] == "QVOL" for e in c[4:]}
    assert sorted(qvol) == list(range(1, 49))
    assert sum(qvol[e] * v for e, v in zip(range(1, 49), volumes)) == pytest.approx(1000.0)


def read_ormel(path):
    counts = {204: 4, 308: 8}
    nodes, elements, section, pending = {}, [], None, None
    for line in path.read_text().splitlines():
        if line.startswith("GRID"):
            section = "grid"
        elif line.startswith("CONC"):
            section = "conc"
        elif line.split() == ["-1"]:
            section = None
        elif section == "grid":
            f = line.split()
            nodes[int(f[0])] = np.array([float(v) for v in f[1:4]])
        elif section == "conc":
            ints = [int(v) for v in line.split()]
            if pending is None:
                pending = [ints[0], ints[1], ints[2], ints[3:]]
            else:
                pending[3].extend(ints)
            if len(pending[3]) == counts[pending[1]]:
                elements.append(tuple(pending))
                pending = None
    assert pending is None
    return nodes, elements


HEX_FACES = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (3, 7, 6, 2), (0, 4, 7, 3)]


def test_ring_example_mesh_geometry_and_boundary_groups():
    nodes, elements = read_ormel(RING / "ring.orm")
    assert len(nodes) == 1680
    hexes = [e for e in elements if e[1] == 308]
    quads = [e for e in elements if e[1] == 204]
    assert len(hexes) == 1152 and {e[2] for e in hexes} == {1}
    assert len({e[0] for e in elements}) == len(elements)

    volume = 0.0
    faces = {}
    for _, _, _, ids in hexes:
        p = np.array([nodes[i] for i in ids])
        # Positive orientation: det J at the centre of the trilinear map.
        jac = np.array([(p[1] + p[2] + p[5] + p[6] - p[0] - p[3] - p[4] - p[7]) / 4,
                        (p[2] + p[3] + p[6] + p[7] - p[0] - p[1] - p[4] - p[5]) / 4,
                        (p[4] + p[5] + p[6] + p[7] - p[0] - p[1] - p[2] - p[3]) / 4])
        assert np.linalg.det(jac) > 0
        volume += hex_volume(p)
        centre = p.mean(axis=0)
        for f in HEX_FACES:
            key = frozenset(ids[i] for i in f)
            faces.setdefault(key, []).append(centre)
    n = 48
    polygon = 0.5 * n * np.sin(2 * np.pi / n) * (0.08 ** 2 - 0.05 ** 2) * 0.04
    assert volume == pytest.approx(polygon, rel=1e-6)

    groups = {11: 0.05, 12: 0.08}
    for _, _, prop, ids in quads:
        p = np.array([nodes[i] for i in ids])
        assert np.allclose(np.hypot(p[:, 0], p[:, 1]), groups[prop], atol=1e-7)
        owners = faces[frozenset(ids)]
        assert len(owners) == 1
        normal = np.cross(p[1] - p[0], p[3] - p[0])
        assert normal @ (p.mean(axis=0) - owners[0]) > 0
    assert sorted(e[2] for e in quads) == [11] * 192 + [12] * 192


def test_ring_example_input_names_mesh_and_groups():
    doc = json.loads((RING / "input_sample_3D_ring.json").read_text())
    assert doc["metaData"]["type"] == "VelostraInput"
    assert doc["10_1_Input_Files"]["MESH_FILE"] == "ring.orm"
    smats = {kind: src["SMAT_ID"] for entry in doc["17_Field_Source"]
             for kind, src in entry.items() if "SMAT_ID" in src}
    assert smats == {"TPOTSUF": 11, "TCONV": 12}
