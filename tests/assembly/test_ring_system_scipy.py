"""The default example's system files and temperatures against scipy and the
example's own numpy solver of the same discrete problem.

The run is `main` on a copy of ThermalExample/ring when it solves the example
by itself; while the run controller has no mesh reader or solve step yet, the
C++ RingExample test runs the same phases in the directory instead."""
import os
import re
import shutil
import subprocess
import sys

import numpy as np
import pytest
import scipy.io
import scipy.sparse as sp
import scipy.sparse.linalg as spla

SOURCE = os.environ["VELOSTRA_SOURCE_DIR"]
RING = os.path.join(SOURCE, "ThermalExample", "ring")
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, RING)
import reference_solution as ref  # noqa: E402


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


def read_binary_matrix(path):
    raw = path.read_bytes()
    dim, length = np.frombuffer(raw, dtype="<i4", count=2)
    assert len(raw) == 12 + 8 * dim + 12 * length
    ints = np.frombuffer(raw, dtype="<i4", count=2 + dim + 1 + dim + length)
    row_start = ints[2:3 + dim]
    col = ints[3 + 2 * dim:]
    values = np.frombuffer(raw, dtype="<f8", offset=4 * len(ints), count=length)
    lower = sp.csr_matrix((values, col, row_start), shape=(dim, dim))
    assert sp.triu(lower, k=1).nnz == 0
    return (lower + lower.T - sp.diags(lower.diagonal())).tocsr()


def read_binary_vector(path):
    raw = path.read_bytes()
    n = int(np.frombuffer(raw, dtype="<i4", count=1)[0])
    assert len(raw) == 4 + 8 * n
    return np.frombuffer(raw, dtype="<f8", offset=4, count=n)


def node_numbering(output_log):
    """Node id -> ("free", equation) or ("given", value) from the node dump."""
    numbering = {}
    for line in output_log.read_text().splitlines():
        m = re.fullmatch(r"\s*(\d+):\s+(PHI_NODE|PHI_NODE_GIVEN)\s+(\d+)\s+(\S+)\s*", line)
        if m:
            kind = "free" if m.group(2) == "PHI_NODE" else "given"
            numbering[int(m.group(1))] = (kind, int(m.group(3)) if kind == "free" else float(m.group(4)))
    return numbering


def reference_temperatures():
    """The discrete problem solved the way reference_solution.py does."""
    import json
    with open(os.path.join(RING, "input_sample_3D_ring.json")) as f:
        doc = json.load(f)
    k = doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"]
    functions = {e["TIME_ID"]: e["C0"] for e in doc["18_Time_Function"]}
    sources = {}
    for entry in doc["17_Field_Source"]:
        sources.update(entry)
    t_bore = functions[sources["TPOTSUF"]["TIME_ID"]]
    film_smat, h, t_inf = sources["TCONV"]["SMAT_ID"], sources["TCONV"]["H"], sources["TCONV"]["T_INF"]
    q = functions[sources["TPOTVOL"]["TIME_ID"]]
    nodes, elements = ref.read_ormel(os.path.join(RING, "ring.orm"))
    ids = sorted(nodes)
    index = {nid: i for i, nid in enumerate(ids)}
    xyz = np.array([nodes[nid] for nid in ids])
    n = len(ids)
    rows, cols, vals, rhs, fixed = [], [], [], np.zeros(n), set()
    for _, code, prop, enodes in elements:
        idx = [index[v] for v in enodes]
        if code == 308:
            K, volume = ref.hex_matrix(xyz[idx], k)
            rhs[idx] += q * volume / 8.0
        elif prop == film_smat:
            M, f = ref.quad_matrices(xyz[idx])
            K = h * M
            rhs[idx] += h * t_inf * f
        else:
            fixed.update(idx)
            continue
        for i in range(len(idx)):
            for j in range(len(idx)):
                rows.append(idx[i]); cols.append(idx[j]); vals.append(K[i, j])
    A = sp.csr_matrix((vals, (rows, cols)), shape=(n, n))
    fixed = np.array(sorted(fixed))
    free = np.setdiff1d(np.arange(n), fixed)
    T = np.zeros(n)
    T[fixed] = t_bore
    T[free] = spla.spsolve(A[free][:, free].tocsc(), rhs[free] - A[free][:, fixed] @ T[fixed])
    return dict(zip(ids, T))


def test_matrix_market_files_equal_the_binary_system(run_dir):
    binary = read_binary_matrix(run_dir / "system_matrices")
    market = scipy.io.mmread(str(run_dir / "matrix.mm")).tocsr()
    assert market.shape == binary.shape == (1440, 1440)
    # "% .15e" keeps 16 significant digits.
    assert abs(market - binary).max() <= 1e-15 * abs(binary).max()
    assert (market != 0).nnz == (binary != 0).nnz
    rhs_lines = (run_dir / "RHS.mm").read_text().splitlines()
    rhs = np.array([float(line.split()[1]) for line in rhs_lines[2:]])
    np.testing.assert_allclose(rhs, read_binary_vector(run_dir / "load_vector"), rtol=1e-15, atol=0)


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
