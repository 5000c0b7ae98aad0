#!/usr/bin/python3
"""Writes disk.orm and the symmetry conditions of the rotating-disk example:
a quarter (0 <= theta <= 90 deg) of an annular steel disk, inner radius
50 mm, outer radius 80 mm, in the plane z = 0, as 8-node quadrilaterals
(ORMEL code 208, property 1: corner, mid-side node, corner, ...,
counter-clockwise), 4 across, 12 around, mid-side nodes on the exact arcs.

A plane model is made of surface elements only; its thickness comes from
the input (STRUCTURAL_2D THICKNESS). The cut edges are symmetry lines: the
nodes on x = 0 get ux = 0, those on y = 0 get uy = 0. The script prints
that list as the input's "STRUCTURAL_DISPLACEMENT_BC" (and checks that
input.json holds the same).

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites disk.orm)"""
import json
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import quadratic_annulus, write_ormel  # noqa: E402

RI, RO = 0.05, 0.08
NR, NT = 4, 12


def main():
    g, elements = quadratic_annulus(RI, RO, NR, NT, math.pi / 2)
    write_ormel(HERE / "disk.orm", g.nodes, elements)
    fixed = []
    for (i, j, k), nid in sorted(g.ids.items(), key=lambda item: item[1]):
        if j == 0:
            fixed.append({"NODE_ID": nid, "FIX_UY": 1})
        elif j == 2 * NT:
            fixed.append({"NODE_ID": nid, "FIX_UX": 1})
    print(json.dumps(fixed))
    given = json.loads((HERE / "input.json").read_text())["13_Boundary_Conditions"]["STRUCTURAL_DISPLACEMENT_BC"]
    if given != fixed:
        print("input.json: STRUCTURAL_DISPLACEMENT_BC differs from the list above", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
