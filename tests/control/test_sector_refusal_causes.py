"""A cyclic sector's refusals name the cause they find. A 10 degree sector
drawn symmetric about (0.1, 0), run without AXIS_POINT, shows the origin a
5 degree sector whose cut faces lie in part on their half-planes: the part
of each true cut beyond them is refused as a cut side off its half-plane,
naming AXIS_POINT; given it, the sector runs. Cut faces that span the same
radii but whose nodes do not pair (an unstructured mesh whose two cuts are
meshed apart, a solid sector with a node ray closer to a cut than
ANGLE_TOLERANCE_DEG) are refused naming an unpaired node, its nearest
partner and how far each lies off its cut, not AXIS_POINT. A static run
of a solid sector whose outline is no mirror half is warned, naming a
boundary node whose mirror image lies off the boundary."""
import math
import os
import re
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "examples"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from ormel_mesh import Grid, hexahedra, quadratic_face, write_ormel  # noqa: E402
import structural_models as sm  # noqa: E402
from sector_meshes import gmsh_ring_sector  # noqa: E402

PLANE = {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01}
UNPAIRED = "do not map onto each other by its turn of "
NOT_ALIKE = ("so the two cut faces are not meshed alike (the nodes of one, turned by the sector's angle, are not the "
             "other's; a node off a cut but within ANGLE_TOLERANCE_DEG of it counts as one of its nodes): mesh the "
             "second cut as the first turned, or give an ANGLE_TOLERANCE_DEG below the angle off of the nodes that "
             "do not belong to a cut")


def modal_run(directory, cyclic, plane=True, modal=True):
    bc = {"STRUCTURAL_CYCLIC_SECTOR_BC": dict({"ENABLED": 1}, **cyclic)}
    if modal:
        bc["STRUCTURAL_MODAL"] = {"ENABLED": 1, "NUM_MODES": 3, "SOLVER": "DENSE"}
    if plane:
        bc["STRUCTURAL_2D"] = PLANE
    return sm.run_main(directory, sm.solve_document("sector.orm", bc), expect_success=False)


def last_line(done):
    return done.stderr.strip().splitlines()[-1]


def test_a_symmetric_off_axis_sector_is_refused_without_its_axis_point(tmp_path):
    # 10 degrees of 8-node quadrilaterals from -5 to 5 degrees about
    # (0.1, 0), radii 0.08 to 0.1: the last third of each true cut lies
    # within 0.1 degree of the origin's rays at -2.5 and 2.5 degrees.
    def place(i, j, k):
        r, t = 0.08 + 0.02 * i / 6, math.radians(-5 + 10 * j / 8)
        return (0.1 + r * math.cos(t), r * math.sin(t), 0.0)

    g = Grid(place)
    elements = [(208, 1, quadratic_face(g.node, 2 * i, 2 * j)) for j in range(4) for i in range(3)]
    for name, cyclic in (("without", {}), ("with", {"AXIS_POINT": [0.1, 0.0]})):
        (tmp_path / name).mkdir()
        write_ormel(tmp_path / name / "sector.orm", g.nodes, elements)
        done = modal_run(tmp_path / name, cyclic)
        if cyclic:
            assert done.returncode == 0, done.stderr
            assert "sector= 10.000000 deg" in (tmp_path / name / "check").read_text()
            continue
        assert done.returncode == 255, done.stderr
        reason = last_line(done)
        assert reason.startswith("STRUCTURAL_CYCLIC_SECTOR_BC is on, but the cut faces of the detected sector "
                                 "(theta from -2.500000 deg to 2.500000 deg, sector=5.000000 deg, about AXIS_POINT "
                                 "(0, 0)) do not lie in the half-planes through that axis at those angles")
        assert reason.endswith("so the sector's cuts are not radial about that axis; give AXIS_POINT the point of "
                               "the machine's axis")
        assert not (tmp_path / name / "modal_frequencies.csv").exists()


def unpaired_reason(done):
    """The node the refusal names, its nearest partner and their angles
    off their cuts (degrees)."""
    assert done.returncode == 255, done.stderr
    reason = last_line(done)
    assert UNPAIRED in reason and reason.endswith(NOT_ALIKE), reason
    assert "give AXIS_POINT" not in reason
    found = re.search(r"\(nodes [^)]*\): node (\d+) \(radius \S+, z \S+, (\S+) deg off its cut\) lies \S+ m from "
                      r"node (\d+) of the other face turned onto it \(radius \S+, z \S+, (\S+) deg off its cut\)",
                      reason)
    assert found, reason
    return int(found[1]), int(found[3]), [float(found[2]), float(found[4])]


def test_cut_faces_meshed_apart_are_named_with_their_nearest_nodes(tmp_path):
    # 45 degrees of 3-node triangles, the two cuts meshed apart: 7 and 9 nodes.
    nodes, triangles, _ = gmsh_ring_sector(45, 0.06, 0.1, 0.004, cut_nodes=(7, 9))
    write_ormel(tmp_path / "sector.orm", nodes, [(203, 1, tri) for tri in triangles])
    node, partner, off = unpaired_reason(modal_run(tmp_path, {}))
    # Both lie on their cuts; the partner is the nearest of the other cut's
    # nodes, turned by 45 degrees, to the node named.
    assert off == pytest.approx([0.0, 0.0], abs=1e-6)
    angle = {n: math.degrees(math.atan2(y, x)) for n, (x, y, _) in nodes.items()}
    radius = {n: math.hypot(x, y) for n, (x, y, _) in nodes.items()}
    other = [n for n in nodes if abs(angle[n] - (45.0 if abs(angle[node]) < 1 else 0.0)) < 1e-6]
    assert partner == min(other, key=lambda n: abs(radius[n] - radius[node]))


def test_a_node_ray_within_the_tolerance_of_a_cut_is_named_with_its_angle_off(tmp_path):
    # A solid 45 degree sector of hexahedra whose first inner node ray lies
    # 0.09 degree off the cut at 0: the detection takes its nodes for the
    # cut's, and the other cut has no ray to pair them with.
    rays = [0.0, 0.09, 15.0, 30.0, 45.0]

    def place(i, j, k):
        r, t = 0.06 + 0.02 * i, math.radians(rays[j])
        return (r * math.cos(t), r * math.sin(t), 0.01 * k)

    g = Grid(place)
    write_ormel(tmp_path / "sector.orm", g.nodes, hexahedra(g.node, range(2), range(len(rays) - 1), range(1)))
    node, partner, off = unpaired_reason(modal_run(tmp_path, {}, plane=False))
    assert 0.09 in [pytest.approx(abs(v), abs=1e-6) for v in off]
    assert abs(math.degrees(math.atan2(g.nodes[node][1], g.nodes[node][0]))) == pytest.approx(0.09, abs=1e-6)


def wavy_solid(directory, outer):
    """45 degrees of hexahedra between radius 0.06 and outer(theta)."""
    def place(i, j, k):
        t = math.radians(45 * j / 24)
        r = 0.06 + (outer(t) - 0.06) * i / 3
        return (r * math.cos(t), r * math.sin(t), 0.01 * k)

    directory.mkdir()
    g = Grid(place)
    write_ormel(directory / "sector.orm", g.nodes, hexahedra(g.node, range(3), range(24), range(1)))
    return g


def test_a_solid_sector_whose_outline_is_no_mirror_half_is_warned(tmp_path):
    # The outer radius 0.1 + 0.006 sin(8 theta) has no mirror image about
    # 22.5 degrees; 0.1 + 0.006 cos(8 theta) is its own. A static run of
    # the first stands for the machine mirrored at its cuts, and says so.
    even = wavy_solid(tmp_path / "even", lambda t: 0.1 + 0.006 * math.cos(8 * t))
    done = modal_run(tmp_path / "even", {"FIX_UZ": 1}, plane=False, modal=False)
    assert done.returncode == 0, done.stderr
    assert "mirror-symmetric" not in done.stderr and even.nodes

    g = wavy_solid(tmp_path / "odd", lambda t: 0.1 + 0.006 * math.sin(8 * t))
    done = modal_run(tmp_path / "odd", {"FIX_UZ": 1}, plane=False, modal=False)
    assert done.returncode == 0, done.stderr
    [warning] = [line for line in done.stderr.splitlines() if "mirror-symmetric" in line]
    assert "is not mirror-symmetric about its middle ray at 22.500000 deg: the mirror image (" in warning
    assert warning.endswith("the results stand for the machine mirrored at the sector's cuts, not for the machine "
                            "of its 8 turned copies")
    image = [float(v) for v in warning.split("the mirror image (")[1].split(")")[0].split(", ")]
    node = int(warning.split("of boundary node ")[1].split()[0])
    x, y, _ = g.nodes[node]
    u = math.radians(22.5)
    along = x * math.cos(u) + y * math.sin(u)
    assert image == pytest.approx([2 * along * math.cos(u) - x, 2 * along * math.sin(u) - y], abs=1e-8)
    # It lies off the model's outer face by about the wave's height there.
    assert float(warning.split(" lies ")[1].split(" m off")[0]) > 1e-3
