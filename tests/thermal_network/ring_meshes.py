"""Rings meshed by gmsh for the heat-balance tests: the annulus of the default
example (r 0.05 to 0.08 m, 0.04 m high) as 8-node hexahedra (structured) or
4-node tetrahedra, written as an ORMEL mesh with quadrilaterals or triangles
on its boundary: 11 the bore, 12 the outer surface, 13 the two end faces.
The boundary faces are found and classified here from the volume cells."""
import subprocess
import sys
from pathlib import Path

import meshio
import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from ormel_text import write_ormel  # noqa: E402

A, B, HEIGHT = 0.05, 0.08, 0.04
BORE, OUTER, ENDS = 11, 12, 13

# The bore and outer circles of the annulus in the plane z = 0.
ANNULUS_CURVES = """
a = %(a)g; b = %(b)g; h = %(h)g;
Point(1) = {0, 0, 0};
Point(2) = {a, 0, 0}; Point(3) = {0, a, 0}; Point(4) = {-a, 0, 0}; Point(5) = {0, -a, 0};
Point(6) = {b, 0, 0}; Point(7) = {0, b, 0}; Point(8) = {-b, 0, 0}; Point(9) = {0, -b, 0};
Circle(1) = {2, 1, 3}; Circle(2) = {3, 1, 4}; Circle(3) = {4, 1, 5}; Circle(4) = {5, 1, 2};
Circle(5) = {6, 1, 7}; Circle(6) = {7, 1, 8}; Circle(7) = {8, 1, 9}; Circle(8) = {9, 1, 6};
"""

HEX_GEO = ANNULUS_CURVES + """
Line(9) = {2, 6}; Line(10) = {3, 7}; Line(11) = {4, 8}; Line(12) = {5, 9};
Curve Loop(1) = {9, 5, -10, -1}; Plane Surface(1) = {1};
Curve Loop(2) = {10, 6, -11, -2}; Plane Surface(2) = {2};
Curve Loop(3) = {11, 7, -12, -3}; Plane Surface(3) = {3};
Curve Loop(4) = {12, 8, -9, -4}; Plane Surface(4) = {4};
Transfinite Curve{1:8} = %(nt)d + 1;
Transfinite Curve{9:12} = %(nr)d + 1;
Transfinite Surface{1:4};
Recombine Surface{1:4};
out[] = Extrude {0, 0, h} { Surface{1:4}; Layers{%(nz)d}; Recombine; };
Physical Volume(1) = {out[1], out[7], out[13], out[19]};
"""

TET_GEO = ANNULUS_CURVES + """
Curve Loop(1) = {5, 6, 7, 8}; Curve Loop(2) = {1, 2, 3, 4};
Plane Surface(1) = {1, 2};
out[] = Extrude {0, 0, h} { Surface{1}; };
Physical Volume(1) = {out[1]};
Mesh.CharacteristicLengthMin = %(size)g;
Mesh.CharacteristicLengthMax = %(size)g;
"""

# Faces of the cells in gmsh's node order, each seen from outside.
HEX_FACES = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
TET_FACES = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (0, 3, 2)]


def _gmsh_cells(directory, cells, size):
    if cells == "hexahedra":
        geo = HEX_GEO % dict(a=A, b=B, h=HEIGHT, nt=6, nr=3, nz=2)
        kind = "hexahedron"
    else:
        geo = TET_GEO % dict(a=A, b=B, h=HEIGHT, size=size)
        kind = "tetra"
    (directory / "ring.geo").write_text(geo)
    subprocess.run(["gmsh", "-3", "ring.geo", "-format", "msh41", "-o", "ring.msh"], cwd=directory,
                   check=True, capture_output=True, timeout=120)
    mesh = meshio.read(str(directory / "ring.msh"))
    return mesh.points, np.vstack([c.data for c in mesh.cells if c.type == kind])


def _orient(points, cell):
    """Cells with a positive Jacobian in the engine's node order."""
    p = points[cell]
    if len(cell) == 8:
        det = np.dot(p[1] - p[0], np.cross(p[3] - p[0], p[4] - p[0]))
        return cell if det > 0 else cell[[0, 3, 2, 1, 4, 7, 6, 5]]
    det = np.dot(p[1] - p[0], np.cross(p[2] - p[0], p[3] - p[0]))
    return cell if det > 0 else cell[[0, 2, 1, 3]]


def _classify(points, face):
    p = points[list(face)]
    r = np.hypot(p[:, 0], p[:, 1])
    if np.allclose(r, A, atol=1e-9):
        return BORE
    if np.allclose(r, B, atol=1e-9):
        return OUTER
    assert np.allclose(p[:, 2], 0.0, atol=1e-9) or np.allclose(p[:, 2], HEIGHT, atol=1e-9), p
    return ENDS


def write_ring(directory, cells, size=0.012):
    """Writes directory/ring.orm; returns (node coordinates by id, volume cells
    as node-id arrays, boundary faces as (group, node ids)). size: the edge
    length of the tetrahedra."""
    points, volume = _gmsh_cells(directory, cells, size)
    used = np.unique(volume)
    ids = {int(old): new + 1 for new, old in enumerate(used)}
    # The coordinates as the file holds them, so that every check here sees
    # the mesh the engine reads.
    xyz = {ids[int(old)]: np.array([float("%14.6e" % v) for v in points[old]]) for old in used}
    coords = np.array([xyz[i] for i in range(1, len(used) + 1)])
    cells_by_id = [np.array([ids[int(v)] for v in c]) for c in volume]
    cells_by_id = [_orient(np.vstack([np.zeros(3), coords]), c) for c in cells_by_id]

    count = {}
    oriented = {}
    for c in cells_by_id:
        for local in (HEX_FACES if len(c) == 8 else TET_FACES):
            face = tuple(int(c[i]) for i in local)
            key = tuple(sorted(face))
            count[key] = count.get(key, 0) + 1
            oriented[key] = face
    table = np.vstack([np.zeros(3), coords])
    faces = [(_classify(table, oriented[k]), oriented[k]) for k in sorted(count) if count[k] == 1]

    volume_code, face_code = (308, 204) if cells == "hexahedra" else (304, 203)
    write_ormel(directory / "ring.orm", [(i, *xyz[i]) for i in range(1, len(used) + 1)],
                [(volume_code, 1, c) for c in cells_by_id] + [(face_code, g, f) for g, f in faces])
    return xyz, cells_by_id, faces
