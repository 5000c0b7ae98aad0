#!/usr/bin/python3
"""Cost of a thermal network in a whole run, from input documents.

A box of n^3 eight-node hexahedra (n = 36: 50,653 nodes, about 49k
temperature unknowns) is held at 20 on x = 0 and heated through its volume.
Its face x = 1 is cut into 20 strips. The network run joins each strip by a
film-coefficient port to a chain of 100 network nodes (2000 nodes in all,
neighbouring chains cross-linked every 10 nodes) that ends in one TEMP
node; the run without network puts a film of the same h on each strip
instead. `main` runs both documents in scratch directories.

Printed per run: processor time of the whole run and of each phase (the
run's own "elapsed time" lines), and the peak resident memory. Then the
ratio of the two runs, and, for reference, the coupled system solved by
scipy in its usual configurations (sparse direct with COLAMD and with the
minimum-degree ordering of A^T + A, conjugate gradients with a diagonal
preconditioner) against the engine's own solve phase. The Eigen
configurations (natural and AMD orderings, diagonal and incomplete-Cholesky
preconditioners) on the same coupled system are compared by
bench/coupled_network_bench.cpp.

Usage:
  /usr/bin/python3 bench/network_run_bench.py [--main build/main] [--cells 36]
      [--chain 100] [--ports 20] [--repeat 1] [--keep DIR] [--no-scipy]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from ormel_text import box, write_ormel  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402
sys.path.insert(0, HERE)
from child_run import run_once  # noqa: E402

K, H, T_FIXED, T_INF, Q = 20.0, 100.0, 20.0, 20.0, 1.0e5
FIXED, FIRST_STRIP = 11, 101


def write_box(path, n, ports):
    nid, nodes, elements = box((n, n, n), (1, 1, 1))
    for k in range(n):
        for j in range(n):
            elements.append((204, FIXED, [nid(0, j, k), nid(0, j, k + 1), nid(0, j + 1, k + 1), nid(0, j + 1, k)]))
            strip = FIRST_STRIP + (j * n + k) * ports // (n * n)
            elements.append((204, strip, [nid(n, j, k), nid(n, j + 1, k), nid(n, j + 1, k + 1), nid(n, j, k + 1)]))
    write_ormel(path, nodes, elements)
    return len(nodes)


def network_elements(ports, chain):
    elements = [{"type": "TEMP", "name": "Tamb", "node": "amb", "temperature": T_INF}]
    for p in range(ports):
        elements.append({"type": "FEMH", "name": "P%d" % p, "node": "c%d_0" % p,
                         "surface": str(FIRST_STRIP + p), "h": H})
        for i in range(1, chain):
            elements.append({"type": "RTH", "name": "R%d_%d" % (p, i), "node1": "c%d_%d" % (p, i - 1),
                             "node2": "c%d_%d" % (p, i), "value": 0.001})
        elements.append({"type": "RTH", "name": "R%d_out" % p, "node1": "c%d_%d" % (p, chain - 1),
                         "node2": "amb", "value": 0.01})
        if p + 1 < ports:
            for i in range(0, chain, 10):
                elements.append({"type": "RTH", "name": "X%d_%d" % (p, i), "node1": "c%d_%d" % (p, i),
                                 "node2": "c%d_%d" % (p + 1, i), "value": 0.05})
    return elements


def document(ports, chain, with_network):
    sources = [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": FIXED, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
               {"TPOTVOL": {"SERIES_ID": 2, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}}]
    if not with_network:
        for p in range(ports):
            sources.append({"TCONV": {"SERIES_ID": 3 + p, "SMAT_ID": FIRST_STRIP + p, "TIME_ID": 0, "H": H,
                                      "T_INF": T_INF}})
    doc = thermal_document("box.orm", K, sources, [(1, T_FIXED), (2, Q)], max_iterations=20000)
    if with_network:
        doc["thermal_network"] = {"elements": network_elements(ports, chain)}
    return doc


def scipy_reference(workdir):
    """Seconds of scipy's solvers on the run's own coupled system."""
    import numpy as np
    import scipy.sparse.linalg as sla
    from system_files import read_binary_matrix, read_binary_vector
    A = read_binary_matrix(_path(workdir, "system_matrices")).tocsc()
    b = read_binary_vector(_path(workdir, "load_vector"))
    x_engine = read_binary_vector(_path(workdir, "solution"))
    results = {}
    for spec in ("COLAMD", "MMD_AT_PLUS_A"):
        start = time.process_time()
        x = sla.spsolve(A, b, permc_spec=spec)
        results["scipy spsolve " + spec] = (time.process_time() - start, np.abs(x - x_engine).max())
    d = 1.0 / A.diagonal()
    M = sla.LinearOperator(A.shape, matvec=lambda v: d * v)
    start = time.process_time()
    try:
        x, info = sla.cg(A.tocsr(), b, M=M, rtol=1e-10, maxiter=100000)
    except TypeError:  # scipy before 1.12 names it tol
        x, info = sla.cg(A.tocsr(), b, M=M, tol=1e-10, maxiter=100000)
    results["scipy cg diagonal"] = (time.process_time() - start, np.abs(x - x_engine).max())
    return results


def _path(workdir, name):
    from pathlib import Path
    return Path(workdir) / name


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--main", default=os.path.join(HERE, "..", "build", "main"))
    ap.add_argument("--cells", type=int, default=36)
    ap.add_argument("--chain", type=int, default=100)
    ap.add_argument("--ports", type=int, default=20)
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--keep", default=None)
    ap.add_argument("--no-scipy", action="store_true")
    ap.add_argument("--write-box", default=None, help=argparse.SUPPRESS)
    args = ap.parse_args(argv)
    if args.write_box:
        print(write_box(args.write_box, args.cells, args.ports))
        return 0
    main_path = os.path.abspath(args.main)
    base = args.keep or tempfile.mkdtemp(prefix="network_run_bench_")
    os.makedirs(base, exist_ok=True)
    best = {}
    try:
        for name, with_network in (("without network", False), ("with network", True)):
            workdir = os.path.join(base, name.replace(" ", "_"))
            os.makedirs(workdir, exist_ok=True)
            writer = subprocess.run([sys.executable, os.path.abspath(__file__), "--write-box",
                                     os.path.join(workdir, "box.orm"), "--cells", str(args.cells), "--ports",
                                     str(args.ports)], check=True, capture_output=True, text=True)
            nodes = int(writer.stdout)
            with open(os.path.join(workdir, "input.json"), "w") as f:
                json.dump(document(args.ports, args.chain, with_network), f)
            runs = [run_once(main_path, workdir) for _ in range(args.repeat)]
            best[name] = min(runs) + (workdir, nodes, with_network)
        from ring_scaling import phase_times  # loads numpy
        for name, (cpu, wall, peak, workdir, nodes, with_network) in best.items():
            print("%-16s nodes %d, network nodes %d, ports %d: processor %.2f s, wall %.2f s, peak %.0f MB" % (
                name, nodes, args.ports * args.chain + 1 if with_network else 0, args.ports if with_network else 0,
                cpu, wall, peak / 1024.0))
            print("    phases: " + ", ".join("%s %.2f s" % kv for kv in phase_times(workdir).items()))
        ratio = best["with network"][0] / best["without network"][0]
        print("with / without network: processor time x%.2f, peak memory x%.2f" % (
            ratio, best["with network"][2] / best["without network"][2]))
        if not args.no_scipy:
            solve = phase_times(best["with network"][3]).get("solvingEquations", float("nan"))
            refs = scipy_reference(best["with network"][3])
            fastest = min(t for t, _ in refs.values())
            for label, (seconds, error) in refs.items():
                print("    %-26s %.2f s (max |x - engine| %.1e)" % (label, seconds, error))
            print("engine solve phase %.2f s; fastest scipy %.2f s; engine / fastest x%.2f" % (
                solve, fastest, solve / fastest))
    finally:
        if args.keep is None:
            shutil.rmtree(base, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
