"""Meshes out of shape, run through `main` as a user runs them: nodes no
element uses, two bodies meshed apart with coincident nodes, quadratic and
linear hexahedra sharing a face, and film or fixed-temperature faces away
from the body. Each is warned about once with its count and first ids, or
refused naming the source and the element."""
import json
import math
import random
import sys
from itertools import combinations
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from main_run import run_document  # noqa: E402
from ormel_text import box, hexahedron, hexahedron20, write_ormel  # noqa: E402

RING = Path(__file__).resolve().parents[2] / "ThermalExample" / "ring" / "input_sample_3D_ring.json"


def document():
    """The ring's thermal input (fixed temperature on SMAT 11, film on SMAT
    12, volume heat on material 1) on the mesh file m.orm."""
    doc = json.loads(RING.read_text())
    doc["10_1_Input_Files"] = {"INPUT_MESH_FILE": "ORMEL", "UNIT": 0, "MESH_FILE": "m.orm"}
    return doc


def unit_box():
    """Two 8-node hexahedra along x, the x = 0 face held (SMAT 11) and the
    x = 2 face under film (SMAT 12)."""
    node, nodes, cells = box((2, 1, 1), (2.0, 1.0, 1.0))
    faces = [(204, 11, [node(0, 0, 0), node(0, 1, 0), node(0, 1, 1), node(0, 0, 1)]),
             (204, 12, [node(2, 0, 0), node(2, 0, 1), node(2, 1, 1), node(2, 1, 0)])]
    return nodes, cells + faces


def warnings(stderr):
    return [line for line in stderr.splitlines() if line.startswith("WARNING: ")]


def test_nodes_of_no_element_are_warned_about_with_count_and_first_ids(tmp_path):
    nodes, elements = unit_box()
    write_ormel(tmp_path / "m.orm", nodes + [(40, 5.0, 5.0, 5.0), (31, 6.0, 5.0, 5.0)], elements)
    done = run_document(tmp_path, document())
    assert warnings(done.stderr) == [
        'WARNING: the mesh file "m.orm": 2 nodes belong to no element (node 31, 40); they take no part in '
        "the model, and their results are written as 0"]


def test_bodies_meshed_apart_are_warned_about_once_with_the_first_pair(tmp_path):
    # Two unit cubes side by side, each with its own eight nodes.
    _, left, left_cells = box((1, 1, 1), (1.0, 1.0, 1.0))
    right = [(nid + 8, x + 1.0, y, z) for nid, x, y, z in left]
    right_cells = [(code, prop, [i + 8 for i in ids]) for code, prop, ids in left_cells]
    write_ormel(tmp_path / "m.orm", left + right, left_cells + right_cells)
    # The independent count: every pair of distinct nodes at one place.
    places = {nid: (x, y, z) for nid, x, y, z in left + right}
    pairs = sorted((b, a) for a, b in combinations(sorted(places), 2) if places[a] == places[b])
    assert len(pairs) == 4
    later, earlier = pairs[0]
    # (The second cube is held by nothing: the run may end after the checks.)
    done = run_document(tmp_path, document(), succeeds=False)
    found = [w for w in warnings(done.stderr) if "lie at the same place" in w]
    assert found == [
        f"WARNING: 4 pairs of nodes of volume elements lie at the same place without being shared (the first: "
        f"nodes {earlier} and {later}), and the model declares no interface resistance, gap coupling or contact: "
        "no heat or force passes between the parts they separate"]


def test_nearly_coincident_nodes_are_counted_by_distance_whatever_their_ids(tmp_path):
    # Two boxes of 4^3 cells side by side, each with its own nodes; the
    # right one's nodes moved by up to 0.75e-7 of the model's size along
    # each axis, either way, and all ids shuffled.
    _, left, cells = box((4, 4, 4), (1.0, 1.0, 1.0))
    rng = random.Random(7)
    size = math.sqrt(2.0 ** 2 + 1.0 + 1.0)
    right = [(nid + len(left), x + 1.0 + rng.uniform(-0.75e-7, 0.75e-7) * size,
              y + rng.uniform(-0.75e-7, 0.75e-7) * size, z + rng.uniform(-0.75e-7, 0.75e-7) * size)
             for nid, x, y, z in left]
    cells = cells + [(code, prop, [i + len(left) for i in ids]) for code, prop, ids in cells]
    ids = list(range(1, 2 * len(left) + 1))
    rng.shuffle(ids)
    new_id = dict(zip(range(1, 2 * len(left) + 1), ids))
    nodes = [(new_id[nid], x, y, z) for nid, x, y, z in left + right]
    cells = [(code, prop, [new_id[i] for i in ids_]) for code, prop, ids_ in cells]
    write_ormel(tmp_path / "m.orm", sorted(nodes), cells, coordinate="%.17e")
    # The independent count: pairs closer than 1e-7 of the diagonal of the
    # nodes' bounding box, as the warning measures them.
    lows = [min(p[d] for p in nodes) for d in (1, 2, 3)]
    highs = [max(p[d] for p in nodes) for d in (1, 2, 3)]
    tolerance = 1e-7 * math.sqrt(sum((h - lo) ** 2 for h, lo in zip(highs, lows)))
    pairs, margins = [], []
    for (a, *pa), (b, *pb) in combinations(sorted(nodes), 2):
        distance = math.dist(pa, pb)
        margins.append(abs(distance - tolerance))
        if distance <= tolerance:
            pairs.append((b, a))
    assert 10 < len(pairs) < 25 and min(margins) > 1e-3 * tolerance
    later, earlier = min(pairs)
    done = run_document(tmp_path, document(), succeeds=False)
    found = [w for w in warnings(done.stderr) if "lie at the same place" in w]
    assert found == [
        f"WARNING: {len(pairs)} pairs of nodes of volume elements lie at the same place without being shared (the "
        f"first: nodes {earlier} and {later}), and the model declares no interface resistance, gap coupling or "
        "contact: no heat or force passes between the parts they separate"]


def test_quadratic_faces_on_linear_neighbours_are_warned_about(tmp_path):
    # A 20-node cell on [0, 1]^3 and an 8-node cell on [1, 2] x [0, 1]^2, on
    # a half-step lattice.
    def node(i, j, k):
        return 1 + i + 5 * (j + 3 * k)

    cells = [(320, 1, hexahedron20(node, 0, 0, 0)), (308, 1, hexahedron(node, 2, 0, 0, step=2))]
    used = sorted({i for _, _, ids in cells for i in ids})
    nodes = [(n, ((n - 1) % 5) / 2, ((n - 1) // 5 % 3) / 2, ((n - 1) // 15) / 2) for n in used]
    write_ormel(tmp_path / "m.orm", nodes, cells)
    # The mid-side nodes of the shared face x = 1 (i = 2): the edge middles.
    middles = sorted({node(2, 1, 0), node(2, 2, 1), node(2, 1, 2), node(2, 0, 1)})
    done = run_document(tmp_path, document(), succeeds=False)
    found = [w for w in warnings(done.stderr) if "mid-side" in w]
    assert found == [
        f"WARNING: 4 mid-side nodes of quadratic volume elements hang on faces that a linear element shares "
        f"(the first: node {middles[0]}); the temperature is not continuous across those faces"]


@pytest.mark.parametrize("smat, source", [(12, "film source 2 (SMAT 12)"),
                                          (11, "fixed-value source 1 (SMAT 11)")])
def test_surface_loads_off_the_body_are_refused(tmp_path, smat, source):
    nodes, elements = unit_box()
    loose = [(50, 0.0, 0.0, 5.0), (51, 1.0, 0.0, 5.0), (52, 1.0, 1.0, 5.0), (53, 0.0, 1.0, 5.0)]
    write_ormel(tmp_path / "m.orm", nodes + loose, elements + [(204, smat, [50, 51, 52, 53])])
    done = run_document(tmp_path, document(), succeeds=False)
    assert done.returncode == 255
    reason = (f"ERROR: {source}, surface element {len(elements) + 1}: its node 50 belongs to no volume "
              "element; a surface load acts only on faces of the body")
    assert done.stderr.endswith(reason + "\n")
    assert reason in (tmp_path / "check").read_text()
