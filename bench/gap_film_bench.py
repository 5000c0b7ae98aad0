#!/usr/bin/python3
"""What an air gap costs a whole run, against films on the same surfaces.

Two concentric rings of eight-node hexahedra meshed apart: the rotor (r 0.03
to 0.05 m) 200 cells around and 50 along, the stator (r 0.051 to 0.07 m) 240
around and 42 along, 0.1 m high, 2 cells through each wall. The rotor is
heated through its volume and the stator's outside held at 20. The gap run
couples the rotor's outside to the stator bore by h = 2000 W/(m^2 K) (the
rotor's 10,000 outer faces against the stator's 10,080 bore faces); the film
run puts a film of the same h to 20 on both surfaces instead. `main` runs
both documents in scratch directories.

Printed per run: processor time (user + system) of the whole run and of each
phase (the run's own "elapsed time" lines), wall time and peak resident
memory; then the ratio of the gap run's processor time to the film run's.

Usage:
  /usr/bin/python3 bench/gap_film_bench.py [--main build/main]
      [--rotor 200x50] [--stator 240x42] [--radial 2] [--repeat 1] [--keep DIR]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "thermal_network"))
sys.path.insert(0, HERE)
from child_run import run_once  # noqa: E402
from thermal_documents import add_gap, thermal_document  # noqa: E402

R1, R2, R3, R4, HEIGHT = 0.03, 0.05, 0.051, 0.07, 0.1
K, H, Q_VOL, T_OUT = 50.0, 2000.0, 1.0e6, 20.0
ROTOR_GROUPS, STATOR_GROUPS = (21, 22, 23), (24, 25, 26)


def write_mesh(path, rotor, stator, radial):
    """Returns the node count."""
    import structured_meshes as meshes
    xyz = meshes.write_rings(path, "hexahedra",
                             [(R1, R2, (radial, rotor[0], rotor[1]), ROTOR_GROUPS, 1),
                              (R3, R4, (radial, stator[0], stator[1]), STATOR_GROUPS, 2)],
                             order=1, height=HEIGHT)
    return len(xyz)


def document(with_gap):
    sources = [{"TPOTVOL": {"SERIES_ID": 1, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}},
               {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": STATOR_GROUPS[1], "POT_OR_CHARGE": 1, "TIME_ID": 1,
                            "UNIT_TYPE": 0}}]
    if not with_gap:
        for series, group in ((3, ROTOR_GROUPS[1]), (4, STATOR_GROUPS[0])):
            sources.append({"TCONV": {"SERIES_ID": series, "SMAT_ID": group, "TIME_ID": 0, "H": H, "T_INF": T_OUT}})
    doc = thermal_document("rings.orm", K, sources, [(1, T_OUT), (2, Q_VOL)], max_iterations=20000)
    if with_gap:
        add_gap(doc, ROTOR_GROUPS[1], STATOR_GROUPS[0], H, K)
    else:
        doc["16_Material_Properties"]["16_1_3D_Element_Properties"].append(
            {"MAT_ID": 2, "ThermalProperty": {"CONDUCTIVITY": K}})
    return doc


def cells(text):
    around, along = text.lower().split("x")
    return int(around), int(along)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--main", default=os.path.join(HERE, "..", "build", "main"))
    ap.add_argument("--rotor", type=cells, default=(200, 50), help="cells around x along the rotor")
    ap.add_argument("--stator", type=cells, default=(240, 42), help="cells around x along the stator")
    ap.add_argument("--radial", type=int, default=2, help="cells through each wall")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--keep", default=None)
    ap.add_argument("--write-mesh", default=None, help=argparse.SUPPRESS)
    args = ap.parse_args(argv)
    if args.write_mesh:
        print(write_mesh(args.write_mesh, args.rotor, args.stator, args.radial))
        return 0
    main_path = os.path.abspath(args.main)
    base = args.keep or tempfile.mkdtemp(prefix="gap_film_bench_")
    os.makedirs(base, exist_ok=True)
    best = {}
    try:
        for name, with_gap in (("films", False), ("gap", True)):
            workdir = os.path.join(base, name)
            os.makedirs(workdir, exist_ok=True)
            # The mesh is written by a child of its own: a forked child's
            # peak memory starts at its parent's size.
            writer = subprocess.run(
                [sys.executable, os.path.abspath(__file__), "--write-mesh", os.path.join(workdir, "rings.orm"),
                 "--rotor", "%dx%d" % args.rotor, "--stator", "%dx%d" % args.stator, "--radial",
                 str(args.radial)], check=True, capture_output=True, text=True)
            nodes = int(writer.stdout)
            with open(os.path.join(workdir, "input.json"), "w") as f:
                json.dump(document(with_gap), f)
            runs = [run_once(main_path, workdir) for _ in range(args.repeat)]
            best[name] = min(runs) + (workdir, nodes)
        from ring_scaling import phase_times
        for name, (cpu, wall, peak, workdir, nodes) in best.items():
            print("%-6s nodes %d, rotor faces %d x %d, stator faces %d x %d: processor %.2f s, wall %.2f s, "
                  "peak %.0f MB" % (name, nodes, *args.rotor, *args.stator, cpu, wall, peak / 1024.0))
            print("    phases: " + ", ".join("%s %.2f s" % kv for kv in phase_times(workdir).items()))
        print("gap / films: processor time x%.2f, peak memory x%.2f" % (
            best["gap"][0] / best["films"][0], best["gap"][2] / best["films"][2]))
    finally:
        if args.keep is None:
            shutil.rmtree(base, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
