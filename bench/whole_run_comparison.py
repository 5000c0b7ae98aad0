#!/usr/bin/python3
"""Processor time of whole runs of two `main` programs on the same models.

Four models are generated in a scratch directory:

  thermal_hex20   thermal ring of ThermalExample/ring converted to 20-node
                  hexahedra by the run (ELEMENT_ORDER 2), 12x166x12 layers:
                  28,054 nodes in the mesh file, 107,900 once converted
  thermal_hex8    the same ring of 8-node hexahedra, 32x320x37 layers:
                  401,280 nodes
  structural      closed ring of 20-node hexahedra under bore pressure
                  (bench/structural_ring_bench.py), 6x146x12 layers:
                  50,224 nodes
  port            thin thermal ring whose outer film is a port of the
                  thermal network (bench/ring_scaling.py --boundary port),
                  9x408x25 layers: 106,080 nodes

Each program runs each model in a directory of its own, every phase on.
The runs are interleaved (base, new, new, base, ...) so that a change of
the machine's load falls on both; each program's best of --repeat runs
counts. Time is the child's user + system processor time, which other
programs on a shared machine disturb far less than wall time, though not
nothing: the median of the ratios of the runs made side by side is printed
too, and where the two disagree by more than a few per cent the machine was
busy (repeat with a larger --repeat).

Printed per model: both times and new / base, then the same per phase from
the runs' own "elapsed time" lines (processor time of the phase; the checks
of the plan before the first phase count in the whole run only), and
whether the runs' results ("solution") are byte-identical. The node counts
printed are those of the mesh files.

The base program is given (--base build/main of another tree) or built
from a revision (--base-rev 59e0b83): a detached worktree of this
repository is made in --base-dir (kept, so a second comparison reuses it)
and its `main` is built there with ccache when it is installed.

Usage:
  /usr/bin/python3 bench/whole_run_comparison.py --new build/main \\
      (--base OTHER/build/main | --base-rev REV [--base-dir DIR] [--jobs 3])
      [--models thermal_hex20,thermal_hex8,structural,port] [--repeat 3]
      [--scale 1.0] [--keep DIR]

--scale multiplies the layers around the ring (a quick look: --scale 0.1).
"""
import argparse
import collections
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE))
import ring_scaling  # noqa: E402
import structural_ring_bench  # noqa: E402

# name -> (layers across, around, along), what it is
MODELS = collections.OrderedDict([
    ("thermal_hex20", ((12, 166, 12), "thermal ring, 20-node hexahedra")),
    ("thermal_hex8", ((32, 320, 37), "thermal ring, 8-node hexahedra")),
    ("structural", ((6, 146, 12), "structural ring, 20-node hexahedra")),
    ("port", ((9, 408, 25), "thermal ring with a network port")),
])
INPUT = "input.json"


def thermal_ring(directory, layers, element_order, boundary):
    with open(os.path.join(ring_scaling.RING, "input_sample_3D_ring.json")) as f:
        deck = json.load(f, object_pairs_hook=collections.OrderedDict)
    deck["6_Gaussian_Integral_Point"]["ELEMENT_ORDER"] = element_order
    if boundary == "port":
        ring_scaling.film_as_port(deck)
    nodes = ring_scaling.build_ring("x".join(str(n) for n in layers), "sorted", str(directory / "ring.orm"))
    return deck, nodes


def write_model(name, layers, directory):
    """Writes the model's mesh and input document into directory; returns
    the number of nodes of the mesh file."""
    directory.mkdir(parents=True, exist_ok=True)
    if name == "structural":
        doc, nodes = structural_ring_bench.write_ring(directory, *layers)
    elif name == "thermal_hex20":
        doc, nodes = thermal_ring(directory, layers, 2, "film")
    elif name == "thermal_hex8":
        doc, nodes = thermal_ring(directory, layers, 1, "film")
    else:
        doc, nodes = thermal_ring(directory, layers, 1, "port")
    (directory / INPUT).write_text(json.dumps(doc, indent=1))
    return nodes


def run_once(main, directory):
    """User + system seconds of one run and its phase times."""
    with open(directory / "stderr.txt", "w") as err:
        child = subprocess.Popen([main, INPUT, str(directory)], stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("%s failed in %s: %s" % (main, directory, (directory / "stderr.txt").read_text()[-2000:]))
    return usage.ru_utime + usage.ru_stime, ring_scaling.phase_times(str(directory))


def build_base(rev, base_dir, jobs):
    """`main` of revision rev, built in a detached worktree at base_dir."""
    base_dir = Path(base_dir).resolve()
    if not (base_dir / ".git").exists():
        subprocess.run(["git", "-C", str(ROOT), "worktree", "add", "--detach", str(base_dir), rev], check=True)
    else:
        subprocess.run(["git", "-C", str(base_dir), "checkout", "--detach", "-q", rev], check=True)
    deps = ROOT / "build-deps"
    if deps.is_dir() and not (base_dir / "build-deps").exists():
        shutil.copytree(deps, base_dir / "build-deps")
    configure = ["cmake", "-S", str(base_dir), "-B", str(base_dir / "build"), "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
    if shutil.which("ccache"):
        configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(base_dir / "build"), "-j", str(jobs), "--target", "main"], check=True,
                   stdout=subprocess.DEVNULL)
    return str(base_dir / "build" / "main")


def same_file(a, b):
    if not (a.exists() and b.exists()):
        return "missing"
    return "identical" if a.read_bytes() == b.read_bytes() else "DIFFER"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--new", default=str(ROOT / "build" / "main"))
    base = ap.add_mutually_exclusive_group(required=True)
    base.add_argument("--base", help="the base program")
    base.add_argument("--base-rev", help="a revision whose main is built as the base")
    ap.add_argument("--base-dir", default=None, help="worktree for --base-rev (default: a scratch directory)")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--models", default=",".join(MODELS))
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--keep", default=None, help="leave the run directories here")
    args = ap.parse_args(argv[1:])

    scratch = Path(args.keep or tempfile.mkdtemp(prefix="whole_run_comparison_")).resolve()
    scratch.mkdir(parents=True, exist_ok=True)
    try:
        if args.base_rev:
            base_main = build_base(args.base_rev, args.base_dir or scratch / "base_tree", args.jobs)
        else:
            base_main = os.path.abspath(args.base)
        programs = collections.OrderedDict([("base", base_main), ("new", os.path.abspath(args.new))])
        rows = []
        for name in args.models.split(","):
            if name not in MODELS:
                raise SystemExit("unknown model %r (models: %s)" % (name, ", ".join(MODELS)))
            (across, around, along), what = MODELS[name]
            layers = (across, max(8, int(round(around * args.scale))), along)
            dirs = {label: scratch / name / label for label in programs}
            nodes = write_model(name, layers, dirs["base"])
            if dirs["new"].exists():
                shutil.rmtree(dirs["new"])
            shutil.copytree(dirs["base"], dirs["new"])
            best = {}
            paired = []
            for repetition in range(args.repeat):
                order = list(programs) if repetition % 2 == 0 else list(programs)[::-1]
                times = {}
                for label in order:
                    cpu, phases = run_once(programs[label], dirs[label])
                    times[label] = cpu
                    if label not in best or cpu < best[label][0]:
                        best[label] = (cpu, phases)
                paired.append(times["new"] / times["base"])
            identical = same_file(dirs["base"] / "solution", dirs["new"] / "solution")
            rows.append((name, what, nodes, best, identical, statistics.median(paired)))
            report(rows[-1])
        print("\nsummary (user + system seconds, best of %d; median of the side-by-side ratios)" % args.repeat)
        print("%-14s %8s %9s %9s %7s %7s  %s" % ("model", "nodes", "base s", "new s", "ratio", "median", "solution"))
        for name, _, nodes, best, identical, median in rows:
            print("%-14s %8d %9.2f %9.2f %7.3f %7.3f  %s" % (name, nodes, best["base"][0], best["new"][0],
                                                           best["new"][0] / best["base"][0], median, identical))
    finally:
        if args.keep is None:
            if args.base_rev and args.base_dir is None and (scratch / "base_tree").exists():
                subprocess.run(["git", "-C", str(ROOT), "worktree", "remove", "--force", str(scratch / "base_tree")])
            shutil.rmtree(scratch, ignore_errors=True)
    return 0


def report(row):
    name, what, nodes, best, identical, _ = row
    base_cpu, base_phases = best["base"]
    new_cpu, new_phases = best["new"]
    print("%s (%s, %d nodes): base %.2f s, new %.2f s, new / base %.3f; solution %s" % (
        name, what, nodes, base_cpu, new_cpu, new_cpu / base_cpu, identical), flush=True)
    for phase in list(collections.OrderedDict.fromkeys(list(base_phases) + list(new_phases))):
        b, n = base_phases.get(phase), new_phases.get(phase)
        ratio = "%7.3f" % (n / b) if b and n is not None else "      -"
        print("    %-28s %9s %9s %s" % (phase, "%.2f" % b if b is not None else "-",
                                       "%.2f" % n if n is not None else "-", ratio), flush=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
