#!/usr/bin/python3
"""Writes ring.orm, the mesh of the free-ring modal example: a thin steel
ring in the plane z = 0, mean radius 100 mm, radial thickness 2 mm, as one
layer of 144 8-node quadrilaterals (ORMEL code 208, property 1: corner,
mid-side node, corner, ..., counter-clockwise), mid-side nodes on the exact
arcs. The plane thickness (10 mm) comes from the input.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites ring.orm)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import Grid, write_ormel  # noqa: E402

R, H = 0.1, 0.002  # mean radius, radial thickness
NT = 144


def main():
    def place(i, j, k):
        r, t = R - H / 2 + H * i / 2, 2 * math.pi * j / (2 * NT)
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = Grid(place, wrap_j=2 * NT)
    elements = []
    for j in range(NT):
        b = 2 * j
        corners = [(0, b), (2, b), (2, b + 2), (0, b + 2)]
        ids = []
        for m, (p, q) in enumerate(corners):
            pn, qn = corners[(m + 1) % 4]
            ids += [g.node(p, q), g.node((p + pn) // 2, (q + qn) // 2)]
        elements.append((208, 1, ids))
    write_ormel(HERE / "ring.orm", g.nodes, elements)


if __name__ == "__main__":
    main()
