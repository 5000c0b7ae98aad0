"""Two blocks in series with a contact resistance R'' between them, meshed
by gmsh as tetrahedra and as prisms and run through the module: the
temperature jumps by q R'' at the interface (within discretisation error),
node ids stay strictly ascending after the split, every interface report
parses in Python's csv with one cell per header name, and a block that
loses all its heat through the interface shows a component residual of
zero in the module's component reader."""
import json
import os
import subprocess
import sys
from pathlib import Path

import meshio
import numpy as np
import pytest

import Velostra

HERE = Path(__file__).resolve().parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE.parent))
from ormel_text import write_ormel  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from csv_table import csv_rows as csv_table  # noqa: E402

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
K1, K2, R, T_LEFT, T_RIGHT = 2.0, 5.0, 0.04, 100.0, 20.0
WIDTH = 0.5  # cross-section WIDTH x WIDTH, blocks x in [0, 1] and [1, 2]
LEFT, RIGHT = 11, 12

TET_GEO = """
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, %(w)g, %(w)g};
Box(2) = {1, 0, 0, 1, %(w)g, %(w)g};
BooleanFragments{ Volume{1}; Delete; }{ Volume{2}; Delete; }
Physical Volume(1) = {1};
Physical Volume(2) = {2};
Mesh.CharacteristicLengthMax = 0.2;
"""

# Triangles on x = 0 extruded along x: prisms, conforming at x = 1.
PRISM_GEO = """
Point(1) = {0, 0, 0}; Point(2) = {0, %(w)g, 0}; Point(3) = {0, %(w)g, %(w)g}; Point(4) = {0, 0, %(w)g};
Line(1) = {1, 2}; Line(2) = {2, 3}; Line(3) = {3, 4}; Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4}; Plane Surface(1) = {1};
Mesh.CharacteristicLengthMax = 0.15;
a[] = Extrude {1, 0, 0} { Surface{1}; Layers{4}; Recombine; };
b[] = Extrude {1, 0, 0} { Surface{a[0]}; Layers{4}; Recombine; };
Physical Volume(1) = {a[1]};
Physical Volume(2) = {b[1]};
"""


def _oriented(points, cell):
    p = points[cell]
    det = np.dot(p[1] - p[0], np.cross(p[2] - p[0], (p[3] if len(cell) == 4 else p[3]) - p[0]))
    if det > 0:
        return cell
    return cell[[0, 2, 1, 3]] if len(cell) == 4 else cell[[0, 2, 1, 3, 5, 4]]


def write_blocks(directory, kind, held=None, surfaces=True):
    """held: (group, test on a face's points) for one more group of
    surface elements (one per face, also on a face two cells share);
    surfaces False: no surface elements at all."""
    geo = (TET_GEO if kind == "tetra" else PRISM_GEO) % dict(w=WIDTH)
    (directory / "blocks.geo").write_text(geo)
    subprocess.run(["gmsh", "-3", "blocks.geo", "-format", "msh41", "-o", "blocks.msh"], cwd=directory,
                   check=True, capture_output=True, timeout=120)
    mesh = meshio.read(str(directory / "blocks.msh"))
    cells, tags = [], []
    for block, data in zip(mesh.cells, mesh.cell_data["gmsh:physical"]):
        if block.type == kind:
            cells.append(block.data)
            tags.append(data)
    cells, tags = np.vstack(cells), np.concatenate(tags)
    used = np.unique(cells)
    # Node ids in descending coordinate order, so the ids met first on the
    # interface are not the smallest ones.
    ids = {int(old): len(used) - new for new, old in enumerate(used)}
    points = {ids[int(old)]: mesh.points[old] for old in used}
    table = np.zeros((len(used) + 1, 3))
    for i, p in points.items():
        table[i] = p
    volume = [(_oriented(table, np.array([ids[int(v)] for v in c])), int(t)) for c, t in zip(cells, tags)]
    # Boundary faces on x = 0 and x = 2 as surface elements of the two ends.
    faces, held_faces = [], set()
    local = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (0, 3, 2)] if kind == "tetra" else \
        [(0, 2, 1), (3, 4, 5), (0, 1, 4, 3), (1, 2, 5, 4), (2, 0, 3, 5)]
    for cell, _ in volume if surfaces else []:
        for f in local:
            face = [int(cell[i]) for i in f]
            xs = table[face][:, 0]
            for x, group in ((0.0, LEFT), (2.0, RIGHT)):
                if np.allclose(xs, x, atol=1e-9):
                    faces.append((203 if len(face) == 3 else 204, group, face))
            if held is not None and held[1](table[face]) and frozenset(face) not in held_faces:
                held_faces.add(frozenset(face))
                faces.append((203 if len(face) == 3 else 204, held[0], face))
    code = 304 if kind == "tetra" else 306
    write_ormel(directory / "blocks.orm", [(i, *points[i]) for i in sorted(points)],
                [(code, tag, list(c)) for c, tag in volume] + faces, coordinate="%.17e")
    return table, volume


def document(sources, time_functions):
    ring = json.loads((SOURCE / "ThermalExample" / "ring" / "input_sample_3D_ring.json").read_text())
    ring["10_1_Input_Files"]["MESH_FILE"] = "blocks.orm"
    ring["5_Convergence_Conditions"]["ICCG_CONV"] = 1e-13
    ring["16_Material_Properties"]["16_1_3D_Element_Properties"] = [
        {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": K1}},
        {"MAT_ID": 2, "ThermalProperty": {"CONDUCTIVITY": K2}}]
    ring["17_Field_Source"] = sources
    ring["18_Time_Function"] = time_functions
    ring["thermal_network"] = {"elements": [], "interface_thermal_resistances": [
        {"name": "fit, \"press\"", "side_a_property_ids": [1], "side_b_property_ids": [2],
         "split_side": "side_b", "mode": "area_resistance", "area_resistance": R}]}
    return ring


def fixed(series, group, time_id):
    return {"TPOTSUF": {"SERIES_ID": series, "SMAT_ID": group, "POT_OR_CHARGE": 1, "TIME_ID": time_id,
                        "UNIT_TYPE": 0}}


def run(directory, doc):
    result = Velostra.run(doc, str(directory))
    assert result["success"], result
    return result


def node_temperatures(directory):
    """Node id -> temperature, in the order of the node dump (the node array)."""
    solution = read_binary_vector(directory / "solution")
    return {node: solution[value - 1] if kind == "free" else value
            for node, (kind, value) in node_numbering(directory / "output").items()}


@pytest.mark.parametrize("kind", ["tetra", "wedge"])
def test_series_blocks_jump_by_flux_times_resistance(tmp_path, kind):
    table, volume = write_blocks(tmp_path, kind)
    run(tmp_path, document([fixed(1, LEFT, 1), fixed(2, RIGHT, 2)],
                           [{"TIME_ID": 1, "C0": T_LEFT}, {"TIME_ID": 2, "C0": T_RIGHT}]))
    q = (T_LEFT - T_RIGHT) / (1.0 / K1 + R + 1.0 / K2)

    splits = csv_table(tmp_path / "thermal_interface_resistance_node_splits.csv")
    duplicate_of = {int(r["original_node_id"]): int(r["duplicate_node_id"]) for r in splits}
    interface = [i for i in range(1, len(table)) if abs(table[i][0] - 1.0) < 1e-9]
    assert sorted(duplicate_of) == interface
    # The result file lists the split mesh's nodes in array order: strictly
    # ascending ids, the duplicates last.
    temperatures = node_temperatures(tmp_path)
    ids = list(temperatures)
    assert ids == sorted(ids) and len(set(ids)) == len(ids)
    assert ids[-len(duplicate_of):] == sorted(duplicate_of.values())
    jumps = [temperatures[o] - temperatures[d] for o, d in duplicate_of.items()]
    assert np.allclose(jumps, q * R, rtol=1e-6), (min(jumps), max(jumps), q * R)
    for o in duplicate_of:
        assert temperatures[o] == pytest.approx(T_LEFT - q / K1, rel=1e-6)

    [flow] = csv_table(tmp_path / "thermal_interface_resistance_flow_summary.csv")
    assert flow["coupling_name"] == "fit, \"press\""
    assert float(flow["total_heat_side_a_to_side_b"]) == pytest.approx(q * WIDTH * WIDTH, rel=1e-8)
    [summary] = csv_table(tmp_path / "thermal_interface_resistance_summary.csv")
    assert float(summary["interface_area"]) == pytest.approx(WIDTH * WIDTH, rel=1e-12)
    assert float(summary["equivalent_resistance"]) == pytest.approx(R / (WIDTH * WIDTH), rel=1e-12)
    for name in ("thermal_interface_resistance_node_pairs.csv", "thermal_interface_resistance_flows.csv",
                 "thermal_mesh_connectivity.csv", "thermal_component_heat_balance.csv",
                 "thermal_cooling_path_summary.csv", "thermal_surface_faces.csv"):
        csv_table(tmp_path / name)
    components = csv_table(tmp_path / "thermal_mesh_connectivity.csv")
    assert [c["property_ids"] for c in components] == ["1", "2"]
    [path] = Velostra.get_cooling_path_summary(str(tmp_path))
    assert path["path_type"] == "interface_resistance" and path["path_name"] == "fit, \"press\""
    assert path["source_surface"] == "side_a_properties=1"


def test_block_losing_all_its_heat_through_the_interface_balances(tmp_path):
    write_blocks(tmp_path, "tetra")
    qvol = 400.0
    run(tmp_path, document([fixed(1, RIGHT, 1), {"TPOTVOL": {"SERIES_ID": 2, "VMAT_ID": 1, "TIME_ID": 2,
                                                            "UNIT_TYPE": 1}}],
                           [{"TIME_ID": 1, "C0": T_RIGHT}, {"TIME_ID": 2, "C0": qvol}]))
    heat = qvol * WIDTH * WIDTH
    rows = Velostra.get_component_heat_balance(str(tmp_path))
    assert [r["component_id"] for r in rows] == ["0", "1"]
    heated = next(r for r in rows if float(r["qvol_heat"]) > 0)
    assert float(heated["qvol_heat"]) == pytest.approx(heat, rel=1e-9)
    assert float(heated["net_interface_heat_outflow"]) == pytest.approx(heat, rel=1e-8)
    assert abs(float(heated["component_balance_residual"])) < 1e-8 * heat
    assert set(rows[0]) == set(csv_table(tmp_path / "thermal_component_heat_balance.csv")[0])
    # The block is held through the interface: no anchor warning.
    check = (tmp_path / "check").read_text()
    assert "no Dirichlet/FEMH/Robin/flux anchor" not in check


@pytest.mark.parametrize("side", ["side_a", "side_b"])
def test_an_interface_touching_a_held_surface_is_refused_naming_it(tmp_path, side):
    """The y = 0 faces of one block are held; they meet the interface along
    an edge. Held on the split side, the held mark stays on the original
    node while the value goes to its duplicate: the refusal still gives the
    reason and names the surface."""
    def on_side(points):
        return np.allclose(points[:, 1], 0.0, atol=1e-9) and (points[:, 0].mean() > 1.0) == (side == "side_b")
    table, _ = write_blocks(tmp_path, "tetra", held=(13, on_side))
    doc = document([fixed(1, LEFT, 1), fixed(2, RIGHT, 2), fixed(3, 13, 1)],
                   [{"TIME_ID": 1, "C0": T_LEFT}, {"TIME_ID": 2, "C0": T_RIGHT}])
    doc["thermal_network"]["surface_groups"] = {"held end": 13}
    result = Velostra.run(doc, str(tmp_path))
    assert result["success"] is False
    message = result["message"]
    assert message.startswith("Thermal interface resistance assembly failed: interface thermal resistance "
                              "'fit, \"press\"' (side_a property ids 1, side_b property ids 2) node ")
    assert message.endswith(" has no thermal unknown: it has a fixed temperature from surface 13 ('held end'), "
                            "and an interface cannot touch a fixed-temperature surface."), message
    node = int(message.split(") node ")[1].split()[0])
    assert abs(table[node][0] - 1.0) < 1e-9 and abs(table[node][1]) < 1e-9  # on the edge the two share
    assert message in (tmp_path / "check").read_text()


INTERFACE = 13


def on_interface(points):
    return np.allclose(points[:, 0], 1.0, atol=1e-9)


@pytest.mark.parametrize("split_side, surfaces", [("side_b", True), ("side_a", True), ("side_b", False)])
def test_boundary_heat_files_carry_the_interface_flow_on_the_faces_it_crosses(tmp_path, split_side, surfaces):
    """With surface elements on the interface (group 13, a surface without a
    condition) the faces there are the non-split side's, and carry its flow
    out of that side; without any surface elements every face the split
    parts is a boundary face, side A's carrying the flow out, side B's it
    coming in. The ends are held through surface groups or node by node."""
    table, _ = write_blocks(tmp_path, "tetra", held=(INTERFACE, on_interface), surfaces=surfaces)
    times = [{"TIME_ID": 1, "C0": T_LEFT}, {"TIME_ID": 2, "C0": T_RIGHT}]
    if surfaces:
        sources = [fixed(1, LEFT, 1), fixed(2, RIGHT, 2)]
    else:
        sources = [{"TPOTNODE": {"SERIES_ID": series, "NODAL_DATA": [
            {"NODE_ID": i, "VALUE": value} for i in range(1, len(table)) if abs(table[i][0] - x) < 1e-9]}}
            for series, x, value in ((1, 0.0, T_LEFT), (2, 2.0, T_RIGHT))]
    doc = document(sources, times)
    doc["thermal_network"]["interface_thermal_resistances"][0]["split_side"] = split_side
    run(tmp_path, doc)

    [flow] = csv_table(tmp_path / "thermal_interface_resistance_flow_summary.csv")
    heat = float(flow["total_heat_side_a_to_side_b"])
    q = (T_LEFT - T_RIGHT) / (1.0 / K1 + R + 1.0 / K2) * WIDTH * WIDTH
    assert heat == pytest.approx(q, rel=1e-6)
    by_face = {}  # element id -> heat out of it through the interface, from the flow report
    for r in csv_table(tmp_path / "thermal_interface_resistance_flows.csv"):
        by_face[int(r["side_a_element_id"])] = float(r["heat_side_a_to_side_b"])
        by_face[int(r["side_b_element_id"])] = -float(r["heat_side_a_to_side_b"])

    faces = csv_table(tmp_path / "boundary_heat_flux.csv")
    groups = {int(r["boundary_group_id"]): float(r["total_heat_out"])
              for r in csv_table(tmp_path / "boundary_heat_flux_by_group.csv")}
    # The faces on x = 1: their owners hold an interface face, their normal
    # is +-x (the ends lie a block's length away).
    crossing = [f for f in faces if int(f["parent_element_id"]) in by_face and abs(float(f["nx"])) > 1.0 - 1e-9]
    for f in crossing:
        assert float(f["total_heat_out"]) == pytest.approx(by_face[int(f["parent_element_id"])], rel=1e-12)
    if surfaces:
        # One face per interface face: its non-split side's, carrying the
        # flow out of that side.
        assert len(crossing) == int(flow["interface_face_count"])
        assert {int(f["boundary_group_id"]) for f in crossing} == {INTERFACE}
        assert groups[INTERFACE] == pytest.approx(heat if split_side == "side_b" else -heat, rel=1e-12)
        assert groups[LEFT] == pytest.approx(-heat, rel=1e-8)
        assert groups[RIGHT] == pytest.approx(heat, rel=1e-8)
    else:
        # Both faces of every interface face: side A's carry the flow out,
        # side B's bring it in.
        assert len(crossing) == 2 * int(flow["interface_face_count"])
        assert sum(float(f["total_heat_out"]) for f in crossing if float(f["nx"]) > 0) == pytest.approx(heat, rel=1e-12)
        assert sum(float(f["total_heat_out"]) for f in crossing if float(f["nx"]) < 0) == pytest.approx(-heat, rel=1e-12)
        assert list(groups) == [0] and abs(groups[0]) < 1e-8 * heat
    for f in faces:
        assert float(f["normal_heat_flux"]) * float(f["area"]) == pytest.approx(float(f["total_heat_out"]),
                                                                               rel=1e-12, abs=1e-15)
