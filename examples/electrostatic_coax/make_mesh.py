#!/usr/bin/python3
"""Writes coax.orm, the mesh of the coaxial capacitor example: the space
between an inner conductor of radius 5 mm and an outer one of radius 20 mm,
50 mm long, axis z, as 8-node hexahedra (ORMEL code 308, volume property 1),
8 layers across the gap (finer near the inner conductor, where the field is
strongest), 48 around, 1 along z. Quadrilaterals (code 204) on the two
conductor surfaces carry the surface properties the input refers to:

    21  inner conductor (r = 5 mm)    potential 1000 V
    22  outer conductor (r = 20 mm)   potential 0 V

The end faces z = 0 and z = 50 mm carry no surface elements: no charge
crosses them (the field is purely radial, as in an infinitely long coax).

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites coax.orm)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import Grid, end_faces, hexahedra, write_ormel  # noqa: E402

A, B, LENGTH = 0.005, 0.020, 0.050
NR, NT, NZ = 8, 48, 1


def radius(i):
    # Geometric spacing: equal ratios r(i+1)/r(i), so every layer carries
    # the same share of the voltage.
    return A * (B / A) ** (i / NR)


def main():
    g = Grid(lambda i, j, k: (radius(i) * math.cos(2 * math.pi * j / NT),
                              radius(i) * math.sin(2 * math.pi * j / NT), LENGTH * k / NZ), wrap_j=NT)
    elements = hexahedra(g.node, range(NR), range(NT), range(NZ))
    elements += end_faces(g.node, NR, range(NT), range(NZ), 21, 22)
    write_ormel(HERE / "coax.orm", g.nodes, elements)


if __name__ == "__main__":
    main()
