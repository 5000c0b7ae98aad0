#!/usr/bin/python3
"""Writes sector.orm, the mesh of the cyclic-sector modal example: a quarter
(0 <= theta <= 90 deg) of the thin ring of ../modal_ring (mean radius
100 mm, radial thickness 2 mm, plane z = 0) as 36 8-node quadrilaterals
(ORMEL code 208, property 1), mid-side nodes on the exact arcs. The cut
edges at 0 and 90 deg are found by the cyclic-sector detection of the run.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites sector.orm)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import Grid, write_ormel  # noqa: E402

R, H = 0.1, 0.002
NT = 36  # elements over 90 deg: the same element length as the full ring's 144


def main():
    def place(i, j, k):
        r, t = R - H / 2 + H * i / 2, (math.pi / 2) * j / (2 * NT)
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = Grid(place)
    elements = []
    for j in range(NT):
        b = 2 * j
        corners = [(0, b), (2, b), (2, b + 2), (0, b + 2)]
        ids = []
        for m, (p, q) in enumerate(corners):
            pn, qn = corners[(m + 1) % 4]
            ids += [g.node(p, q), g.node((p + pn) // 2, (q + qn) // 2)]
        elements.append((208, 1, ids))
    write_ormel(HERE / "sector.orm", g.nodes, elements)


if __name__ == "__main__":
    main()
