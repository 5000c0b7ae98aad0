"""The network solver's temperatures equal scipy's spsolve of the same
reduced Laplacian (lower triangle stored, mirrored here)."""
import os
import subprocess

import numpy as np
import scipy.sparse as sp
from scipy.sparse.linalg import spsolve


def test_network_solution_matches_spsolve(tmp_path):
    env = dict(os.environ, VELOSTRA_NETWORK_EXPORT_DIR=str(tmp_path))
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=ThermalNetworkScipyExport.*"],
                   env=env, check=True, capture_output=True)
    rows, cols, vals, b, x = [], [], [], {}, {}
    for line in (tmp_path / "system.txt").read_text().splitlines():
        kind, *rest = line.split()
        if kind == "A":
            rows.append(int(rest[0]))
            cols.append(int(rest[1]))
            vals.append(float(rest[2]))
        elif kind == "b":
            b[int(rest[0])] = float(rest[1])
        else:
            x[int(rest[0])] = float(rest[1])
    n = len(b)
    assert n == 60 and len(x) == n
    lower = sp.coo_matrix((vals, (rows, cols)), shape=(n, n)).tocsr()
    a = lower + lower.T - sp.diags(lower.diagonal())
    # A network Laplacian: symmetric, non-positive off-diagonals, rows
    # dominated by their diagonal.
    assert (a - a.T).count_nonzero() == 0
    assert (a.tocoo().data[a.tocoo().row != a.tocoo().col] <= 0).all()
    rhs = np.array([b[i] for i in range(n)])
    expected = spsolve(a.tocsc(), rhs)
    ours = np.array([x[i] for i in range(n)])
    np.testing.assert_allclose(ours, expected, rtol=1e-10, atol=1e-9)
