"""Small helpers shared by the examples' mesh scripts: a lattice of nodes
placed by a map, the node lists of a lattice cell, a ring of 8-node
quadrilaterals and the ORMEL mesh writer.

ORMEL mesh text: a "GRID" section of node lines "id x y z", closed by a line
holding -1; a "CONC" section of element records "id code property node-ids"
(node ids may run on over the following lines), closed by -1. The codes and
node orders are listed in docs/input_reference.md."""
import math
from pathlib import Path


class Grid:
    """Nodes on an integer lattice (i, j, k), numbered from 1 in the order
    they are first asked for, placed by place(i, j, k) -> (x, y, z)."""

    def __init__(self, place, wrap_j=None):
        self.place = place
        self.wrap_j = wrap_j  # j is taken modulo this (closed rings)
        self.ids = {}
        self.nodes = {}

    def node(self, i, j, k=0):
        if self.wrap_j:
            j %= self.wrap_j
        key = (i, j, k)
        if key not in self.ids:
            nid = len(self.ids) + 1
            self.ids[key] = nid
            self.nodes[nid] = self.place(i, j, k)
        return self.ids[key]


def hexahedron(node, i, j, k):
    """The 8-node hexahedron of lattice cell (i, j, k), ORMEL order: the
    bottom face counter-clockwise seen from +k, then the top face above it."""
    corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
    return [node(a, b, k) for a, b in corners] + [node(a, b, k + 1) for a, b in corners]


def quadratic_face(node, a, b, level=0):
    """The 8 node ids of the lattice square with corner (a, b) and side 2 at
    height `level`, ORMEL order: corner, mid-side node, corner, ...,
    counter-clockwise."""
    corners = [(a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2)]
    ids = []
    for m, (p, q) in enumerate(corners):
        pn, qn = corners[(m + 1) % 4]
        ids += [node(p, q, level), node((p + pn) // 2, (q + qn) // 2, level)]
    return ids


def quadratic_annulus(r_inner, r_outer, n_radial, n_around, sweep):
    """A plane annulus (or sector of angle sweep; 2 pi closes it) in z = 0 of
    8-node quadrilaterals (code 208, property 1), mid-side nodes on the exact
    arcs. Lattice index i runs across (radially), j around, at half steps.
    Returns (grid, elements)."""
    closed = abs(sweep - 2 * math.pi) < 1e-12

    def place(i, j, k):
        r, t = r_inner + (r_outer - r_inner) * i / (2 * n_radial), sweep * j / (2 * n_around)
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = Grid(place, wrap_j=2 * n_around if closed else None)
    elements = [(208, 1, quadratic_face(g.node, 2 * i, 2 * j))
                for j in range(n_around) for i in range(n_radial)]
    return g, elements


def write_ormel(path, nodes, elements):
    """nodes: {id: (x, y, z)}; elements: [(code, property, [node ids in ORMEL
    order])], numbered from 1 in the order given. Coordinates keep 17
    significant digits, so the mesh reads back exactly."""
    lines = ["GRID    (I8,3E14.6)"]
    for nid in sorted(nodes):
        x, y, z = (0.0 if abs(v) < 1e-15 else v for v in nodes[nid])
        lines.append("%8d %.17e %.17e %.17e" % (nid, x, y, z))
    lines += ["      -1", "CONC    (8I8)"]
    for eid, (code, prop, ids) in enumerate(elements, start=1):
        text = "%8d %8d %8d " % (eid, code, prop)
        for pos, node in enumerate(ids):
            if pos and pos % 5 == 0:
                text += "\n"
            text += "%8d" % node
        lines.append(text)
    lines.append("      -1")
    Path(path).write_text("\n".join(lines) + "\n")
