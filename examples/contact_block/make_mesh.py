#!/usr/bin/python3
"""Writes block.orm, the mesh of the contact example and prints the node
lists its input uses: a steel block 20 x 20 x 10 mm (x, y, z) standing on
the plane z = 0, as 2 x 2 x 2 8-node hexahedra (ORMEL code 308, property 1).

- Surface property 2: four quadrilaterals (code 204) on the block's bottom
  face z = 0, normal pointing down, out of the block: the slave surface.
- Surface property 3: one quadrilateral of four extra nodes, 60 x 60 mm
  around the block in the plane z = 0, normal pointing up (towards the
  block): the master surface. Its nodes belong to no volume element, so it
  is rigid: it does not move.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites block.orm)"""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import Grid, hexahedra, write_ormel  # noqa: E402

SIDE, HEIGHT, N = 0.02, 0.01, 2


def main():
    g = Grid(lambda i, j, k: (SIDE * i / N, SIDE * j / N, HEIGHT * k / N))
    elements = hexahedra(g.node, range(N), range(N), range(N))
    for j in range(N):
        for i in range(N):
            elements.append((204, 2, [g.node(i, j, 0), g.node(i, j + 1, 0), g.node(i + 1, j + 1, 0),
                                      g.node(i + 1, j, 0)]))
    nodes = dict(g.nodes)
    plane = []
    for x, y in ((-0.02, -0.02), (0.04, -0.02), (0.04, 0.04), (-0.02, 0.04)):
        nid = 1000 + len(plane)
        nodes[nid] = (x, y, 0.0)
        plane.append(nid)
    elements.append((204, 3, plane))
    write_ormel(HERE / "block.orm", nodes, elements)
    print("bottom nodes:", sorted(nid for (i, j, k), nid in g.ids.items() if k == 0))
    print("top nodes:", sorted(nid for (i, j, k), nid in g.ids.items() if k == N))


if __name__ == "__main__":
    main()
