"""Scalar runs of `main` end to end, each on generated files in a temporary
directory: a thermal slab against Fourier's law, a parallel-plate capacitor
against its stored energy, heat conservation with a film surface beside a
fixed-temperature surface under refinement, and the default ring example.
Result files are read back with VTK's legacy reader and Python's csv module."""
import json
import math
import os
import re
import shutil
import sys
import subprocess
from pathlib import Path

import numpy as np
import pytest
import vtk

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402
from ormel_text import box, write_ormel  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from vtk_grid import array, cell_sizes, cell_types, points, read_grid  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
EPS0 = 8.854187817e-12


def box_mesh(path, counts, size, faces):
    """ORMEL mesh of counts = (nx, ny, nz) eight-node hexahedra over [0, size];
    faces maps a surface property to (axis, 0 or 1): quadrilaterals on that
    side of the box."""
    nid, nodes, elements = box(counts, size)
    for prop, (axis, side) in faces.items():
        a, b = [d for d in range(3) if d != axis]
        for p in range(counts[a]):
            for q in range(counts[b]):
                quad = []
                for dp, dq in ((0, 0), (1, 0), (1, 1), (0, 1)):
                    idx = [0, 0, 0]
                    idx[axis] = side * counts[axis]
                    idx[a], idx[b] = p + dp, q + dq
                    quad.append(nid(*idx))
                elements.append((204, prop, quad))
    write_ormel(path, nodes, elements)


def write_input(path, analysis, material, sources, time_functions, post_format="ORMEL"):
    doc = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "AC": 0, "WAVE": 0, "DOF_PER_NODE": 0, "NODE_ORDER": 1,
                            "ANALYSIS_TYPE": analysis},
        "3_Potential_Gauge_Conditions": {"RENUMBERING": 1, "SCALING": 1},
        "5_Convergence_Conditions": {"ICCG_CONV": 1e-12, "MAX_ITERATIONS": 20000},
        "6_Gaussian_Integral_Point": {"ELEMENT_ORDER": 1},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "ORMEL", "UNIT": 0, "MESH_FILE": "box.orm"},
        "10_2_Output_Files": {"POST_DATA_FILE": post_format},
        "13_Boundary_Conditions": {"FAR_BOUNDARY_CONDITION": 0},
        "16_Material_Properties": {"16_1_3D_Element_Properties": [dict(MAT_ID=1, **material)]},
        "17_Field_Source": sources,
        "18_Time_Function": [{"TIME_ID": t, "C0": v} for t, v in time_functions.items()],
    }
    Path(path).write_text(json.dumps(doc, indent=1))


def run_main(directory):
    result = subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout + result.stderr
    return (directory / "check").read_text()


def check_every_report_parses(directory):
    for report in directory.glob("*.csv"):
        csv_rows(report)


L, W, H, K = 0.2, 0.1, 0.05, 25.0


SLAB_ENDS = (40.0, 60.0)  # K, at x = 0 and x = L


def slab_run(tmp_path):
    """The box of conductivity K held at its two ends' temperatures; the check log."""
    t1, t2 = SLAB_ENDS
    box_mesh(tmp_path / "box.orm", (8, 2, 2), (L, W, H), {11: (0, 0), 12: (0, 1)})
    write_input(tmp_path / "input.json", 1, {"ThermalProperty": {"CONDUCTIVITY": K}},
                [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": 11, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
                 {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": 12, "POT_OR_CHARGE": 1, "TIME_ID": 2, "UNIT_TYPE": 0}}],
                {1: t1, 2: t2})
    return run_main(tmp_path)


def test_thermal_slab_gives_fourier_flux(tmp_path):
    t1, t2 = SLAB_ENDS
    check = slab_run(tmp_path)
    assert "Post data written: thermal_result.vtk" in check.splitlines()
    assert "Post data written: thermal.orm" in check.splitlines()

    grid = read_grid(tmp_path / "thermal_result.vtk")
    xyz = points(grid)
    temperature = array(grid.GetPointData(), "temperature")
    np.testing.assert_allclose(temperature, t1 + (t2 - t1) * xyz[:, 0] / L, atol=1e-8)
    field = array(grid.GetPointData(), "field")
    np.testing.assert_allclose(field, np.tile([-(t2 - t1) / L, 0, 0], (len(xyz), 1)), atol=1e-6)
    np.testing.assert_allclose(array(grid.GetPointData(), "field_abs"), (t2 - t1) / L, rtol=1e-9)
    hexes = cell_types(grid) == vtk.VTK_HEXAHEDRON
    element_field = array(grid.GetCellData(), "element_field")
    np.testing.assert_allclose(element_field[hexes], np.tile([-(t2 - t1) / L, 0, 0], (hexes.sum(), 1)), atol=1e-6)
    # Surface cells have no field of their own.
    assert not element_field[~hexes].any()
    np.testing.assert_allclose(array(grid.GetCellData(), "element_energy")[hexes],
                               0.5 * K * ((t2 - t1) / L) ** 2, rtol=1e-9)

    q = -K * (t2 - t1) / L
    for face in csv_rows(tmp_path / "boundary_heat_flux.csv"):
        assert float(face["qx"]) == pytest.approx(q, rel=1e-9)
        assert float(face["normal_heat_flux"]) == pytest.approx(q * float(face["nx"]), rel=1e-9)
    groups = {int(g["boundary_group_id"]): float(g["total_heat_out"])
              for g in csv_rows(tmp_path / "boundary_heat_flux_by_group.csv")}
    assert groups[12] == pytest.approx(q * W * H, rel=1e-9)
    assert groups[11] == pytest.approx(-q * W * H, rel=1e-9)
    check_every_report_parses(tmp_path)


def test_capacitor_energy(tmp_path):
    eps_r, volts, d, side = 4.0, 100.0, 0.01, 0.2
    box_mesh(tmp_path / "box.orm", (4, 4, 3), (side, side, d), {21: (2, 0), 22: (2, 1)})
    write_input(tmp_path / "input.json", 0, {"ElectricProperty": {"permittivity": {"EPS": eps_r}}},
                [{"EPOTSUF": {"SERIES_ID": 1, "SMAT_ID": 21, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
                 {"EPOTSUF": {"SERIES_ID": 2, "SMAT_ID": 22, "POT_OR_CHARGE": 1, "TIME_ID": 2, "UNIT_TYPE": 0}}],
                {1: 0.0, 2: volts}, post_format="FEMAP")
    check = run_main(tmp_path)
    assert "Post data written: electric_result.vtk" in check.splitlines()
    assert "Post data written: electric.neu" in check.splitlines()
    assert (tmp_path / "output_electric_file").read_text().count("\n") == 8

    grid = read_grid(tmp_path / "electric_result.vtk")
    volume = cell_sizes(grid)
    hexes = cell_types(grid) == vtk.VTK_HEXAHEDRON
    energy = array(grid.GetCellData(), "element_energy")
    stored = float((energy[hexes] * volume[hexes]).sum())
    capacitance = eps_r * EPS0 * side * side / d
    assert stored == pytest.approx(0.5 * capacitance * volts**2, rel=1e-9)
    potential = array(grid.GetPointData(), "potential")
    z = points(grid)[:, 2]
    np.testing.assert_allclose(potential, volts * z / d, atol=1e-8)


def heated_block_residual(directory, n):
    """Volume heat leaving through a fixed-temperature end (x = 0), a film on
    the side y = 0 that shares an edge with it, and a flux out of x = L."""
    directory.mkdir()
    box_mesh(directory / "box.orm", (n, n // 2, max(n // 4, 1)), (L, W, H), {11: (0, 0), 13: (1, 0), 14: (0, 1)})
    write_input(directory / "input.json", 1, {"ThermalProperty": {"CONDUCTIVITY": K}},
                [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": 11, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
                 {"TCONV": {"SERIES_ID": 2, "SMAT_ID": 13, "TIME_ID": 0, "H": 400.0, "T_INF": 20.0}},
                 {"THFLUX": {"SERIES_ID": 3, "SMAT_ID": 14, "TIME_ID": 3}},
                 {"TPOTVOL": {"SERIES_ID": 4, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}}],
                {1: 40.0, 2: 2.0e5, 3: -3000.0})
    run_main(directory)
    check_every_report_parses(directory)
    rows = csv_rows(directory / "thermal_fem_boundary_heat.csv")
    film = [r for r in rows if r["boundary_id"] == "13"]
    assert sorted(r["boundary_type"] for r in film) == ["conductive_boundary_external", "robin"]
    assert int(film[0]["fixed_node_count"]) > 0  # the shared edge
    [balance] = csv_rows(directory / "thermal_global_heat_balance.csv")
    volume_heat = float(balance["fem_qvol_heat"])
    assert volume_heat == pytest.approx(2.0e5 * L * W * H, rel=1e-9)
    assert float(balance["specified_flux_outflow_heat"]) == pytest.approx(3000.0 * W * H, rel=1e-9)
    outflow = sum(float(balance[c]) for c in ("dirichlet_outflow_heat", "robin_outflow_heat",
                                              "specified_flux_outflow_heat"))
    assert float(balance["fem_total_outflow_heat"]) == pytest.approx(outflow, rel=1e-12)
    assert float(balance["fem_balance_residual"]) == pytest.approx(float(balance["fem_rhs_heat"]) - outflow,
                                                                   abs=1e-9 * volume_heat)
    return abs(float(balance["global_balance_relative_error"]))


def test_heat_in_equals_heat_out_at_every_mesh_size(tmp_path):
    # The fixed end takes what the solved system says (its nodal reactions),
    # so the balance closes to solver tolerance on coarse meshes too.
    for n in (4, 8):
        assert heated_block_residual(tmp_path / ("n%d" % n), n) < 1e-8


def test_default_ring_example_writes_temperature_and_balance(tmp_path):
    copy_example(tmp_path / "ThermalExample")
    result = subprocess.run([MAIN], cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    ring = tmp_path / "ThermalExample" / "ring"
    grid = read_grid(ring / "thermal_result.vtk")
    temperature = array(grid.GetPointData(), "temperature")
    assert temperature.min() == pytest.approx(40.0, abs=1e-9)
    assert temperature.max() == pytest.approx(42.6463, abs=1e-4)
    check_every_report_parses(ring)
    [balance] = csv_rows(ring / "thermal_global_heat_balance.csv")
    # The figures of ThermalExample/ring/reference_solution.py.
    assert float(balance["fem_qvol_heat"]) == pytest.approx(97.738, abs=1e-3)
    assert float(balance["robin_outflow_heat"]) == pytest.approx(22.6184, abs=1e-4)
    assert float(balance["dirichlet_outflow_heat"]) == pytest.approx(75.1196, abs=1e-4)
    # The bore takes what the film leaves, to solver tolerance.
    assert abs(float(balance["global_balance_relative_error"])) < 1e-8
    groups = {int(r["boundary_group_id"]): float(r["total_heat_out"])
              for r in csv_rows(ring / "boundary_heat_flux_by_group.csv")}
    assert groups[11] == pytest.approx(float(balance["dirichlet_outflow_heat"]), rel=1e-12)
    assert groups[12] == pytest.approx(float(balance["robin_outflow_heat"]), rel=1e-12)
    assert float(balance["network_fixed_temperature_outflow_heat"]) == 0.0


def bulk_data_cube_run(tmp_path):
    """A bulk-data import run: a unit cube of 48 tetrahedra with QVOL 1000 on
    every element; two corners held at 20 so that the heat has somewhere to
    go. Returns the check log."""
    shutil.copy(SOURCE / "tests" / "fixtures" / "cube_tet_qvol.bdf", tmp_path)
    doc = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": 1},
        "mesh": {"FORMAT": "NASTRAN_BDF", "file": "cube_tet_qvol.bdf"},
        "bdf_import": {"ENABLED": 1, "QVOL_ENABLED": 1, "material_source": "bdf_mat4_isotropic"},
        "17_Field_Source": [{"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0,
                                          "NODAL_DATA": [{"NODE_ID": 1, "VALUE": 20.0},
                                                         {"NODE_ID": 27, "VALUE": 20.0}]}}],
    }
    (tmp_path / "input.json").write_text(json.dumps(doc))
    return run_main(tmp_path)


def test_bulk_data_run_writes_volume_heat_and_import_summaries(tmp_path):
    check = bulk_data_cube_run(tmp_path)
    assert "Thermal FEM volume heat file written: thermal_fem_volume_heat.csv" in check.splitlines()
    for name in ("thermal_bdf_import_summary.csv", "thermal_bdf_element_type_summary.csv",
                 "thermal_bdf_property_material_summary.csv", "thermal_bdf_material_cards.csv",
                 "thermal_bdf_card_summary.csv"):
        assert (tmp_path / name).exists(), name
    total, material = csv_rows(tmp_path / "thermal_fem_volume_heat.csv")
    assert (total["group_type"], material["group_name"]) == ("total", "material_1")
    assert int(total["num_elements"]) == 48
    assert float(total["total_volume"]) == pytest.approx(1.0, rel=1e-12)
    assert float(total["bdf_qvol_heat"]) == pytest.approx(1000.0, rel=1e-12)
    assert float(total["total_qvol_heat"]) == pytest.approx(1000.0, rel=1e-12)
    assert float(total["average_qvol"]) == pytest.approx(1000.0, rel=1e-12)
    # The two fixed corners' shares enter the model too (and leave through
    # those corners): all of the heat is counted.
    assert float(total["total_rhs_heat"]) == pytest.approx(1000.0, rel=1e-12)
    [balance] = csv_rows(tmp_path / "thermal_global_heat_balance.csv")
    assert float(balance["dirichlet_outflow_heat"]) == pytest.approx(1000.0, rel=1e-8)
    assert abs(float(balance["global_balance_relative_error"])) < 1e-8


def ring_with_volume_heat_run(tmp_path):
    """The ring without a bulk-data import, plus 10 W from the input's volume
    heat sources. Returns the run's folder."""
    copy_example(tmp_path / "ThermalExample")
    ring = tmp_path / "ThermalExample" / "ring"
    document = json.loads((ring / "input_sample_3D_ring.json").read_text())
    document["thermal_volume_heat_sources"] = [
        {"name": "coil", "mode": "total_heat", "total_heat": 10.0, "target": {"property_ids": [1]}}]
    (ring / "input.json").write_text(json.dumps(document))
    run_main(ring)
    return ring


def test_input_volume_heat_sources_are_reported_where_they_are_applied(tmp_path):
    # The heat reaches the solution and the reports count it.
    ring = ring_with_volume_heat_run(tmp_path)
    [balance] = csv_rows(ring / "thermal_global_heat_balance.csv")
    assert float(balance["fem_json_volume_heat"]) == pytest.approx(10.0, rel=1e-9)
    assert float(balance["fem_qvol_heat"]) == pytest.approx(97.738 + 10.0, abs=1e-3)
    total = [r for r in csv_rows(ring / "thermal_fem_volume_heat.csv") if r["group_type"] == "total"][0]
    assert float(total["json_volume_heat"]) == pytest.approx(10.0, rel=1e-9)
    assert int(total["num_elements"]) == 1152
    assert abs(float(balance["global_balance_relative_error"])) < 1e-8


def documented_vtk_arrays(name):
    """{array: (data, unit)} of the table that docs/output_reference.md gives
    for the VTK file name."""
    text = (SOURCE / "docs" / "output_reference.md").read_text(encoding="utf-8")
    after = text[text.index(f"`{name}` holds"):]
    arrays = {}
    for line in after.splitlines()[1:]:
        row = re.fullmatch(r"\| `([^`]+)` \| ([^|]+) \| ([^|]+) \| (.+) \|", line)
        if row:
            arrays[row.group(1)] = (row.group(2).strip(), row.group(3).strip())
        elif arrays and not line.startswith("|"):
            break
    return arrays


def test_thermal_result_arrays_are_documented_with_what_they_hold(tmp_path):
    """Every array VTK's reader finds in thermal_result.vtk is in the
    reference's table, as point or cell data and in its unit; the heat flux
    of the slab is k times element_field, not element_field."""
    t1, t2 = SLAB_ENDS
    slab_run(tmp_path)
    grid = read_grid(tmp_path / "thermal_result.vtk")
    found = {}
    for data, kind in ((grid.GetPointData(), "point"), (grid.GetCellData(), "cell")):
        for i in range(data.GetNumberOfArrays()):
            values = data.GetArray(i)
            found[values.GetName()] = f"{kind} {'vector' if values.GetNumberOfComponents() == 3 else 'scalar'}"
    documented = documented_vtk_arrays("thermal_result.vtk")
    assert {name: data for name, (data, _) in documented.items()} == found
    units = {name: unit for name, (_, unit) in documented.items()}
    assert units["element_field"] == units["field"] == units["element_field_abs"] == units["field_abs"] == "K/m"
    assert units["element_energy"] == "W·K/m³"
    hexes = cell_types(grid) == vtk.VTK_HEXAHEDRON
    flux = [float(face["qx"]) for face in csv_rows(tmp_path / "boundary_heat_flux.csv")]
    np.testing.assert_allclose(K * array(grid.GetCellData(), "element_field")[hexes][:, 0], flux[0], rtol=1e-9)
