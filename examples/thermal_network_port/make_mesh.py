#!/usr/bin/python3
"""Writes bar.orm, the mesh of the network-coupling example: a steel bar
50 mm long (x) with a 20 x 20 mm cross-section, as 5 x 2 x 2 8-node
hexahedra (ORMEL code 308, volume property 1). Quadrilaterals (code 204),
each with its normal pointing out of the bar, on its two ends:

    11  the end x = 0      fixed temperature
    12  the end x = 50 mm  the network port

The four long sides carry no surface elements: no heat crosses them.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites bar.orm)"""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import Grid, end_faces, hexahedra, write_ormel  # noqa: E402

L, W = 0.05, 0.02
NX, NY, NZ = 5, 2, 2


def main():
    g = Grid(lambda i, j, k: (L * i / NX, W * j / NY, W * k / NZ))
    elements = hexahedra(g.node, range(NX), range(NY), range(NZ))
    elements += end_faces(g.node, NX, range(NY), range(NZ), 11, 12)
    write_ormel(HERE / "bar.orm", g.nodes, elements)


if __name__ == "__main__":
    main()
