"""The full-circle expansion of a sector's modes through `main`: the same
72 degree sector of 8-node quadrilaterals (cut faces held tangentially)
placed from 0 degrees, straddling +x, from 200 degrees and about an axis
off the origin gives the same frequencies, cut-face pairs and signs, leaves
its alternating modes out (five copies cannot close them) and closes every
seam of modal_modes_cyclic_full.vtk, read by VTK's own reader. A modal run
of a model that is no sector (a whole ring, a cantilever) writes no
expansion, and leaves none of an earlier run behind. The sector straddling
+x has the modes of a plane-stress solve of the same mesh written here,
its cut faces held tangentially exactly."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.linalg
from scipy.spatial import cKDTree

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "assembly"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
import structural_models as sm  # noqa: E402
import test_modal_runs_from_input as modal  # noqa: E402
from vtk_grid import arrays, points, read_grid  # noqa: E402

SECTOR = 72.0
NT = 30  # elements around the sector
EXPANSION_FILES = ["modal_modes_cyclic_full.vtk", "modal_cyclic_full_expansion.csv"]


def sector_mesh(directory, start, axis):
    ri = modal.R - modal.H / 2

    def place(i, j, k):
        r = ri + modal.H * i / 2
        t = math.radians(start + SECTOR * j / (2 * NT))
        return (axis[0] + r * math.cos(t), axis[1] + r * math.sin(t), 0.0)

    g = sm.Grid(place)
    elements = [(208, 1, ids) for j in range(NT) for ids in modal.cell_elements(g.node, 0, 2 * j, 2, False)]
    sm.write_ormel(directory / "sector.orm", g.nodes, elements)
    return g, elements


def run_sector(directory, start, axis):
    directory.mkdir()
    sector_mesh(directory, start, axis)
    cyclic = {"ENABLED": 1, "AUTO_DETECT": 1, "AXIS_POINT": list(axis)}
    sm.run_main(directory, modal.modal_document("sector.orm", {"NUM_MODES": 6},
                                                boundary={"STRUCTURAL_CYCLIC_SECTOR_BC": cyclic}))
    return sm.read_csv(directory / "modal_cyclic_full_expansion.csv")


def seams(path, axis):
    """The expanded grid: pairs of coincident points (one per seam node),
    the largest jump of each mode across them relative to its largest
    displacement, each mode's largest displacement, and the points' angles
    about the axis."""
    grid = read_grid(path)
    xyz = points(grid)
    modes = {name: u for name, u in arrays(grid.GetPointData()).items() if name.endswith("_displacement")}
    pairs = np.array(sorted(cKDTree(xyz).query_pairs(1e-9)))
    jumps = {name: np.abs(u[pairs[:, 0]] - u[pairs[:, 1]]).max() / np.abs(u).max() for name, u in modes.items()}
    largest = {name: np.linalg.norm(u, axis=1).max() for name, u in modes.items()}
    angles = np.degrees(np.arctan2(xyz[:, 1] - axis[1], xyz[:, 0] - axis[0])) % 360.0
    return len(pairs), jumps, largest, angles


# (first cut in degrees, axis point, the detection's line). Angles are
# detected in [-180, 180): the sector from 200 degrees runs from -160.
PLACES = [
    (0.0, (0.0, 0.0), "theta_min= 0.000000 deg, theta_max= 72.000000 deg"),
    (-36.0, (0.0, 0.0), "theta_min=-36.000000 deg, theta_max= 36.000000 deg"),
    (200.0, (0.0, 0.0), "theta_min=-160.000000 deg, theta_max=-88.000000 deg"),
    (-36.0, (0.3, -0.2), "theta_min=-36.000000 deg, theta_max= 36.000000 deg"),
]


def test_the_expansion_depends_on_the_sector_not_on_where_it_lies(tmp_path):
    results = []
    for n, (start, axis, detected) in enumerate(PLACES):
        directory = tmp_path / str(n)
        rows = run_sector(directory, start, axis)
        check = (directory / "check").read_text()
        assert "STRUCTURAL_CYCLIC_SECTOR_BC: detected " + detected + ", sector= 72.000000 deg" in check
        shared, jumps, largest, angles = seams(directory / "modal_modes_cyclic_full.vtk", axis)
        results.append((rows, largest))
        # Three nodes on each cut face, paired across it; five copies.
        assert [int(r["boundary_pair_count"]) for r in rows] == [3] * 6
        assert {int(r["sector_count"]) for r in rows} == {5}
        assert shared == 5 * 3
        # The copies fill the circle: every 2.4 degrees a ray of nodes.
        rays = np.unique(np.round(angles, 6) % 360.0)
        assert len(rays) == 5 * 2 * NT
        assert np.ptp(np.diff(rays)) < 1e-5
        # An alternating mode cannot close around five copies: it is left
        # out with a line in check; every mode written joins at every seam.
        signs = [int(r["cyclic_sign"]) for r in rows]
        assert signs == [0, 1, 0, 1, 0, 1]
        written = sorted("mode_%03d_displacement" % int(r["mode_id"]) for r in rows if r["cyclic_sign"] == "1")
        assert sorted(jumps) == written
        assert max(jumps.values()) < 1e-5
        for r in rows:
            left_out = "STRUCTURAL_MODAL: mode %s (" % r["mode_id"] in check
            assert left_out == (r["cyclic_sign"] == "0")
    # The cut faces' penalty ties (1e15) round differently with the faces'
    # directions: the same sector from 0 and from 10 degrees differs by some
    # 1e-6 in its lowest frequency already.
    reference_rows, reference_largest = results[0]
    for rows, largest in results[1:]:
        assert [float(r["frequency_hz"]) for r in rows] == \
            pytest.approx([float(r["frequency_hz"]) for r in reference_rows], rel=3e-6)
        assert [r["cyclic_sign"] for r in rows] == [r["cyclic_sign"] for r in reference_rows]
        assert sorted(largest) == sorted(reference_largest)
        for name, value in largest.items():
            assert value == pytest.approx(reference_largest[name], rel=1e-5)


def quadratic_quad(a, b):
    """Shape functions of the 8-node quadrilateral (ORMEL order: corner,
    mid-side, ...) and their derivatives at (a, b)."""
    n, dn = np.zeros(8), np.zeros((8, 2))
    for k, (p, q) in enumerate([(-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0)]):
        if p and q:
            n[k] = (1 + a * p) * (1 + b * q) * (a * p + b * q - 1) / 4
            dn[k] = [p * (1 + b * q) * (2 * a * p + b * q) / 4, q * (1 + a * p) * (a * p + 2 * b * q) / 4]
        elif q:
            n[k], dn[k] = (1 - a * a) * (1 + b * q) / 2, [-a * (1 + b * q), q * (1 - a * a) / 2]
        else:
            n[k], dn[k] = (1 + a * p) * (1 - b * b) / 2, [p * (1 - b * b) / 2, -b * (1 + a * p)]
    return n, dn


def plane_stress_frequencies(g, elements, cut_angles, count):
    """The lowest frequencies of the plane-stress sector (3 x 3 Gauss
    points), the nodes at the cut angles keeping only their radial motion."""
    ids = sorted(g.nodes)
    at = {nid: i for i, nid in enumerate(ids)}
    xy = np.array([g.nodes[nid][:2] for nid in ids])
    d = modal.E / (1 - modal.NU ** 2) * np.array([[1, modal.NU, 0], [modal.NU, 1, 0], [0, 0, (1 - modal.NU) / 2]])
    gauss, weights = np.polynomial.legendre.leggauss(3)
    k, m = np.zeros((2 * len(ids),) * 2), np.zeros((2 * len(ids),) * 2)
    for _, _, nodes in elements:
        corners = xy[[at[nid] for nid in nodes]]
        dofs = np.ravel([[2 * at[nid], 2 * at[nid] + 1] for nid in nodes])
        for a, wa in zip(gauss, weights):
            for b, wb in zip(gauss, weights):
                n, dn = quadratic_quad(a, b)
                jac = dn.T @ corners
                dx = dn @ np.linalg.inv(jac).T
                da = np.linalg.det(jac) * wa * wb * modal.DEPTH
                strain = np.zeros((3, 16))
                strain[0, 0::2], strain[1, 1::2] = dx[:, 0], dx[:, 1]
                strain[2, 0::2], strain[2, 1::2] = dx[:, 1], dx[:, 0]
                shape = np.zeros((2, 16))
                shape[0, 0::2], shape[1, 1::2] = n, n
                k[np.ix_(dofs, dofs)] += strain.T @ d @ strain * da
                m[np.ix_(dofs, dofs)] += modal.RHO * shape.T @ shape * da
    kept = []
    for i, (x, y) in enumerate(xy):
        angle = math.atan2(y, x)
        if min(abs(angle - math.radians(c)) for c in cut_angles) < 1e-9:
            kept.append([(2 * i, math.cos(angle)), (2 * i + 1, math.sin(angle))])
        else:
            kept += [[(2 * i, 1.0)], [(2 * i + 1, 1.0)]]
    t = np.zeros((2 * len(ids), len(kept)))
    for column, entries in enumerate(kept):
        for row, value in entries:
            t[row, column] = value
    lam = scipy.linalg.eigh(t.T @ k @ t, t.T @ m @ t, eigvals_only=True)
    return np.sqrt(lam[:count]) / (2 * math.pi)


def test_the_straddling_sector_has_the_modes_of_its_own_plane_stress_solve(tmp_path):
    rows = run_sector(tmp_path / "sector", -36.0, (0.0, 0.0))
    g, elements = sector_mesh(tmp_path / "sector", -36.0, (0.0, 0.0))
    expected = plane_stress_frequencies(g, elements, (-36.0, 36.0), 6)
    # The penalty ties round the lowest mode at some 1e-6 (see above).
    assert [float(r["frequency_hz"]) for r in rows] == pytest.approx(list(expected), rel=3e-6)


def whole_ring(directory):
    g, elements = modal.full_ring(36, 2)
    sm.write_ormel(directory / "model.orm", g.nodes, elements)
    return modal.modal_document("model.orm", {"NUM_MODES": 3})


def cantilever(directory):
    g = sm.Grid(lambda i, j, k: (0.1 * i / 20, 0.01 * j / 2, 0.0))
    elements = [(208, 1, ids) for i in range(10) for ids in modal.cell_elements(g.node, 2 * i, 0, 2, False)]
    sm.write_ormel(directory / "model.orm", g.nodes, elements)
    clamped = [{"NODE_ID": g.ids[(0, j, 0)], "FIX_UX": 1, "FIX_UY": 1} for j in range(3)]
    return modal.modal_document("model.orm", {"NUM_MODES": 3},
                                boundary={"STRUCTURAL_DISPLACEMENT_BC": clamped})


@pytest.mark.parametrize("model", [whole_ring, cantilever])
def test_a_model_that_is_no_sector_gets_no_expansion(tmp_path, model):
    doc = model(tmp_path)
    # An earlier sector run's expansion must not pass for this model's.
    for name in EXPANSION_FILES:
        (tmp_path / name).write_text("old\n")
    sm.run_main(tmp_path, doc)
    assert (tmp_path / "modal_frequencies.csv").exists()
    assert [name for name in EXPANSION_FILES if (tmp_path / name).exists()] == []
    assert "modal_modes.vtk" in (tmp_path / "output").read_text()
    assert "cyclic" not in (tmp_path / "output").read_text()
    assert "cyclic full-circle" not in (tmp_path / "check").read_text()
