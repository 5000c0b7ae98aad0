"""The default example's system files and temperatures against scipy and the
example's own numpy solver of the same discrete problem.

The run is `main` on a copy of ThermalExample/ring when it solves the example
by itself; while the run controller has no mesh reader or solve step yet, the
C++ RingExample test runs the same phases in the directory instead."""
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest
import scipy.io

SOURCE = os.environ["VELOSTRA_SOURCE_DIR"]
RING = os.path.join(SOURCE, "ThermalExample", "ring")
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, RING)
sys.path.insert(0, os.path.join(SOURCE, "tests"))
import reference_solution as ref  # noqa: E402
from system_files import node_numbering, read_binary_matrix, read_binary_vector  # noqa: E402


@pytest.fixture(scope="module")
def run_dir(tmp_path_factory):
    out = tmp_path_factory.mktemp("ring")
    for name in ("input_sample_3D_ring.json", "ring.orm"):
        shutil.copy(os.path.join(RING, name), out)
    subprocess.run([os.environ["VELOSTRA_MAIN"], "input_sample_3D_ring.json", str(out)],
                   cwd=out, capture_output=True, text=True)
    if not (out / "solution").exists():
        env = dict(os.environ, VELOSTRA_ASSEMBLY_EXPORT_DIR=str(out))
        run = subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=RingExample.*"],
                             cwd=out, env=env, capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
    return out


def reference_temperatures():
    """The discrete problem solved by the example's own reference solver."""
    solution = ref.discrete_solution(RING)
    return dict(zip(solution.ids, solution.T))


def test_matrix_market_files_equal_the_binary_system(run_dir):
    binary = read_binary_matrix(run_dir / "system_matrices")
    market = scipy.io.mmread(str(run_dir / "matrix.mm")).tocsr()
    assert market.shape == binary.shape == (1440, 1440)
    # "% .15e" keeps 16 significant digits.
    assert abs(market - binary).max() <= 1e-15 * abs(binary).max()
    assert (market != 0).nnz == (binary != 0).nnz
    rhs = scipy.io.mmread(str(run_dir / "RHS.mm"))
    assert rhs.shape == (1440, 1)
    np.testing.assert_allclose(rhs.toarray()[:, 0], read_binary_vector(run_dir / "load_vector"), rtol=1e-15, atol=0)


def test_nodal_temperatures_match_the_reference_solver(run_dir):
    numbering = node_numbering(run_dir / "output")
    solution = read_binary_vector(run_dir / "solution")
    expected = reference_temperatures()
    assert set(numbering) == set(expected)
    worst = 0.0
    for nid, (kind, value) in numbering.items():
        t = solution[value - 1] if kind == "free" else value
        worst = max(worst, abs(t - expected[nid]))
    assert worst < 1e-7


def test_solution_solves_the_handed_over_system(run_dir):
    A = read_binary_matrix(run_dir / "system_matrices")
    b = read_binary_vector(run_dir / "load_vector")
    x = read_binary_vector(run_dir / "solution")
    assert np.linalg.norm(A @ x - b) <= 1e-8 * np.linalg.norm(b)
