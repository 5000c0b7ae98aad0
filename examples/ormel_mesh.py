"""Small helpers shared by the examples' mesh scripts: a lattice of nodes
placed by a map, the node lists of a lattice cell, a block of 8-node
hexahedra, the quadrilateral on a face across the lattice, a ring of 8-node
quadrilaterals and the ORMEL mesh writer.

The scripts import it from the folder above their own
(sys.path.insert(0, str(HERE.parent))), so each runs from the repository as
/usr/bin/python3 make_mesh.py in its folder, or from anywhere by its path.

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


def hexahedra(node, i_cells, j_cells, k_cells, property_id=1):
    """(code 308, property_id, ids) of every lattice cell (i, j, k) of the
    given ranges, i running fastest, k slowest."""
    return [(308, property_id, hexahedron(node, i, j, k)) for k in k_cells for j in j_cells for i in i_cells]


def quad_across_i(node, i, j, k, towards_larger_i):
    """The 4 node ids of the lattice square at i between (j, k) and
    (j + 1, k + 1), ordered so that its normal points to larger i, or to
    smaller i."""
    if towards_larger_i:
        return [node(i, j, k), node(i, j + 1, k), node(i, j + 1, k + 1), node(i, j, k + 1)]
    return [node(i, j, k), node(i, j, k + 1), node(i, j + 1, k + 1), node(i, j + 1, k)]


def end_faces(node, n_i, j_cells, k_cells, first_property, last_property):
    """The quadrilaterals (code 204) on the two faces i = 0 and i = n_i of a
    block of lattice cells, normals pointing out of the block: for each
    (j, k), k slowest, the one at i = 0 (first_property), then the one at
    i = n_i (last_property)."""
    quads = []
    for k in k_cells:
        for j in j_cells:
            quads.append((204, first_property, quad_across_i(node, 0, j, k, False)))
            quads.append((204, last_property, quad_across_i(node, n_i, j, k, True)))
    return quads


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


def write_ormel(path, nodes, elements, coordinate="%.17e"):
    """nodes: {id: (x, y, z)}, written in the dict's order; elements: [(code,
    property, [node ids in ORMEL order])], numbered from 1 in the order
    given. coordinate: the format of each coordinate; the default keeps 17
    significant digits, so the mesh reads back exactly. Exact zeros on the
    axes keep the file free of -0 and 1e-18 noise."""
    lines = ["GRID    (I8,3E14.6)"]
    row = "%8d " + " ".join([coordinate] * 3)
    for nid, xyz in nodes.items():
        lines.append(row % ((nid,) + tuple(0.0 if abs(v) < 1e-15 else v for v in xyz)))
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
