#!/usr/bin/python3
"""Where a whole thermal run's time goes beside its solve.

Runs `main` on rings of ThermalExample/ring refined to about 50k and 400k
nodes, of 8-node hexahedra and of 20-node hexahedra (the ring converted by
the run, ELEMENT_ORDER 2), and prints per run each phase's processor time
from the check log's own "elapsed time" lines, the whole run's (the log's
last total) ratio to its solve phase, the non-solve time per node and the
peak resident memory per node (the child's rusage).

Usage:
  /usr/bin/python3 bench/whole_run_pace.py [--main build/main]
      [--elements hex8,hex20] [--sizes 50k,400k] [--orders sorted,reversed]
      [--repeat 1] [--quick]

--quick runs rings of about 6k nodes only (a look in seconds). The node
counts printed are those of the solved mesh (after the conversion). Times
are processor seconds, which a shared machine disturbs less than wall time;
take the best of --repeat runs on a busy one.
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ring_scaling  # noqa: E402

# (layers across, around, along) per element kind and size; nodes solved.
LAYERS = {
    ("hex8", "6k"): (6, 96, 8),        # 6,048
    ("hex8", "50k"): (16, 192, 15),    # 52,224
    ("hex8", "400k"): (32, 320, 37),   # 401,280
    ("hex20", "6k"): (4, 64, 5),       # 6,976 once converted
    ("hex20", "50k"): (10, 130, 9),    # 54,470
    ("hex20", "400k"): (20, 250, 19),  # 409,750
}
PHASES = ["preprocessing", "makingSystemMatrices", "solvingEquations", "postprocessing"]


def converted_nodes(layers):
    """Nodes of the ring once every hexahedron has 20 nodes: corners and one
    node per edge (the ring closes around, so no seam repeats)."""
    a, b, c = layers
    return (a + 1) * b * (c + 1) + a * b * (c + 1) + (a + 1) * b * (c + 1) + (a + 1) * b * c


def run(main, kind, size, order, repeat):
    layers = LAYERS[(kind, size)]
    workdir = tempfile.mkdtemp(prefix="whole_run_pace_")
    try:
        with open(os.path.join(ring_scaling.RING, "input_sample_3D_ring.json")) as f:
            deck = json.load(f, object_pairs_hook=collections.OrderedDict)
        deck["6_Gaussian_Integral_Point"]["ELEMENT_ORDER"] = 2 if kind == "hex20" else 1
        with open(os.path.join(workdir, "input_sample_3D_ring.json"), "w") as f:
            json.dump(deck, f, indent=2)
        # The ring is made by a child: a parent grown by a large ring would
        # hand its size on to the peak memory the later runs report.
        made = subprocess.run([sys.executable, os.path.abspath(__file__), "--write-ring", "x".join(map(str, layers)),
                               order, os.path.join(workdir, "ring.orm")],
                              check=True, capture_output=True, text=True)
        nodes = int(made.stdout)
        if kind == "hex20":
            nodes = converted_nodes(layers)
        best = None
        for _ in range(repeat):
            _, peak = ring_scaling.run_once(main, workdir)
            times = ring_scaling.phase_times(workdir)
            total = sum(times.values())
            if best is None or total < best[0]:
                best = (total, times, peak)
        return nodes, best
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main(argv):
    if len(argv) == 5 and argv[1] == "--write-ring":
        print(ring_scaling.build_ring(argv[2], argv[3], argv[4]))
        return 0
    ap = argparse.ArgumentParser()
    ap.add_argument("--main", default=os.path.join(HERE, "..", "build", "main"))
    ap.add_argument("--elements", default="hex8,hex20")
    ap.add_argument("--sizes", default="50k,400k")
    ap.add_argument("--orders", default="sorted")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--quick", action="store_true", help="rings of about 6k nodes only")
    args = ap.parse_args(argv[1:])
    sizes = ["6k"] if args.quick else args.sizes.split(",")
    main_exe = os.path.abspath(args.main)
    print("%-6s %8s %9s %8s %8s %8s %8s %8s %9s %12s %13s" %
          ("kind", "nodes", "order", "pre s", "system s", "solve s", "post s", "total s", "run/solve",
           "rest us/node", "peak B/node"))
    for kind in args.elements.split(","):
        for size in sizes:
            if (kind, size) not in LAYERS:
                raise SystemExit("no %s ring of size %s (sizes: 6k, 50k, 400k)" % (kind, size))
            for order in args.orders.split(","):
                nodes, (total, times, peak) = run(main_exe, kind, size, order, args.repeat)
                solve = times.get("solvingEquations", 0.0)
                print("%-6s %8d %9s %8.2f %8.2f %8.2f %8.2f %8.2f %9.2f %12.2f %13.0f" %
                      (kind, nodes, order, *(times.get(p, 0.0) for p in PHASES), total,
                       total / solve if solve > 0 else float("nan"), 1e6 * (total - solve) / nodes,
                       1024.0 * peak / nodes), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
