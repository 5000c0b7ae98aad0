#!/usr/bin/python3
"""Time whole thermal runs of the example ring refined to a given size.

For each size the ring of ThermalExample/ring is refined (layers across,
around and along), its node ids are laid out sorted, reversed or shuffled,
and `main` runs it in a scratch directory.  The phase times come from the
run's own "elapsed time" lines (processor time); the whole run's processor
time and peak memory from the child's rusage.

The outer surface is cooled by the example's film (--boundary film) or by
the same film as a port of the thermal network to a fixed node at the film's
temperature (--boundary port); the two runs solve the same system.

Usage:
  /usr/bin/python3 bench/ring_scaling.py --main build/main \
      --sizes 10k,394k --orders sorted,reversed,shuffled [--repeat 3]
      [--element-order 2] [--boundary film|port] [--keep DIR]

A size is a name below or layers across, around and along as "6x400x25".

Prints one line per run: nodes, order, whole run, solve, the rest per node.
"""
import argparse
import collections
import json
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RING = os.path.join(HERE, "..", "ThermalExample", "ring")
sys.path.insert(0, RING)
import make_ring  # noqa: E402

# (layers across, around, along) of each named size; 1.7k is the example.
SIZES = {
    "1.7k": (6, 48, 4),
    "10k": (10, 96, 9),
    "100k": (20, 192, 24),
    "394k": (32, 320, 37),
    # A thin ring with a 10,400-node outer surface: what a port costs.
    "73k": (6, 400, 25),
}


def layers_of(size):
    if size in SIZES:
        return SIZES[size]
    parts = size.split("x")
    if len(parts) != 3 or not all(p.isdigit() and int(p) > 0 for p in parts):
        raise ValueError("size %r is neither a name (%s) nor layers as 6x400x25"
                         % (size, ", ".join(SIZES)))
    return tuple(int(p) for p in parts)


def film_as_port(deck):
    """The outer film (TCONV on SMAT_ID 12) as an FEMH port of the same h to
    a network node held at the film's temperature."""
    films = [s["TCONV"] for s in deck["17_Field_Source"] if "TCONV" in s]
    if len(films) != 1:
        raise ValueError("the ring deck should hold one film, it holds %d" % len(films))
    film = films[0]
    deck["17_Field_Source"] = [s for s in deck["17_Field_Source"] if "TCONV" not in s]
    deck["thermal_network"] = collections.OrderedDict([
        ("surface_groups", {"outer": film["SMAT_ID"]}),
        ("nodes", ["ambient"]),
        ("elements", [
            {"type": "FEMH", "name": "outer_film", "surface": "outer", "node": "ambient",
             "h": film["H"]},
            {"type": "TEMP", "name": "ambient_air", "node": "ambient",
             "temperature": film["T_INF"]},
        ]),
    ])


def build_ring(size, order, path, seed=1):
    nodes, elements = make_ring.build(*layers_of(size))
    ids = list(nodes)
    new_ids = list(ids)
    if order == "reversed":
        new_ids = ids[::-1]
    elif order == "shuffled":
        random.Random(seed).shuffle(new_ids)
    renumber = dict(zip(ids, new_ids))
    # The file keeps the nodes where they stood; only their ids change.
    nodes = {renumber[n]: xyz for n, xyz in nodes.items()}
    elements = [(c, p, [renumber[i] for i in ids_]) for c, p, ids_ in elements]
    make_ring.write(path, nodes, elements)
    return len(nodes)


def phase_times(workdir):
    """CPU seconds of each phase, from the "<phase> has been completed" line
    of the check log and the elapsed-time line that follows it (the run's
    stopwatch counts processor time, summed over the phases so far)."""
    times = {}
    total = 0.0
    with open(os.path.join(workdir, "check"), errors="replace") as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines[:-1]):
        m = re.match(r"^(\w+) has been completed", line)
        e = re.match(r"^elapsed time was: ([0-9.]+) seconds", lines[i + 1])
        if m and e:
            times[m.group(1)] = float(e.group(1)) - total
            total = float(e.group(1))
    return times


def run_once(main, workdir):
    """Processor seconds (user + system) and peak resident kB of one run of
    main. Processor time, not wall time: the machine may be shared."""
    with open(os.path.join(workdir, "stderr.txt"), "w") as err:
        proc = subprocess.Popen([main, "input_sample_3D_ring.json", workdir],
                                stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
    wall = usage.ru_utime + usage.ru_stime
    if proc.returncode != 0:
        with open(os.path.join(workdir, "stderr.txt")) as err:
            raise RuntimeError("run failed: " + err.read()[-2000:])
    return wall, usage.ru_maxrss


def main(argv):
    if len(argv) == 5 and argv[1] == "--write-ring":
        print(build_ring(argv[2], argv[3], argv[4]))
        return 0
    ap = argparse.ArgumentParser()
    ap.add_argument("--main", default=os.path.join(HERE, "..", "build", "main"))
    ap.add_argument("--sizes", default="10k,394k")
    ap.add_argument("--orders", default="sorted,reversed,shuffled")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--keep", help="leave the (last) run directory here")
    ap.add_argument("--element-order", type=int, default=1,
                    help="2 converts the ring to second order before the solve")
    ap.add_argument("--boundary", choices=("film", "port"), default="film",
                    help="the outer surface's film as a film or as a network port")
    args = ap.parse_args(argv[1:])
    main_exe = os.path.abspath(args.main)
    print("%8s %9s %9s %9s %9s %12s %9s" %
          ("nodes", "order", "run cpu s", "solve s", "run/solve", "rest us/node", "peak MB"))
    for size in args.sizes.split(","):
        for order in args.orders.split(","):
            workdir = tempfile.mkdtemp(prefix="ring_scaling_")
            try:
                with open(os.path.join(RING, "input_sample_3D_ring.json")) as f:
                    deck = json.load(f, object_pairs_hook=collections.OrderedDict)
                deck["6_Gaussian_Integral_Point"]["ELEMENT_ORDER"] = args.element_order
                if args.boundary == "port":
                    film_as_port(deck)
                with open(os.path.join(workdir, "input_sample_3D_ring.json"), "w") as f:
                    json.dump(deck, f, indent=2)
                # Made by a child: a parent grown by a large ring would hand
                # its size on to the peak memory of every later run.
                n = int(subprocess.run([sys.executable, os.path.abspath(__file__), "--write-ring", size, order,
                                        os.path.join(workdir, "ring.orm")],
                                       check=True, capture_output=True, text=True).stdout)
                best = None
                for _ in range(args.repeat):
                    wall, peak = run_once(main_exe, workdir)
                    times = phase_times(workdir)
                    solve = times.get("solvingEquations", 0.0)
                    if best is None or wall < best[0]:
                        best = (wall, solve, peak, times)
                wall, solve, peak, times = best
                rest = wall - solve
                print("%8d %9s %9.2f %9.2f %9.2f %12.2f %9.0f" %
                      (n, order, wall, solve, wall / solve if solve > 0 else float("nan"),
                       1e6 * rest / n, peak / 1024.0), flush=True)
                if os.environ.get("RING_SCALING_PHASES"):
                    for k, v in times.items():
                        print("          %-40s %8.2f" % (k, v))
            finally:
                if args.keep:
                    shutil.rmtree(args.keep, ignore_errors=True)
                    shutil.copytree(workdir, args.keep)
                shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
