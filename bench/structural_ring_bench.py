#!/usr/bin/python3
"""Whole structural static run of `main` on a closed ring of 20-node
hexahedra (inner radius 0.05 m, outer 0.08 m, height 0.04 m, bore pressure
10 MPa, one end held axially, two nodes against rigid rotation), about 100k
nodes by default. Reports the processor time of every phase from the check
log and the peak resident memory up to the end of each phase (the run
repeated with the phases switched on one by one).
    usage: structural_ring_bench.py path/to/main [nr nt nz]"""
import json
import os
import math
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "post"))
import structural_models as sm  # noqa: E402

PHASES = ["PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "POST_PROCESSING"]


def write_ring(d, nr, nt, nz):
    """Writes the ring's mesh as d/ring.orm; returns the input document of its
    run (every phase on) and the number of nodes."""
    g, elements = sm.quarter_ring(0.05, 0.08, 0.04, nr, nt, nz, order=2, sweep=2 * math.pi)
    sm.write_ormel(d / "ring.orm", g.nodes, elements)
    bcs = []
    for (i, j, k), nid in g.ids.items():
        if k != 0:
            continue
        entry = {"NODE_ID": nid, "FIX_UZ": 1}
        # Rigid motions in the plane: both translations at the outer node of
        # the held end at 0 degrees, the rotation about z by y at 180 degrees.
        if i == 2 * nr and j in (0, nt):
            entry.update({"FIX_UX": 1, "FIX_UY": 1} if j == 0 else {"FIX_UY": 1})
        bcs.append(entry)
    doc = sm.structural_document("ring.orm", {"E": 210e9, "nu": 0.3, "rho": 7850}, {
        "STRUCTURAL_DISPLACEMENT_BC": bcs, "STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": 11, "P": 10e6}]})
    doc["5_Convergence_Conditions"] = {"ICCG_CONV": 1e-8, "MAX_ITERATIONS": 50000}
    return doc, len(g.nodes)


def main(argv):
    exe = argv[1]
    nr, nt, nz = (int(v) for v in argv[2:5]) if len(argv) >= 5 else (8, 240, 12)
    with tempfile.TemporaryDirectory() as tmp:
        d = Path(tmp)
        doc, nodes = write_ring(d, nr, nt, nz)
        print("ring: %d nodes, %d hexahedra" % (nodes, nr * nt * nz))
        for last in range(1, len(PHASES) + 1):
            for position, phase in enumerate(PHASES):
                doc["1_Execution_Control"][phase] = 1 if position < last else 0
            (d / "input.json").write_text(json.dumps(doc))
            with open(d / "stderr.txt", "w") as err:
                child = subprocess.Popen([exe, "input.json", str(d)], stdout=subprocess.DEVNULL, stderr=err)
                _, status, usage = os.wait4(child.pid, 0)
            if status != 0:
                print((d / "stderr.txt").read_text())
                return 1
            check = (d / "check").read_text()
            print("phases 1..%d (%s last): peak resident %.0f MB" % (last + 1, PHASES[last - 1],
                                                                     usage.ru_maxrss / 1024.0))
        times = re.findall(r"elapsed time was: ([0-9.]+) seconds", check)
        names = ["read input"] + [p.lower() for p in PHASES]
        for name, value in zip(names, times):
            print("  %-22s elapsed time line: %8.2f s" % (name, float(value)))
        iterations = re.findall(r"Iteration #(\d+)", check)
        print("  ICCG iterations: %s" % (iterations[-1] if iterations else "?"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
