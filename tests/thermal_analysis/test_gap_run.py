"""A thermal run with an air gap from an input document: two concentric
annular sectors, the inner one held at a fixed temperature on its bore, the
outer one cooled through a film-coefficient port of the network; all heat
crosses the gap. Every surface and gap report parses in Python's csv with
one cell per header name (names hold commas and quotes), the module's
reader returns the coupling summary, the gap heat equals the port heat and
the series law, and the default node match tolerance fails the run."""
import copy
import json
import math
import sys
from pathlib import Path

import pytest

import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from ormel_text import hexahedron, write_ormel  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402

R1, R2, R3, R4, LENGTH, SWEEP = 1.0, 1.2, 1.22, 1.5, 0.1, 0.4
NR, NT = 4, 8
K1, K2, H_GAP, H_PORT, T_BORE, T_AMB = 10.0, 6.0, 40.0, 500.0, 100.0, 20.0
ROTOR, STATOR = 'rotor, "outer"', "stator_bore"
REPORTS = ["thermal_boundary_coverage.csv", "thermal_surface_groups.csv", "thermal_surface_geometry_summary.csv",
           "thermal_surface_assignment.csv", "thermal_surface_assignment_summary.csv",
           "thermal_surface_temperature_summary.csv", "thermal_gap_face_pairs.csv", "thermal_gap_pair_summary.csv",
           "thermal_gap_thermal_diagnostics.csv", "thermal_gap_thermal_summary.csv",
           "thermal_gap_coupling_assembly.csv", "thermal_gap_coupling_summary.csv", "thermal_gap_h_model_summary.csv",
           "thermal_gap_coupling_flows.csv", "thermal_gap_coupling_flow_summary.csv",
           "thermal_gap_coupling_case_summary.csv", "thermal_cooling_path_summary.csv",
           "thermal_component_heat_balance.csv"]


def sector(inner, outer, first_id, material, groups):
    """Nodes and elements of one annular sector of hexahedra, with
    quadrilaterals (groups[0] on the inner, groups[1] on the outer radius)."""
    def nid(i, j, k):
        return first_id + i + (NR + 1) * (j + (NT + 1) * k)
    nodes = []
    for k in range(2):
        for j in range(NT + 1):
            for i in range(NR + 1):
                r, t = inner + (outer - inner) * i / NR, SWEEP * j / NT
                nodes.append((nid(i, j, k), r * math.cos(t), r * math.sin(t), LENGTH * k))
    cells, faces = [], []
    for j in range(NT):
        for i in range(NR):
            cells.append((308, material, hexahedron(nid, i, j, 0)))
        for i, group in ((0, groups[0]), (NR, groups[1])):
            faces.append((204, group, [nid(i, j, 0), nid(i, j + 1, 0), nid(i, j + 1, 1), nid(i, j, 1)]))
    return nodes, cells, faces


def document(tolerance):
    inner = sector(R1, R2, 1, 1, (11, 12))
    outer = sector(R3, R4, 10001, 2, (13, 14))
    return inner, outer, {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "AC": 0, "WAVE": 0, "DOF_PER_NODE": 0, "NODE_ORDER": 1,
                            "ANALYSIS_TYPE": 1},
        "5_Convergence_Conditions": {"ICCG_CONV": 1e-12, "MAX_ITERATIONS": 5000},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "ORMEL", "UNIT": 0, "MESH_FILE": "annuli.orm"},
        "10_2_Output_Files": {"POST_DATA_FILE": "ORMEL"},
        "16_Material_Properties": {"16_1_3D_Element_Properties": [
            {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": K1}},
            {"MAT_ID": 2, "ThermalProperty": {"CONDUCTIVITY": K2}}]},
        "17_Field_Source": [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": 11, "POT_OR_CHARGE": 1, "TIME_ID": 1,
                                         "UNIT_TYPE": 0}}],
        "18_Time_Function": [{"TIME_ID": 1, "C0": T_BORE}],
        "thermal_network": {
            "surface_groups": {ROTOR: 12, STATOR: 13, "stator_outer": 14},
            "elements": [{"type": "TEMP", "name": "Tamb", "node": "amb", "value": T_AMB},
                         {"type": "FEMH", "name": "stator cooling", "node": "amb", "h": H_PORT,
                          "surface": "stator_outer"}],
            "gap_pairing_diagnostics": [{"name": "air gap", "source_surface": ROTOR, "target_surface": STATOR,
                                         "thermal_diagnostic": {"mode": "h", "h": H_GAP}}],
            "gap_thermal_couplings": [{"name": 'gap "1"', "pairing": "air gap", "mode": "h", "h": H_GAP,
                                       **({} if tolerance is None else {"node_match_tolerance": tolerance})}],
        },
    }


def run(directory, tolerance):
    directory.mkdir()
    inner, outer, doc = document(tolerance)
    write_ormel(directory / "annuli.orm", inner[0] + outer[0], inner[1] + outer[1] + inner[2] + outer[2],
                coordinate="%.17e")
    return Velostra.run(doc, str(directory))


@pytest.fixture(scope="module")
def gap_run(tmp_path_factory):
    directory = tmp_path_factory.mktemp("gap") / "run"
    result = run(directory, None)
    assert result["success"] is True, result
    return directory


def test_every_report_parses_with_one_cell_per_header_name(gap_run):
    for name in REPORTS:
        assert csv_rows(gap_run / name), name
    pairs = csv_rows(gap_run / "thermal_gap_face_pairs.csv")
    assert len(pairs) == NT and {p["source_surface"] for p in pairs} == {ROTOR}
    summary = Velostra.get_gap_coupling_summary(str(gap_run))
    assert [row["coupling_name"] for row in summary] == ['gap "1"']
    assert int(summary[0]["assembled_face_pair_count"]) == NT
    # Matching faces: each of a face's 4 rotor nodes with each of the 4
    # stator nodes of the face it faces.
    assert int(summary[0]["assembled_node_pair_count"]) == 16 * NT
    paths = Velostra.get_cooling_path_summary(str(gap_run))
    assert [(p["path_type"], p["path_name"]) for p in paths] == [("femh", "stator cooling"), ("gap_coupling", 'gap "1"')]
    gap_path = paths[1]
    assert (gap_path["source_surface"], gap_path["target_name"]) == (ROTOR, STATOR)
    flow = csv_rows(gap_run / "thermal_gap_coupling_flow_summary.csv")[0]
    assert float(gap_path["heat_flow"]) == float(flow["total_heat_source_to_target"])
    assert float(gap_path["h_equiv"]) == pytest.approx(H_GAP, rel=1e-12)
    assert float(gap_path["source_average_temperature"]) > float(gap_path["target_average_temperature"])
    groups = {row["surface_group_name"]: row for row in csv_rows(gap_run / "thermal_surface_temperature_summary.csv")}
    assert groups[ROTOR]["used_by_gap_coupling"] == "1" and groups["stator_outer"]["used_by_femh"] == "1"


def node_temperatures(directory):
    solution = read_binary_vector(directory / "solution")
    return {node: solution[value - 1] if kind == "free" else value
            for node, (kind, value) in node_numbering(directory / "output").items()}


def test_the_gap_carries_the_port_heat_and_follows_the_series_law(gap_run):
    flow = csv_rows(gap_run / "thermal_gap_coupling_flow_summary.csv")[0]
    port = csv_rows(gap_run / "thermal_femh_ports.csv")[0]
    q_gap = float(flow["total_heat_source_to_target"])
    assert q_gap == pytest.approx(float(port["total_heat_flow_fem_to_circuit"]), rel=1e-8)
    # Walls as cylinders of the sector's angle; the gap area is the inner face.
    gap_area, port_area = SWEEP * R2 * LENGTH, SWEEP * R4 * LENGTH
    resistance = (math.log(R2 / R1) / (SWEEP * K1 * LENGTH) + 1 / (H_GAP * gap_area)
                  + math.log(R4 / R3) / (SWEEP * K2 * LENGTH) + 1 / (H_PORT * port_area))
    assert q_gap == pytest.approx((T_BORE - T_AMB) / resistance, rel=5e-3)
    case = csv_rows(gap_run / "thermal_gap_coupling_case_summary.csv")[0]
    assert case["case_name"] == 'gap "1"'
    assert float(case["h_equiv"]) == pytest.approx(H_GAP, rel=1e-12)
    # The rotor is the gap's source surface, the stator its target surface:
    # each the mean of its own nodes (the field depends on r alone), not of
    # a port's surface (the port cools the stator's outside).
    temperatures = node_temperatures(gap_run)
    rotor = [temperatures[1 + NR + (NR + 1) * (j + (NT + 1) * k)] for j in range(NT + 1) for k in range(2)]
    stator = [temperatures[10001 + (NR + 1) * (j + (NT + 1) * k)] for j in range(NT + 1) for k in range(2)]
    assert max(rotor) - min(rotor) < 1e-9 and max(stator) - min(stator) < 1e-9
    assert float(case["rotor_average_temperature"]) == pytest.approx(rotor[0], abs=1e-9)
    assert float(case["stator_average_temperature"]) == pytest.approx(stator[0], abs=1e-9)
    assert float(case["stator_minus_rotor_average_temperature"]) == pytest.approx(stator[0] - rotor[0], abs=1e-9)
    # The heat runs from the source (rotor) to the target (stator), across
    # the meshed (chordal) faces of the rotor's outside.
    chord_area = NT * 2 * R2 * math.sin(SWEEP / (2 * NT)) * LENGTH
    assert q_gap == pytest.approx(H_GAP * chord_area * (rotor[0] - stator[0]), rel=1e-9)
    # The heat enters through the fixed bore and leaves into the network's
    # fixed node: the two cancel to solver tolerance.
    assert abs(float(case["global_residual"])) < 1e-6 * q_gap


def test_a_node_match_tolerance_is_ignored_with_a_warning(tmp_path, gap_run):
    # No node is matched: the tolerance that once had to exceed the gap
    # changes nothing, whatever its value.
    result = run(tmp_path / "run", 1e-9)
    assert result["success"] is True, result
    check = (tmp_path / "run" / "check").read_text()
    assert ("WARNING: input member thermal_network/gap_thermal_couplings[0]/node_match_tolerance is ignored: "
            "gap couplings do not match nodes") in check
    [flow] = csv_rows(tmp_path / "run" / "thermal_gap_coupling_flow_summary.csv")
    [reference] = csv_rows(gap_run / "thermal_gap_coupling_flow_summary.csv")
    assert float(flow["total_heat_source_to_target"]) == pytest.approx(
        float(reference["total_heat_source_to_target"]), rel=1e-12)
