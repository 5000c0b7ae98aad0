"""A cyclic sector that reaches the axis: its node there lies on both cuts
and takes the constraints of both. Cuts that hold the tangential motion are
mirror planes; where two of them meet (three or more copies) the node is
held in the plane, on a half model (one cut line) only normal to that line.
Checked against the disk made of the sector's copies, turned about the axis
and joined node on node in the test, and against the closed form of a body
under uniform outer pressure, whose strain is the same everywhere:
u = -(1 - nu) p / E (x - axis) in the plane (plane stress, free ends)."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
import structural_models as sm  # noqa: E402

E, NU, RHO = 210e9, 0.3, 7850.0
STEEL = {"E": E, "nu": NU, "rho": RHO}
R, THICKNESS, P = 0.1, 0.01, 1e6


def pie_triangles(sweep, rings, per_ring):
    """Corner points and counter-clockwise triangles of a pie of radius R
    from angle 0 to `sweep` (radians) about the origin: ring k of k *
    per_ring segments, the apex first."""
    points, rays = [(0.0, 0.0)], [[0]]
    for k in range(1, rings + 1):
        n = k * per_ring
        rays.append([])
        for i in range(n + 1):
            t = sweep * i / n
            points.append((R * k / rings * math.cos(t), R * k / rings * math.sin(t)))
            rays[k].append(len(points) - 1)
    triangles = []
    for k in range(1, rings + 1):
        inner, outer = rays[k - 1], rays[k]
        a = b = 0
        while a < len(inner) - 1 or b < len(outer) - 1:
            # Advance along the ring whose next node comes first round.
            outer_first = a == len(inner) - 1 or (b < len(outer) - 1 and (b + 1) * (k - 1) <= (a + 1) * k)
            if outer_first:
                triangles.append((inner[a], outer[b], outer[b + 1]))
                b += 1
            else:
                triangles.append((inner[a], outer[b], inner[a + 1]))
                a += 1
    oriented = []
    for t in triangles:
        (x0, y0), (x1, y1), (x2, y2) = (points[i] for i in t)
        oriented.append(t if (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0) > 0 else (t[0], t[2], t[1]))
    return points, oriented


class Nodes:
    """Nodes numbered from 1, one per place (places equal to 1e-12 m are one)."""

    def __init__(self):
        self.xyz, self.ids = {}, {}

    def at(self, x, y, z=0.0):
        key = (round(x, 12) + 0.0, round(y, 12) + 0.0, round(z, 12) + 0.0)
        if key not in self.ids:
            self.ids[key] = len(self.ids) + 1
            self.xyz[self.ids[key]] = (x, y, z)
        return self.ids[key]


def turned(x, y, angle):
    c, s = math.cos(angle), math.sin(angle)
    return x * c - y * s, x * s + y * c


def mirrored(x, y, sweep, mirror):
    """(x, y), or its mirror image about the ray at sweep / 2."""
    if not mirror:
        return x, y
    c, s = math.cos(sweep), math.sin(sweep)
    return x * c + y * s, x * s - y * c


def plane_mesh(sweep, copies=1, rings=6, per_ring=4, start=0.0, axis=(0.0, 0.0)):
    """6-node triangles (straight edges) of `copies` copies of the pie,
    turned by `start` and moved to `axis`. Each sector is a mirror half:
    the pie of half its angle and its mirror image. Returns (nodes,
    elements)."""
    points, triangles = pie_triangles(sweep / 2, rings, per_ring // 2)
    nodes, elements = Nodes(), []

    def place(x, y, copy, mirror):
        u, v = turned(*mirrored(x, y, sweep, mirror), start + copy * sweep)
        return nodes.at(axis[0] + u, axis[1] + v)

    for copy in range(copies):
        for mirror in (False, True):
            for t in triangles:
                t = (t[0], t[2], t[1]) if mirror else t
                ids = []
                for m in range(3):
                    (xa, ya), (xb, yb) = points[t[m]], points[t[(m + 1) % 3]]
                    ids += [place(xa, ya, copy, mirror), place(0.5 * (xa + xb), 0.5 * (ya + yb), copy, mirror)]
                elements.append((206, 1, ids))
    return nodes, elements


def outer_pressure_loads(nodes, elements, axis, depth):
    """Nodal loads of the pressure P on the outer edges (both ends at R) of
    straight-edged 6-node triangles: 1/6, 2/3, 1/6 of the edge's force."""
    loads = {}
    for _, _, ids in elements:
        for m in range(3):
            a, mid, b = ids[2 * m], ids[2 * m + 1], ids[(2 * m + 2) % 6]
            (xa, ya, _), (xb, yb, _) = nodes.xyz[a], nodes.xyz[b]
            if min(math.hypot(xa - axis[0], ya - axis[1]), math.hypot(xb - axis[0], yb - axis[1])) < R * (1 - 1e-9):
                continue
            # The element runs counter-clockwise: its outward normal is the edge turned clockwise.
            force = -P * depth * np.array([yb - ya, -(xb - xa)])
            for nid, share in ((a, 1 / 6), (mid, 2 / 3), (b, 1 / 6)):
                loads.setdefault(nid, np.zeros(2))
                loads[nid] += share * force
    return [{"NODE_ID": n, "FX": f[0], "FY": f[1], "FZ": 0.0} for n, f in sorted(loads.items())]


def plane_blocks(cyclic, extra):
    return dict({"STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": THICKNESS}},
                **({"STRUCTURAL_CYCLIC_SECTOR_BC": cyclic} if cyclic is not None else {}), **extra)


def modes(directory, nodes, elements, cyclic, count):
    directory.mkdir()
    sm.write_ormel(directory / "mesh.orm", nodes.xyz, elements)
    doc = sm.solve_document("mesh.orm", plane_blocks(cyclic, {
        "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": count, "SOLVER": "SPARSE"}}), material=STEEL)
    sm.run_main(directory, doc)
    return [float(r["frequency_hz"]) for r in sm.read_csv(directory / "modal_frequencies.csv")]


@pytest.fixture(scope="module")
def disks(tmp_path_factory):
    """The full disk's frequencies, made of copies of each sector."""
    base = tmp_path_factory.mktemp("disks")
    return {copies: modes(base / str(copies), *plane_mesh(2 * math.pi / copies, copies), None, 40)
            for copies in (2, 4, 8)}


def axis_records(directory):
    return [r for r in sm.read_csv(directory / "structural_cyclic_sector_constraints.csv") if r["side"] == "4"]


# (copies, start angle, axis point): the sector, turned and moved
SECTORS = [(4, 0.0, (0.0, 0.0)), (8, 0.0, (0.0, 0.0)), (2, 0.0, (0.0, 0.0)),
           (4, math.radians(37.0), (0.3, -0.2)), (2, math.radians(-90.0), (0.3, -0.2))]


@pytest.mark.parametrize("copies,start,axis", SECTORS)
def test_a_pie_sector_gives_the_modes_of_the_disk_its_copies_make(tmp_path, disks, copies, start, axis):
    cyclic = {"ENABLED": 1, "AXIS_POINT": list(axis)}
    sector = modes(tmp_path / "sector", *plane_mesh(2 * math.pi / copies, 1, start=start, axis=axis), cyclic, 4)
    assert len(sector) == 4
    full = disks[copies]
    assert max(sector) < max(full)  # the disk's list reaches past every mode of the sector
    for f in sector:
        assert min(abs(g - f) for g in full) <= 1e-6 * f, (f, full)
    # The apex is held once for each cut: in the plane, or on a half model
    # normal to its one cut line.
    held = axis_records(tmp_path / "sector")
    assert len(held) == 2 and held[0]["node_id"] == held[1]["node_id"]
    check = (tmp_path / "sector" / "check").read_text()
    plane = "normal to the one cut line" if copies == 2 else "in the plane"
    assert "1 node(s) on the axis (node %s first) take the constraints of both cut faces (side 4): held %s\n" % (
        held[0]["node_id"], plane) in check


def test_the_half_disk_is_held_only_normal_to_its_cut_line(tmp_path, disks):
    """Holding the apex along the cut line too would take the disk's modes
    that move it along that line (its order-1 modes) out of the half."""
    sector = modes(tmp_path / "half", *plane_mesh(math.pi, 1), {"ENABLED": 1}, 6)
    full = disks[2]
    for f in sector:
        assert min(abs(g - f) for g in full) <= 1e-6 * f
    moving = modes(tmp_path / "moving", *plane_mesh(math.pi, 1), {"ENABLED": 1, "FIX_RADIAL": 1}, 6)
    assert any(min(abs(g - f) for g in full) > 1e-3 * f for f in moving)


def displacement_field(directory):
    _, points, u = sm.read_displacements(directory / "structural_displacement.vtk")
    return points, u


@pytest.mark.parametrize("copies,start,axis", [(4, 0.0, (0.0, 0.0)), (8, math.radians(170.0), (0.3, -0.2))])
def test_a_plane_pie_under_outer_pressure_strains_evenly(tmp_path, copies, start, axis):
    nodes, elements = plane_mesh(2 * math.pi / copies, 1, rings=4, per_ring=2, start=start, axis=axis)
    sm.write_ormel(tmp_path / "mesh.orm", nodes.xyz, elements)
    loads = outer_pressure_loads(nodes, elements, axis, THICKNESS)
    doc = sm.structural_document("mesh.orm", STEEL, plane_blocks(
        {"ENABLED": 1, "AXIS_POINT": list(axis)}, {"STRUCTURAL_NODAL_LOADS": loads}))
    sm.run_main(tmp_path, doc)
    points, u = displacement_field(tmp_path)
    strain = -(1 - NU) * P / E
    expected = strain * (points[:, :2] - np.array(axis))
    assert np.max(np.abs(u[:, :2] - expected)) <= 1e-5 * abs(strain) * R


def tet10_cylinder_sector(sweep, height, layers, start, axis):
    """10-node tetrahedra of a cylinder sector of radius R: the plane pie's
    prisms split into three tetrahedra each, every quadrilateral face cut
    along the same diagonal from both sides; straight edges."""
    points, triangles = pie_triangles(sweep, 3, 2)
    nodes, elements = Nodes(), []

    def place(p, level):
        (x, y), z = p, height * level / layers
        u, v = turned(x, y, start)
        return (axis[0] + u, axis[1] + v, z)

    for level in range(layers):
        for t in triangles:
            v0, v1, v2 = sorted(t)
            bottom = [place(points[v], level) for v in (v0, v1, v2)]
            top = [place(points[v], level + 1) for v in (v0, v1, v2)]
            for tet in ((bottom[0], bottom[1], bottom[2], top[0]), (bottom[1], bottom[2], top[0], top[1]),
                        (bottom[2], top[0], top[1], top[2])):
                a, b, c, d = (np.array(q) for q in tet)
                if np.dot(np.cross(b - a, c - a), d - a) < 0:
                    a, b = b, a
                mid = lambda p, q: nodes.at(*(0.5 * (p + q)))  # noqa: E731
                corner = lambda p: nodes.at(*p)  # noqa: E731
                elements.append((310, 1, [corner(a), mid(a, b), corner(b), mid(b, c), corner(c), mid(c, a),
                                          mid(a, d), mid(b, d), mid(c, d), corner(d)]))
    return nodes, elements


def outer_face_loads(nodes, elements, axis):
    """A 6-node triangle under uniform pressure puts a third of its force on
    each mid-side node and none on its corners."""
    faces = {}
    for _, _, ids in elements:
        corners, mids = [ids[0], ids[2], ids[4], ids[9]], {}
        for (p, q), m in zip(((0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)), (1, 3, 5, 6, 7, 8)):
            mids[frozenset((corners[p], corners[q]))] = ids[m]
        for face in ((0, 1, 2), (0, 1, 3), (1, 2, 3), (0, 2, 3)):
            ring = [corners[f] for f in face]
            key = frozenset(ring)
            faces.setdefault(key, []).append((ring, [mids[frozenset((ring[i], ring[(i + 1) % 3]))] for i in range(3)],
                                              [c for c in corners if c not in ring][0]))
    loads = {}
    for entries in faces.values():
        if len(entries) != 1:
            continue
        ring, mids, opposite = entries[0]
        xyz = [np.array(nodes.xyz[n]) for n in ring]
        if any(abs(math.hypot(p[0] - axis[0], p[1] - axis[1]) - R) > 1e-9 for p in xyz):
            continue
        normal = 0.5 * np.cross(xyz[1] - xyz[0], xyz[2] - xyz[0])
        if np.dot(normal, xyz[0] - np.array(nodes.xyz[opposite])) < 0:
            normal = -normal
        for m in mids:
            loads.setdefault(m, np.zeros(3))
            loads[m] += -P * normal / 3
    return [{"NODE_ID": n, "FX": f[0], "FY": f[1], "FZ": f[2]} for n, f in sorted(loads.items())]


@pytest.mark.parametrize("start,axis", [(0.0, (0.0, 0.0)), (math.radians(-90.0), (0.3, -0.2))])
def test_a_tet10_cylinder_sector_under_outer_pressure_strains_evenly(tmp_path, start, axis):
    height = 0.05
    nodes, elements = tet10_cylinder_sector(math.pi / 2, height, 2, start, axis)
    sm.write_ormel(tmp_path / "mesh.orm", nodes.xyz, elements)
    # The bottom held axially only: the ends are free to strain along the axis.
    held = [{"NODE_ID": n, "FIX_UZ": 1} for n, (_, _, z) in nodes.xyz.items() if z == 0.0]
    doc = sm.structural_document("mesh.orm", STEEL, {
        "STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AXIS_POINT": list(axis)},
        "STRUCTURAL_DISPLACEMENT_BC": held,
        "STRUCTURAL_NODAL_LOADS": outer_face_loads(nodes, elements, axis)}, element_order=2)
    sm.run_main(tmp_path, doc)
    points, u = displacement_field(tmp_path)
    strain = -(1 - NU) * P / E
    expected = strain * (points[:, :2] - np.array(axis))
    assert np.max(np.abs(u[:, :2] - expected)) <= 1e-5 * abs(strain) * R
    assert np.max(np.abs(u[:, 2] - 2 * NU * P / E * points[:, 2])) <= 1e-5 * abs(strain) * R
    # Every node on the axis, at each level, is held in the plane.
    on_axis = {r["node_id"] for r in axis_records(tmp_path)}
    assert len(on_axis) == 5  # two layers of quadratic tetrahedra: five levels


@pytest.mark.parametrize("setting", [{"FIX_TANGENTIAL": 0}, {"TANGENTIAL_VALUE": 1e-6}])
def test_cuts_that_are_no_mirror_planes_leave_the_axis_and_say_so(tmp_path, setting):
    nodes, elements = plane_mesh(math.pi / 2, 1, rings=2, per_ring=2)
    sm.write_ormel(tmp_path / "mesh.orm", nodes.xyz, elements)
    apex = nodes.at(0.0, 0.0)
    # The apex and the turn about it held by the user.
    doc = sm.structural_document("mesh.orm", STEEL, plane_blocks(
        dict({"ENABLED": 1, "FIX_RADIAL": 1}, **setting),
        {"STRUCTURAL_DISPLACEMENT_BC": [{"NODE_ID": apex, "FIX_UX": 1, "FIX_UY": 1},
                                        {"NODE_ID": nodes.at(R, 0.0), "FIX_UY": 1}]}))
    sm.run_main(tmp_path, doc)
    assert axis_records(tmp_path) == []
    said = "FIX_TANGENTIAL 0" if "FIX_TANGENTIAL" in setting else "a TANGENTIAL_VALUE other than 0"
    assert ("STRUCTURAL_CYCLIC_SECTOR_BC: 1 node(s) on the axis (node %d first) are left as they are: with %s the "
            "cut faces are no mirror planes, so they hold nothing there\n" % (apex, said)) in \
        (tmp_path / "check").read_text()


def test_min_radius_does_not_decide_what_lies_on_the_axis(tmp_path):
    """MIN_RADIUS leaves out a small bore; the apex is on the axis whatever it says."""
    nodes, elements = plane_mesh(math.pi / 2, 1, rings=4, per_ring=2)
    sm.write_ormel(tmp_path / "mesh.orm", nodes.xyz, elements)
    loads = outer_pressure_loads(nodes, elements, (0.0, 0.0), THICKNESS)
    doc = sm.structural_document("mesh.orm", STEEL, plane_blocks(
        {"ENABLED": 1, "MIN_RADIUS": 0.01}, {"STRUCTURAL_NODAL_LOADS": loads}))
    sm.run_main(tmp_path, doc)
    held = axis_records(tmp_path)
    assert [r["node_id"] for r in held] == [str(nodes.at(0.0, 0.0))] * 2
    assert {round(float(r["theta_deg"]), 9) for r in held} == {0.0, 90.0}
    points, u = displacement_field(tmp_path)
    assert np.max(np.abs(u[:, :2] + (1 - NU) * P / E * points[:, :2])) <= 1e-5 * (1 - NU) * P / E * R
