"""Checks the modal solve against scipy: the pairs are written here as
"system_matrices" and "mass_matrix", solved through the test module, and the
mode tables and shape files are read back with csv and VTK's own reader."""
import csv
import os
import sys

import numpy as np
import pytest
import scipy.linalg
import scipy.sparse as sp
import scipy.sparse.linalg as spla

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import _velostra_testing as vt  # noqa: E402


def write_matrix(path, a):
    """The binary matrix file: lower triangle by rows, diagonal last (every
    diagonal entry is stored, a zero one too, so sorted rows end on it)."""
    low = sp.tril(sp.coo_matrix(a), k=-1)
    n = low.shape[0]
    diagonal = np.arange(n)
    low = sp.csr_matrix((np.concatenate([low.data, np.asarray(a.diagonal()).ravel()]),
                         (np.concatenate([low.row, diagonal]), np.concatenate([low.col, diagonal]))),
                        shape=(n, n))
    low.sort_indices()
    assert np.all(low.indices[low.indptr[1:] - 1] == np.arange(n))
    with open(path, "wb") as f:
        np.array([n, low.nnz], dtype="<i4").tofile(f)
        low.indptr.astype("<i4").tofile(f)
        (low.indptr[1:] - 1).astype("<i4").tofile(f)
        low.indices.astype("<i4").tofile(f)
        low.data.astype("<f8").tofile(f)


def random_spd(n, rng, decades):
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    a = q @ np.diag(np.logspace(0, decades, n)) @ q.T
    return 0.5 * (a + a.T)


def banded_pair(n, seed):
    """A banded symmetric positive definite pair (bandwidth 2 in K, 1 in M)
    whose lowest eigenvalues lie about 1 apart below a bulk between 40 and
    80: distinct low modes for a relative check, at any size."""
    rng = np.random.default_rng(seed)
    i = np.arange(n)
    d = np.minimum(i + 1.0, 40.0) + 40.0 * i / n
    low = sp.diags([0.05 * rng.uniform(-1, 1, n - 2), 0.05 * rng.uniform(-1, 1, n - 1)], [-2, -1], shape=(n, n))
    k = (low + low.T + sp.diags(d)).tocsr()
    m_off = 0.05 * rng.uniform(0, 1, n - 1)
    m = sp.diags([m_off, 1.0 + 0.2 * rng.random(n), m_off], [-1, 0, 1]).tocsr()
    return k, m


def read_rows(path):
    with open(path, newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = list(reader)
    assert all(len(r) == len(header) for r in rows)
    return header, [dict(zip(header, r)) for r in rows]


def solved_modes(n):
    """lambda values and the shapes (n x modes) from the two tables."""
    header, freq = read_rows("modal_frequencies.csv")
    assert header == ["mode_id", "lambda", "omega_rad_s", "frequency_hz", "generalized_mass", "residual",
                      "normalization_type", "solver"]
    header, rows = read_rows("modal_modes.csv")
    assert header == ["mode_id", "node_id", "ux", "uy", "uz"]
    lam = np.array([float(r["lambda"]) for r in freq])
    shapes = np.zeros((3 * ((n + 2) // 3), len(lam)))
    for r in rows:
        node = int(r["node_id"]) - 1
        shapes[3 * node:3 * node + 3, int(r["mode_id"]) - 1] = [float(r["ux"]), float(r["uy"]), float(r["uz"])]
    return lam, shapes[:n], freq


def assert_same_modes(lam, shapes, ref_lam, ref_vec, m):
    np.testing.assert_allclose(lam, ref_lam, rtol=1e-8, atol=0)
    for j in range(len(lam)):
        x, y = shapes[:, j], ref_vec[:, j]
        sign = np.sign(x @ (m @ y))
        assert abs(x @ (m @ x) - 1.0) < 1e-10
        # The table keeps 16 digits: shapes agree to the eigenvector conditioning.
        assert np.linalg.norm(x - sign * y) <= 1e-6 * np.linalg.norm(y)


@pytest.mark.parametrize("n", [6, 30, 60])
def test_dense_path_agrees_with_eigh(tmp_path, monkeypatch, n):
    monkeypatch.chdir(tmp_path)
    rng = np.random.default_rng(n)
    k, m = random_spd(n, rng, 4.0), random_spd(n, rng, 1.0)
    write_matrix("system_matrices", k)
    write_matrix("mass_matrix", m)
    assert vt.modal_solve_nodes(n // 3, {"NUM_MODES": n, "SOLVER": 0, "REMOVE_RIGID_BODY_MODES": 0})
    lam, shapes, freq = solved_modes(n)
    ref_lam, ref_vec = scipy.linalg.eigh(k, m)
    assert_same_modes(lam, shapes, ref_lam, ref_vec, m)
    assert {r["solver"] for r in freq} == {"dense_jacobi_generalized"}
    assert {r["normalization_type"] for r in freq} == {"mass"}


@pytest.mark.parametrize("n,kind", [(200, 1), (200, 2), (20000, 1), (20000, 2)])
def test_sparse_paths_agree_with_scipy(tmp_path, monkeypatch, n, kind):
    monkeypatch.chdir(tmp_path)
    k, m = banded_pair(n, 7)
    write_matrix("system_matrices", k)
    write_matrix("mass_matrix", m)
    assert vt.modal_solve_nodes((n + 2) // 3, {"NUM_MODES": 10, "SOLVER": kind, "REMOVE_RIGID_BODY_MODES": 0})
    lam, shapes, freq = solved_modes(n)
    if n <= 200:
        ref_lam, ref_vec = scipy.linalg.eigh(k.toarray(), m.toarray(), subset_by_index=[0, 9])
    else:
        ref_lam, ref_vec = spla.eigsh(k.tocsc(), k=10, M=m.tocsc(), sigma=-1.0, which="LM", tol=1e-14)
        order = np.argsort(ref_lam)
        ref_lam, ref_vec = ref_lam[order], ref_vec[:, order]
    assert_same_modes(lam, shapes, ref_lam, ref_vec, m)
    expected = "spectra_sparse_cholesky_generalized" if kind == 2 else "spectra_sparse_shift_invert_generalized"
    assert {r["solver"] for r in freq} == {expected}


def free_truss(points, seed):
    """(K, M, node places) of a pin-jointed truss on random points."""
    rng = np.random.default_rng(seed)
    x = rng.random((points, 3)) * 0.1
    n = 3 * points
    k, m = np.zeros((n, n)), np.zeros((n, n))
    for a in range(points):
        for b in range(a + 1, points):
            d = x[b] - x[a]
            length = np.linalg.norm(d)
            e = d / length
            kb = 2.1e11 * 1e-4 / length * np.outer(e, e)
            for i, j, s in ((a, a, 1), (b, b, 1), (a, b, -1), (b, a, -1)):
                k[3 * i:3 * i + 3, 3 * j:3 * j + 3] += s * kb
            for i in (a, b):
                m[3 * i:3 * i + 3, 3 * i:3 * i + 3] += np.eye(3) * 0.5 * 7850.0 * 1e-4 * length
    return k, m, x


@pytest.mark.parametrize("kind", [0, 1])
def test_free_truss_keeps_exactly_its_rigid_modes_out(tmp_path, monkeypatch, kind):
    monkeypatch.chdir(tmp_path)
    k, m, places = free_truss(10, 3)
    write_matrix("system_matrices", k)
    write_matrix("mass_matrix", m)
    # The shift sits below the elastic modes at their scale (see the C++ test).
    assert vt.modal_solve_points(places.tolist(), {"NUM_MODES": 5, "SOLVER": kind, "SPECTRAL_SHIFT": -1e7})
    lam, _, _ = solved_modes(30)
    ref = scipy.linalg.eigh(k, m, eigvals_only=True)
    assert np.all(np.abs(ref[:6]) < 1e-9 * ref[-1])  # six rigid motions
    np.testing.assert_allclose(lam, ref[6:11], rtol=1e-8)


def free_chain(n, k, m):
    """n equal masses joined by n - 1 equal springs, both ends free."""
    main = np.full(n, 2.0 * k)
    main[[0, -1]] = k
    kk = sp.diags([np.full(n - 1, -k), main, np.full(n - 1, -k)], [-1, 0, 1]).tocsr()
    return kk, sp.identity(n, format="csr") * m


@pytest.mark.parametrize("model,kind", [("truss", 1), ("truss", 2), ("chain", 1), ("chain", 2)])
def test_free_models_at_the_default_shift_agree_with_eigh(tmp_path, monkeypatch, model, kind):
    # The default shift of -1 sits nine decades below the elastic modes of
    # these free models; their lowest elastic modes still come out to 1e-8
    # and the rigid ones stay out.
    monkeypatch.chdir(tmp_path)
    if model == "truss":
        k, m, places = free_truss(12, 4)
        rigid = 6
    else:
        # The chain's one rigid motion moves every unknown alike: node i
        # (unknowns 3i .. 3i+2) translates along (1, 1, 1).
        k, m = free_chain(300, 2e8, 1e-3)
        k, m = k.toarray(), m.toarray()
        rigid, places = 1, np.column_stack([np.arange(100.0), np.zeros(100), np.zeros(100)])
    write_matrix("system_matrices", k)
    write_matrix("mass_matrix", m)
    assert vt.modal_solve_points(places.tolist(), {"NUM_MODES": 6, "SOLVER": kind})
    lam, shapes, _ = solved_modes(k.shape[0])
    ref, vec = scipy.linalg.eigh(k, m)
    assert np.all(np.abs(ref[:rigid]) < 1e-9 * ref[-1])
    np.testing.assert_allclose(lam, ref[rigid:rigid + 6], rtol=1e-8)
    for j in range(6):
        x, y = shapes[:, j], vec[:, rigid + j]
        np.testing.assert_allclose(abs(x @ m @ y), 1.0, rtol=1e-6)


# lambda = 1e-4 lies within rounding of zero at a stiffness scale of 1e8,
# yet without geometry nothing tells it is a rigid motion: every path keeps it.
@pytest.mark.parametrize("kind", [0, 1, 2])
def test_a_soft_mode_of_a_pure_matrix_pair_is_kept(tmp_path, monkeypatch, kind):
    monkeypatch.chdir(tmp_path)
    write_matrix("system_matrices", np.diag([1e-4, 1e8, 1e8, 1e8]))
    write_matrix("mass_matrix", np.eye(4))
    assert vt.modal_solve_nodes(2, {"NUM_MODES": 2, "SOLVER": kind})
    lam, _, _ = solved_modes(4)
    np.testing.assert_allclose(lam, [1e-4, 1e8], rtol=1e-4)
    assert "rigid-body" not in open("check").read()


# An unknown without mass: no path hands back pairs that are no modes; the
# solve fails with the reason instead.
@pytest.mark.parametrize("kind", [0, 1, 2])
def test_a_mass_matrix_with_a_massless_unknown_fails_with_the_reason(tmp_path, monkeypatch, kind):
    monkeypatch.chdir(tmp_path)
    write_matrix("system_matrices", np.diag([1.0, 2.0, 3.0]))
    write_matrix("mass_matrix", np.diag([1.0, 0.0, 1.0]))
    assert not vt.modal_solve_nodes(1, {"NUM_MODES": 3, "SOLVER": kind})
    assert not os.path.exists("modal_frequencies.csv")
    assert ("STRUCTURAL_MODAL: the mass matrix is not positive definite at equation 2 (node 1, displacement y)\n"
            "STRUCTURAL_MODAL: eigen solve failed or no modes selected.\n") in open("check").read()


def read_vtk(path):
    pytest.importorskip("vtk")
    from vtk_grid import arrays, points, read_grid
    grid = read_grid(path)
    return grid, points(grid), arrays(grid.GetPointData()), arrays(grid.GetCellData())


@pytest.mark.parametrize("cyclic,degrees,copies", [(1, 90.0, 4), (1, 180.0, 2), (0, 90.0, 0)])
def test_sector_shapes_expand_around_the_circle(tmp_path, monkeypatch, cyclic, degrees, copies):
    monkeypatch.chdir(tmp_path)
    nr, nt, nz = 2, 3, 1
    nodes = (nr + 1) * (nt + 1) * (nz + 1)
    k, m = banded_pair(3 * nodes, 11)
    write_matrix("system_matrices", k)
    write_matrix("mass_matrix", m)
    # Without the cyclic switch no sector was detected: nothing to expand.
    assert vt.modal_solve_sector(nr, nt, nz, degrees, dict({"NUM_MODES": 3, "SOLVER": 0, "REMOVE_RIGID_BODY_MODES": 0,
                                                            "CYCLIC_ENABLED": cyclic},
                                                           **({"SECTOR_DEG": degrees} if cyclic else {})))
    _, shapes, _ = solved_modes(3 * nodes)
    grid, xyz, fields, cells = read_vtk(tmp_path / "modal_modes.vtk")
    assert grid.GetNumberOfPoints() == nodes and grid.GetNumberOfCells() == nr * nt * nz
    for mode in (1, 2, 3):
        u = fields["mode_%03d_displacement" % mode]
        np.testing.assert_allclose(u.ravel(), shapes[:, mode - 1], rtol=0, atol=1e-14)
        np.testing.assert_allclose(fields["mode_%03d_displacement_magnitude" % mode], np.linalg.norm(u, axis=1))

    if not cyclic:
        assert not os.path.exists("modal_cyclic_full_expansion.csv")
        assert not os.path.exists("modal_modes_cyclic_full.vtk")
        return
    _, rows = read_rows("modal_cyclic_full_expansion.csv")
    assert [int(r["sector_count"]) for r in rows] == [copies] * 3
    grid, full_xyz, fields, cells = read_vtk(tmp_path / "modal_modes_cyclic_full.vtk")
    assert grid.GetNumberOfPoints() == copies * nodes
    assert grid.GetNumberOfCells() == copies * nr * nt * nz
    sector = fields["sector_id"]
    np.testing.assert_array_equal(sector, np.repeat(np.arange(copies), nodes))
    np.testing.assert_array_equal(np.unique(cells["sector_id"]), np.arange(copies))
    step = 2.0 * np.pi / copies
    for s in range(copies):
        c, si = np.cos(s * step), np.sin(s * step)
        rot = np.array([[c, -si, 0.0], [si, c, 0.0], [0.0, 0.0, 1.0]])
        np.testing.assert_allclose(full_xyz[sector == s], xyz @ rot.T, atol=1e-12)
    for mode, row in zip((1, 2, 3), rows):
        sign = int(row["cyclic_sign"])
        # The seam sum picks the sign: an alternating mode closes around an
        # even number of copies with every other copy negated.
        assert sign == (1 if float(row["boundary_dot_sum"]) >= 0.0 else -1)
        base = shapes[:, mode - 1].reshape(-1, 3)
        u = fields["mode_%03d_displacement" % mode]
        factors = fields["mode_%03d_cyclic_sign" % mode]
        for s in range(copies):
            factor = 1 if sign == 1 or s % 2 == 0 else -1
            c, si = np.cos(s * step), np.sin(s * step)
            rot = np.array([[c, -si, 0.0], [si, c, 0.0], [0.0, 0.0, 1.0]])
            np.testing.assert_allclose(u[sector == s], factor * base @ rot.T, atol=1e-13)
            assert set(factors[sector == s]) == {factor}
