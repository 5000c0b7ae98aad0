#!/usr/bin/python3
"""Writes ring.orm and forces.orm of the vibration-to-sound example.

ring.orm: the thin steel ring of ../modal_ring (mean radius 100 mm, radial
thickness 2 mm, plane z = 0, 144 8-node quadrilaterals, code 208, property 1).

forces.orm: the nodal force file, one STRE block per excitation frequency.
Every node on the outer edge (r = 101 mm, 288 nodes 1.25 deg apart) gets a
radial force F0 cos(3 theta) with F0 = 0.01 N, in x and y components, at
200 Hz, 361 Hz (the n = 3 bending resonance) and 600 Hz. The frequency
response reads each block's frequency from its block step number (the
integer after "STRE"). Layout of one block:

    STEP
    <step no> <sub-step no> <time>
    STRE <block step no>
    <node id> <fx> <fy> <fz>
    ...
          -1

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites both files)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import quadratic_annulus, write_ormel  # noqa: E402

R, H = 0.1, 0.002
NT = 144
F0, ORDER = 0.01, 3
FREQUENCIES = (200, 361, 600)


def main():
    g, elements = quadratic_annulus(R - H / 2, R + H / 2, 1, NT, 2 * math.pi)
    write_ormel(HERE / "ring.orm", g.nodes, elements)

    outer = sorted(nid for (i, j, k), nid in g.ids.items() if i == 2)
    lines = []
    for step, f in enumerate(FREQUENCIES, start=1):
        lines += ["STEP", "%d 1 %d" % (step, f), "STRE %d" % f]
        for nid in outer:
            x, y, _ = g.nodes[nid]
            t = math.atan2(y, x)
            fr = F0 * math.cos(ORDER * t)
            lines.append("%d %.17e %.17e 0" % (nid, fr * math.cos(t), fr * math.sin(t)))
        lines.append("      -1")
    (HERE / "forces.orm").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
