"""A cyclic sector whose cuts hold the tangential motion stands for the
machine mirrored at its cuts; that is the machine of its S turned copies
only when the sector is a mirror half, outline and load symmetric about
its middle ray. A modal run (which writes the cyclic expansion) of a
sector whose outline is not is refused, naming a boundary node whose
mirror image lies off the boundary; a static run of it is warned. A load
with a part antisymmetric about the middle ray is warned about with that
part's size; in the vibration chain, whose outer velocity turns the sector
into its copies, such forces that also push the cut nodes tangentially are
refused. The edge of a hole that reaches a cut from inside the sector is
no cut face: a ring of holes cut off the holes' centres is refused for its
mirror symmetry, not as a cut off its half-plane. None of this depends on
where the sector starts or where its axis lies."""
import math
import os
import sys
from pathlib import Path

import numpy as np
import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "examples"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
from ormel_mesh import Grid, quadratic_face, write_ormel  # noqa: E402
import structural_models as sm  # noqa: E402

RI, RO = 0.06, 0.1
MIRROR = "is not mirror-symmetric about its middle ray at "
NOT_RADIAL = "so the sector's cuts are not radial about that axis"


def place_in(start_deg, centre):
    def moved(x, y):
        t = math.radians(start_deg)
        return (centre[0] + x * math.cos(t) - y * math.sin(t), centre[1] + x * math.sin(t) + y * math.cos(t), 0.0)
    return moved


def wavy_sector(directory, outer, start_deg=0.0, centre=(0.0, 0.0), sweep=45.0, around=24, across=3):
    """A plane sector of 8-node quadrilaterals from 0 to `sweep` degrees
    (then turned by start_deg about the origin and moved to `centre`) whose
    outer radius at angle t is outer(t)."""
    directory.mkdir()
    moved = place_in(start_deg, centre)

    def place(i, j, k):
        t = math.radians(sweep) * j / (2 * around)
        r = RI + (outer(t) - RI) * i / (2 * across)
        return moved(r * math.cos(t), r * math.sin(t))

    g = Grid(place)
    write_ormel(directory / "sector.orm", g.nodes,
                [(208, 1, quadratic_face(g.node, 2 * i, 2 * j)) for j in range(around) for i in range(across)])
    return g


def document(mesh, centre, modal=True, loads=None, extra=None):
    bc = {"STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01},
          "STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AXIS_POINT": list(centre)}}
    if modal:
        bc["STRUCTURAL_MODAL"] = {"ENABLED": 1, "NUM_MODES": 3, "SOLVER": "SPARSE"}
    if loads:
        bc["STRUCTURAL_NODAL_LOADS"] = loads
    bc.update(extra or {})
    return sm.solve_document(mesh, bc)


def last_line(done):
    return done.stderr.strip().splitlines()[-1]


def boundary_distance(g_nodes, elements_edges, point):
    """Distance from point to the polyline of the boundary edges (corner,
    mid-side node, corner), from the mesh alone."""
    best = math.inf
    p = np.array(point[:2])
    for chain in elements_edges:
        for a, b in zip(chain, chain[1:]):
            a, b = np.array(g_nodes[a][:2]), np.array(g_nodes[b][:2])
            t = np.clip(np.dot(p - a, b - a) / np.dot(b - a, b - a), 0.0, 1.0)
            best = min(best, float(np.linalg.norm(p - a - t * (b - a))))
    return best


def grid_boundary(g, around, across):
    """The boundary of the quadratic grid as chains of node ids."""
    last_i, last_j = 2 * across, 2 * around
    chains = [[g.node(i, 0) for i in range(last_i + 1)], [g.node(i, last_j) for i in range(last_i + 1)],
              [g.node(0, j) for j in range(last_j + 1)], [g.node(last_i, j) for j in range(last_j + 1)]]
    return chains


# Placements of the same sector: turned about the origin, or moved off it.
PLACES = [(0.0, (0.0, 0.0)), (37.0, (0.0, 0.0)), (170.0, (0.3, -0.2))]


@pytest.mark.parametrize("start,centre", PLACES)
def test_a_modal_sector_whose_outline_is_no_mirror_half_is_refused(tmp_path, start, centre):
    alpha = math.radians(45.0)
    g = wavy_sector(tmp_path / "wavy", lambda t: RO + 0.006 * math.sin(2 * math.pi * t / alpha), start, centre)
    done = sm.run_main(tmp_path / "wavy", document("sector.orm", centre), expect_success=False)
    assert done.returncode == 255, done.stderr
    reason = last_line(done)
    assert reason in (tmp_path / "wavy" / "check").read_text()
    assert reason.startswith("STRUCTURAL_CYCLIC_SECTOR_BC is on, but the detected sector (theta from ")
    assert MIRROR + "%.6f deg" % ((start + 22.5 + 180.0) % 360.0 - 180.0) in reason or MIRROR in reason
    assert "which is not the machine of its 8 turned copies that the cyclic modal run writes" in reason
    assert not (tmp_path / "wavy" / "modal_frequencies.csv").exists()
    # The node named lies on the boundary; its mirror image, read back from
    # the message, lies off it by about what the message says.
    words = reason.split("of boundary node ")[1].split()
    node = int(words[0])
    image = [float(v) for v in reason.split("the mirror image (")[1].split(")")[0].split(", ")]
    off = float(reason.split(" lies ")[1].split(" m off")[0])
    u = math.radians(start + 22.5)
    x, y, _ = g.nodes[node]
    d = np.array([x - centre[0], y - centre[1]])
    along = d @ np.array([math.cos(u), math.sin(u)])
    expected = np.array(centre) + 2 * along * np.array([math.cos(u), math.sin(u)]) - d
    assert image == pytest.approx(list(expected), abs=1e-8)
    measured = boundary_distance(g.nodes, grid_boundary(g, 24, 3), image)
    assert measured == pytest.approx(off, rel=1e-3)
    assert measured > 1e-3  # the wave's 6 mm, not a chord's sag

    # The same outline made symmetric about the middle ray runs.
    wavy_sector(tmp_path / "even", lambda t: RO + 0.006 * math.cos(2 * math.pi * (t - alpha / 2) / alpha), start,
                centre)
    done = sm.run_main(tmp_path / "even", document("sector.orm", centre), expect_success=False)
    assert done.returncode == 0, done.stderr
    assert MIRROR not in done.stderr


def test_a_static_sector_that_is_no_mirror_half_is_warned(tmp_path):
    alpha = math.radians(45.0)
    g = wavy_sector(tmp_path / "wavy", lambda t: RO + 0.006 * math.sin(2 * math.pi * t / alpha))
    inner = [g.node(0, j) for j in range(49)]
    loads = [{"NODE_ID": n, "FX": 10.0 * g.nodes[n][0] / RI, "FY": 10.0 * g.nodes[n][1] / RI} for n in inner]
    done = sm.run_main(tmp_path / "wavy", document("sector.orm", (0, 0), modal=False, loads=loads),
                       expect_success=False)
    assert done.returncode == 0, done.stderr
    warning = [line for line in done.stderr.splitlines() if MIRROR in line]
    assert len(warning) == 1
    assert warning[0].endswith("the results stand for the machine mirrored at the sector's cuts, not for the machine "
                               "of its 8 turned copies")
    assert warning[0].split("WARNING: ")[-1] in (tmp_path / "wavy" / "check").read_text()
    assert "antisymmetric" not in done.stderr  # a radial bore load is its own mirror image


def rim_nodes(g, i, around=24):
    return [g.node(i, j) for j in range(2 * around + 1)]


def test_a_torque_on_a_static_sector_is_warned_with_its_antisymmetric_share(tmp_path):
    g = wavy_sector(tmp_path / "torque", lambda t: RO)
    outer, inner = rim_nodes(g, 6), rim_nodes(g, 0)
    loads = []
    for nodes, sign, r in ((outer, 1.0, RO), (inner, -1.0, RI)):
        for n in nodes:
            x, y, _ = g.nodes[n]
            f = sign * 1.0 / r / len(nodes)  # equal and opposite moments
            loads.append({"NODE_ID": n, "FX": -f * y / r, "FY": f * x / r})
    done = sm.run_main(tmp_path / "torque", document("sector.orm", (0, 0), modal=False, loads=loads),
                       expect_success=False)
    assert done.returncode == 0, done.stderr
    warning = [line for line in done.stderr.splitlines() if "antisymmetric about the sector's middle ray" in line]
    assert len(warning) == 1
    # A tangential load equal at mirror points is wholly antisymmetric.
    assert "at 22.500000 deg of 100 % of the whole load" in warning[0]
    assert MIRROR not in done.stderr


def chain_document(directory, g, kind):
    """A 45 degree ring sector, tangential forces 0.05 cos 8t or sin 8t on
    its outer edge, the chain up to the outer velocity."""
    lines = ["STEP", "1 1 700", "STRE 700"]
    for n in rim_nodes(g, 6):
        x, y, _ = g.nodes[n]
        t = math.atan2(y, x)
        f = 0.05 * (math.cos(8 * t) if kind == "cos" else math.sin(8 * t))
        lines.append("%d %.17e %.17e 0" % (n, -f * math.sin(t), f * math.cos(t)))
    (directory / "forces.orm").write_text("\n".join(lines + ["      -1"]) + "\n")
    return document("sector.orm", (0, 0), extra={
        "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": "forces.orm"},
        "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": 0.02},
        "MOTOR_NVH_OUTER_VELOCITY": {"ENABLED": 1}})


@pytest.mark.parametrize("kind", ["cos", "sin"])
def test_tangential_order_forces_in_the_chain(tmp_path, kind):
    g = wavy_sector(tmp_path / kind, lambda t: RO)
    done = sm.run_main(tmp_path / kind, chain_document(tmp_path / kind, g, kind), expect_success=False)
    if kind == "sin":  # symmetric about the middle ray: the copies are the machine's
        assert done.returncode == 0, done.stderr
        assert "antisymmetric" not in done.stderr
        return
    assert done.returncode == 255, done.stderr
    reason = last_line(done)
    assert reason.startswith("MOTOR_NVH_NODAL_FORCE: the forces of step 1 on the detected cyclic sector "
                             "(STRUCTURAL_CYCLIC_SECTOR_BC, sector=45.000000 deg) have a part antisymmetric about its "
                             "middle ray at 22.500000 deg of 100 % of the whole")
    assert "not for the 8 turned copies of these forces" in reason
    assert not (tmp_path / kind / "motor_nvh_outer_velocity.csv").exists()


def holes_ring(directory, offset_deg, start_deg=0.0, centre=(0.0, 0.0)):
    """A 30 degree sector of a ring (radii 0.06 to 0.1) with holes of 8 mm
    radius at r = 0.08 every 30 degrees from 0, cut from offset_deg, meshed
    by gmsh in 3-node triangles."""
    gmsh = pytest.importorskip("gmsh")
    directory.mkdir()
    gmsh.initialize(["-v", "0"])
    try:
        occ = gmsh.model.occ
        a0, a1 = math.radians(offset_deg), math.radians(offset_deg + 30.0)
        outer = occ.addDisk(0, 0, 0, RO, RO)
        inner = occ.addDisk(0, 0, 0, RI, RI)
        ring, _ = occ.cut([(2, outer)], [(2, inner)])
        pts = [occ.addPoint(0, 0, 0), occ.addPoint(0.2 * math.cos(a0), 0.2 * math.sin(a0), 0),
               occ.addPoint(0.2 * math.cos(0.5 * (a0 + a1)) / math.cos(0.5 * (a1 - a0)),
                            0.2 * math.sin(0.5 * (a0 + a1)) / math.cos(0.5 * (a1 - a0)), 0),
               occ.addPoint(0.2 * math.cos(a1), 0.2 * math.sin(a1), 0)]
        lines = [occ.addLine(pts[k], pts[(k + 1) % 4]) for k in range(4)]
        tri = occ.addPlaneSurface([occ.addCurveLoop(lines)])
        sector, _ = occ.intersect(ring, [(2, tri)])
        holes = [(2, occ.addDisk(0.08 * math.cos(math.radians(30 * k)), 0.08 * math.sin(math.radians(30 * k)), 0,
                                 0.008, 0.008)) for k in range(12)]
        body, _ = occ.cut(sector, holes)
        occ.synchronize()
        gmsh.option.setNumber("Mesh.MeshSizeMax", 0.003)
        gmsh.model.mesh.generate(2)
        tags, xyz, _ = gmsh.model.mesh.getNodes()
        moved = place_in(start_deg, centre)
        nodes = {int(t): moved(xyz[3 * k], xyz[3 * k + 1]) for k, t in enumerate(tags)}
        types, _, conn = gmsh.model.mesh.getElements(2)
        elements = [(203, 1, [int(n) for n in conn[0][3 * e:3 * e + 3]]) for e in range(len(conn[0]) // 3)]
    finally:
        gmsh.finalize()
    used = sorted({n for _, _, ids in elements for n in ids})
    write_ormel(directory / "sector.orm", {n: nodes[n] for n in used}, elements)


@pytest.mark.parametrize("start,centre", [(0.0, (0.0, 0.0)), (100.0, (0.3, -0.2))])
def test_a_ring_of_holes_is_judged_by_its_mirror_symmetry(tmp_path, start, centre):
    holes_ring(tmp_path / "centred", 0.0, start, centre)
    done = sm.run_main(tmp_path / "centred", document("sector.orm", centre), expect_success=False)
    assert done.returncode == 0, done.stderr
    assert MIRROR not in done.stderr

    holes_ring(tmp_path / "off", 4.3, start, centre)
    done = sm.run_main(tmp_path / "off", document("sector.orm", centre), expect_success=False)
    assert done.returncode == 255, done.stderr
    reason = last_line(done)
    assert MIRROR in reason and NOT_RADIAL not in reason
    assert "sector=30.000000 deg" in reason

    holes_ring(tmp_path / "static", 4.3, start, centre)
    done = sm.run_main(tmp_path / "static", document("sector.orm", centre, modal=False),
                       expect_success=False)
    assert MIRROR in done.stderr and NOT_RADIAL not in done.stderr
