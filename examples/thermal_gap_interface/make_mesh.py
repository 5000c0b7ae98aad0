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
from ormel_mesh import Grid, hexahedra, quad_across_i, write_ormel  # noqa: E402

SWEEP, LENGTH = math.pi / 4, 0.04
NR, NT = 3, 8
# The radii of the lattice index i: the rotor's start where the shaft's end,
# so the two share those nodes; the stator's follow from index STATOR on, so
# its nodes are never the rotor's.
RADII = [0.010 + 0.010 * i / NR for i in range(NR)] + [0.020 + 0.020 * i / NR for i in range(NR + 1)]
STATOR = len(RADII)
RADII += [0.041 + 0.019 * i / NR for i in range(NR + 1)]


def main():
    g = Grid(lambda i, j, k: (RADII[i] * math.cos(SWEEP * j / NT), RADII[i] * math.sin(SWEEP * j / NT),
                              LENGTH * k))

    def faces(i, property_id, outward):
        quads = []
        for j in range(NT):
            quad = quad_across_i(g.node, i, j, 0, True)
            # This order's normal points to larger r; reversed it points to the axis.
            quads.append((204, property_id, quad if outward else quad[::-1]))
        return quads

    elements = (hexahedra(g.node, range(NR), range(NT), range(1), 1)
                + hexahedra(g.node, range(NR, 2 * NR), range(NT), range(1), 2)
                + hexahedra(g.node, range(STATOR, STATOR + NR), range(NT), range(1), 3))
    elements += faces(0, 11, False) + faces(2 * NR, 12, True)
    elements += faces(STATOR, 13, False) + faces(STATOR + NR, 14, True)
    write_ormel(HERE / "machine.orm", g.nodes, elements)


if __name__ == "__main__":
    main()
