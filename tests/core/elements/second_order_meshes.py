"""Second-order volume meshes for the tests that run them through `main`:
20-node hexahedra, 13-node pyramids and 10-node tetrahedra given by their
corners and a lookup of the node on each edge, written as ORMEL and FEMAP
files laid out from the formats' own records (a 13-node pyramid as the
15-node wedge whose edge through the apex has collapsed, or as code 313),
and gmsh meshes taken into that form.

Corners follow the usual reference elements: a hexahedron's bottom face
counter-clockwise seen from above, then the face above it; a pyramid's
apex, then its base counter-clockwise seen from the apex; a tetrahedron's
first three corners counter-clockwise seen from the fourth."""
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[2]))
from ormel_text import write_ormel  # noqa: E402

# gmsh's element types and the corner pair under each of its mid-side
# nodes, in gmsh's node order (corners first).
GMSH = {
    17: ("hexahedron", 8, [(0, 1), (0, 3), (0, 4), (1, 2), (1, 5), (2, 3), (2, 6), (3, 7), (4, 5), (4, 7),
                           (5, 6), (6, 7)]),
    19: ("pyramid", 5, [(0, 1), (0, 3), (0, 4), (1, 2), (1, 4), (2, 3), (2, 4), (3, 4)]),
    11: ("tetrahedron", 4, [(0, 1), (1, 2), (0, 2), (0, 3), (2, 3), (1, 3)]),
}


class Mesh:
    """nodes {id: (x, y, z)}; cells [(kind, corner ids)]; mid {(a, b): id}
    for each edge, both ways round (a node's edge with itself is the node,
    as on the collapsed edge of a pyramid written as a wedge)."""

    def __init__(self):
        self.nodes, self.cells, self.mid = {}, [], {}

    def edge(self, a, b):
        return a if a == b else self.mid[(a, b)]

    def add_edge(self, a, b, node):
        self.mid[(a, b)] = self.mid[(b, a)] = node


# Corner pairs of each cell's edges.
EDGES = {
    "hexahedron": [(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4), (0, 4), (1, 5), (2, 6), (3, 7)],
    "pyramid": [(1, 2), (2, 3), (3, 4), (4, 1), (0, 1), (0, 2), (0, 3), (0, 4)],
    "tetrahedron": [(0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)],
}


def with_straight_edges(nodes, cells):
    """A mesh of the given corner nodes {id: xyz} and cells [(kind,
    corners)] with a node added halfway along every edge (ids after the
    largest corner id)."""
    mesh = Mesh()
    mesh.nodes = dict(nodes)
    mesh.cells = list(cells)
    for kind, c in cells:
        for p, q in EDGES[kind]:
            if (c[p], c[q]) not in mesh.mid:
                node = max(mesh.nodes) + 1
                mesh.nodes[node] = tuple((np.array(mesh.nodes[c[p]]) + np.array(mesh.nodes[c[q]])) / 2)
                mesh.add_edge(c[p], c[q], node)
    return mesh


def _wedge(corners):
    """The 15-node wedge A B C / D E F whose edge A-D collapsed onto a
    pyramid's apex: B, C, E, F its base, B-C-F-E running round it."""
    apex, c2, c3, c4, c5 = corners
    return [apex, c3, c2, apex, c4, c5]


def ormel_records(mesh, pyramid_code=315):
    """(code, property, ids) of each cell in ORMEL order; pyramids under
    code 315 as the collapsed wedge or under 313 in the engine's own order."""
    e = mesh.edge
    records = []
    for kind, c in mesh.cells:
        if kind == "hexahedron":
            ring = lambda q: [q[0], e(q[0], q[1]), q[1], e(q[1], q[2]), q[2], e(q[2], q[3]), q[3], e(q[3], q[0])]
            ids = ring(c[:4]) + [e(c[k], c[k + 4]) for k in range(4)] + ring(c[4:])
            records.append((320, 1, ids))
        elif kind == "tetrahedron":
            a, b, d, t = c
            records.append((310, 1, [a, e(a, b), b, e(b, d), d, e(d, a), e(a, t), e(b, t), e(d, t), t]))
        elif pyramid_code == 313:
            apex, base = c[0], c[1:]
            records.append((313, 1, [apex] + base + [e(base[0], base[1]), e(base[3], base[2]), e(base[0], base[3]),
                                                     e(base[1], base[2])] + [e(apex, q) for q in base]))
        else:
            A, B, C, D, E, F = _wedge(c)
            records.append((315, 1, [A, e(A, B), B, e(B, C), C, e(C, A), e(A, D), e(B, E), e(C, F),
                                     D, e(D, E), E, e(E, F), F, e(F, D)]))
    return records


def femap_slots(mesh, kind, c):
    """(topology, the twenty node slots) of one cell in the FEMAP layout."""
    e = mesh.edge
    slots = [0] * 20
    if kind == "hexahedron":
        slots[0:8] = c
        slots[8:12] = [e(c[k], c[(k + 1) % 4]) for k in range(4)]
        slots[12:16] = [e(c[k], c[k + 4]) for k in range(4)]
        slots[16:20] = [e(c[4 + k], c[4 + (k + 1) % 4]) for k in range(4)]
        return 12, slots
    if kind == "tetrahedron":
        a, b, d, t = c
        slots[0:3], slots[4] = [a, b, d], t
        slots[8:11] = [e(a, b), e(b, d), e(d, a)]
        slots[12:15] = [e(a, t), e(b, t), e(d, t)]
        return 10, slots
    A, B, C, D, E, F = _wedge(c)
    slots[0:3], slots[4:7] = [A, B, C], [D, E, F]
    slots[8:11] = [e(A, B), e(B, C), e(C, A)]
    slots[12:15] = [e(A, D), e(B, E), e(C, F)]
    slots[16:19] = [e(D, E), e(E, F), e(F, D)]
    return 11, slots


def write_mesh(path, mesh, route):
    """The mesh as the route says: "ORMEL" (pyramids as wedges), "ORMEL 313"
    or "FEMAP" (a neutral file of version 4.41, pyramids as wedges)."""
    nodes = [(nid, *xyz) for nid, xyz in sorted(mesh.nodes.items())]
    if route.startswith("ORMEL"):
        write_ormel(path, nodes, ormel_records(mesh, 313 if route.endswith("313") else 315), coordinate="%.17e")
        return
    lines = ["   -1", "   100", "<NULL>", "4.41,", "   -1", "   -1", "   403"]
    lines += ["%d,0,0,1,46,0,0,0,0,0,0,%.17e,%.17e,%.17e,0," % node for node in nodes]
    lines += ["   -1", "   -1", "   404"]
    for eid, (kind, c) in enumerate(mesh.cells, start=1):
        topology, slots = femap_slots(mesh, kind, c)
        lines += ["%d,124,1,26,%d,1,0,0," % (eid, topology), "".join("%d," % s for s in slots[:10]),
                  "".join("%d," % s for s in slots[10:]), "0.,0.,0.,", "0.,0.,0.,", "0.,0.,0.,", "0," * 16]
    lines.append("   -1")
    Path(path).write_text("\n".join(lines) + "\n")


def signed_volume(mesh, kind, c):
    """Six times the volume of the cell's first tetrahedron of corners,
    positive for a cell numbered as the reference element."""
    x = [np.array(mesh.nodes[i]) for i in c]
    if kind == "hexahedron":
        a, b, d, t = x[0], x[1], x[3], x[4]
    elif kind == "pyramid":
        a, b, d, t = x[1], x[2], x[4], x[0]
    else:
        a, b, d, t = x
    return float(np.dot(np.cross(b - a, d - a), t - a))


def from_gmsh(gmsh, straight=True):
    """The second-order volume elements of the current gmsh model. straight:
    every mid-side node must stand halfway along its edge (a model of flat
    faces), which also checks the edge table above."""
    mesh = Mesh()
    tags, coordinates, _ = gmsh.model.mesh.getNodes()
    for tag, xyz in zip(tags, np.reshape(coordinates, (-1, 3))):
        mesh.nodes[int(tag)] = tuple(float(v) for v in xyz)
    types, _, connectivity = gmsh.model.mesh.getElements(3)
    for gtype, flat in zip(types, connectivity):
        kind, corners, edges = GMSH[int(gtype)]
        size = corners + len(edges)
        for element in np.reshape(flat, (-1, size)).tolist():
            element = [int(v) for v in element]
            c = element[:corners]
            for (p, q), node in zip(edges, element[corners:]):
                mesh.add_edge(c[p], c[q], node)
                if straight:
                    half = (np.array(mesh.nodes[c[p]]) + np.array(mesh.nodes[c[q]])) / 2
                    assert np.allclose(mesh.nodes[node], half, atol=1e-12), (kind, p, q)
            if kind == "pyramid":
                c = [c[4]] + c[:4]
            assert signed_volume(mesh, kind, c) > 0, (kind, c)
            mesh.cells.append((kind, c))
    return mesh
