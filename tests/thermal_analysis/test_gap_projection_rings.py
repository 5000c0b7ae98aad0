"""The air gap between a rotor and a stator meshed apart, against the closed
form of two cylinder walls and a film: rotor r 0.03 to 0.05, stator r 0.051
to 0.07, k = 50, h = 2000 from the rotor's outside to the stator bore, the
rotor bore held at 100, the stator outside at 20, height 0.01. The heat is

    Q = 2 pi L (100 - 20) / (ln(r2/r1)/k + 1/(h r2) + ln(r4/r3)/k),

and both gap surfaces are uniform (69.22 and 39.08). With 48 cells around
the rotor and 60 around the stator no node faces a node across the gap: the
coupling integrates h (T_s(x) - T_t(p(x))) over the rotor's surface, p(x) on
the stator bore at x's angle and height. The rings come as structured
lattices and as gmsh meshes them into tetrahedra. The model turned by 90
degrees (each ring maps onto itself) gives the same temperatures."""
import math
import re
import sys
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "thermal_network"))
import structured_meshes as meshes  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from ormel_text import read_ormel, write_ormel  # noqa: E402
from thermal_documents import add_gap, thermal_document  # noqa: E402

R1, R2, R3, R4, K, H, HEIGHT = 0.03, 0.05, 0.051, 0.07, 50.0, 2000.0, 0.01
T_BORE, T_OUT = 100.0, 20.0
ROTOR_GROUPS, STATOR_GROUPS = (21, 22, 23), (24, 25, 26)
STATOR_FIRST = 100001


def closed_form():
    """Gap heat, rotor outside and stator bore temperatures."""
    q = 2 * math.pi * HEIGHT * (T_BORE - T_OUT) / (math.log(R2 / R1) / K + 1 / (H * R2) + math.log(R4 / R3) / K)
    rotor = T_BORE - q * math.log(R2 / R1) / (2 * math.pi * K * HEIGHT)
    stator = T_OUT + q * math.log(R4 / R3) / (2 * math.pi * K * HEIGHT)
    return q, rotor, stator


def document():
    doc = thermal_document(
        "mesh.orm", K,
        [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": ROTOR_GROUPS[0], "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
         {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": STATOR_GROUPS[1], "POT_OR_CHARGE": 1, "TIME_ID": 2,
                      "UNIT_TYPE": 0}}],
        [(1, T_BORE), (2, T_OUT)], tolerance=1e-14, max_iterations=50000)
    add_gap(doc, ROTOR_GROUPS[1], STATOR_GROUPS[0], H, K)
    return doc


def run_rings(directory, cells, order, rotor_around=48, stator_around=60, turn=0.0, level=1):
    """Node id -> (x, y, z, T), and the gap heat of the flow summary. Level
    l divides every cell of level 1 into l x l x l."""
    directory.mkdir(parents=True, exist_ok=True)
    xyz = meshes.write_rings(directory / "mesh.orm", cells,
                             [(R1, R2, (2 * level, rotor_around * level, level), ROTOR_GROUPS, 1),
                              (R3, R4, (2 * level, stator_around * level, level), STATOR_GROUPS, 2)],
                             order=order, height=HEIGHT, turn=turn)
    return solve(directory, xyz)


def solve(directory, xyz):
    """Runs the document on directory/mesh.orm, whose nodes are xyz."""
    result = run_document(directory, document(), timeout=600)
    assert "WARNING" not in result.stderr, result.stderr
    solution = read_binary_vector(directory / "solution")
    t = {node: solution[value - 1] if kind == "free" else value
         for node, (kind, value) in node_numbering(directory / "output").items()}
    [flow] = csv_rows(directory / "thermal_gap_coupling_flow_summary.csv")
    return {node: (*xyz[node], t[node]) for node in t}, float(flow["total_heat_source_to_target"])


# gmsh's mid-side nodes of a 10-node tetrahedron, after its four corners.
GMSH_TET10_EDGES = [(0, 1), (1, 2), (2, 0), (3, 0), (3, 2), (3, 1)]
TET_FACES = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (0, 3, 2)]  # outward for a positive tetrahedron


def write_gmsh_rings(path, order):
    """The rotor and the stator as two annular cylinders meshed by gmsh into
    tetrahedra (order 2: ten nodes, mid-side nodes on the curved surfaces),
    48 edges around the rotor's outside and 60 around the stator bore, the
    rest about as fine; written as ORMEL with the boundary faces as surface
    elements of the two rings' groups. Returns node id -> coordinates."""
    import gmsh
    gmsh.initialize()
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.model.add("rings")
        occ = gmsh.model.occ

        def annulus(inner, outer):
            body = occ.addCylinder(0, 0, 0, 0, 0, HEIGHT, outer)
            hole = occ.addCylinder(0, 0, 0, 0, 0, HEIGHT, inner)
            return occ.cut([(3, body)], [(3, hole)])[0][0][1]
        rings = {annulus(R1, R2): (R2, 48), annulus(R3, R4): (R3, 60)}
        occ.synchronize()
        for volume, (radius, around) in rings.items():
            size = 2 * math.pi * radius / around
            points = gmsh.model.getBoundary([(3, volume)], combined=False, recursive=True)
            gmsh.model.mesh.setSize(points, size)
            for _, curve in gmsh.model.getBoundary([(3, volume)], combined=False, recursive=False):
                for _, edge in gmsh.model.getBoundary([(2, curve)], combined=False):
                    x0, y0, z0, x1, y1, z1 = gmsh.model.getBoundingBox(1, abs(edge))
                    if abs(x1 - x0 - 2 * radius) < 1e-9:  # a circle of the gap surface
                        gmsh.model.mesh.setTransfiniteCurve(abs(edge), around + 1)
        gmsh.model.mesh.generate(3)
        gmsh.model.mesh.setOrder(order)
        tags, coordinates, _ = gmsh.model.mesh.getNodes()
        place = dict(zip(tags.tolist(), coordinates.reshape(-1, 3)))
        cells = []
        for volume in rings:
            types, _, nodes = gmsh.model.mesh.getElements(3, volume)
            [at] = [i for i, t in enumerate(types) if t == (11 if order == 2 else 4)]
            cells.append(nodes[at].reshape(-1, 10 if order == 2 else 4))
    finally:
        gmsh.finalize()
    used = sorted({int(t) for block in cells for t in block.ravel()})
    ids = {tag: i + 1 for i, tag in enumerate(used)}
    xyz = {ids[tag]: np.array(place[tag]) for tag in used}
    elements, faces = [], []
    for (groups, prop, inner, outer), block in zip(((ROTOR_GROUPS, 1, R1, R2), (STATOR_GROUPS, 2, R3, R4)), cells):
        seen = {}
        for cell in block:
            c = [ids[int(t)] for t in cell[:4]]
            mid = {frozenset((c[a], c[b])): ids[int(t)] for (a, b), t in zip(GMSH_TET10_EDGES, cell[4:])}
            for edge, m in mid.items():  # each mid-side node beside the middle of its edge
                p, q = (xyz[v] for v in edge)
                assert np.linalg.norm(xyz[m] - (p + q) / 2) < 0.1 * np.linalg.norm(p - q)
            if np.linalg.det(np.array([xyz[v] - xyz[c[0]] for v in c[1:]])) < 0:
                c = [c[0], c[2], c[1], c[3]]

            def ring(corners):
                """Corners in ORMEL order, each followed by its edge's mid-side node."""
                if order == 1:
                    return list(corners)
                return [v for k, p in enumerate(corners)
                        for v in (p, mid[frozenset((p, corners[(k + 1) % len(corners)]))])]
            apex = [mid[frozenset((v, c[3]))] for v in c[:3]] if order == 2 else []
            elements.append((310 if order == 2 else 304, prop, ring(c[:3]) + apex + [c[3]]))
            for f in TET_FACES:
                corners = [c[k] for k in f]
                key = frozenset(corners)
                seen[key] = None if key in seen else ring(corners)
        for key, face in seen.items():
            if face is None:
                continue
            r = np.hypot(*np.array([xyz[v][:2] for v in key]).T)
            group = groups[0] if np.allclose(r, inner) else groups[1] if np.allclose(r, outer) else groups[2]
            faces.append((206 if order == 2 else 203, group, face))
    write_ormel(path, [(i, *xyz[i]) for i in sorted(xyz)], elements + faces, coordinate="%.17e")
    return xyz


def on_radius(nodes, radius, stator=None):
    """Temperatures of the nodes at that radius (of one ring, by node id,
    when stator is given)."""
    return np.array([v[3] for node, v in nodes.items()
                     if (stator is None or (node >= STATOR_FIRST) == stator)
                     and abs(math.hypot(v[0], v[1]) - radius) < 1e-9])


# (cells, order, gap heat tolerance, largest spread of either gap surface)
CASES = [
    ("hexahedra", 2, 2e-3, 0.3),
    ("wedges", 2, 2e-3, 0.3),
    ("tetrahedra", 2, 5e-3, 0.5),
    ("hexahedra", 1, 5e-3, 0.5),
    ("wedges", 1, 5e-3, 0.5),
    ("tetrahedra", 1, 5e-3, 0.5),
]


@pytest.mark.parametrize("cells, order, heat_tolerance, spread", CASES, ids=lambda v: str(v))
def test_rings_meshed_apart_give_the_closed_form(tmp_path, cells, order, heat_tolerance, spread):
    nodes, heat = run_rings(tmp_path, cells, order)
    q, rotor, stator = closed_form()
    assert heat == pytest.approx(q, rel=heat_tolerance)
    rotor_outside, stator_bore = on_radius(nodes, R2, False), on_radius(nodes, R3, True)
    assert np.ptp(rotor_outside) < spread and np.ptp(stator_bore) < spread
    assert rotor_outside.mean() == pytest.approx(rotor, abs=spread)
    assert stator_bore.mean() == pytest.approx(stator, abs=spread)
    # Every integration point meets the stator bore; the rows of a face pair
    # add up to h times the rotor face's area.
    [summary] = csv_rows(tmp_path / "thermal_gap_coupling_summary.csv")
    assert summary["assembly"] == "surface_projection"
    assert float(summary["total_node_pair_conductance"]) == pytest.approx(
        H * float(summary["assembled_area_sum"]), rel=1e-12)
    # The boundary heat files show the gap's flow on the faces it crosses:
    # out of the rotor's outside, into the stator bore; the held surfaces
    # carry it in and out.
    groups = {int(r["boundary_group_id"]): float(r["total_heat_out"])
              for r in csv_rows(tmp_path / "boundary_heat_flux_by_group.csv")}
    assert groups[ROTOR_GROUPS[1]] == pytest.approx(heat, rel=1e-9)
    assert groups[STATOR_GROUPS[0]] == pytest.approx(-heat, rel=1e-9)
    assert groups[ROTOR_GROUPS[0]] == pytest.approx(-heat, rel=1e-6)
    assert groups[STATOR_GROUPS[1]] == pytest.approx(heat, rel=1e-6)
    faces = csv_rows(tmp_path / "boundary_heat_flux.csv")
    for f in faces:
        assert float(f["normal_heat_flux"]) * float(f["area"]) == pytest.approx(float(f["total_heat_out"]),
                                                                               rel=1e-12, abs=1e-15)
    assert sum(float(f["total_heat_out"]) for f in faces if int(f["boundary_group_id"]) == ROTOR_GROUPS[1]) \
        == pytest.approx(heat, rel=1e-9)


def test_every_gap_node_of_quadratic_rings_meshed_apart_converges_as_the_elements_allow(tmp_path):
    """20-node hexahedra, 24 cells around the rotor against 30 around the
    stator bore, and the same rings with every cell halved: every node on
    either side of the gap lies within 2e-3 K of the closed form, then
    within 5e-4 K, at least four times closer. A rotor face lying across
    stator edges is integrated over the pieces each stator face covers,
    where the stator's field is smooth."""
    q, rotor, stator = closed_form()
    errors = []
    for level in (1, 2):
        nodes, heat = run_rings(tmp_path / str(level), "hexahedra", 2, 24, 30, level=level)
        rotor_outside, stator_bore = on_radius(nodes, R2, False), on_radius(nodes, R3, True)
        assert len(rotor_outside) == (2 * 24 * level) * (2 * level + 1) - 24 * level * level
        errors.append(max(np.abs(rotor_outside - rotor).max(), np.abs(stator_bore - stator).max()))
    assert errors[0] < 2e-3 and errors[1] < 5e-4, errors
    assert errors[1] < errors[0] / 4, errors


def test_the_model_turned_about_its_axis_gives_the_same_temperatures(tmp_path):
    plain, heat = run_rings(tmp_path / "plain", "hexahedra", 2)
    turned, turned_heat = run_rings(tmp_path / "turned", "hexahedra", 2, turn=math.pi / 2)
    assert turned_heat == pytest.approx(heat, rel=1e-9)
    # Node ids follow the lattice, so a node keeps its id and moves by 90
    # degrees.
    for node, (x, y, z, t) in plain.items():
        tx, ty, tz, tt = turned[node]
        assert (tx, ty, tz) == pytest.approx((-y, x, z), abs=1e-12)
        assert tt == pytest.approx(t, abs=1e-6)


def test_a_source_surface_reaching_past_its_target_is_warned(tmp_path):
    """The rotor twice as high as the stator (two layers of cells against
    one, both from z = 0): the radius of the rotor's upper layer, half its
    outside, meets no stator bore. That half is not coupled: the run goes
    on and says how much area that is, and what share of the rotor's."""
    meshes.write_rings(tmp_path / "mesh.orm", "hexahedra",
                       [(R1, R2, (2, 48, 2), ROTOR_GROUPS, 1, 2 * HEIGHT),
                        (R3, R4, (2, 60, 1), STATOR_GROUPS, 2, HEIGHT)], order=1)
    result = run_document(tmp_path, document(), timeout=600)
    warnings = [line for line in result.stderr.splitlines() if line.startswith("WARNING")]
    pattern = (r"WARNING: thermal gap coupling 'gap': an area of (\S+) of its source surface 'rotor_outer' "
               r"\((\S+) % of its (\S+)\) faces no face of its target surface 'stator_bore' along its radius "
               r"about the z axis and is not coupled\.")
    assert len(warnings) == 1 and re.fullmatch(pattern, warnings[0]), result.stderr
    assert warnings[0] in (tmp_path / "check").read_text().splitlines()
    area, share, whole = map(float, re.fullmatch(pattern, warnings[0]).groups())
    faceted = 48 * 2 * R2 * math.sin(math.pi / 48) * 2 * HEIGHT  # the rotor's outside, 48 flat faces around
    assert whole == pytest.approx(faceted, rel=1e-5)
    assert area == pytest.approx(faceted / 2, rel=1e-5)
    assert share == 50
    [summary] = csv_rows(tmp_path / "thermal_gap_coupling_summary.csv")
    assert float(summary["assembled_area_sum"]) == pytest.approx(faceted / 2, rel=1e-12)
    rows = csv_rows(tmp_path / "thermal_gap_coupling_assembly.csv")
    assert sum(r["skip_reason"] == "no_target_face_on_radius" for r in rows) == 48


@pytest.mark.parametrize("order, heat_tolerance", [(2, 2e-3), (1, 5e-3)])
def test_rings_meshed_apart_by_gmsh_give_the_closed_form(tmp_path, order, heat_tolerance):
    """The rings as gmsh meshes them: tetrahedra in no pattern, 48 edges
    around the rotor's outside against 60 around the stator bore."""
    xyz = write_gmsh_rings(tmp_path / "mesh.orm", order)
    nodes, heat = solve(tmp_path, xyz)
    q, rotor, stator = closed_form()
    assert heat == pytest.approx(q, rel=heat_tolerance)
    rotor_outside, stator_bore = on_radius(nodes, R2), on_radius(nodes, R3)
    assert len(rotor_outside) > 2 * 48 and len(stator_bore) > 2 * 60
    assert np.ptp(rotor_outside) < 0.5 and np.ptp(stator_bore) < 0.5
    assert rotor_outside.mean() == pytest.approx(rotor, abs=0.5)
    assert stator_bore.mean() == pytest.approx(stator, abs=0.5)


def test_the_model_moved_along_its_axis_turned_and_renumbered_gives_the_same_temperatures(tmp_path):
    """Invariant: the coupling depends on the meshes' shape only. The same
    non-matching rings turned by an arbitrary angle about the axis, moved
    2.5 m along it (250 times their height), their node ids shuffled and
    their elements listed in reverse order give the same temperatures and
    gap heat, every integration point meeting the stator bore."""
    import random
    plain, heat = run_rings(tmp_path / "plain", "hexahedra", 2)
    nodes, elements = read_ormel(tmp_path / "plain" / "mesh.orm")
    angle, shift = math.radians(-123.4), 2.5
    c, s = math.cos(angle), math.sin(angle)
    ids = random.Random(3).sample(range(1, 10 * len(nodes)), len(nodes))
    new_id = dict(zip(nodes, ids))
    moved = {new_id[n]: np.array((c * x - s * y, s * x + c * y, z + shift)) for n, (x, y, z) in nodes.items()}
    directory = tmp_path / "moved"
    directory.mkdir()
    write_ormel(directory / "mesh.orm", [(n, *moved[n]) for n in ids],
                [(code, prop, [new_id[n] for n in cell]) for code, prop, cell in reversed(elements)],
                coordinate="%.17e")
    moved_nodes, moved_heat = solve(directory, moved)  # solve refuses any warning
    assert moved_heat == pytest.approx(heat, rel=1e-10)
    for node, (_, _, _, t) in plain.items():
        assert moved_nodes[new_id[node]][3] == pytest.approx(t, abs=1e-9)
