"""Two unit cubes of hexahedra side by side along x (material 1 on x 0..1,
material 2 on x 1..2) with a contact resistance between them, run through
`main`: block 1 is heated and cooled by a film-coefficient port on its five
outer sides (an automatic group), block 2 held at 20 on x = 2. After the
node split of either side the surface reports see the mesh as before it:
the external surface is the box's 10 m2 (the split contact face is no
external face), the port group covers its 5 m2 and the rest is uncovered,
every port face is used by the port. Interface resistances that reach no
face, or that cannot be stamped, say which one and why."""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from ormel_text import write_ormel  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402

N = 2  # cells per unit length
FAR, NEAR, SIDE = 12, 11, 13  # quadrilaterals on x = 2, x = 0 and y = 0


def node_id(i, j, k):
    return 1 + i + (2 * N + 1) * (j + (N + 1) * k)


def write_blocks(path, apart=False):
    """The two cubes; apart: block 2 has its own nodes on x = 1 (ids from
    1001), so the blocks touch without sharing a node."""
    nodes = [(node_id(i, j, k), i / N, j / N, k / N)
             for k in range(N + 1) for j in range(N + 1) for i in range(2 * N + 1)]
    if apart:
        nodes += [(1000 + node_id(N, j, k), 1.0, j / N, k / N) for k in range(N + 1) for j in range(N + 1)]

    def corner(i, j, k, block):
        return node_id(i, j, k) + (1000 if apart and block == 2 and i == N else 0)
    cells = []
    for k in range(N):
        for j in range(N):
            for i in range(2 * N):
                block = 1 if i < N else 2
                c = lambda a, b, d: corner(i + a, j + b, k + d, block)  # noqa: E731
                cells.append((308, block, [c(0, 0, 0), c(1, 0, 0), c(1, 1, 0), c(0, 1, 0),
                                           c(0, 0, 1), c(1, 0, 1), c(1, 1, 1), c(0, 1, 1)]))
    faces = []
    for k in range(N):
        for j in range(N):
            faces.append((204, FAR, [node_id(2 * N, j, k), node_id(2 * N, j + 1, k), node_id(2 * N, j + 1, k + 1),
                                     node_id(2 * N, j, k + 1)]))
            faces.append((204, NEAR, [node_id(0, j, k), node_id(0, j, k + 1), node_id(0, j + 1, k + 1),
                                      node_id(0, j + 1, k)]))
    for k in range(N):
        for i in range(2 * N):
            faces.append((204, SIDE, [node_id(i, 0, k), node_id(i + 1, 0, k), node_id(i + 1, 0, k + 1),
                                      node_id(i, 0, k + 1)]))
    write_ormel(path, nodes, cells + faces, coordinate="%.17e")


def interface(**change):
    spec = {"name": "contact", "side_a_property_ids": [1], "side_b_property_ids": [2], "split_side": "side_a",
            "mode": "area_resistance", "area_resistance": 0.01}
    spec.update(change)
    return spec


def document(interfaces, port=True, fixed_side=False, contact_group=True):
    """fixed_side: the side y = 0 of both blocks held at 20 too, so that the
    contact face's edge there has fixed temperatures."""
    sources = [{"TPOTVOL": {"SERIES_ID": 1, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}},
               {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": FAR, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}}]
    if fixed_side:
        sources.append({"TPOTSUF": {"SERIES_ID": 3, "SMAT_ID": SIDE, "POT_OR_CHARGE": 1, "TIME_ID": 1,
                                    "UNIT_TYPE": 0}})
    doc = thermal_document("blocks.orm", 2.0, sources, [(1, 20.0), (2, 1000.0)], tolerance=1e-13)
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"].append(
        {"MAT_ID": 2, "ThermalProperty": {"CONDUCTIVITY": 5.0}})
    elements = [{"type": "TEMP", "name": "Tamb", "node": "amb", "temperature": 20.0}]
    if port:
        elements.append({"type": "FEMH", "name": "cooling", "node": "amb", "h": 10.0, "surface": "block1_outer"})
    groups = [{"name": "block1_outer", "type": "region_external", "region": 1}]
    if contact_group:
        groups.append({"name": "contact_faces", "type": "region_interface", "region1": 1, "region2": 2})
    doc["thermal_network"] = {"elements": elements, "auto_surface_groups": groups,
                              "interface_thermal_resistances": interfaces}
    return doc


def run_main(directory, doc, apart=False):
    directory.mkdir(parents=True)
    write_blocks(directory / "blocks.orm", apart)
    return run_document(directory, doc, timeout=120, succeeds=False)


@pytest.mark.parametrize("side", ["side_a", "side_b"])
def test_surface_reports_follow_the_split(tmp_path, side):
    directory = tmp_path / side
    result = run_main(directory, document([interface(split_side=side)]))
    assert result.returncode == 0, result.stdout + result.stderr
    [split] = csv_rows(directory / "thermal_interface_resistance_summary.csv")
    assert int(split["interface_face_count"]) == N * N
    coverage = {row["category"]: row for row in csv_rows(directory / "thermal_boundary_coverage.csv")}
    assert set(coverage) == {"external_total", "femh", "uncovered_external"}
    total, port, uncovered = (float(coverage[c]["total_area"]) for c in ("external_total", "femh",
                                                                          "uncovered_external"))
    assert total == pytest.approx(10.0, rel=1e-12)
    assert port == pytest.approx(5.0, rel=1e-12) and uncovered == pytest.approx(5.0, rel=1e-12)
    assert int(coverage["external_total"]["face_count"]) == 10 * N * N
    assert int(coverage["femh"]["duplicate_face_count"]) == 0

    assignment = csv_rows(directory / "thermal_surface_assignment.csv")
    assert len(assignment) == 10 * N * N
    assert sum(float(row["area"]) for row in assignment) == pytest.approx(10.0, rel=1e-12)
    used = [row for row in assignment if row["used_by_femh"] == "1"]
    assert len(used) == 5 * N * N
    assert all(row["surface_group_names"] == "block1_outer" for row in used)
    summary = {row["category"]: row for row in csv_rows(directory / "thermal_surface_assignment_summary.csv")}
    assert float(summary["femh_only"]["total_area"]) == pytest.approx(5.0, rel=1e-12)
    assert float(summary["unassigned_external"]["total_area"]) == pytest.approx(5.0, rel=1e-12)

    groups = {row["surface_group_name"]: row for row in csv_rows(directory / "thermal_surface_groups.csv")}
    assert (groups["contact_faces"]["is_external"], groups["contact_faces"]["is_interface"]) == ("0", "1")


NO_FACE = "interface thermal resistance 'contact' applies to nothing: "


@pytest.mark.parametrize("change,apart,why", [
    ({"side_b_property_ids": [3]}, False, "no volume element has a side_b property id (3)."),
    ({"side_a_property_ids": [4, 5]}, False, "no volume element has a side_a property id (4;5)."),
    ({}, True, "no face is shared by an element of side_a (property ids 1) and one of side_b (property ids 2); "
               "volumes that touch without sharing their nodes make no interface."),
])
def test_an_interface_that_reaches_no_face_is_named(tmp_path, change, apart, why):
    result = run_main(tmp_path / "run", document([interface(**change)], contact_group=False), apart=apart)
    assert result.returncode == 0, result.stdout + result.stderr
    warning = "WARNING: " + NO_FACE + why + "\n"
    assert warning in result.stderr
    assert warning in (tmp_path / "run" / "check").read_text()


SAME = ("interface thermal resistance 'contact' (side_a property ids 1, side_b property ids 1) node %d has no "
        "thermal unknown: side_a and side_b are the same group, so the faces inside it count as interface faces "
        "and no element keeps the node.")
FIXED = ("interface thermal resistance 'contact' (side_a property ids 1, side_b property ids 2) node 3 has no "
         "thermal unknown: it has a fixed temperature from surface 13, and an interface cannot touch a "
         "fixed-temperature surface.")


@pytest.mark.parametrize("change,fixed_side,message", [
    ({"side_b_property_ids": [1]}, False, SAME % node_id(1, 0, 0)),
    ({"side_b_property_ids": [1], "split_side": "side_b"}, False, SAME % node_id(1, 0, 0)),
    ({}, True, FIXED),
    ({"split_side": "side_b"}, True, FIXED),
])
def test_an_interface_that_cannot_be_stamped_names_its_node_and_sides(tmp_path, change, fixed_side, message):
    result = run_main(tmp_path / "run", document([interface(**change)], fixed_side=fixed_side))
    assert result.returncode == 255
    reason = "Thermal interface resistance assembly failed: " + message + "\n"
    assert reason in result.stderr
    assert reason in (tmp_path / "run" / "check").read_text()
