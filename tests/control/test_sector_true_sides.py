"""A cyclic sector is taken only by its true sides: each cut side lies in
the half-plane through the axis at its angle. A sector drawn symmetric
about its middle ray (from -5 to 5 degrees about (0.1, 0)) has two node
rays about the origin that are mirror images, so turned onto each other
they pair; its cut edges, though, leave the half-planes through the origin,
and run without AXIS_POINT it is refused, naming an edge, the node off its
half-plane and AXIS_POINT, however it is turned or numbered. Given its axis
point it runs with the modes of the same sector at the origin, and those
are the modes of the whole ring that the sector carries. A sector's modes
do not depend on where it starts or on how its nodes are numbered; cut
faces meshed apart along the same radial sides are refused; a solid sector
of hexahedra is judged by its boundary faces alike."""
import json
import math
import os
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "examples"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
from ormel_mesh import Grid, hexahedra, quadratic_face, write_ormel  # noqa: E402
import structural_models as sm  # noqa: E402

R_INNER, R_OUTER = 0.06, 0.1
PREFIX = "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the cut faces of the detected sector (theta from "
ENDING = ("so the sector's cuts are not radial about that axis; give AXIS_POINT the point of the machine's axis")


def plane_sector(directory, sweep_deg, start_deg, centre=(0.0, 0.0), reverse=False, grade_last_side=0.0,
                 around=6, across=2):
    """A plane sector of 8-node quadrilaterals from start_deg to start_deg +
    sweep_deg about `centre`. reverse numbers the nodes backwards;
    grade_last_side moves the radii of the nodes towards the last side
    (zero on the first side), so the two cut sides are meshed apart.
    Returns {node id: (x, y, z)}."""
    directory.mkdir()

    def place(i, j, k):
        u, v = i / (2 * across), j / (2 * around)
        u += grade_last_side * v * u * (1 - u)
        r = R_INNER + (R_OUTER - R_INNER) * u
        t = math.radians(start_deg + sweep_deg * v)
        return (centre[0] + r * math.cos(t), centre[1] + r * math.sin(t), 0.0)

    g = Grid(place)
    elements = [(208, 1, quadratic_face(g.node, 2 * i, 2 * j)) for j in range(around) for i in range(across)]
    nodes = g.nodes
    if reverse:
        last = len(nodes) + 1
        nodes = {last - nid: xyz for nid, xyz in sorted(nodes.items(), reverse=True)}
        elements = [(code, prop, [last - nid for nid in ids]) for code, prop, ids in elements]
    write_ormel(directory / "sector.orm", nodes, elements)
    return nodes


def modal_run(directory, axis=None, modes=3, cyclic=True):
    block = {"ENABLED": 1}
    if axis is not None:
        block["AXIS_POINT"] = list(axis)
    bc = {"STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01},
          "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": modes, "SOLVER": "SPARSE"}}
    if cyclic:
        bc["STRUCTURAL_CYCLIC_SECTOR_BC"] = block
    return sm.run_main(directory, sm.solve_document("sector.orm", bc), expect_success=False)


def frequencies(directory):
    return [float(r["frequency_hz"]) for r in sm.read_csv(directory / "modal_frequencies.csv")]


@pytest.fixture(scope="module")
def ring(tmp_path_factory):
    """The lowest modes of the whole ring of which the 10 and 45 degree
    sectors are copies (the same elements, 36 x 6 of them around)."""
    directory = tmp_path_factory.mktemp("ring") / "ring"
    directory.mkdir()

    def place(i, j, k):
        r = R_INNER + (R_OUTER - R_INNER) * i / 4
        t = 2 * math.pi * j / (2 * 216)
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = Grid(place, wrap_j=2 * 216)
    write_ormel(directory / "sector.orm", g.nodes,
                [(208, 1, quadratic_face(g.node, 2 * i, 2 * j)) for j in range(216) for i in range(2)])
    done = modal_run(directory, modes=60, cyclic=False)
    assert done.returncode == 0, done.stderr
    return frequencies(directory)


def assert_carried_by_ring(found, ring):
    """Each sector frequency within the ring's lowest modes is one of them
    (the sector's cut faces are held by penalties: to 1e-5)."""
    within = [f for f in found if f <= ring[-1]]
    assert within
    for f in within:
        assert min(abs(f - g) for g in ring) <= 1e-5 * f, f


@pytest.fixture(scope="module")
def sector_at_origin(tmp_path_factory):
    """The modes of the 10 degree sector drawn from 0 degrees at the origin."""
    directory = tmp_path_factory.mktemp("origin") / "origin"
    plane_sector(directory, 10.0, 0.0)
    done = modal_run(directory)
    assert done.returncode == 0, done.stderr
    return frequencies(directory)


# Rotations of the symmetric sector (the ray it is drawn about), both numberings.
TURNS = [(phi, reverse) for phi in (0.0, 63.0, 180.0, -120.0) for reverse in (False, True)]


@pytest.mark.parametrize("phi,reverse", TURNS)
def test_a_symmetric_sector_off_the_origin_is_refused_naming_axis_point(tmp_path, ring, sector_at_origin, phi, reverse):
    centre = (0.1 * math.cos(math.radians(phi)), 0.1 * math.sin(math.radians(phi)))
    nodes = plane_sector(tmp_path / "without", 10.0, phi - 5.0, centre, reverse)
    done = modal_run(tmp_path / "without")
    assert done.returncode == 255, done.stderr
    reason = done.stderr.strip().splitlines()[-1]
    assert reason in (tmp_path / "without" / "check").read_text()
    assert reason.startswith(PREFIX) and reason.endswith(ENDING)
    assert "about AXIS_POINT (0, 0)) do not lie in the half-planes through that axis at those angles: the boundary " \
           "edge of element " in reason
    assert not (tmp_path / "without" / "system_matrices").exists()  # refused before the system build
    if (phi, reverse) == (0.0, False):  # the case docs/input_reference.md quotes
        assert reason == (
            PREFIX + "-2.500000 deg to 2.500000 deg, sector=5.000000 deg, about AXIS_POINT (0, 0)) do not lie in the "
            "half-planes through that axis at those angles: the boundary edge of element 2 facing across the cut "
            "holds node 10 of the cut at -2.500000 deg, but its node 3 lies at -2.222048 deg, beyond "
            "ANGLE_TOLERANCE_DEG (0.1 deg), " + ENDING)
        code = "import json, Velostra; print(json.dumps(Velostra.run_file(%r)))" % str(tmp_path / "without" /
                                                                                     "input.json")
        record = json.loads(subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                           timeout=300, env=os.environ).stdout.strip().splitlines()[-1])
        assert record["success"] is False
        assert record["message"] == reason
    # The cut node named lies at its side's angle about the origin, the other
    # node named farther from it than the tolerance: read from the mesh.
    words = reason.split("holds node ")[1].split()
    cut, side, off = int(words[0]), float(words[5]), int(words[10])

    def origin_angle(nid):
        x, y, _ = nodes[nid]
        return math.degrees(math.atan2(y, x))

    def turn(a, b):
        return (a - b + 180.0) % 360.0 - 180.0

    assert abs(turn(origin_angle(cut), side)) <= 0.1
    assert abs(turn(origin_angle(off), side)) > 0.1
    assert float(words[13]) == pytest.approx(side + turn(origin_angle(off), side), abs=1e-6)

    plane_sector(tmp_path / "with", 10.0, phi - 5.0, centre, reverse)
    placed = modal_run(tmp_path / "with", axis=centre)
    assert placed.returncode == 0, placed.stderr
    assert "sector= 10.000000 deg" in (tmp_path / "with" / "check").read_text()
    found = frequencies(tmp_path / "with")
    assert found == pytest.approx(sector_at_origin, rel=1e-6)
    assert_carried_by_ring(found, ring)


# (start angle, reversed numbering) of a 45 degree sector at the origin: the
# first rows straddle 0 and 180 degrees.
STARTS = [(0.0, False), (-22.5, False), (-22.5, True), (157.5, False), (100.0, True), (300.0, False)]


@pytest.mark.parametrize("start,reverse", STARTS)
def test_a_sectors_modes_do_not_depend_on_its_start_or_numbering(tmp_path, ring, start, reverse):
    plane_sector(tmp_path / "sector", 45.0, start, reverse=reverse, around=27)
    done = modal_run(tmp_path / "sector")
    assert done.returncode == 0, done.stderr
    assert "sector= 45.000000 deg" in (tmp_path / "sector" / "check").read_text()
    found = frequencies(tmp_path / "sector")
    assert len(found) == 3
    assert_carried_by_ring(found, ring)
    # Copied around the circle alike wherever the sector starts: the
    # breathing mode (order 0) the same in every copy, the order 4 bending
    # mode negated from copy to copy, and the third negated as well.
    rows = sm.read_csv(tmp_path / "sector" / "modal_cyclic_full_expansion.csv")
    assert [(int(r["cyclic_sign"]), int(r["sector_count"])) for r in rows] == [(1, 8), (-1, 8), (-1, 8)]


def test_cut_sides_meshed_apart_are_refused(tmp_path):
    plane_sector(tmp_path / "apart", 45.0, 0.0, grade_last_side=0.5, around=27)
    done = modal_run(tmp_path / "apart")
    assert done.returncode == 255, done.stderr
    reason = done.stderr.strip().splitlines()[-1]
    assert reason.startswith(PREFIX + "0.000000 deg to 45.000000 deg, sector=45.000000 deg, about AXIS_POINT (0, 0)) "
                             "do not map onto each other by its turn of 45.000000 deg: ")


def solid_sector(directory, phi, centre, axis):
    """A 10 degree sector of 8-node hexahedra, two layers thick, drawn
    symmetric about the ray at phi through `centre`; preprocessing only."""
    directory.mkdir()

    def place(i, j, k):
        r = R_INNER + (R_OUTER - R_INNER) * i / 2
        t = math.radians(phi - 5.0 + 10.0 * j / 6)
        return (centre[0] + r * math.cos(t), centre[1] + r * math.sin(t), 0.01 * k / 2)

    g = Grid(place)
    write_ormel(directory / "sector.orm", g.nodes, hexahedra(g.node, range(2), range(6), range(2)))
    block = {"ENABLED": 1}
    if axis is not None:
        block["AXIS_POINT"] = list(axis)
    doc = sm.solve_document("sector.orm", {"STRUCTURAL_CYCLIC_SECTOR_BC": block})
    doc["1_Execution_Control"].update({"MAKE_SYSTEM_MATRICES": 0, "SOLVE_EQUATION": 0})
    return sm.run_main(directory, doc, expect_success=False)


@pytest.mark.parametrize("phi", [0.0, 140.0])
def test_a_solid_sector_is_judged_by_its_boundary_faces(tmp_path, phi):
    centre = (0.1 * math.cos(math.radians(phi)), 0.1 * math.sin(math.radians(phi)))
    done = solid_sector(tmp_path / "without", phi, centre, None)
    assert done.returncode == 255, done.stderr
    reason = done.stderr.strip().splitlines()[-1]
    assert reason.startswith(PREFIX) and reason.endswith(ENDING)
    assert "do not lie in the half-planes through that axis at those angles: the boundary face of element " in reason
    placed = solid_sector(tmp_path / "with", phi, centre, centre)
    assert placed.returncode == 0, placed.stderr
    assert "sector= 10.000000 deg" in (tmp_path / "with" / "check").read_text()
