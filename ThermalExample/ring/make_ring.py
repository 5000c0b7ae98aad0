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
"""
import os
import sys

import numpy as np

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


def node_id(i, j, k):
    """1-based id of the node at radial index i, angular index j, axial index k."""
    j %= N_THETA
    return 1 + k * (N_RADIAL + 1) * N_THETA + j * (N_RADIAL + 1) + i


def build_nodes():
    radii = np.linspace(R_INNER, R_OUTER, N_RADIAL + 1)
    angles = 2.0 * np.pi * np.arange(N_THETA) / N_THETA
    heights = np.linspace(0.0, HEIGHT, N_AXIAL + 1)
    nodes = []
    for k, z in enumerate(heights):
        for j, t in enumerate(angles):
            for i, r in enumerate(radii):
                x, y = r * np.cos(t), r * np.sin(t)
                # Exact zeros on the axes keep the file free of -0 and 1e-18 noise.
                x = 0.0 if abs(x) < 1e-15 else x
                y = 0.0 if abs(y) < 1e-15 else y
                nodes.append((node_id(i, j, k), x, y, z))
    return nodes


def build_elements():
    """(id, code, property, node ids in ORMEL order) for every element."""
    elements = []
    eid = 0
    # Hexahedra: bottom face counter-clockwise seen from +z (radial, then
    # angular direction), then the top face above it; this is the positive
    # orientation of the internal hexahedron order.
    for k in range(N_AXIAL):
        for j in range(N_THETA):
            for i in range(N_RADIAL):
                bottom = [node_id(i, j, k), node_id(i + 1, j, k),
                          node_id(i + 1, j + 1, k), node_id(i, j + 1, k)]
                top = [node_id(i, j, k + 1), node_id(i + 1, j, k + 1),
                       node_id(i + 1, j + 1, k + 1), node_id(i, j + 1, k + 1)]
                eid += 1
                elements.append((eid, CODE_HEXA8, VOLUME_PROPERTY, bottom + top))
    # Quadrilaterals with their right-hand normal pointing out of the ring.
    for k in range(N_AXIAL):
        for j in range(N_THETA):
            eid += 1
            elements.append((eid, CODE_QUAD4, BORE_PROPERTY,
                             [node_id(0, j, k), node_id(0, j, k + 1),
                              node_id(0, j + 1, k + 1), node_id(0, j + 1, k)]))
    for k in range(N_AXIAL):
        for j in range(N_THETA):
            eid += 1
            elements.append((eid, CODE_QUAD4, OUTER_PROPERTY,
                             [node_id(N_RADIAL, j, k), node_id(N_RADIAL, j + 1, k),
                              node_id(N_RADIAL, j + 1, k + 1), node_id(N_RADIAL, j, k + 1)]))
    return elements


def format_element(eid, code, prop, ids):
    # Three numbers, then five ids per line, as the ORMEL mesh writer lays it out.
    text = "%8d %8d %8d" % (eid, code, prop)
    for position, nid in enumerate(ids):
        if position == 0:
            text += " "
        elif position % 5 == 0:
            text += "\n"
        text += "%8d" % nid
    return text + "\n"


def write_ormel(path, nodes, elements):
    with open(path, "w", newline="\n") as out:
        out.write("GRID    (I8,3E14.6)\n")
        for nid, x, y, z in nodes:
            out.write("%8d %14.6e %14.6e %14.6e\n" % (nid, x, y, z))
        out.write("      -1\n")
        out.write("CONC    (8I8)\n")
        for eid, code, prop, ids in elements:
            out.write(format_element(eid, code, prop, ids))
        out.write("      -1\n")


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    path = argv[1] if len(argv) > 1 else os.path.join(here, "ring.orm")
    nodes = build_nodes()
    elements = build_elements()
    write_ormel(path, nodes, elements)
    counts = {}
    for _, code, prop, _ in elements:
        counts[(code, prop)] = counts.get((code, prop), 0) + 1
    print("%s: %d nodes, %d hexahedra, %d bore quads, %d outer quads"
          % (path, len(nodes), counts[(CODE_HEXA8, VOLUME_PROPERTY)],
             counts[(CODE_QUAD4, BORE_PROPERTY)], counts[(CODE_QUAD4, OUTER_PROPERTY)]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
