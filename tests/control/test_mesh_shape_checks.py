"""Meshes out of shape, run through `main` as a user runs them: nodes no
element uses, two bodies meshed apart with coincident nodes, quadratic and
linear hexahedra sharing a face, and film or fixed-temperature faces, or
the surfaces of network ports and gaps, away from the body. Each is warned
about once with its count and first ids, or refused naming the source and
the element."""
import json
import math
import random
import sys
from itertools import combinations
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402
from main_run import run_document  # noqa: E402
from ormel_text import box, hexahedron, hexahedron20, read_ormel, write_ormel  # noqa: E402

RING = Path(__file__).resolve().parents[2] / "ThermalExample" / "ring" / "input_sample_3D_ring.json"
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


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


def coincidence_warnings(directory):
    """The warnings of coincident nodes of a run of m.orm (which the checks
    may end)."""
    done = run_document(directory, document(), succeeds=False)
    return [w for w in warnings(done.stderr) if "lie at the same place" in w]


def coincidence_warning(count, earlier, later):
    return (f"WARNING: {count} pairs of nodes of volume elements lie at the same place without being shared (the "
            f"first: nodes {earlier} and {later}), and the model declares no interface resistance, gap coupling or "
            "contact: no heat or force passes between the parts they separate")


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
    assert coincidence_warnings(tmp_path) == [coincidence_warning(4, earlier, later)]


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
    assert coincidence_warnings(tmp_path) == [coincidence_warning(len(pairs), earlier, later)]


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


def quadratic_cube():
    """One 20-node hexahedron on [0, 1]^3 (a half-step lattice of 3 x 3 x 3
    nodes) with its x = 0 face held (SMAT 11, an 8-node quadrilateral in
    ORMEL order); the film faces of each case follow as elements 3, 4, ..."""
    def node(i, j, k):
        return 1 + i + 3 * (j + 3 * k)

    cells = [(320, 1, hexahedron20(node, 0, 0, 0))]
    used = sorted({i for _, _, ids in cells for i in ids})
    nodes = [(n, ((n - 1) % 3) / 2, ((n - 1) // 3 % 3) / 2, ((n - 1) // 9) / 2) for n in used]
    return node, nodes, cells + [(208, 11, ring(node, [(0, 0, 0), (0, 0, 2), (0, 2, 2), (0, 2, 0)]))]


def ring(node, corners):
    """Corner, mid-side node, corner, ... round the lattice corners given."""
    ids = []
    for m, corner in enumerate(corners):
        following = corners[(m + 1) % len(corners)]
        ids += [node(*corner), node(*[(a + b) // 2 for a, b in zip(corner, following)])]
    return ids


# The film face x = 1 of the quadratic cube: face 4 of its element (corners
# 2, 3, 7, 6 of the hexahedron).
X1 = [(2, 0, 0), (2, 2, 0), (2, 2, 2), (2, 0, 2)]


def corners_then_middles(node):
    """The x = 1 face as other programs write an 8-node quadrilateral: the
    corners, then the mid-side nodes of the edges 1-2, 2-3, 3-4, 4-1."""
    ids = ring(node, X1)
    return ids[0::2] + ids[1::2]


def middles_swapped(node):
    ids = ring(node, X1)
    ids[1], ids[3] = ids[3], ids[1]
    return ids


REORDERED = ("ERROR: film source 2 (SMAT 12), surface element 3 has the nodes of face 4 of volume element 1 in "
             "an order the face does not have: list its corners round the face and each mid-side node where the "
             "element type's node order puts it")


@pytest.mark.parametrize("film, reason", [
    (lambda node: [(208, 12, ring(node, X1))], None),
    (lambda node: [(208, 12, ring(node, X1[::-1]))], None),  # the other way round
    (lambda node: [(208, 12, corners_then_middles(node))], REORDERED),
    (lambda node: [(208, 12, middles_swapped(node))], REORDERED),
    (lambda node: [(204, 12, [node(*c) for c in X1])],
     "ERROR: film source 2 (SMAT 12), surface element 3 (nodes 3, 9, 21, 27) is no face of a volume element "
     "(face 4 of volume element 1 has its corners and other nodes); a surface load acts only on faces of the body"),
    (lambda node: [(204, 12, [node(0, 0, 0), node(2, 0, 0), node(2, 2, 2), node(0, 2, 2)])],
     "ERROR: film source 2 (SMAT 12), surface element 3 (nodes 1, 3, 25, 27) is no face of a volume element; "
     "a surface load acts only on faces of the body"),
    (lambda node: [(208, 12, ring(node, X1)), (204, 12, [node(2, 2, 2)] * 4)],
     "ERROR: film source 2 (SMAT 12), surface element 4 (nodes 27) is no face of a volume element; "
     "a surface load acts only on faces of the body"),
], ids=["face", "reversed", "corners then middles", "middles swapped", "corners of a quadratic face",
        "across the body", "one node four times"])
def test_a_surface_load_on_what_is_no_face_of_the_body_is_refused(tmp_path, film, reason):
    node, nodes, elements = quadratic_cube()
    write_ormel(tmp_path / "m.orm", nodes, elements + film(node))
    done = run_document(tmp_path, document(), succeeds=reason is None)
    if reason is None:
        return
    assert done.returncode == 255
    assert done.stderr.endswith(reason + "\n")
    assert reason in (tmp_path / "check").read_text()


def network_document(network):
    """The ring's input without its film on SMAT 12: that surface is the
    network's alone."""
    doc = document()
    doc["17_Field_Source"] = [s for s in doc["17_Field_Source"] if "TCONV" not in s]
    doc["thermal_network"] = network
    return doc


PORT = {"surface_groups": {"cooled": 12},
        "elements": [{"type": "FEMH", "name": "end_film", "surface": "cooled", "node": "wall", "h": 500.0},
                     {"type": "TEMP", "name": "coolant", "node": "wall", "temperature": 20.0}]}
GAP = {"surface_groups": {"held": 11}, "elements": [],
       "gap_pairing_diagnostics": [{"name": "facing", "source_surface": "held", "target_surface": "12"}],
       "gap_thermal_couplings": [{"name": "gap_h", "pairing": "facing", "mode": "h", "h": 10.0}]}
PAIRING = {"surface_groups": {"outside": 12},
           "elements": [{"type": "TEMP", "name": "coolant", "node": "wall", "temperature": 20.0}],
           "gap_pairing_diagnostics": [{"name": "facing", "source_surface": "outside", "target_surface": "outside"}]}
TAIL_REORDERED = (", surface element 3 has the nodes of face 4 of volume element 1 in an order the face does not "
                  "have: list its corners round the face and each mid-side node where the element type's node "
                  "order puts it")
TAIL_ACROSS = (", surface element 3 (nodes 1, 3, 25, 27) is no face of a volume element; a surface load acts only "
               "on faces of the body")


@pytest.mark.parametrize("network, face, reason", [
    (PORT, corners_then_middles, "FEMH port 'end_film' (surface group 'cooled', surface 12)" + TAIL_REORDERED),
    (GAP, corners_then_middles, "gap thermal coupling 'gap_h' (surface group '12', surface 12)" + TAIL_REORDERED),
    (PAIRING, corners_then_middles,
     "gap pairing diagnostic 'facing' (surface group 'outside', surface 12)" + TAIL_REORDERED),
    (PORT, lambda node: [node(0, 0, 0), node(2, 0, 0), node(2, 2, 2), node(0, 2, 2)],
     "FEMH port 'end_film' (surface group 'cooled', surface 12)" + TAIL_ACROSS),
    # A name of an automatic group is made of the body's own faces: the
    # element under the number it shadows is no network surface.
    ({**PORT, "auto_surface_groups": [{"name": "cooled", "type": "external"}]},
     corners_then_middles, None),
], ids=["port", "gap coupling", "pairing diagnostic", "port across the body", "automatic group"])
def test_a_network_surface_on_what_is_no_face_of_the_body_is_refused(tmp_path, network, face, reason):
    node, nodes, elements = quadratic_cube()
    ids = face(node)
    write_ormel(tmp_path / "m.orm", nodes, elements + [(208 if len(ids) == 8 else 204, 12, ids)])
    done = run_document(tmp_path, network_document(network), succeeds=False)
    if reason is None:
        assert "surface element 3" not in done.stderr
        return
    assert done.returncode == 255
    assert done.stderr.endswith("ERROR: " + reason + "\n")
    assert "ERROR: " + reason in (tmp_path / "check").read_text()


def rewritten(folder, mesh, change):
    """Rewrites the example mesh in folder with change(code, property, ids) -> ids applied to each element."""
    nodes, elements = read_ormel(folder / mesh)
    elements = [(code, prop, change(code, prop, ids)) for code, prop, ids in elements]
    write_ormel(folder / mesh, sorted((nid, *xyz) for nid, xyz in nodes.items()), elements, coordinate="%.17e")


def test_port_faces_listed_from_another_corner_or_the_other_way_round_give_the_same_temperatures(tmp_path):
    runs = {}
    for name, change in [("as shipped", lambda ids: ids), ("rotated", lambda ids: ids[2:] + ids[:2]),
                         ("reflected", lambda ids: ids[::-1])]:
        copy_example(tmp_path / name, EXAMPLES / "thermal_network_port")
        rewritten(tmp_path / name, "bar.orm", lambda code, prop, ids: change(ids) if prop == 12 else ids)
        doc = json.loads((tmp_path / name / "input.json").read_text())
        run_document(tmp_path / name, doc)
        runs[name] = temperatures(tmp_path / name)
    # Only the order of each face's nodes differs: the same film, the same field.
    for name in ("rotated", "reflected"):
        assert runs[name] == pytest.approx(runs["as shipped"], rel=1e-12, abs=1e-12)


def shaft_fit_case(directory, scrambled):
    """The gap example with the shaft fit (between shaft and rotor, where the
    interface resistance acts) also under a surface group 15, which a second
    pairing diagnostic faces to the stator bore; its first quadrilateral
    crosses its face's diagonal when scrambled. Returns that element's id and
    the shaft element whose outer face it lies on."""
    copy_example(directory, EXAMPLES / "thermal_gap_interface")
    nodes, elements = read_ormel(directory / "machine.orm")
    radius = {nid: round(math.hypot(x, y), 9) for nid, (x, y, _) in nodes.items()}
    shaft = [(k + 1, ids) for k, (code, prop, ids) in enumerate(elements) if code == 308 and prop == 1]
    fit = [ids[1:3] + ids[6:4:-1] for _, ids in shaft if {radius[i] for i in ids[1:3] + ids[5:7]} == {0.02}]
    assert len(fit) == 8
    if scrambled:
        fit[0] = [fit[0][0], fit[0][2], fit[0][1], fit[0][3]]
    owner = next(eid for eid, ids in shaft if set(fit[0]) <= set(ids))
    write_ormel(directory / "machine.orm", sorted((nid, *xyz) for nid, xyz in nodes.items()),
                elements + [(204, 15, ids) for ids in fit], coordinate="%.17e")
    doc = json.loads((directory / "input.json").read_text())
    doc["thermal_network"]["gap_pairing_diagnostics"].append(
        {"name": "fit", "source_surface": "15", "target_surface": "stator_bore"})
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    return len(elements) + 1, owner, doc


def test_an_interface_surface_between_two_bodies_is_a_face_of_either_and_refused_when_scrambled(tmp_path):
    _, _, doc = shaft_fit_case(tmp_path / "faces", scrambled=False)
    run_document(tmp_path / "faces", doc)
    element, owner, doc = shaft_fit_case(tmp_path / "scrambled", scrambled=True)
    done = run_document(tmp_path / "scrambled", doc, succeeds=False)
    assert done.returncode == 255
    # Face 4 of a hexahedron is the one through its nodes 2, 3, 7, 6: the outer face of a shaft cell.
    reason = (f"ERROR: gap pairing diagnostic 'fit' (surface group '15', surface 15), surface element {element} "
              f"has the nodes of face 4 of volume element {owner} in an order the face does not have: list its "
              "corners round the face and each mid-side node where the element type's node order puts it")
    assert done.stderr.endswith(reason + "\n")


def test_a_pressure_on_what_is_no_face_of_the_body_is_refused(tmp_path):
    node, nodes, elements = quadratic_cube()
    write_ormel(tmp_path / "m.orm", nodes, elements + [(208, 12, corners_then_middles(node))])
    doc = document()
    doc["2_Analysis_Type"] = {"STATIC": 1, "ANALYSIS_TYPE": "structural"}
    doc["13_Boundary_Conditions"] = {"STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": 12, "PRESSURE": 1.0e6}],
                                     "STRUCTURAL_DISPLACEMENT_BC": [{"NODE_ID": 1, "FIX_UX": 1}]}
    doc["16_Material_Properties"] = {"16_1_3D_Element_Properties": [
        {"MAT_ID": 1, "ElasticProperty": {"E": 2.0e11, "nu": 0.3, "rho": 7850.0}}]}
    doc.pop("17_Field_Source", None)
    done = run_document(tmp_path, doc, succeeds=False)
    assert done.returncode == 255
    assert done.stderr.endswith(REORDERED.replace("film source 2", "structural surface pressure") + "\n")


def tetrahedron(order):
    """One 10-node tetrahedron A B C D (edge 0.01) in the ORMEL order given by
    names, its face A B C held (SMAT 11) and B C D under film (SMAT 12), as
    6-node triangles."""
    corners = {"A": (0, 0, 0), "B": (1, 0, 0), "C": (0, 1, 0), "D": (0, 0, 1)}
    places = dict(corners)
    for a, b in ("AB", "BC", "CA", "AD", "BD", "CD"):
        places[a + b] = tuple((p + q) / 2 for p, q in zip(corners[a], corners[b]))
    ids = {name: k + 1 for k, name in enumerate(sorted(places))}
    nodes = [(ids[name], *(0.01 * c for c in place)) for name, place in places.items()]
    faces = [(206, 11, [ids[n] for n in ("A", "CA", "C", "BC", "B", "AB")]),
             (206, 12, [ids[n] for n in ("B", "BC", "C", "CD", "D", "BD")])]
    return nodes, [(310, 1, [ids[n] for n in order])] + faces


def temperatures(directory):
    from vtk_grid import array, read_grid
    return array(read_grid(directory / "thermal_result.vtk").GetPointData(), "temperature")


INSIDE_OUT = "numbered inside out"
RENUMBERED = ("preprocess: 1 volume elements numbered inside out (det J < 0 at every Gauss point) are renumbered as "
              "their mirror images")


def test_a_tetrahedron_turned_by_its_mid_side_nodes_is_refused_and_a_mirrored_one_is_not(tmp_path):
    written = ["A", "AB", "B", "BC", "C", "CA", "AD", "BD", "CD", "D"]
    runs = {}
    for name, order in [("as written", written),
                        ("mirrored", ["A", "CA", "C", "BC", "B", "AB", "AD", "CD", "BD", "D"]),
                        ("AB and CD exchanged", ["A", "CD", "B", "BC", "C", "CA", "AD", "BD", "AB", "D"])]:
        (tmp_path / name).mkdir()
        nodes, elements = tetrahedron(order)
        write_ormel(tmp_path / name / "m.orm", nodes, elements, coordinate="%.17e")
        runs[name] = run_document(tmp_path / name, document(), succeeds=name != "AB and CD exchanged")
    assert INSIDE_OUT not in runs["as written"].stderr + (tmp_path / "as written" / "check").read_text()
    # Renumbered where it is read, and said so once in check.
    assert runs["mirrored"].stderr == ""
    assert (tmp_path / "mirrored" / "check").read_text().count(RENUMBERED) == 1
    # A mirrored element is the same element numbered the other way round.
    assert temperatures(tmp_path / "mirrored") == pytest.approx(temperatures(tmp_path / "as written"), rel=1e-12)
    # The corners alone give det J = 6 V = 1e-6 m^3, the element -1e-6 at every point.
    reason = ("ERROR: element 1 is turned inside out by its mid-side nodes: det J ranges from -1e-06 to -1e-06 over "
              "its Gauss points, and its corners alone give 1e-06; a mid-side node stands on another edge than the "
              "element's node order puts it")
    exchanged = runs["AB and CD exchanged"]
    assert exchanged.returncode == 255
    assert exchanged.stderr.endswith(reason + "\n")
    assert INSIDE_OUT not in exchanged.stderr


def test_elements_given_twice_are_warned_about_with_count_and_first_pair(tmp_path):
    nodes, elements = unit_box()
    hexahedron_copy = (308, 1, list(reversed(elements[1][2])))  # element 2's nodes, listed otherwise
    film_copy = elements[3]
    # The held face again under another property is no copy: each property
    # carries its own condition.
    other_property = (204, 13, elements[2][2])
    write_ormel(tmp_path / "m.orm", nodes, elements + [hexahedron_copy, film_copy, film_copy, other_property])
    done = run_document(tmp_path, document())
    assert [w for w in warnings(done.stderr) if "earlier one" in w] == [
        "WARNING: 1 volume elements have the nodes of an earlier one (the first: elements 2 and 5): each copy "
        "adds its conductance or stiffness to the model again",
        "WARNING: 2 surface elements have the nodes and the surface property of an earlier one (the first: "
        "elements 4 and 6): a condition on them acts once for each copy"]


def test_plane_elements_given_twice_are_warned_about_as_the_body(tmp_path):
    # Two unit squares of a plane model, the second given twice.
    nodes = [(1, 0.0, 0.0, 0.0), (2, 1.0, 0.0, 0.0), (3, 2.0, 0.0, 0.0),
             (4, 0.0, 1.0, 0.0), (5, 1.0, 1.0, 0.0), (6, 2.0, 1.0, 0.0)]
    squares = [(204, 1, [1, 2, 5, 4]), (204, 1, [2, 3, 6, 5])]
    write_ormel(tmp_path / "m.orm", nodes, squares + [(204, 1, [5, 6, 3, 2])])
    doc = document()
    doc["2_Analysis_Type"] = {"STATIC": 1, "ANALYSIS_TYPE": "structural"}
    doc["13_Boundary_Conditions"] = {
        "STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": 0.01},
        "STRUCTURAL_DISPLACEMENT_BC": [{"NODE_ID": 1, "FIX_UX": 1, "FIX_UY": 1}, {"NODE_ID": 4, "FIX_UX": 1}]}
    doc["16_Material_Properties"] = {"16_1_3D_Element_Properties": [
        {"MAT_ID": 1, "ElasticProperty": {"E": 2.0e11, "nu": 0.3, "rho": 7850.0}}]}
    doc.pop("17_Field_Source", None)
    done = run_document(tmp_path, doc)
    assert [w for w in warnings(done.stderr) if "earlier one" in w] == [
        "WARNING: 1 surface elements have the nodes and the material of an earlier one (the first: elements 2 and "
        "3): each copy adds its stiffness and mass to the model again"]
