"""Structured slabs and rings of hexahedra, tetrahedra or wedges (20-, 10-
and 15-node for order 2, 8-, 4- and 6-node for order 1) written as ORMEL
meshes, with their boundary faces as surface elements of three groups. The
nodes sit on a lattice of half steps, so every mid-side node is a lattice
point placed by the same map as the corners (on the exact arcs of a ring).
Tetrahedra split each cell into six along its main diagonal, wedges into two
prisms along a diagonal of the cell's cross-section normal to z ("wedges") or
to x ("wedges_along_x"), so neighbouring cells share their faces.

Slab: 0 <= x <= length, 0 <= y, z <= 1; groups 11 (x = 0), 12 (x = length),
13 (the four sides). Ring: radii INNER to OUTER about z, height HEIGHT;
groups 11 (bore), 12 (outer surface), 13 (end faces). Two concentric rings
of one mesh (write_rings) take the groups they are given."""
import itertools
import math
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from ormel_text import write_ormel  # noqa: E402

NEAR, FAR, SIDES = 11, 12, 13
INNER, OUTER, HEIGHT = 0.05, 0.08, 0.04

# Corner offsets of a cell on the half-step lattice, bottom then top, each
# counter-clockwise seen from +z.
_CUBE = [(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0), (0, 0, 2), (2, 0, 2), (2, 2, 2), (0, 2, 2)]
# Hexahedron faces by corner index, counter-clockwise seen from outside.
_HEX_FACES = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]


class _Lattice:
    def __init__(self, place, wrap_j=None, first=1):
        self.place, self.wrap_j, self.first = place, wrap_j, first
        self.ids, self.xyz = {}, {}

    def node(self, p):
        i, j, k = p
        if self.wrap_j is not None:
            j %= self.wrap_j
        key = (i, j, k)
        if key not in self.ids:
            self.ids[key] = len(self.ids) + self.first
            self.xyz[self.ids[key]] = self.place(i, j, k)
        return self.ids[key]


def _mid(a, b):
    return tuple((x + y) // 2 for x, y in zip(a, b))


def _ring(corners, order):
    """A face's or a base's nodes in ORMEL order: corners, or corners with the
    mid-side node after each."""
    if order == 1:
        return list(corners)
    n = len(corners)
    return [p for m in range(n) for p in (corners[m], _mid(corners[m], corners[(m + 1) % n]))]


def _hexahedron(base, order):
    c = [tuple(b + o for b, o in zip(base, off)) for off in _CUBE]
    points = c if order == 1 else _ring(c[:4], 2) + [_mid(c[m], c[m + 4]) for m in range(4)] + _ring(c[4:], 2)
    faces = [([c[m] for m in f], _ring([c[m] for m in f], order)) for f in _HEX_FACES]
    return points, faces, c


def _tetrahedra(lattice, base, order):
    out = []
    for axes in itertools.permutations(range(3)):
        corner = list(base)
        c = [tuple(corner)]
        for axis in axes:
            corner[axis] += 2
            c.append(tuple(corner))
        x = np.array([lattice.place(*p) for p in c])
        if np.linalg.det(x[1:] - x[0]) < 0:
            c = [c[0], c[2], c[1], c[3]]
        points = c if order == 1 else _ring(c[:3], 2) + [_mid(c[m], c[3]) for m in range(3)] + [c[3]]
        faces = []
        for f in ((0, 2, 1), (0, 1, 3), (1, 2, 3), (0, 3, 2)):
            q = [c[m] for m in f]
            faces.append((q, _ring(q, order)))
        out.append((points, faces, c))
    return out


# The lattice axis a wedge is extruded along.
_WEDGE_AXIS = {"wedges": 2, "wedges_along_x": 0}


def _wedges(lattice, base, order, axis):
    """The two prisms of a cell: its cross-section normal to `axis` cut along
    a diagonal into two triangles, each extruded along `axis`."""
    u, v = (axis + 1) % 3, (axis + 2) % 3
    out = []
    for triangle in (((0, 0), (2, 0), (2, 2)), ((0, 0), (2, 2), (0, 2))):
        c = []
        for w in (0, 2):
            for a, b in triangle:
                p = list(base)
                p[u] += a
                p[v] += b
                p[axis] += w
                c.append(tuple(p))
        x = np.array([lattice.place(*p) for p in c])
        if np.linalg.det(np.array([x[1] - x[0], x[2] - x[0], x[3] - x[0]])) < 0:
            c = [c[0], c[2], c[1], c[3], c[5], c[4]]
        points = c if order == 1 else _ring(c[:3], 2) + [_mid(c[m], c[m + 3]) for m in range(3)] + _ring(c[3:], 2)
        faces = []
        for f in ((0, 2, 1), (3, 4, 5), (0, 1, 4, 3), (1, 2, 5, 4), (2, 0, 3, 5)):
            q = [c[m] for m in f]
            faces.append((q, _ring(q, order)))
        out.append((points, faces, c))
    return out


# ORMEL codes: (volume, quadrilateral, triangle) by order.
_CODES = {("hexahedra", 1): 308, ("hexahedra", 2): 320, ("tetrahedra", 1): 304, ("tetrahedra", 2): 310,
          ("wedges", 1): 306, ("wedges", 2): 315}
_FACE_CODES = {(4, 1): 204, (4, 2): 208, (3, 1): 203, (3, 2): 206}


def _cells_of(lattice, cells, base, order):
    if cells == "hexahedra":
        return [_hexahedron(base, order)]
    if cells in _WEDGE_AXIS:
        return _wedges(lattice, base, order, _WEDGE_AXIS[cells])
    return _tetrahedra(lattice, base, order)


def _write(path, parts, cells, order, inner=None):
    """parts: (lattice, n, classify, material) of each body of the mesh;
    material: cell centre -> property id, or None for 1; inner: corner
    coordinates of a face two cells share -> the group of a surface element
    put on it (oriented out of the cell met first), or None for none."""
    code = _CODES["wedges" if cells in _WEDGE_AXIS else cells, order]
    elements, boundary, nodes, xyz = [], [], [], {}
    for lattice, n, classify, material in parts:
        nx, ny, nz = n
        seen, first = {}, {}
        for i, j, k in itertools.product(range(nx), range(ny), range(nz)):
            base = (2 * i, 2 * j, 2 * k)
            for points, faces, corners in _cells_of(lattice, cells, base, order):
                centre = np.mean([lattice.place(*p) for p in corners], axis=0)
                prop = 1 if material is None else material(centre)
                elements.append((code, prop, [lattice.node(p) for p in points]))
                for face_corners, face_points in faces:
                    key = tuple(sorted(lattice.node(p) for p in face_corners))
                    seen[key] = None if key in seen else (face_corners, face_points, centre)
                    first.setdefault(key, (face_corners, face_points, centre))
        for key, entry in seen.items():
            if entry is None:
                face_corners, face_points, centre = first[key]
                group = inner(np.array([lattice.place(*p) for p in face_corners])) if inner else None
                if group is not None:
                    boundary.append((_FACE_CODES[len(face_corners), order], group,
                                     [lattice.node(p) for p in face_points]))
                continue
            face_corners, face_points, centre = entry
            x = np.array([lattice.place(*p) for p in face_corners])
            normal = np.cross(x[1] - x[0], x[2] - x[0])
            if np.dot(normal, x.mean(axis=0) - centre) < 0:
                face_points = face_points[:1] + face_points[1:][::-1]
            boundary.append((_FACE_CODES[len(face_corners), order], classify(x),
                             [lattice.node(p) for p in face_points]))
        nodes += [(nid, *lattice.xyz[nid]) for nid in sorted(lattice.xyz)]
        xyz.update({nid: np.array(p) for nid, p in lattice.xyz.items()})
    write_ormel(path, nodes, elements + boundary, coordinate="%.17e")
    return xyz


def write_slab(path, cells, n, order=2, length=1.0, material=None, inner=None):
    """material: cell centre -> property id (1 everywhere by default);
    inner: as for _write. Returns node id -> coordinates."""
    nx, ny, nz = n
    lattice = _Lattice(lambda i, j, k: (length * i / (2 * nx), j / (2 * ny), k / (2 * nz)))

    def classify(x):
        if np.allclose(x[:, 0], 0.0):
            return NEAR
        return FAR if np.allclose(x[:, 0], length) else SIDES
    return _write(path, [(lattice, n, classify, material)], cells, order, inner)


def _ring_part(inner, outer, n, groups, material, first, height=HEIGHT, turn=0.0):
    nr, nt, nz = n

    def place(i, j, k):
        r, t = inner + (outer - inner) * i / (2 * nr), turn + 2 * math.pi * j / (2 * nt)
        return (r * math.cos(t), r * math.sin(t), height * k / (2 * nz))

    def classify(x):
        r = np.hypot(x[:, 0], x[:, 1])
        if np.allclose(r, inner):
            return groups[0]
        return groups[1] if np.allclose(r, outer) else groups[2]
    return _Lattice(place, wrap_j=2 * nt, first=first), n, classify, (lambda centre: material)


def write_ring(path, cells, n, order=2):
    """n = (radial, around, axial) cells; returns node id -> coordinates."""
    return _write(path, [_ring_part(INNER, OUTER, n, (NEAR, FAR, SIDES), 1, 1)], cells, order)


def write_rings(path, cells, rings, order=2, height=HEIGHT, turn=0.0):
    """Concentric rings of one mesh: (inner, outer, n, groups, material)
    each, and optionally its own height (from z = 0; `height` otherwise),
    groups = (bore, outer surface, end faces); the node ids of ring m
    start at 100000 m + 1; every ring turned by `turn` (radians) about z.
    Rings of equal divisions around and along the axis meet node for node
    across their gaps. Returns node id -> coordinates."""
    parts = [_ring_part(inner, outer, n, groups, material, 100000 * m + 1, (ring[5:] or [height])[0], turn)
             for m, ring in enumerate(rings) for inner, outer, n, groups, material in [ring[:5]]]
    return _write(path, parts, cells, order)
