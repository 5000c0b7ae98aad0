"""Every body held, through `main`: each body (elements joined through
shared nodes) must be held on its own, and a static run of a model with an
unheld body is refused naming the body by an element in it and its free
motions; a free turn is named through its point; contact whose slave nodes
all lie beyond the contact tolerance says that it holds nothing; modal runs
keep free bodies, each body's rigid motions kept out of the eigenproblem."""
import math
import sys
from pathlib import Path

import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
import test_contact_passes as contact  # noqa: E402
import test_modal_runs_from_input as modal  # noqa: E402
from test_free_and_held_models import static_document  # noqa: E402
from ormel_text import hexahedron  # noqa: E402

LENGTH, HEIGHT, NX = 0.1, 0.01, 10


def strips(directory, offsets, nx=NX, length=LENGTH, height=HEIGHT):
    """Plane strips of nx 8-node elements, one through the height, one strip
    per offset (x0, y0); elements numbered strip by strip from 1. Returns
    the grids, whose ids map (i, j) to node ids."""
    nodes, elements, grids = {}, [], []
    for s, (x0, y0) in enumerate(offsets):
        g = sm.Grid(lambda i, j, k, x0=x0, y0=y0: (x0 + length * i / (2 * nx), y0 + height * j / 2, 0.0))
        for i in range(nx):
            elements += [(208, 1, [10000 * s + n for n in ids])
                         for ids in modal.cell_elements(g.node, 2 * i, 0, 2, False)]
        nodes.update({10000 * s + nid: p for nid, p in g.nodes.items()})
        grids.append({key[:2]: 10000 * s + nid for key, nid in g.ids.items()})
    sm.write_ormel(directory / "strip.orm", nodes, elements)
    return grids


def refused(directory, doc, reason):
    result = sm.run_main(directory, doc, expect_success=False)
    assert result.returncode == 255
    assert reason in result.stderr
    assert reason in (directory / "check").read_text()
    assert not (directory / "solution").exists()
    record = Velostra.run(doc, str(directory))
    assert record["success"] is False and reason in record["message"]


def held(ids):
    """A pin at the strip's lower left corner, a roller (FIX_UY) at its lower right."""
    return [{"NODE_ID": ids[(0, 0)], "FIX_UX": 1, "FIX_UY": 1}, {"NODE_ID": ids[(2 * NX, 0)], "FIX_UY": 1}]


# A held strip beside a loaded one that nothing holds: the model as a whole
# is held (the first strip holds all three motions), the second strip is not.
@pytest.mark.parametrize("second_held,reason", [
    ([], "the body of element 11: translations x and y and rotation about z are not held: add displacement "
         "conditions"),
    ([((0, 0), {"FIX_UX": 1, "FIX_UY": 1})],
     "the body of element 11: rotation about z through (0, 1, 0) is not held: add displacement conditions"),
])
def test_a_body_beside_a_held_one_is_held_on_its_own(tmp_path, second_held, reason):
    first, second = strips(tmp_path, [(0.0, 0.0), (0.0, 1.0)])
    bc = held(first) + [dict({"NODE_ID": second[key]}, **fix) for key, fix in second_held]
    loads = [{"NODE_ID": second[(2 * NX, 2)], "FY": -10.0}]
    refused(tmp_path, static_document({"STRUCTURAL_DISPLACEMENT_BC": bc, "STRUCTURAL_NODAL_LOADS": loads}), reason)


def test_both_bodies_held_go_on(tmp_path):
    first, second = strips(tmp_path, [(0.0, 0.0), (0.0, 1.0)])
    loads = [{"NODE_ID": second[(2 * NX, 2)], "FY": -10.0}]
    sm.run_main(tmp_path, static_document({"STRUCTURAL_DISPLACEMENT_BC": held(first) + held(second),
                                           "STRUCTURAL_NODAL_LOADS": loads}))


# One roller (FIX_UX) at the middle of the left edge leaves the y
# translation free and the turn about z through the roller (about any point
# of the line y = y0 + 0.005, the same freedom with the y translation): the
# turn is named through the roller's node, wherever the strip lies.
@pytest.mark.parametrize("x0,y0,point", [(0.0, 0.0, "(0, 0.005, 0)"), (1.0, 2.0, "(1, 2.005, 0)")])
def test_a_strip_on_one_roller_names_the_turn_through_the_roller(tmp_path, x0, y0, point):
    (ids,) = strips(tmp_path, [(x0, y0)])
    bc = [{"NODE_ID": ids[(0, 1)], "FIX_UX": 1}]
    refused(tmp_path, static_document({"STRUCTURAL_DISPLACEMENT_BC": bc}),
            "the body of element 1: translation y and rotation about z through " + point +
            " are not held: add displacement conditions")


def test_an_unloaded_hexahedron_apart_from_a_held_block_is_refused(tmp_path):
    # A block of 2 x 2 x 2 hexahedra clamped at its bottom, and one
    # hexahedron a metre away that nothing holds or loads.
    g = sm.Grid(lambda i, j, k: (0.1 * i, 0.1 * j, 0.1 * k))
    elements = [(308, 1, hexahedron(g.node, i, j, k)) for k in range(2) for j in range(2) for i in range(2)]
    apart = sm.Grid(lambda i, j, k: (1.0 + 0.1 * i, 0.1 * j, 0.1 * k))
    elements.append((308, 1, [1000 + n for n in hexahedron(apart.node, 0, 0, 0)]))
    nodes = dict(g.nodes)
    nodes.update({1000 + nid: p for nid, p in apart.nodes.items()})
    sm.write_ormel(tmp_path / "two.orm", nodes, elements)
    bc = [{"NODE_ID": nid, "FIX_UX": 1, "FIX_UY": 1, "FIX_UZ": 1} for (i, j, k), nid in g.ids.items() if k == 0]
    doc = sm.structural_document("two.orm", modal.STEEL, {"STRUCTURAL_DISPLACEMENT_BC": bc,
                                                         "STRUCTURAL_NODAL_LOADS": [
                                                             {"NODE_ID": g.ids[(2, 2, 2)], "FZ": -1e3}]})
    refused(tmp_path, doc, "the body of element 9: translations x, y and z and rotations about x, y and z are not "
                           "held: add displacement conditions")


def test_contact_beyond_its_tolerance_says_it_holds_nothing(tmp_path):
    # The block 2 microns above its rigid plane, tolerance 0, pressed down:
    # no slave node is within the tolerance, so the first pass has no spring
    # and nothing holds the block in z.
    g, bottom, top = contact.block(tmp_path, lift=2e-6)
    doc = contact.document(g, {}, pressure=contact.P, tolerance=0.0)
    result = sm.run_main(tmp_path, doc, expect_success=False)
    assert result.returncode == 255
    reason = ("are not held: add displacement conditions; contact pair 1 (floor) holds nothing: no slave node is "
              "within its contact tolerance 0 m (CONTACT_TOLERANCE, else DEFAULT_CONTACT_TOLERANCE) of the master; "
              "the smallest gap is 2e-06 m")
    assert reason in result.stderr and reason in (tmp_path / "check").read_text()
    assert result.stderr.count("the body of element 1: translation z, ") == 1
    # Within the tolerance the same block is held by its springs.
    doc = contact.document(g, {}, pressure=contact.P, tolerance=3e-6)
    sm.run_main(tmp_path, doc)


# A modal run of two free strips keeps both free: each strip's three rigid
# motions are kept out, and the first mode is the free-free bending mode of
# a strip (both strips alike give it twice).
def test_a_modal_run_keeps_each_free_body_out(tmp_path):
    length, height, nx = 1.0, 0.002, 40
    strips(tmp_path, [(0.0, 0.0), (0.0, 0.5)], nx=nx, length=length, height=height)
    sm.run_main(tmp_path, modal.modal_document("strip.orm", {"NUM_MODES": 2}))
    rows = sm.read_csv(tmp_path / "modal_frequencies.csv")
    f = [float(r["frequency_hz"]) for r in rows]
    beam = 4.7300407448 ** 2 / (2 * math.pi * length ** 2) * math.sqrt(modal.E * height ** 2 / (12 * modal.RHO))
    assert f == pytest.approx([beam, beam], rel=1e-2)
    check = (tmp_path / "check").read_text()
    assert ("free rigid motions kept out of the eigenproblem: the body of element 1: translations x and y and "
            "rotation about z; the body of element 41: translations x and y and rotation about z\n") in check
    assert check.count("STRUCTURAL_MODAL: rigid-body mode dropped, frequency=") == 6
