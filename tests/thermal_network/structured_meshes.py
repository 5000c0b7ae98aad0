"""Structured slabs and rings of hexahedra or tetrahedra (20- and 10-node
for order 2, 8- and 4-node for order 1) written as ORMEL meshes, with their
boundary faces as surface elements of three groups. The nodes sit on a
lattice of half steps, so every mid-side node is a lattice point placed by the
same map as the corners (on the exact arcs of a ring). Tetrahedra split each
cell into six along its main diagonal, so neighbouring cells share their
faces.

Slab: 0 <= x <= length, 0 <= y, z <= 1; groups 11 (x = 0), 12 (x = length),
13 (the four sides). Ring: radii INNER to OUTER about z, height HEIGHT;
groups 11 (bore), 12 (outer surface), 13 (end faces)."""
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
    def __init__(self, place, wrap_j=None):
        self.place, self.wrap_j = place, wrap_j
        self.ids, self.xyz = {}, {}

    def node(self, p):
        i, j, k = p
        if self.wrap_j is not None:
            j %= self.wrap_j
        key = (i, j, k)
        if key not in self.ids:
            self.ids[key] = len(self.ids) + 1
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


# ORMEL codes: (volume, quadrilateral, triangle) by order.
_CODES = {("hexahedra", 1): 308, ("hexahedra", 2): 320, ("tetrahedra", 1): 304, ("tetrahedra", 2): 310}
_FACE_CODES = {(4, 1): 204, (4, 2): 208, (3, 1): 203, (3, 2): 206}


def _write(path, lattice, cells, n, classify, order):
    nx, ny, nz = n
    elements, boundary, seen = [], [], {}
    for i, j, k in itertools.product(range(nx), range(ny), range(nz)):
        base = (2 * i, 2 * j, 2 * k)
        parts = [_hexahedron(base, order)] if cells == "hexahedra" else _tetrahedra(lattice, base, order)
        for points, faces, corners in parts:
            elements.append((_CODES[cells, order], 1, [lattice.node(p) for p in points]))
            centre = np.mean([lattice.place(*p) for p in corners], axis=0)
            for face_corners, face_points in faces:
                key = tuple(sorted(lattice.node(p) for p in face_corners))
                seen[key] = None if key in seen else (face_corners, face_points, centre)
    for key, entry in seen.items():
        if entry is None:
            continue
        face_corners, face_points, centre = entry
        x = np.array([lattice.place(*p) for p in face_corners])
        normal = np.cross(x[1] - x[0], x[2] - x[0])
        if np.dot(normal, x.mean(axis=0) - centre) < 0:
            face_points = face_points[:1] + face_points[1:][::-1]
        boundary.append((_FACE_CODES[len(face_corners), order], classify(x), [lattice.node(p) for p in face_points]))
    nodes = [(nid, *lattice.xyz[nid]) for nid in sorted(lattice.xyz)]
    write_ormel(path, nodes, elements + boundary, coordinate="%.17e")
    return {nid: np.array(xyz) for nid, xyz in lattice.xyz.items()}


def write_slab(path, cells, n, order=2, length=1.0):
    """Returns node id -> coordinates."""
    nx, ny, nz = n
    lattice = _Lattice(lambda i, j, k: (length * i / (2 * nx), j / (2 * ny), k / (2 * nz)))

    def classify(x):
        if np.allclose(x[:, 0], 0.0):
            return NEAR
        return FAR if np.allclose(x[:, 0], length) else SIDES
    return _write(path, lattice, cells, n, classify, order)


def write_ring(path, cells, n, order=2):
    """n = (radial, around, axial) cells; returns node id -> coordinates."""
    nr, nt, nz = n

    def place(i, j, k):
        r, t = INNER + (OUTER - INNER) * i / (2 * nr), 2 * math.pi * j / (2 * nt)
        return (r * math.cos(t), r * math.sin(t), HEIGHT * k / (2 * nz))

    def classify(x):
        r = np.hypot(x[:, 0], x[:, 1])
        if np.allclose(r, INNER):
            return NEAR
        return FAR if np.allclose(r, OUTER) else SIDES
    return _write(path, _Lattice(place, wrap_j=2 * nt), cells, n, classify, order)
