"""The Gauss-Legendre tables equal numpy's leggauss for 1 to 12 points."""
import os
import subprocess

import numpy as np


def test_legendre_tables_match_numpy(tmp_path):
    out = tmp_path / "legendre.txt"
    env = dict(os.environ, VELOSTRA_GAUSS_TABLE_FILE=str(out))
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=GaussTablesExport.*"],
                   env=env, check=True, capture_output=True)
    rows = np.loadtxt(out)
    for n in range(1, 13):
        table = rows[rows[:, 0] == n]
        points, weights = np.polynomial.legendre.leggauss(n)
        assert len(table) == n
        np.testing.assert_allclose(table[:, 1], points, rtol=0, atol=1e-15)
        np.testing.assert_allclose(table[:, 2], weights, rtol=0, atol=1e-15)
