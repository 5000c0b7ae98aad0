"""Sparse modal solve of the lowest 20 modes of a banded pair of about 100k
unknowns: the engine in shift-invert and Cholesky mode against
scipy.sparse.linalg.eigsh in shift-invert mode, each in a process of its
own for its peak memory.

usage: python3 bench/modal_bench.py <build dir> [unknowns] [modes]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.sparse.linalg as spla

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "linalg"))
sys.path.insert(0, os.path.abspath(sys.argv[1]))  # the build dir, for the test module the pair comes with
from test_modal_scipy import banded_pair, write_matrix  # noqa: E402


def scipy_child(n, modes):
    k, m = banded_pair(n, 7)
    k, m = k.tocsc(), m.tocsc()
    start = time.perf_counter()
    vals = spla.eigsh(k, k=modes, M=m, sigma=-1.0, which="LM", tol=1e-10)[0]
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print("solved=1 seconds=%.3f peak_mb=%.1f lowest=%.12e" % (seconds, peak, np.min(vals)))


def main():
    if len(sys.argv) > 4 and sys.argv[4] == "--scipy-child":
        scipy_child(int(sys.argv[2]), int(sys.argv[3]))
        return
    build = os.path.abspath(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    modes = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    with tempfile.TemporaryDirectory() as work:
        k, m = banded_pair(n, 7)
        write_matrix(os.path.join(work, "system_matrices"), k)
        write_matrix(os.path.join(work, "mass_matrix"), m)
        for name, kind in (("engine shift-invert", "1"), ("engine Cholesky", "2")):
            run = subprocess.run([os.path.join(build, "bench", "modal_bench"), kind, str(modes)], cwd=work,
                                 capture_output=True, text=True)
            print("%-22s %s" % (name, run.stdout.strip()))
        run = subprocess.run([sys.executable, os.path.abspath(__file__), build, str(n), str(modes), "--scipy-child"],
                             capture_output=True, text=True)
        print("%-22s %s" % ("scipy eigsh sigma=-1", run.stdout.strip() or run.stderr.strip()[-300:]))


if __name__ == "__main__":
    main()
