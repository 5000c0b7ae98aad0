"""Contact passes through `main`: a spring acts only on a slave node that
lies over its master and that the solve leaves in contact, with the force k
times the penetration the solve leaves. Checked against closed forms of a
block on a rigid plane (its bottom held only against in-plane motion, so
that it is in uniaxial stress): a gap inside the tolerance closes before the
block compresses, a gap beyond it closes under a given displacement, a block
lifted off its plane keeps no spring, nodes beyond the master's edge get
none, and a block pulled off with nothing else holding it is refused."""
import re
import sys
from pathlib import Path

import numpy as np
import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from ormel_text import hexahedron  # noqa: E402

E, NU = 210e9, 0.3
STEEL = {"E": E, "nu": NU, "rho": 7850.0}
HEIGHT = 0.5  # m; the block's section is the unit square
N = 2  # cells per side
KA = 1e12  # N/m^3: per-area springs take a uniform stress as uniform closing
P = 1e5  # Pa on the top: F = P over the unit square


def block(directory, lift=0.0, planes=((-1.0, 2.0),), width=1.0):
    """A block [0, width] x [0, 1] x [lift, lift + HEIGHT] of N^3 hexahedra,
    bottom group 2, top group 4; rigid planes z = 0 of group 3, one
    quadrilateral per x-range in `planes`. Returns (bottom, top) node ids."""
    g = sm.Grid(lambda i, j, k: (width * i / N, j / N, lift + HEIGHT * k / N))
    elements = []
    for k in range(N):
        for j in range(N):
            for i in range(N):
                elements.append((308, 1, hexahedron(g.node, i, j, k)))
    for level, group in ((0, 2), (N, 4)):
        for j in range(N):
            for i in range(N):
                elements.append((204, group, [g.node(i, j, level), g.node(i, j + 1, level),
                                              g.node(i + 1, j + 1, level), g.node(i + 1, j, level)]))
    nodes = dict(g.nodes)
    for p, (x0, x1) in enumerate(planes):
        ids = [1000 + 4 * p + m for m in range(4)]
        for nid, (x, y) in zip(ids, ((x0, -1.0), (x1, -1.0), (x1, 2.0), (x0, 2.0))):
            nodes[nid] = (x, y, 0.0)
        elements.append((204, 3, ids))
    sm.write_ormel(directory / "block.orm", nodes, elements)
    bottom = [nid for (i, j, k), nid in g.ids.items() if k == 0]
    top = [nid for (i, j, k), nid in g.ids.items() if k == N]
    return g, bottom, top


def document(g, settings, top=None, given_top=None, pressure=None, loads=None, tolerance=1e-9):
    """In-plane holds only: the bottom corner (0, 0) in x and y, the corner
    (width, 0) in y, so the block is free to spread."""
    bcs = [{"NODE_ID": g.ids[(0, 0, 0)], "FIX_UX": 1, "FIX_UY": 1}, {"NODE_ID": g.ids[(N, 0, 0)], "FIX_UY": 1}]
    if given_top is not None:
        bcs += [{"NODE_ID": n, "FIX_UZ": 1, "UZ": given_top} for n in top]
    boundary = {"STRUCTURAL_DISPLACEMENT_BC": bcs,
                "CONTACT_SETTINGS": dict({"ENABLED": 1, "USE_RIGID_MASTER_PENALTY": 1, "PENALTY_STIFFNESS_PER_AREA": KA,
                                          "DEFAULT_CONTACT_TOLERANCE": tolerance}, **settings),
                "CONTACT_PAIRS": [{"NAME": "floor", "SLAVE_SMAT_ID": 2, "MASTER_SMAT_ID": 3}]}
    if pressure is not None:
        boundary["STRUCTURAL_SURFACE_PRESSURES"] = [{"SMAT_ID": 4, "P": pressure}]
    if loads:
        boundary["STRUCTURAL_NODAL_LOADS"] = loads
    doc = sm.structural_document("block.orm", STEEL, boundary)
    doc["5_Convergence_Conditions"]["ICCG_CONV"] = 1e-12
    return doc


def states(directory):
    rows = sm.read_csv(directory / "contact_state.csv")
    return [{k: (v if k == "pair_name" else float(v)) for k, v in r.items()} for r in rows]


def column(rows, key):
    return np.array([r[key] for r in rows])


def top_uz(directory, top_ids):
    _, points, u = sm.read_displacements(directory / "structural_displacement.vtk")
    on_top = np.abs(points[:, 2] - points[:, 2].max()) < 1e-12
    assert on_top.sum() == len(top_ids)
    return u[on_top, 2]


def passes(check):
    return [tuple(int(v) for v in m) for m in
            re.findall(r"CONTACT_PASS (\d+): springs=(\d+), pulling=(\d+), penetrating=(\d+)\n", check)]


def test_a_gap_inside_the_tolerance_closes_before_the_block_compresses(tmp_path):
    # Half a micron above the plane, tolerance one micron: the springs pull
    # the bottom onto the plane, then carry the pressure.
    gap = 0.5e-6
    g, bottom, top = block(tmp_path, lift=gap)
    result = sm.run_main(tmp_path, document(g, {}, pressure=P, tolerance=1e-6))
    check = (tmp_path / "check").read_text()
    rows = states(tmp_path)
    assert sorted(column(rows, "slave_node_id")) == sorted(bottom)
    # Every node is closed and pressed, its spring carries k times its penetration.
    assert (column(rows, "active") == 1).all()
    np.testing.assert_allclose(column(rows, "normal_gap"), -P / KA, rtol=1e-6)
    np.testing.assert_allclose(column(rows, "fz"), P * column(rows, "slave_area"), rtol=1e-6)
    assert column(rows, "fz").sum() == pytest.approx(P, rel=1e-9)
    # The top moves by the gap, the springs' closing and F L / (E A).
    np.testing.assert_allclose(top_uz(tmp_path, top), -(gap + P / KA + P * HEIGHT / E), rtol=1e-7)
    assert passes(check) == [(1, 9, 0, 0)]
    assert "CONTACT_PASS settled after 1 pass: springs=9\n" in check
    assert "WARNING" not in result.stderr


def gap_closing_force(gap, pushed):
    """A top pushed down by `pushed` over a gap: the spring layer (KA per
    area) and the block (E / HEIGHT per area) in series share what is left."""
    return (pushed - gap) / (1.0 / KA + HEIGHT / E)


def test_a_gap_beyond_the_tolerance_closes_under_a_given_displacement(tmp_path):
    gap, pushed = 1e-6, 3e-6
    g, bottom, top = block(tmp_path, lift=gap)
    result = sm.run_main(tmp_path, document(g, {}, top=top, given_top=-pushed, tolerance=0.0))
    check = (tmp_path / "check").read_text()
    # Pass 1 has no spring: the bottom goes through the plane, and joins.
    assert passes(check) == [(1, 0, 0, 9), (2, 9, 0, 0)]
    rows = states(tmp_path)
    force = gap_closing_force(gap, pushed)
    assert (column(rows, "active") == 1).all()
    assert column(rows, "fz").sum() == pytest.approx(force, rel=1e-7)
    np.testing.assert_allclose(column(rows, "normal_gap"), -force / KA, rtol=1e-6)
    assert "WARNING" not in result.stderr


def test_the_system_the_passes_leave_is_vouched_for_and_solved_alone_again(tmp_path):
    import hashlib
    g, bottom, top = block(tmp_path, lift=1e-6)
    doc = document(g, {}, top=top, given_top=-3e-6, tolerance=0.0)
    sm.run_main(tmp_path, doc)
    assert len(passes((tmp_path / "check").read_text())) == 2
    # The second pass rewrote the system with its springs: the fingerprint
    # vouches for those bytes, and the solve alone takes them.
    vouched = {p[1]: p[2] for p in (line.split() for line in (tmp_path / "system_fingerprint").read_text().splitlines())
               if p[0] == "file"}
    assert vouched == {name: hashlib.sha256((tmp_path / name).read_bytes()).hexdigest()
                       for name in ["RHS.mm", "load_vector", "system_matrices"]}
    solved = (tmp_path / "solution").read_bytes()
    (tmp_path / "solution").unlink()
    doc["1_Execution_Control"].update({"PRE_PROCESSING": 0, "MAKE_SYSTEM_MATRICES": 0, "SOLVE_EQUATION": 1,
                                       "POST_PROCESSING": 0})
    sm.run_main(tmp_path, doc)
    assert (tmp_path / "solution").read_bytes() == solved


def test_a_bound_of_one_pass_warns_with_the_nodes_left_penetrating(tmp_path):
    g, bottom, top = block(tmp_path, lift=1e-6)
    result = sm.run_main(tmp_path, document(g, {"MAX_CONTACT_ITERATIONS": 1}, top=top, given_top=-3e-6,
                                            tolerance=0.0))
    warning = ("WARNING: contact: the active set did not settle within 1 pass (MAX_CONTACT_ITERATIONS): after the "
               "last solve 0 slave nodes with a spring still pull and 9 without one penetrate; the last solve and its "
               "springs are reported\n")
    check = (tmp_path / "check").read_text()
    assert warning in check and warning in result.stderr
    rows = states(tmp_path)
    # The one solve had no spring: nothing carried a force.
    assert (column(rows, "fz") == 0).all() and (column(rows, "penetration") > 0).all()


def test_a_block_lifted_off_its_master_ends_with_no_spring(tmp_path):
    lift = 1e-4
    g, bottom, top = block(tmp_path)
    result = sm.run_main(tmp_path, document(g, {}, top=top, given_top=lift))
    check = (tmp_path / "check").read_text()
    # Every spring of pass 1 pulls; pass 2 has none and settles.
    assert passes(check) == [(1, 9, 9, 0), (2, 0, 0, 0)]
    rows = states(tmp_path)
    assert (column(rows, "active") == 0).all()
    assert (column(rows, "fz") == 0).all()
    # Nothing stresses the block: it is lifted whole.
    np.testing.assert_allclose(column(rows, "normal_gap"), lift, rtol=1e-9)
    assert sm.read_csv(tmp_path / "contact_penalty_assembly.csv") == []
    assert "WARNING" not in result.stderr


def test_the_master_holds_no_node_beyond_its_edge(tmp_path):
    # Two rigid strips, x <= 0.3 and x >= 0.7, under the block: the middle
    # row (x = 0.5) lies 0.2 sideways from both and gets no spring; the
    # outer rows carry the whole load.
    g, bottom, top = block(tmp_path, planes=((-1.0, 0.3), (0.7, 2.0)))
    loads = [{"NODE_ID": n, "FZ": -P / len(top)} for n in top]
    result = sm.run_main(tmp_path, document(g, {}, loads=loads))
    rows = states(tmp_path)
    x = column(rows, "sx")
    middle = np.abs(x - 0.5) < 1e-3
    assert middle.sum() == 3
    assert (column(rows, "active")[middle] == 0).all()
    assert (column(rows, "fz")[middle] == 0).all()
    np.testing.assert_allclose(np.abs(column(rows, "cx")[middle] - 0.5), 0.2, rtol=1e-9)
    assert (column(rows, "active")[~middle] == 1).all()
    assert (column(rows, "fz")[~middle] > 0).all()
    assert column(rows, "fz").sum() == pytest.approx(P, rel=1e-9)
    check = (tmp_path / "check").read_text()
    assert "ContactSearch pair 1 (floor): 3 slave nodes lie beside the master" in check
    assert "WARNING" not in result.stderr


def test_a_master_covering_part_of_the_block_holds_only_the_nodes_over_it(tmp_path):
    # The 20 mm block over a master covering x <= 5 mm, its top pressed down
    # by a given micron: the rows at x = 10 and 20 mm are 5 and 15 mm beside
    # the master's edge.
    g, bottom, top = block(tmp_path, planes=((-0.01, 0.005),), width=0.02)
    result = sm.run_main(tmp_path, document(g, {}, top=top, given_top=-1e-6))
    rows = states(tmp_path)
    x = column(rows, "sx")
    beside = x > 0.005
    assert beside.sum() == 6
    assert (column(rows, "active")[beside] == 0).all() and (column(rows, "fz")[beside] == 0).all()
    np.testing.assert_allclose(np.sort(np.unique(np.round(column(rows, "cx")[beside], 9))), [0.005])
    assert (column(rows, "active")[~beside] == 1).all() and (column(rows, "fz")[~beside] > 0).all()
    assert "WARNING" not in result.stderr


def pulled_off_document(tmp_path):
    g, bottom, top = block(tmp_path)
    return document(g, {}, loads=[{"NODE_ID": n, "FZ": P / len(top)} for n in top])


def test_a_block_pulled_off_with_nothing_else_holding_it_is_not_solved(tmp_path):
    result = sm.run_main(tmp_path, pulled_off_document(tmp_path), expect_success=False)
    assert result.returncode == 255
    assert not (tmp_path / "solution").exists()
    # Pass 1 had every spring, and every one pulled.
    assert passes((tmp_path / "check").read_text()) == [(1, 9, 9, 0)]


def test_a_block_pulled_off_with_nothing_else_holding_it_is_refused_as_not_held(tmp_path):
    doc = pulled_off_document(tmp_path)
    result = sm.run_main(tmp_path, doc, expect_success=False)
    assert result.returncode == 255
    assert "translation z" in result.stderr and "are not held: add displacement conditions" in result.stderr
    record = Velostra.run(doc, str(tmp_path))
    assert record["success"] is False and "are not held" in record["message"]
