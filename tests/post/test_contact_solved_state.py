"""The contact report describes the solved state, through `main`: a block
of hexahedra (8 or 20 nodes) on a rigid plane, pressed, pulled, hovering
inside its tolerance, pressed into the plane from the start, on a plane
listed in either node order, and stacked on a second, deformable block.
The forces of "contact_state.csv" are the ones the springs applied, so
their sum is the load the contact carried; once the contact passes settle,
no spring pulls. Input that the contact would drop or misread is named in a
warning, and a surface paired with itself ends the run."""
import re
import sys
from pathlib import Path

import numpy as np
import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from ormel_text import hexahedron, hexahedron20, quadratic_face  # noqa: E402

STEEL = {"E": 210e9, "nu": 0.3, "rho": 7850.0}
F = 1.0e5
K = 1.0e10
N = 2  # cells per side of a block
NAME = "base"
REVERSED_PLANE = [1003, 1002, 1001, 1000]
UNUSED = "contact passes solve the whole load linearly, with springs on the nodes in contact"


def block(g, z0, height, order, bottom_group, top_group, elements, cells=N):
    """A unit square block [0,1]^2 x [z0, z0 + height] of cells^3
    hexahedra on the lattice g (half steps, so that order 2 has its
    mid-side nodes), with its bottom and top faces as surface elements of
    the given groups. Returns (bottom ids, top ids, all ids)."""
    def node(i, j, k):
        return g.node(i, j, k, z0, height, cells)

    ids = set()
    for k in range(cells):
        for j in range(cells):
            for i in range(cells):
                a, b, c = 2 * i, 2 * j, 2 * k
                if order == 1:
                    hexa = hexahedron(node, a, b, c, step=2)
                    elements.append((308, 1, hexa))
                else:
                    hexa = hexahedron20(node, a, b, c)
                    elements.append((320, 1, hexa))
                ids.update(hexa)
    for level, group in ((0, bottom_group), (2 * cells, top_group)):
        if group is None:
            continue
        for j in range(cells):
            for i in range(cells):
                a, b = 2 * i, 2 * j
                if order == 1:
                    corners = [(a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2)]
                    elements.append((204, group, [node(p, q, level) for p, q in corners]))
                else:
                    elements.append((208, group, quadratic_face(node, a, b, level)))
    on = lambda level: sorted({n for n in ids if abs(g.nodes[n][2] - (z0 + height * level)) < 1e-12})
    return on(0), on(1), sorted(ids)


class Lattice:
    """Node ids of the blocks' lattices: one id per (block, i, j, k)."""

    def __init__(self):
        self.nodes = {}
        self.ids = {}

    def node(self, i, j, k, z0, height, cells):
        key = (z0, i, j, k)
        if key not in self.ids:
            nid = len(self.ids) + 1
            self.ids[key] = nid
            self.nodes[nid] = (i / (2 * cells), j / (2 * cells), z0 + height * k / (2 * cells))
        return self.ids[key]


def write_model(directory, order=1, lift=0.0, plane_order=None, stacked=False, cells=N):
    """A block over the plane z = 0 (nodes 1000..1003 in plane_order, group 3,
    in no element), or with stacked set over a second block below z = 0
    whose top is group 3. Returns the upper block's bottom and top ids and
    the lower block's bottom ids."""
    g = Lattice()
    elements = []
    bottom, top, _ = block(g, lift, 0.5, order, 2, 4, elements, cells)
    lower_bottom = []
    nodes = dict(g.nodes)
    if stacked:
        lower_bottom, _, _ = block(g, -0.5, 0.5, order, None, 3, elements, cells)
        nodes = dict(g.nodes)
    else:
        for m, (x, y) in enumerate(((-1, -1), (2, -1), (2, 2), (-1, 2))):
            nodes[1000 + m] = (x, y, 0.0)
        elements.append((204, 3, plane_order or [1000, 1001, 1002, 1003]))
    sm.write_ormel(directory / "block.orm", nodes, elements)
    return bottom, top, lower_bottom


def document(bottom, settings, pair=None, loads=None, pressure=None, fixed=()):
    boundary = {"STRUCTURAL_DISPLACEMENT_BC":
                [{"NODE_ID": n, "FIX_UX": 1, "FIX_UY": 1} for n in bottom]
                + [{"NODE_ID": n, "FIX_UX": 1, "FIX_UY": 1, "FIX_UZ": 1} for n in fixed],
                "CONTACT_SETTINGS": dict({"ENABLED": 1, "PENALTY_STIFFNESS": K, "USE_RIGID_MASTER_PENALTY": 1,
                                          "DEFAULT_CONTACT_TOLERANCE": 1e-9}, **settings),
                "CONTACT_PAIRS": [dict({"NAME": NAME, "SLAVE_SMAT_ID": 2, "MASTER_SMAT_ID": 3}, **(pair or {}))]}
    if loads:
        boundary["STRUCTURAL_NODAL_LOADS"] = loads
    if pressure is not None:
        boundary["STRUCTURAL_SURFACE_PRESSURES"] = [{"SMAT_ID": 4, "P": pressure}]
    return sm.structural_document("block.orm", STEEL, boundary)


def top_loads(top, fz):
    return [{"NODE_ID": n, "FZ": fz / len(top)} for n in top]


def states(directory):
    rows = sm.read_csv(directory / "contact_state.csv")
    for r in rows:
        for key in r:
            if key != "pair_name":
                r[key] = float(r[key])
    return rows


def column(rows, key):
    return np.array([r[key] for r in rows])


def check_forces_are_the_penalty_forces(rows):
    """Every row has a spring: its force is k times the penetration the solve
    left, along the normal, its normal force the length of that force, its
    pressure the signed normal force over its area, its flag active."""
    for r in rows:
        n = np.array([r["nx"], r["ny"], r["nz"]])
        f = np.array([r["fx"], r["fy"], r["fz"]])
        signed = f @ n
        np.testing.assert_allclose(f, signed * n, atol=1e-9 * F)
        assert r["active"] == 1
        assert r["normal_force"] == pytest.approx(abs(signed), rel=1e-12, abs=1e-9)
        assert r["contact_pressure"] == pytest.approx(signed / r["slave_area"], rel=1e-12, abs=1e-6)
        assert r["penetration"] == pytest.approx(max(-r["normal_gap"], 0.0), abs=1e-18)
        assert signed == pytest.approx(-K_OF(r) * r["normal_gap"], rel=1e-9, abs=1e-9)


def K_OF(row):
    return row["penalty_stiffness"]


def run(directory, doc, expect_success=True):
    result = sm.run_main(directory, doc, expect_success)
    return result, (directory / "check").read_text()


def test_a_pulled_block_keeps_no_spring_and_is_not_solved(tmp_path):
    # Only the contact holds the block in z: every spring of the first pass
    # pulls and drops out, and nothing is left to hold the block. (The
    # springs used to stay and hold it in tension.)
    bottom, top, _ = write_model(tmp_path)
    result, check = run(tmp_path, document(bottom, {}, loads=top_loads(top, F)), expect_success=False)
    assert result.returncode == 255
    assert f"CONTACT_PASS 1: springs={len(bottom)}, pulling={len(bottom)}, penetrating=0\n" in check
    assert not (tmp_path / "solution").exists()


def test_an_open_gap_within_the_tolerance_closes_and_reports_the_force_it_carried(tmp_path):
    # 1 mm above the plane, tolerance 2 mm: the springs close the gap and
    # carry the whole load on the plane. (They used to hold the bottom where
    # it stood and carry the load across the open gap.)
    bottom, top, _ = write_model(tmp_path, lift=1e-3)
    result, check = run(tmp_path, document(bottom, {"DEFAULT_CONTACT_TOLERANCE": 2e-3},
                                           loads=top_loads(top, -F)))
    rows = states(tmp_path)
    check_forces_are_the_penalty_forces(rows)
    fz = column(rows, "fz")
    assert fz.sum() == pytest.approx(F, rel=1e-6)
    gaps = column(rows, "normal_gap")
    assert (gaps < 0).all()
    np.testing.assert_allclose(gaps, -fz / K, rtol=1e-6)
    assert "in tension" not in check and "WARNING" not in result.stderr


def test_a_20_node_block_under_pressure_lifts_its_corners_off_the_plane(tmp_path):
    # Springs far stiffer than the block follow the consistent loads of the
    # 8-node top faces, whose corner shares pull: those springs drop out and
    # their nodes lift. (They used to stay and hold the corners in tension.)
    bottom, top, _ = write_model(tmp_path, order=2)
    result, check = run(tmp_path, document(bottom, {"PENALTY_STIFFNESS": 1e12}, pressure=F))
    rows = states(tmp_path)
    assert len(rows) == len(bottom) == (2 * N + 1) ** 2 - N * N
    active = column(rows, "active") == 1
    lifted = [r for r, a in zip(rows, active) if not a]
    assert len(lifted) > 0
    check_forces_are_the_penalty_forces([r for r, a in zip(rows, active) if a])
    fz = column(rows, "fz")
    # The pressure on the unit square is F: the pressed springs carry it all.
    assert fz.sum() == pytest.approx(F, rel=1e-6)
    assert (fz[active] > 0).all() and (fz[~active] == 0).all()
    assert (column(rows, "normal_gap")[~active] > 0).all()
    assert "in tension" not in check and "WARNING" not in result.stderr
    assert re.search(r"CONTACT_PASS settled after \d+ passes?: springs=%d\n" % active.sum(), check)
    balance = sm.read_csv(tmp_path / "structural_load_balance.csv")
    pressure_row = next(r for r in balance if r["quantity"] == "surface_pressure")
    assert float(pressure_row["fz"]) == pytest.approx(-fz.sum(), rel=1e-6)


@pytest.mark.parametrize("deformed", [1, 0])
def test_a_pressed_block_reports_the_load_in_either_configuration(tmp_path, deformed):
    bottom, top, _ = write_model(tmp_path)
    result, check = run(tmp_path, document(bottom, {}, pair={"USE_DEFORMED_CONFIGURATION": deformed},
                                           loads=top_loads(top, -F)))
    rows = states(tmp_path)
    check_forces_are_the_penalty_forces(rows)
    assert column(rows, "fz").sum() == pytest.approx(F, rel=1e-6)
    # The slave points are where the solve put the nodes, below the plane.
    assert (column(rows, "sz") < 0).all()
    np.testing.assert_allclose(column(rows, "sz"), column(rows, "normal_gap"), rtol=1e-12)
    assert "WARNING" not in result.stderr


def test_the_master_node_order_changes_nothing(tmp_path):
    """Flat contact at zero gap, where the slave surface's own side test is
    zero: both node orders of the plane give the same solved state."""
    outputs = []
    for name, order in (("forward", None), ("reversed", REVERSED_PLANE)):
        d = tmp_path / name
        d.mkdir()
        bottom, top, _ = write_model(d, plane_order=order)
        result, _ = run(d, document(bottom, {}, loads=top_loads(top, -F)))
        assert "WARNING" not in result.stderr
        _, _, u = sm.read_displacements(d / "structural_displacement.vtk")
        outputs.append((u, states(d), sm.read_csv(d / "structural_load_balance.csv")))
    (u0, rows0, balance0), (u1, rows1, balance1) = outputs
    np.testing.assert_array_equal(u0, u1)
    assert balance0 == balance1
    assert len(rows0) == len(rows1)
    for a, b in zip(rows0, rows1):
        assert a.keys() == b.keys()
        for key in a:
            assert a[key] == pytest.approx(b[key], rel=1e-12, abs=1e-15), key
    assert (column(rows0, "nz") == 1.0).all()
    assert column(rows0, "fz").sum() == pytest.approx(F, rel=1e-6)
    assert (column(rows0, "penetration") > 0).all()


def test_an_initial_interference_is_reported_as_penetration(tmp_path):
    # The block starts 0.1 mm inside the plane with its top clamped: the
    # penalty pushes it out and compresses it.
    bottom, top, _ = write_model(tmp_path, lift=-1e-4)
    result, check = run(tmp_path, document(bottom, {}, fixed=top))
    rows = states(tmp_path)
    check_forces_are_the_penalty_forces(rows)
    assert (column(rows, "nz") == 1.0).all()
    gaps = column(rows, "normal_gap")
    assert ((gaps < 0) & (gaps > -1e-4)).all()
    assert (column(rows, "penetration") == -gaps).all()
    assert (column(rows, "fz") > 0).all()
    # The bottom moved up: the solve did not leave the block where it was.
    _, points, u = sm.read_displacements(tmp_path / "structural_displacement.vtk")
    on_bottom = np.abs(points[:, 2] + 1e-4) < 1e-12
    assert (u[on_bottom, 2] > 0).all()
    assert "in tension" not in check


def test_a_deformable_master_is_warned_about(tmp_path):
    # The lower block stands on its bottom, held in every direction; the
    # penalty holds the upper block but never loads the lower one.
    bottom, top, lower_bottom = write_model(tmp_path, stacked=True)
    result, check = run(tmp_path, document(bottom, {}, loads=top_loads(top, -F), fixed=lower_bottom))
    warning = (f"WARNING: contact pair 1 ({NAME}): {(N + 1) ** 2} master nodes of group 3 have free "
               "displacement unknowns that the contact penalty does not load (the master is taken as rigid and "
               "receives no contact reaction)\n")
    assert warning in check and warning in result.stderr
    assert check.count("master nodes of group 3") == 1
    rows = states(tmp_path)
    check_forces_are_the_penalty_forces(rows)
    assert column(rows, "fz").sum() == pytest.approx(F, rel=1e-6)


def test_contact_input_that_is_dropped_or_unused_is_named(tmp_path):
    bottom, top, _ = write_model(tmp_path)
    doc = document(bottom, {"RELAXATION_FACTOR": 0.5, "PENETRATION_TOLERANCE": 1e-6,
                            "USE_NODE_TO_SURFACE_PENALTY": 1}, loads=top_loads(top, -F))
    pairs = doc["13_Boundary_Conditions"]["CONTACT_PAIRS"]
    pairs += [{"NAME": "below", "SLAVE_SMAT_ID": 2, "MASTER_SMAT_ID": -1}, 5,
              {"NAME": "once more", "SLAVE_SMAT": 2, "MASTER_SURFACE": 3}, {"SLAVE_SMAT_ID": 2}]
    result, check = run(tmp_path, doc)
    warnings = [
        "CONTACT_PAIRS entry 2 (below) is ignored: MASTER_SMAT_ID -1 is negative",
        "CONTACT_PAIRS entry 3 is ignored: it is not an object",
        "CONTACT_PAIRS entry 4 (once more) repeats CONTACT_PAIRS entry 1 (base) (slave group 2, master group 3): "
        "the penalty of the surfaces is added twice",
        "CONTACT_PAIRS entry 5 (contact_pair_5) is ignored: it names no MASTER_SMAT_ID",
        "CONTACT_SETTINGS RELAXATION_FACTOR = 0.5 is not used: " + UNUSED,
        "CONTACT_SETTINGS PENETRATION_TOLERANCE = 1e-06 is not used: " + UNUSED,
        "CONTACT_SETTINGS USE_NODE_TO_SURFACE_PENALTY = 1 is not used: " + UNUSED,
    ]
    for w in warnings:
        line = "WARNING: " + w + "\n"
        assert line in check and line in result.stderr, w
    # The repeated pair carries its share: both pairs together carry the load.
    rows = states(tmp_path)
    assert sorted(set(column(rows, "pair_index"))) == [1.0, 2.0]
    assert column(rows, "fz").sum() == pytest.approx(F, rel=1e-6)


def test_a_surface_paired_with_itself_ends_the_run(tmp_path):
    bottom, top, _ = write_model(tmp_path)
    doc = document(bottom, {}, pair={"MASTER_SMAT_ID": 2}, loads=top_loads(top, -F))
    result, check = run(tmp_path, doc, expect_success=False)
    reason = ("ERROR: CONTACT_PAIRS entry 1 (base): slave and master are the same surface group 2; a surface cannot "
              "be its own rigid master (its penalty would pin it where it stands)")
    assert result.returncode == 255
    assert result.stderr.endswith(reason + "\n")
    assert reason + "\n" in check
    assert not (tmp_path / "solution").exists()
    record = Velostra.run(doc, str(tmp_path))
    assert record["success"] is False and record["message"] == reason
