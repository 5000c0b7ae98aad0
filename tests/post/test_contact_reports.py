"""Contact reports equal to the last solve, through `main`: the `active`
column of contact_state.csv is the set of springs of the last solve (the
nodes of contact_penalty_assembly.csv), `normal_force` is the signed force
along the master normal, so that the column adds up to what the contact
carries, and where the model lies does not change which nodes lie over the
master (a slave node at the origin included)."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
import test_contact_passes as cp  # noqa: E402
from ormel_text import hexahedron  # noqa: E402

N = cp.N


def spring_nodes(directory):
    """The springs of the last solve; a build without a penalty writes no file."""
    path = directory / "contact_penalty_assembly.csv"
    return sorted(int(r["slave_node_id"]) for r in sm.read_csv(path)) if path.exists() else []


def active_nodes(rows):
    return sorted(int(r["slave_node_id"]) for r in rows if r["active"] == 1)


def signed_force(rows):
    return np.array([r["fx"] * r["nx"] + r["fy"] * r["ny"] + r["fz"] * r["nz"] for r in rows])


# Each case ends with the springs of its last solve in both files: settled
# with every node pressed, a single pass without springs (the nodes
# penetrate, none is active), no penalty at all, and a single pass whose
# springs all pull (active, with negative forces).
@pytest.mark.parametrize("case", ["settled", "one pass, no spring", "no penalty", "one pass, pulling"])
def test_active_is_the_last_solves_spring_set(tmp_path, case):
    lift = 0.0 if case == "one pass, pulling" else 1e-6
    g, bottom, top = cp.block(tmp_path, lift=lift)
    settings = {"MAX_CONTACT_ITERATIONS": 1} if case.startswith("one pass") else {}
    if case == "no penalty":
        settings["PENALTY_STIFFNESS_PER_AREA"] = 0.0
    given = 1e-4 if case == "one pass, pulling" else -3e-6
    tolerance = 1e-9 if case == "one pass, pulling" else 0.0  # the bottom rests on the plane
    result = sm.run_main(tmp_path, cp.document(g, settings, top=top, given_top=given, tolerance=tolerance))
    rows = cp.states(tmp_path)
    assert sorted(int(r["slave_node_id"]) for r in rows) == sorted(bottom)
    springs = spring_nodes(tmp_path)
    assert active_nodes(rows) == springs
    expected = {"settled": sorted(bottom), "one pass, no spring": [], "no penalty": [],
                "one pass, pulling": sorted(bottom)}[case]
    assert springs == expected
    force = cp.column(rows, "normal_force")
    # The signed force along the normal, of the same sign as the pressure.
    np.testing.assert_allclose(force, signed_force(rows), rtol=1e-12, atol=0.0)
    np.testing.assert_allclose(force, cp.column(rows, "contact_pressure") * cp.column(rows, "slave_area"),
                               rtol=1e-12, atol=0.0)
    assert (force[cp.column(rows, "active") == 0] == 0).all()
    if case == "settled":
        # The springs carry the force that presses the top down by 3 microns.
        assert force.sum() == pytest.approx(cp.gap_closing_force(1e-6, 3e-6), rel=1e-7)
    if case == "one pass, pulling":
        # Every spring pulls: the column adds up to the (tensile) force the
        # springs carried, the vertical reaction of the lifted top.
        assert (force < 0).all()
        assert force.sum() == pytest.approx(cp.column(rows, "fz").sum(), rel=1e-12)
        assert "held 9 slave nodes in tension" in result.stderr


def turned(p, angle, offset):
    """p turned by `angle` about y, then moved by `offset`."""
    c, s = math.cos(angle), math.sin(angle)
    x, y, z = p
    return (c * x + s * z + offset[0], y + offset[1], -s * x + c * z + offset[2])


def inclined_block(directory, offset, angle=math.radians(20.0), gap=1e-6):
    """The block of test_contact_passes, its bottom corner (0, 0, 0) at
    `offset`, over a rigid plane `gap` below its bottom reaching 20 mm
    beyond the block at that corner, the whole turned 20 degrees about y."""
    g = sm.Grid(lambda i, j, k: turned((i / N, j / N, cp.HEIGHT * k / N), angle, offset))
    elements = [(308, 1, hexahedron(g.node, i, j, k)) for k in range(N) for j in range(N) for i in range(N)]
    for level, group in ((0, 2), (N, 4)):
        elements += [(204, group, [g.node(i, j, level), g.node(i, j + 1, level), g.node(i + 1, j + 1, level),
                                   g.node(i + 1, j, level)]) for j in range(N) for i in range(N)]
    nodes = dict(g.nodes)
    ids = [1001, 1002, 1003, 1004]
    for nid, (x, y) in zip(ids, ((-0.02, -0.02), (1.02, -0.02), (1.02, 1.02), (-0.02, 1.02))):
        nodes[nid] = turned((x, y, -gap), angle, offset)
    elements.append((204, 3, ids))
    sm.write_ormel(directory / "block.orm", nodes, elements)
    top = [nid for (i, j, k), nid in g.ids.items() if k == N]
    return g, top


def inclined_run(directory, offset, angle):
    """The block resting on the plane, its top pressed 3 microns towards it
    (every component given), tolerance 0: the first pass has springs only
    where rounding puts a node a hair below the plane, the bottom goes
    through the plane and every bottom node joins."""
    directory.mkdir()
    g, top = inclined_block(directory, offset, angle, gap=0.0)
    push = turned((0.0, 0.0, -3e-6), angle, (0.0, 0.0, 0.0))
    bcs = [{"NODE_ID": n, "FIX_UX": 1, "FIX_UY": 1, "FIX_UZ": 1, "UX": push[0], "UY": push[1], "UZ": push[2]}
           for n in top]
    boundary = {"STRUCTURAL_DISPLACEMENT_BC": bcs,
                "CONTACT_SETTINGS": {"ENABLED": 1, "USE_RIGID_MASTER_PENALTY": 1, "PENALTY_STIFFNESS_PER_AREA": cp.KA,
                                     "DEFAULT_CONTACT_TOLERANCE": 0.0},
                "CONTACT_PAIRS": [{"NAME": "floor", "SLAVE_SMAT_ID": 2, "MASTER_SMAT_ID": 3}]}
    doc = sm.structural_document("block.orm", cp.STEEL, boundary)
    doc["5_Convergence_Conditions"]["ICCG_CONV"] = 1e-12
    result = sm.run_main(directory, doc)
    rows = sorted(cp.states(directory), key=lambda r: r["slave_node_id"])
    return result, rows, g


# The same model turned 20 degrees at the origin and moved away, and lying
# flat (where the closest points are exact): the same springs, forces and
# gaps; the slave node at the origin holds its spring like the others.
def test_where_the_model_lies_does_not_change_the_contact(tmp_path):
    angle = math.radians(20.0)
    runs = [inclined_run(tmp_path / "flat", (0.0, 0.0, 0.0), 0.0),
            inclined_run(tmp_path / "origin", (0.0, 0.0, 0.0), angle),
            inclined_run(tmp_path / "moved", (0.37, -1.3, 2.9), angle)]
    for result, rows, g in runs:
        assert "WARNING" not in result.stderr
        assert [r["active"] for r in rows] == [1] * 9
    _, rows0, g = runs[1]
    corner = g.ids[(0, 0, 0)]
    assert g.nodes[corner] == (0.0, 0.0, 0.0)
    flat = cp.column(runs[0][1], "normal_force")
    assert (flat > 0).all()
    for _, rows, _ in runs[1:]:
        np.testing.assert_allclose(cp.column(rows, "normal_force"), flat, rtol=1e-6)
        np.testing.assert_allclose(cp.column(rows, "normal_gap"), cp.column(runs[0][1], "normal_gap"), rtol=1e-6)


# A block pressed by P on the top of its unit section, resting on a flat
# master, at the origin and moved by 100 m: the springs carry the whole
# load (nothing else holds the block along z), and each node's spring force
# comes from the gap the search measured and the node's move along the
# normal, not from its solved position, so neither the sum nor a node's
# force depends on where the block lies.
def test_a_block_moved_far_away_reports_the_load_its_springs_carry(tmp_path):
    forces = []
    for name, offset in (("origin", (0.0, 0.0, 0.0)), ("far", (100.0, 100.0, 100.0))):
        directory = tmp_path / name
        directory.mkdir()
        g, _ = inclined_block(directory, offset, angle=0.0, gap=0.0)
        result = sm.run_main(directory, cp.document(g, {}, pressure=cp.P))
        assert "WARNING" not in result.stderr
        rows = sorted(cp.states(directory), key=lambda r: r["slave_node_id"])
        assert [r["active"] for r in rows] == [1] * 9
        force = cp.column(rows, "normal_force")
        assert force.sum() == pytest.approx(cp.P, rel=1e-10)
        forces.append(force)
    np.testing.assert_allclose(forces[1], forces[0], rtol=1e-9, atol=0.0)
