#!/usr/bin/python3
"""Writes machine.orm, the mesh of the interface-resistance and air-gap
example: a 45 deg sector (0 <= theta <= 45 deg), 40 mm long (z), of

    shaft   r 10 .. 20 mm   volume property 1
    rotor   r 20 .. 40 mm   volume property 2 (shares its nodes at r = 20 mm
                            with the shaft: a press fit, conforming mesh)
    stator  r 41 .. 60 mm   volume property 3 (meshed apart: its own nodes;
                            the 1 mm between r = 40 and 41 mm is the air gap)

as 8-node hexahedra (ORMEL code 308), 3 layers across each part, 8 around,
1 along z. Quadrilaterals (code 204), normals pointing out of their part:

    11  shaft bore     (r = 10 mm)  fixed temperature
    12  rotor outside  (r = 40 mm)  gap source surface
    13  stator bore    (r = 41 mm)  gap target surface
    14  stator outside (r = 60 mm)  film to the ambient

The cut faces (theta = 0 and 45 deg) and the end faces carry no surface
elements: no heat crosses them.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites machine.orm)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import write_ormel  # noqa: E402

SWEEP, LENGTH = math.pi / 4, 0.04
NR, NT = 3, 8
# (inner radius, outer radius, volume property) of each part; the radii list
# of the rotor starts where the shaft's ends, so the two share those nodes.
RADII = [0.010 + 0.010 * i / NR for i in range(NR)] + [0.020 + 0.020 * i / NR for i in range(NR + 1)]
STATOR = [0.041 + 0.019 * i / NR for i in range(NR + 1)]


def main():
    nodes, ids = {}, {}

    def node(part, i, j, k):
        key = (part, i, j, k)
        if key not in ids:
            r = (RADII if part == 0 else STATOR)[i]
            t = SWEEP * j / NT
            ids[key] = len(ids) + 1
            nodes[ids[key]] = (r * math.cos(t), r * math.sin(t), LENGTH * k)
        return ids[key]

    def ring(part, first, property_id):
        cells = []
        for j in range(NT):
            for i in range(first, first + NR):
                corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
                cells.append((308, property_id, [node(part, a, b, 0) for a, b in corners] +
                              [node(part, a, b, 1) for a, b in corners]))
        return cells

    def faces(part, i, property_id, outward):
        quads = []
        for j in range(NT):
            quad = [node(part, i, j, 0), node(part, i, j + 1, 0), node(part, i, j + 1, 1), node(part, i, j, 1)]
            # This order's normal points to larger r; reversed it points to the axis.
            quads.append((204, property_id, quad if outward else quad[::-1]))
        return quads

    elements = ring(0, 0, 1) + ring(0, NR, 2) + ring(1, 0, 3)
    elements += faces(0, 0, 11, False) + faces(0, 2 * NR, 12, True)
    elements += faces(1, 0, 13, False) + faces(1, NR, 14, True)
    write_ormel(HERE / "machine.orm", nodes, elements)


if __name__ == "__main__":
    main()
