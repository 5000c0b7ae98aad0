"""Node-to-surface contact through `main`: a block of hexahedra pressed onto
a rigid plane. The contact forces of "contact_state.csv" balance the
applied load, the penetration falls as the penalty grows, every contact
report parses in Python's csv module and the module's reader with a pair name holding a comma and
a double quote, nodes a first pass lets through the plane get springs in the
next, and a run without contact leaves no contact files of an earlier run."""
import sys
from pathlib import Path

import numpy as np
import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from ormel_text import hexahedron  # noqa: E402

STEEL = {"E": 210e9, "nu": 0.3, "rho": 7850.0}
NAME = 'base, "rigid"'
F = 1.0e5
N = 2  # cells per side of the block
CONTACT_FILES = ("contact_state.csv", "contact_debug.vtk", "contact_penalty_assembly.csv")


def block_on_plane(directory, lift=0.0):
    """Block [0,1] x [0,1] x [lift, lift + 0.5] of N x N x N hexahedra, its
    bottom as group 2; the plane z = 0 as one quadrilateral of group 3
    whose nodes belong to no element (rigid). Returns (bottom ids, top ids)."""
    g = sm.Grid(lambda i, j, k: (i / N, j / N, lift + 0.5 * k / N))
    elements = []
    for k in range(N):
        for j in range(N):
            for i in range(N):
                elements.append((308, 1, hexahedron(g.node, i, j, k)))
    for j in range(N):
        for i in range(N):
            elements.append((204, 2, [g.node(i, j, 0), g.node(i, j + 1, 0), g.node(i + 1, j + 1, 0),
                                      g.node(i + 1, j, 0)]))
    plane = {}
    for m, (x, y) in enumerate(((-1, -1), (2, -1), (2, 2), (-1, 2))):
        plane[1000 + m] = (x, y, 0.0)
    nodes = {**g.nodes, **plane}
    elements.append((204, 3, sorted(plane)))
    sm.write_ormel(directory / "block.orm", nodes, elements)
    bottom = [nid for (i, j, k), nid in g.ids.items() if k == 0]
    top = [nid for (i, j, k), nid in g.ids.items() if k == N]
    return bottom, top


def contact_document(bottom, top, settings, loads=None, given_top=None):
    boundary = {"STRUCTURAL_DISPLACEMENT_BC": [{"NODE_ID": n, "FIX_UX": 1, "FIX_UY": 1} for n in bottom]}
    if given_top is not None:
        boundary["STRUCTURAL_DISPLACEMENT_BC"] += [
            {"NODE_ID": n, "FIX_UX": 1, "FIX_UY": 1, "FIX_UZ": 1, "UZ": given_top} for n in top]
    if loads:
        boundary["STRUCTURAL_NODAL_LOADS"] = loads
    if settings is not None:
        boundary["CONTACT_SETTINGS"] = settings
        boundary["CONTACT_PAIRS"] = [{"NAME": NAME, "SLAVE_SMAT_ID": 2, "MASTER_SMAT_ID": 3}]
    return sm.structural_document("block.orm", STEEL, boundary)


def pressed_block(directory, k):
    bottom, top = block_on_plane(directory)
    loads = [{"NODE_ID": n, "FZ": -F / len(top)} for n in top]
    settings = {"ENABLED": 1, "PENALTY_STIFFNESS": k, "USE_RIGID_MASTER_PENALTY": 1,
                "DEFAULT_CONTACT_TOLERANCE": 1e-9}
    result = sm.run_main(directory, contact_document(bottom, top, settings, loads))
    return bottom, result


@pytest.mark.parametrize("k", [1e9, 1e10])
def test_contact_forces_balance_the_load_and_penetration_falls_with_the_penalty(tmp_path, k):
    bottom, result = pressed_block(tmp_path, k)
    states = sm.read_csv(tmp_path / "contact_state.csv")
    assert sorted(int(s["slave_node_id"]) for s in states) == sorted(bottom)
    assert all(s["pair_name"] == NAME and s["active"] == "1" for s in states)
    fz = np.array([float(s["fz"]) for s in states])
    assert fz.sum() == pytest.approx(F, rel=1e-8)
    assert all(float(s["fx"]) == 0.0 and float(s["fy"]) == 0.0 for s in states)
    # Every slave spring carries k times its penetration, so the mean
    # penetration is the load over the total stiffness.
    penetration = np.array([float(s["penetration"]) for s in states])
    assert penetration.mean() == pytest.approx(F / (k * len(bottom)), rel=1e-8)
    # The module's own reader splits the quoted name the same way.
    for name in ("contact_state.csv", "contact_penalty_assembly.csv"):
        assert Velostra.get_csv_rows(str(tmp_path / name)) == sm.read_csv(tmp_path / name)
    assembly = sm.read_csv(tmp_path / "contact_penalty_assembly.csv")
    assert len(assembly) == len(bottom)
    assert all(a["pair_name"] == NAME and float(a["penetration"]) == 0.0 for a in assembly)
    check = (tmp_path / "check").read_text()
    assert "CONTACT_PENALTY_MATRIX Level1 rigid-master: active_nodes=9, states=9\n" in check
    assert "penetrate after the solve" not in check
    assert "WARNING" not in result.stderr


def test_penetration_is_ten_times_smaller_with_ten_times_the_penalty(tmp_path):
    means = []
    for k in (1e9, 1e10):
        d = tmp_path / ("k%g" % k)
        d.mkdir()
        pressed_block(d, k)
        means.append(np.mean([float(s["penetration"]) for s in sm.read_csv(d / "contact_state.csv")]))
    assert means[1] < means[0]
    assert means[0] / means[1] == pytest.approx(10.0, rel=1e-6)


def test_nodes_pushed_through_join_the_springs_and_earlier_files_go(tmp_path):
    # The block hovers 1 mm above the plane (tolerance 0: no spring before
    # the solve) and its top is pushed down 2 mm: the first pass lets the
    # bottom through, the second holds it with springs. (The first pass's
    # result used to stand, with nodes through the plane and no force.)
    bottom, top = block_on_plane(tmp_path, lift=1e-3)
    k = 1e9
    settings = {"ENABLED": 1, "PENALTY_STIFFNESS": k, "USE_RIGID_MASTER_PENALTY": 1,
                "MAX_CONTACT_ITERATIONS": 5, "NUM_LOAD_STEPS": 3}
    result = sm.run_main(tmp_path, contact_document(bottom, top, settings, given_top=-2e-3))
    states = sm.read_csv(tmp_path / "contact_state.csv")
    assert all(s["active"] == "1" for s in states)
    # Every spring carries k times the penetration the solve left.
    for s in states:
        assert float(s["penetration"]) > 0
        assert float(s["fz"]) == pytest.approx(k * float(s["penetration"]), rel=1e-9)
    check = (tmp_path / "check").read_text()
    assert "CONTACT_PASS 1: springs=0, pulling=0, penetrating=9\n" in check
    assert "CONTACT_PASS 2: springs=9, pulling=0, penetrating=0\n" in check
    line = ("WARNING: CONTACT_SETTINGS NUM_LOAD_STEPS = 3 is not used: contact passes solve the whole load "
            "linearly, with springs on the nodes in contact\n")
    assert line in check and line in result.stderr
    assert "MAX_CONTACT_ITERATIONS" not in check
    assert "penetrate after the solve" not in check
    # The springs of the last solve, with their gaps before it.
    assembly = sm.read_csv(tmp_path / "contact_penalty_assembly.csv")
    assert len(assembly) == len(bottom)
    assert all(float(a["normal_gap"]) == pytest.approx(1e-3, rel=1e-12) for a in assembly)

    sm.run_main(tmp_path, contact_document(bottom, top, None, given_top=-2e-3))
    for name in CONTACT_FILES:
        assert not (tmp_path / name).exists(), name
