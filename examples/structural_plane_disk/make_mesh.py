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
from ormel_mesh import Grid, write_ormel  # noqa: E402

RI, RO = 0.05, 0.08
NR, NT = 4, 12


def main():
    def place(i, j, k):
        r, t = RI + (RO - RI) * i / (2 * NR), (math.pi / 2) * j / (2 * NT)
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = Grid(place)
    elements = []
    for j in range(NT):
        for i in range(NR):
            a, b = 2 * i, 2 * j
            corners = [(a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2)]
            ids = []
            for m, (p, q) in enumerate(corners):
                pn, qn = corners[(m + 1) % 4]
                ids += [g.node(p, q), g.node((p + pn) // 2, (q + qn) // 2)]
            elements.append((208, 1, ids))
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
