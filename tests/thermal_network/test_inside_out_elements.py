"""An element numbered inside out (its top and bottom swapped, det J < 0 at
every point) names the same body as its mirror numbering: the run renumbers
it where the mesh is read, says so once in `check`, and every report equals
the correctly numbered mesh's, on hexahedra, tetrahedra and wedges of first
and second order; the default ring example with one bore or one outer
element mirrored reports what the example reports."""
import csv
import math
import shutil
import subprocess
import os
import sys
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE))
import structured_meshes as meshes  # noqa: E402
from main_run import run_document  # noqa: E402
from ormel_text import ormel_records, write_ormel  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402
from vtk_grid import array, read_grid  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
RENUMBERED = ("preprocess: {} volume elements numbered inside out (det J < 0 at every Gauss point) are renumbered "
              "as their mirror images")
REPORTS = ["boundary_heat_flux_by_group.csv", "thermal_fem_boundary_heat.csv", "thermal_global_heat_balance.csv",
           "thermal_fem_volume_heat.csv"]

# The same element listed as its mirror image, by ORMEL code: the node at
# position k of the mirrored list is the one at MIRROR[code][k] of the
# written list (top and bottom swapped; a tetrahedron's second and third
# corners, with their mid-side nodes).
MIRROR = {
    308: [4, 5, 6, 7, 0, 1, 2, 3],
    320: list(range(12, 20)) + [8, 9, 10, 11] + list(range(0, 8)),
    304: [0, 2, 1, 3],
    310: [0, 5, 4, 3, 2, 1, 6, 8, 7, 9],
    306: [3, 4, 5, 0, 1, 2],
    315: list(range(9, 15)) + [6, 7, 8] + list(range(0, 6)),
}


def mirrored(elements, chosen):
    """The elements with the volume elements at the chosen positions mirrored."""
    out = list(elements)
    for k in chosen:
        code, prop, ids = out[k][-3:]
        out[k] = out[k][:-3] + (code, prop, [ids[m] for m in MIRROR[int(code)]])
    return out


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def assert_same_reports(directory, reference, rel=1e-9):
    for name in REPORTS:
        got, want = rows(directory / name), rows(reference / name)
        assert len(got) == len(want), name
        for g, w in zip(got, want):
            assert g.keys() == w.keys()
            for key in w:
                try:
                    value = float(w[key])
                except ValueError:
                    assert g[key] == w[key], (name, key)
                    continue
                assert float(g[key]) == pytest.approx(value, rel=rel, abs=1e-9), (name, key)
    t = array(read_grid(directory / "thermal_result.vtk").GetPointData(), "temperature")
    t0 = array(read_grid(reference / "thermal_result.vtk").GetPointData(), "temperature")
    assert np.abs(t - t0).max() <= 1e-9 * np.abs(t0).max()


def slab_run(directory, cells, order, mirror_every):
    """A slab of 4 x 2 x 2 cells held at 20 on x = 0, a film of 50 W/(m^2 K)
    to 20 on x = 1 and 1e4 W/m^3 inside; every mirror_every-th volume
    element mirrored (none for 0)."""
    directory.mkdir(parents=True)
    write = meshes.write_ormel

    def write_mirrored(path, nodes, elements, **options):
        volumes = [k for k, e in enumerate(elements) if e[0] in MIRROR]
        chosen = volumes[::mirror_every] if mirror_every else []
        write(path, nodes, mirrored(elements, chosen), **options)
        return len(chosen)

    counted = []
    meshes.write_ormel = lambda *a, **k: counted.append(write_mirrored(*a, **k))
    try:
        meshes.write_slab(directory / "mesh.orm", cells, (4, 2, 2), order=order)
    finally:
        meshes.write_ormel = write
    doc = thermal_document("mesh.orm", 10.0, [
        {"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": meshes.NEAR, "POT_OR_CHARGE": 1, "TIME_ID": 1}},
        {"TCONV": {"SERIES_ID": 2, "SMAT_ID": meshes.FAR, "H": 50.0, "T_INF": 20.0}},
        {"TPOTVOL": {"SERIES_ID": 3, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}}],
        [(1, 20.0), (2, 1e4)], tolerance=1e-12)
    done = run_document(directory, doc)
    return counted[0], done


@pytest.mark.parametrize("order", [1, 2])
@pytest.mark.parametrize("cells", ["hexahedra", "tetrahedra", "wedges"])
def test_mirrored_elements_give_the_correctly_numbered_meshs_reports(tmp_path, cells, order):
    _, plain = slab_run(tmp_path / "plain", cells, order, 0)
    count, done = slab_run(tmp_path / "mirrored", cells, order, 3)
    assert count > 0
    assert done.stderr == plain.stderr == ""
    check = (tmp_path / "mirrored" / "check").read_text()
    assert check.count(RENUMBERED.format(count)) == 1
    assert "inside out" not in (tmp_path / "plain" / "check").read_text()
    assert_same_reports(tmp_path / "mirrored", tmp_path / "plain")


def ring_with_mirrored_element(directory, radius):
    """The default ring example with its first hexahedron that has a node on
    the given radius mirrored."""
    shutil.copytree(RING, directory)
    nodes, elements = ormel_records((RING / "ring.orm").read_text().splitlines())
    r = {nid: math.hypot(float(x), float(y)) for nid, x, y, _ in nodes}
    k = next(k for k, (_, code, _, ids) in enumerate(elements)
             if code == "308" and any(abs(r[i] - radius) < 1e-9 for i in ids))
    elements = [(int(code), int(prop), [int(i) for i in ids]) for _, code, prop, ids in mirrored(elements, [k])]
    write_ormel(directory / "ring.orm", [(int(n), float(x), float(y), float(z)) for n, x, y, z in nodes], elements,
                coordinate="%.17e")
    return subprocess.run([MAIN, "input_sample_3D_ring.json", str(directory)], cwd=directory, capture_output=True,
                          text=True, timeout=300)


def test_the_ring_with_a_mirrored_bore_or_outer_element_reports_as_the_example(tmp_path):
    plain = subprocess.run([MAIN, "input_sample_3D_ring.json", str(tmp_path / "plain")],
                           cwd=shutil.copytree(RING, tmp_path / "plain"), capture_output=True, text=True, timeout=300)
    assert plain.returncode == 0 and plain.stderr == ""
    groups = {r["boundary_group_id"]: r for r in rows(tmp_path / "plain" / "boundary_heat_flux_by_group.csv")}
    # The example's figures (the bore and the outer film, heat out and area).
    assert float(groups["11"]["total_heat_out"]) == pytest.approx(75.120, abs=5e-4)
    assert float(groups["11"]["total_area"]) == pytest.approx(1.25574e-2, rel=1e-5)
    assert float(groups["12"]["total_heat_out"]) == pytest.approx(22.6184, abs=5e-5)
    assert float(groups["12"]["total_area"]) == pytest.approx(2.00918e-2, rel=1e-5)
    for name, radius in (("bore", 0.05), ("outer", 0.08)):
        done = ring_with_mirrored_element(tmp_path / name, radius)
        assert done.returncode == 0 and done.stderr == "", done.stderr
        assert (tmp_path / name / "check").read_text().count(RENUMBERED.format(1)) == 1
        assert_same_reports(tmp_path / name, tmp_path / "plain")
