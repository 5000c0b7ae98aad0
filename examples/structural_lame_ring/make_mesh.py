#!/usr/bin/python3
"""Writes ring.orm, the mesh of the thick-ring example: a quarter
(0 <= theta <= 90 deg) of a steel ring, inner radius 50 mm, outer radius
80 mm, 10 mm high, axis z, as 20-node hexahedra (ORMEL code 320, volume
property 1), 4 across the wall, 12 around, 1 high, mid-side nodes on the
exact arcs. 8-node quadrilaterals (code 208) on the bore carry surface
property 11, where the input puts the pressure.

Node ids of an element, ORMEL order: around the bottom face corner, mid-side
node, corner, ... (counter-clockwise seen from +z), the four vertical
mid-side nodes, then around the top face the same way.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites ring.orm)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import Grid, quadratic_face, write_ormel  # noqa: E402

RI, RO, HEIGHT = 0.05, 0.08, 0.01
NR, NT, NZ = 4, 12, 1
SWEEP = math.pi / 2
BORE = 11


def main():
    # Lattice indices run at half steps (2 per element) so that mid-side
    # nodes get their own lattice points.
    def place(i, j, k):
        r, t = RI + (RO - RI) * i / (2 * NR), SWEEP * j / (2 * NT)
        return (r * math.cos(t), r * math.sin(t), HEIGHT * k / (2 * NZ))

    g = Grid(place)
    elements = []
    for k in range(NZ):
        for j in range(NT):
            for i in range(NR):
                a, b, c = 2 * i, 2 * j, 2 * k
                vertical = [g.node(p, q, c + 1) for p, q in ((a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2))]
                elements.append((320, 1, quadratic_face(g.node, a, b, c) + vertical + quadratic_face(g.node, a, b, c + 2)))
    for k in range(NZ):
        for j in range(NT):
            b, c = 2 * j, 2 * k
            # Corner, mid-side, corner, ... with the normal out of the ring (towards the axis).
            elements.append((208, BORE, [g.node(0, b, c), g.node(0, b, c + 1), g.node(0, b, c + 2),
                                         g.node(0, b + 1, c + 2), g.node(0, b + 2, c + 2), g.node(0, b + 2, c + 1),
                                         g.node(0, b + 2, c), g.node(0, b + 1, c)]))
    write_ormel(HERE / "ring.orm", g.nodes, elements)
    print("node 1 at", g.nodes[1])


if __name__ == "__main__":
    main()
