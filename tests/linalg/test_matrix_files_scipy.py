"""Checks the matrix, vector and solution files of the linear solve with
numpy and scipy: the C++ export test writes a few systems and solves them."""
import os
import re
import subprocess
import sys

import numpy as np
import pytest
import scipy.io
import scipy.sparse.csgraph as csgraph
import scipy.sparse.linalg as spla

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.environ["VELOSTRA_SOURCE_DIR"], "tests"))
from system_files import read_binary_matrix, read_binary_vector  # noqa: E402

CASES = ["laplacian_rcm", "laplacian_amd", "kershaw_plain", "random_rcm", "random_dense_amd"]


@pytest.fixture(scope="module")
def exported(tmp_path_factory):
    out = tmp_path_factory.mktemp("linalg_export")
    env = dict(os.environ, VELOSTRA_LINALG_EXPORT_DIR=str(out))
    run = subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=LinalgExport.WritesSystemsAndSolutions"],
                         cwd=out, env=env, capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    return out


def read_rhs_mm(path):
    """RHS.mm: a one-column coordinate matrix that scipy reads, one line per
    entry in index order, zeros included; checked line by line, then read by
    scipy."""
    lines = path.read_text().splitlines()
    assert lines[0] == "%%MatrixMarket matrix coordinate real general"
    n = int(lines[1].split()[0])
    assert lines[1] == f"{n}  1  {n}"
    assert len(lines) == 2 + n
    values = []
    for k, line in enumerate(lines[2:]):
        assert re.fullmatch(r"[ \d]{6}\d 1 [ -]\d\.\d{15}e[+-]\d\d", line), line
        assert int(line[:7]) == k + 1
        values.append(float(line[9:]))
    by_scipy = scipy.io.mmread(str(path))
    assert by_scipy.shape == (n, 1)
    np.testing.assert_array_equal(by_scipy.toarray()[:, 0], values)
    return np.array(values)


def bandwidth(a, perm):
    b = a[perm][:, perm].tocoo()
    return int(np.max(np.abs(b.row - b.col)))


@pytest.mark.parametrize("case", CASES)
def test_files_agree_with_scipy(exported, case):
    d = exported / case
    a = read_binary_matrix(d / "system_matrices")
    mm = scipy.io.mmread(str(d / "matrix.mm")).tocsr()
    assert abs(a - mm).max() <= 1e-15 * abs(a).max()
    b = read_binary_vector(d / "load_vector")
    np.testing.assert_allclose(read_rhs_mm(d / "RHS.mm"), b, rtol=1e-15, atol=0)

    solution_mm = scipy.io.mmread(str(d / "solution.mm")).toarray()
    assert solution_mm.shape == (a.shape[0], 1)
    solution = read_binary_vector(d / "solution")
    np.testing.assert_allclose(solution_mm[:, 0], solution, rtol=1e-15, atol=0)
    exact = spla.spsolve(a.tocsc(), b)
    assert np.linalg.norm(solution - exact) <= 1e-8 * np.linalg.norm(exact)


@pytest.mark.parametrize("case", CASES)
def test_rcm_bandwidth_no_larger_than_scipy(exported, case):
    a = read_binary_matrix(exported / case / "system_matrices")
    ours = np.loadtxt(exported / case / "rcm.txt", dtype=int)
    np.testing.assert_array_equal(np.sort(ours), np.arange(a.shape[0]))
    theirs = csgraph.reverse_cuthill_mckee(a, symmetric_mode=True)
    assert bandwidth(a, ours) <= bandwidth(a, theirs)
    assert bandwidth(a, ours) < bandwidth(a, np.arange(a.shape[0])) or case.startswith("kershaw")
