#!/usr/bin/python3
"""Write the ring mesh of the thermal example in the ORMEL mesh format.

The ring is a stator-yoke-like annulus (inner radius 0.05 m, outer radius
0.08 m, height 0.04 m, axis along z) meshed with 8-node hexahedra (ORMEL code
308, volume property 1).  Two groups of 4-node quadrilaterals (code 204) lie on
the boundary so that the input can reach them by surface property number:

    11  bore surface  (r = 0.05 m)  fixed temperature
    12  outer surface (r = 0.08 m)  film coefficient

The end faces z = 0 and z = 0.04 m carry no surface elements (adiabatic).

Usage:  /usr/bin/python3 make_ring.py [output path]   (default: ring.orm beside this script)
The output is deterministic, so re-running reproduces the committed file.
The ORMEL writer and the cell helpers are shared with the mesh scripts of
examples/ (examples/ormel_mesh.py, found through the path set below).
"""
import sys
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "examples"))
from ormel_mesh import hexahedra, quad_across_i, write_ormel  # noqa: E402

R_INNER = 0.05
R_OUTER = 0.08
HEIGHT = 0.04
N_RADIAL = 6      # element layers across the yoke
N_THETA = 48      # elements around the circumference
N_AXIAL = 4       # element layers along z

VOLUME_PROPERTY = 1
BORE_PROPERTY = 11
OUTER_PROPERTY = 12

CODE_HEXA8 = 308
CODE_QUAD4 = 204


def build(n_radial=N_RADIAL, n_theta=N_THETA, n_axial=N_AXIAL):
    """Nodes {id: (x, y, z)} and elements [(code, property, node ids in ORMEL
    order)] of the ring with the given numbers of element layers."""

    def node(i, j, k):
        # 1-based id of the node at radial index i, angular index j, axial index k.
        return 1 + k * (n_radial + 1) * n_theta + (j % n_theta) * (n_radial + 1) + i

    radii = np.linspace(R_INNER, R_OUTER, n_radial + 1)
    angles = 2.0 * np.pi * np.arange(n_theta) / n_theta
    heights = np.linspace(0.0, HEIGHT, n_axial + 1)
    nodes = {node(i, j, k): (r * np.cos(t), r * np.sin(t), z)
             for k, z in enumerate(heights) for j, t in enumerate(angles) for i, r in enumerate(radii)}
    # Hexahedra: bottom face counter-clockwise seen from +z (radial, then
    # angular direction), then the top face above it; this is the positive
    # orientation of the internal hexahedron order.
    elements = hexahedra(node, range(n_radial), range(n_theta), range(n_axial), VOLUME_PROPERTY)
    # Quadrilaterals with their right-hand normal pointing out of the ring.
    for prop, i, outward in ((BORE_PROPERTY, 0, False), (OUTER_PROPERTY, n_radial, True)):
        elements += [(CODE_QUAD4, prop, quad_across_i(node, i, j, k, outward))
                     for k in range(n_axial) for j in range(n_theta)]
    return nodes, elements


def write(path, nodes, elements):
    # Seven significant digits, as the committed ring.orm holds them.
    write_ormel(path, nodes, elements, coordinate="%14.6e")


def main(argv):
    path = argv[1] if len(argv) > 1 else str(HERE / "ring.orm")
    nodes, elements = build()
    write(path, nodes, elements)
    counts = {}
    for code, prop, _ in elements:
        counts[(code, prop)] = counts.get((code, prop), 0) + 1
    print("%s: %d nodes, %d hexahedra, %d bore quads, %d outer quads"
          % (path, len(nodes), counts[(CODE_HEXA8, VOLUME_PROPERTY)],
             counts[(CODE_QUAD4, BORE_PROPERTY)], counts[(CODE_QUAD4, OUTER_PROPERTY)]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
