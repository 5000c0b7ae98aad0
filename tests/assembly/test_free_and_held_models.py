"""Free and held models through `main`: a static run of a model that some
rigid motion leaves free is refused, naming the motions; a modal run of a
free plane strip reports its first bending mode first (Euler-Bernoulli)
with every solver, agreeing with scipy on the engine's own K and M; the
solvers agree on cyclic sectors held by penalties; and the full-circle
expansion of sector modes is continuous at every seam."""
import math
import shutil
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.linalg
import scipy.sparse.linalg as spla

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from system_files import read_binary_matrix  # noqa: E402
import test_modal_runs_from_input as modal  # noqa: E402

E, RHO = modal.E, modal.RHO
RESIDUAL_BOUND = 1e-2
SOLVERS = [None, "SPARSE", "SPARSE_CHOLESKY"]


def strip_mesh(directory, length, height, nx):
    """A plane strip of nx 8-node elements, one through the height."""
    g = sm.Grid(lambda i, j, k: (length * i / (2 * nx), height * j / 2, 0.0))
    elements = [(208, 1, ids) for i in range(nx) for ids in modal.cell_elements(g.node, 2 * i, 0, 2, False)]
    sm.write_ormel(directory / "strip.orm", g.nodes, elements)
    return g


def static_document(boundary):
    doc = sm.structural_document("strip.orm", modal.STEEL, dict(
        {"STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": 0.01}}, **boundary))
    doc["1_Execution_Control"]["POST_PROCESSING"] = 0
    return doc


@pytest.mark.parametrize("held,reason", [
    ([], "translations x and y and rotation about z are not held: add displacement conditions"),
    ([((0, 0), {"FIX_UX": 1, "FIX_UY": 1})], "rotation about z through (0, 0, 0) is not held: add displacement conditions"),
    ([((0, 0), {"FIX_UY": 1}), ((20, 0), {"FIX_UY": 1})], "translation x is not held: add displacement conditions"),
])
def test_a_static_run_of_a_model_not_held_is_refused(tmp_path, held, reason):
    g = strip_mesh(tmp_path, 0.1, 0.01, 10)
    bc = [dict({"NODE_ID": g.ids[(i, j, 0)]}, **fix) for (i, j), fix in held]
    result = sm.run_main(tmp_path, static_document({"STRUCTURAL_DISPLACEMENT_BC": bc} if bc else {}),
                         expect_success=False)
    assert result.returncode == 255
    assert reason in result.stderr
    assert reason in (tmp_path / "check").read_text()
    assert not (tmp_path / "solution").exists()


def test_a_held_static_run_goes_on(tmp_path):
    g = strip_mesh(tmp_path, 0.1, 0.01, 10)
    bc = [{"NODE_ID": g.ids[(0, 0, 0)], "FIX_UX": 1, "FIX_UY": 1}, {"NODE_ID": g.ids[(20, 0, 0)], "FIX_UY": 1}]
    sm.run_main(tmp_path, static_document({"STRUCTURAL_DISPLACEMENT_BC": bc}))


def engine_pairs(directory, count):
    """The lowest eigenvalues of the engine's own K and M by scipy."""
    k = read_binary_matrix(directory / "system_matrices").tocsc()
    m = read_binary_matrix(directory / "mass_matrix").tocsc()
    if k.shape[0] <= 1200:
        return scipy.linalg.eigh(k.toarray(), m.toarray(), eigvals_only=True)[:count]
    return np.sort(spla.eigsh(k, k=count, M=m, sigma=-1.0, which="LM", return_eigenvectors=False))


def frequencies_and_residuals(directory):
    rows = sm.read_csv(directory / "modal_frequencies.csv")
    return (np.array([float(r["frequency_hz"]) for r in rows]), np.array([float(r["residual"]) for r in rows]))


# A free strip: its three rigid motions (kept out, one check line each) are
# no modes; the first mode reported is the first free-free bending mode,
# (beta L)^2 / (2 pi L^2) sqrt(E I / (rho A)) with beta L = 4.7300, and the
# modes are scipy's 4th to 6th on the same K and M. Slender strips put
# lambda_max / lambda_1 near 1e13: scipy's dense solve of the whole pair
# resolves lambda_1 only to about eps lambda_max (7e-5 of the frequency at
# 2 m), and every solver's shapes carry relative residuals of eps times
# that ratio.
@pytest.mark.parametrize("length,nx", [(1.0, 100), (2.0, 40)])
@pytest.mark.parametrize("solver", SOLVERS)
def test_a_free_strip_reports_its_first_bending_mode_first(tmp_path, length, nx, solver):
    height = 0.002
    strip_mesh(tmp_path, length, height, nx)
    sm.run_main(tmp_path, modal.modal_document("strip.orm", {"NUM_MODES": 3, "SOLVER": solver}))
    f, residual = frequencies_and_residuals(tmp_path)
    beam = 4.7300407448 ** 2 / (2 * math.pi * length ** 2) * math.sqrt(E * height ** 2 / (12 * RHO))
    assert f[0] == pytest.approx(beam, rel=1e-2)
    reference = np.sqrt(engine_pairs(tmp_path, 6)[3:]) / (2 * math.pi)
    assert f == pytest.approx(reference, rel=1e-4)
    assert np.all(residual < RESIDUAL_BOUND)
    check = (tmp_path / "check").read_text()
    assert check.count("STRUCTURAL_MODAL: rigid-body mode dropped, frequency=") == 3
    assert "free rigid motions kept out of the eigenproblem: translations x and y and rotation about z" in check


def sector_mesh(directory, degrees, order, nt):
    ri, ro = modal.R - modal.H / 2, modal.R + modal.H / 2
    steps = 2 * nt if order == 2 else nt

    def place(i, j, k):
        r = ri + (ro - ri) * i / (2 if order == 2 else 1)
        t = math.radians(degrees) * j / steps
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = sm.Grid(place)
    if order == 2:
        elements = [(208, 1, ids) for j in range(nt) for ids in modal.cell_elements(g.node, 0, 2 * j, 2, False)]
    else:
        elements = [(204, 1, [g.node(0, j, 0), g.node(1, j, 0), g.node(1, j + 1, 0), g.node(0, j + 1, 0)])
                    for j in range(nt)]
    sm.write_ormel(directory / "sector.orm", g.nodes, elements)


def run_sector(directory, degrees, order, nt, solver, modes=4):
    directory.mkdir(exist_ok=True)
    sector_mesh(directory, degrees, order, nt)
    cyclic = {"STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AUTO_DETECT": 1}}
    sm.run_main(directory, modal.modal_document("sector.orm", {"NUM_MODES": modes, "SOLVER": solver},
                                                boundary=cyclic))
    return frequencies_and_residuals(directory)


# Penalty ties of 1e15 on the cut faces: the sparse solvers (Cholesky mode
# too) give the dense solver's modes.
@pytest.mark.parametrize("degrees,order,nt", [(30, 2, 12), (45, 2, 18), (90, 2, 36), (180, 1, 144)])
def test_the_sparse_solvers_give_the_dense_modes_of_sectors(tmp_path, degrees, order, nt):
    dense, _ = run_sector(tmp_path / "dense", degrees, order, nt, None)
    for solver in ("SPARSE", "SPARSE_CHOLESKY"):
        f, residual = run_sector(tmp_path / solver, degrees, order, nt, solver)
        assert f == pytest.approx(dense, rel=1e-4)
        assert np.all(residual < RESIDUAL_BOUND)


def expanded_modes(path):
    from vtk_grid import arrays, points, read_grid
    grid = read_grid(path)
    modes = {name: u for name, u in arrays(grid.GetPointData()).items() if name.endswith("_displacement")}
    return points(grid), modes


def seam_jumps(directory):
    """Per expanded mode: the largest difference between the displacements
    of coincident points of neighbouring copies, relative to the mode's
    largest displacement; and how many seam points there are."""
    points, modes = expanded_modes(directory / "modal_modes_cyclic_full.vtk")
    groups = {}
    for i, p in enumerate(np.round(points / 1e-9).astype(np.int64)):
        groups.setdefault(tuple(p), []).append(i)
    shared = [g for g in groups.values() if len(g) > 1]
    return len(shared), {name: max(np.abs(u[g] - u[g[0]]).max() for g in shared) / np.abs(u).max()
                         for name, u in modes.items()}


@pytest.mark.parametrize("degrees,nt,copies", [(90, 36, 4), (60, 24, 6)])
@pytest.mark.parametrize("solver", [None, "SPARSE"])
def test_every_seam_of_the_full_circle_is_continuous(tmp_path, degrees, nt, copies, solver):
    run_sector(tmp_path, degrees, 2, nt, solver)
    shared, jumps = seam_jumps(tmp_path)
    assert shared == copies * 3  # three nodes on each cut of one 8-node element
    assert len(jumps) == 4
    # The penalties hold the cut faces' tangential motion to some 1e-6 of
    # the mode; an alternating mode copied with one sign jumps by 2.
    assert max(jumps.values()) < 1e-5
    signs = [int(r["cyclic_sign"]) for r in sm.read_csv(tmp_path / "modal_cyclic_full_expansion.csv")]
    assert sorted(set(signs)) == [-1, 1]


def test_alternating_modes_of_a_third_are_sector_only(tmp_path):
    run_sector(tmp_path, 120, 2, 48, "SPARSE")
    rows = sm.read_csv(tmp_path / "modal_cyclic_full_expansion.csv")
    signs = [int(r["cyclic_sign"]) for r in rows]
    assert signs == [0, 1, 0, 1]
    check = (tmp_path / "check").read_text()
    for r in rows:
        line = "alternates from cut to cut and cannot close around 3 sectors"
        assert (("STRUCTURAL_MODAL: mode %s (" % r["mode_id"]) in check and line in check) == (r["cyclic_sign"] == "0")
    _, jumps = seam_jumps(tmp_path)
    assert sorted(jumps) == ["mode_002_displacement", "mode_004_displacement"]
    assert max(jumps.values()) < 1e-5
