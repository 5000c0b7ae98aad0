"""The thermal reports hold what the output reference says, checked on the
slab of test_network_runs (k = 2, 1 x 1 x 1, 6 x 2 x 2 hexahedra) through
`main`: held at 100 on x = 0, heated by a TPOTVOL source and by an input
volume heat request, a given flux into y = 0 and a port on x = 1 into a
network behind a resistance. Against independent sums: the volume heat
columns add up to the whole (the TPOTVOL heat has no column of its own),
totals equal the sums of their rows, the outflow rows close the balance,
the network nodes are numbered as listed, the femh row carries the
surface's number. A run without volume heat still writes the volume heat
file, with a total row of zeros."""
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
from csv_table import csv_rows  # noqa: E402
from test_network_runs import FAR, H, NEAR, Q, SIDE, T_INF, document, run_main  # noqa: E402

QVOL_REQUEST, FLUX_IN, VOLUME = 300.0, 50.0, 1.0
BALANCED = 1e-12
VOLUME_COLUMNS = ("num_elements", "total_volume", "bdf_qvol_heat", "json_volume_heat", "total_qvol_heat",
                  "total_rhs_heat")


def heated_slab():
    network = [{"type": "FEMH", "name": "P1", "node": "wall", "surface": "far end", "h": H},
               {"type": "RTH", "name": "R1", "node1": "wall", "node2": "amb", "value": 0.02},
               {"type": "TEMP", "name": "Tamb", "node": "amb", "temperature": T_INF}]
    doc = document(film=False, network=network)
    doc["thermal_network"]["surface_groups"] = {"far end": FAR}
    doc["thermal_network"]["nodes"] = ["amb"]  # listed first: index 0
    doc["17_Field_Source"].append({"THFLUX": {"SERIES_ID": 4, "SMAT_ID": SIDE, "TIME_ID": 3}})
    doc["18_Time_Function"].append({"TIME_ID": 3, "C0": FLUX_IN})
    doc["thermal_volume_heat_sources"] = [{"name": "coil", "mode": "heat_density", "qvol": QVOL_REQUEST,
                                           "target": {"property_ids": [1]}}]
    return doc


def unheated_slab():
    doc = document(film=True)
    doc["17_Field_Source"] = [s for s in doc["17_Field_Source"] if "TPOTVOL" not in s]
    return doc


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    base = tmp_path_factory.mktemp("report_columns")
    for name, doc in (("heated", heated_slab()), ("unheated", unheated_slab())):
        result = run_main(base / name, doc)
        assert result.returncode == 0, result.stdout + result.stderr
    return base


def numbers(row):
    return {k: float(v) for k, v in row.items() if k != "sign_convention"}


def test_the_volume_heat_columns_add_up_to_the_whole(runs):
    [g] = [numbers(r) for r in csv_rows(runs / "heated" / "thermal_global_heat_balance.csv")]
    assert g["fem_bdf_qvol_heat"] == 0.0
    assert g["fem_json_volume_heat"] == pytest.approx(QVOL_REQUEST * VOLUME, rel=1e-12)
    tpotvol = Q * VOLUME
    assert g["fem_qvol_heat"] == pytest.approx(g["fem_bdf_qvol_heat"] + g["fem_json_volume_heat"] + tpotvol,
                                               rel=1e-12)
    rows = csv_rows(runs / "heated" / "thermal_fem_volume_heat.csv")
    assert [r["group_type"] for r in rows] == ["total", "material"]
    total, materials = rows[0], rows[1:]
    for column in VOLUME_COLUMNS:
        assert float(total[column]) == pytest.approx(sum(float(m[column]) for m in materials), rel=1e-12), column
    assert float(total["total_qvol_heat"]) == pytest.approx(g["fem_qvol_heat"], rel=1e-15)
    assert int(total["num_elements"]) == 6 * 2 * 2


def test_a_run_without_volume_heat_writes_a_total_row_of_zeros(runs):
    rows = csv_rows(runs / "unheated" / "thermal_fem_volume_heat.csv")
    assert [(r["group_type"], r["group_id"], r["group_name"]) for r in rows] == [("total", "0", "all")]
    assert all(float(rows[0][c]) == 0.0 for c in VOLUME_COLUMNS + ("average_qvol",))


def test_boundary_rows_sum_to_the_balance_totals_and_close_it(runs):
    rows = csv_rows(runs / "heated" / "thermal_fem_boundary_heat.csv")
    [g] = [numbers(r) for r in csv_rows(runs / "heated" / "thermal_global_heat_balance.csv")]

    def total(kind):
        return sum(float(r["total_heat"]) for r in rows if r["boundary_type"] == kind)

    for kind, column in (("dirichlet", "dirichlet_outflow_heat"), ("robin", "robin_outflow_heat"),
                         ("specified_flux", "specified_flux_outflow_heat"), ("femh", "femh_outflow_heat")):
        assert total(kind) == pytest.approx(g[column], rel=1e-15, abs=1e-15), kind
    assert g["fem_total_outflow_heat"] == pytest.approx(
        g["femh_outflow_heat"] + g["dirichlet_outflow_heat"] + g["robin_outflow_heat"]
        + g["specified_flux_outflow_heat"], rel=1e-15)
    # Every node has a temperature, so all volume heat enters the system; the
    # given flux counts as negative outflow, not as input.
    assert g["fem_rhs_heat"] == pytest.approx(g["fem_qvol_heat"], rel=1e-12)
    for name in ("fem_balance_relative_error", "global_balance_relative_error", "network_balance_relative_error"):
        assert abs(g[name]) <= BALANCED, name
    assert all(r["include_in_fem_balance"] == ("0" if r["boundary_type"] == "conductive_boundary_external" else "1")
               for r in rows)

    [flux] = [r for r in rows if r["boundary_type"] == "specified_flux"]
    assert (flux["boundary_id"], float(flux["total_area"])) == (str(SIDE), pytest.approx(1.0, rel=1e-12))
    assert float(flux["total_heat"]) == pytest.approx(-FLUX_IN * 1.0, rel=1e-12)
    assert float(flux["reference_temperature"]) == 0.0 and float(flux["equivalent_h"]) == 0.0
    [held] = [r for r in rows if r["boundary_type"] == "dirichlet"]
    assert held["boundary_id"] == str(NEAR) and float(held["reference_temperature"]) == 0.0
    assert float(held["average_temperature"]) == pytest.approx(100.0, rel=1e-12)
    [femh] = [r for r in rows if r["boundary_type"] == "femh"]
    assert (femh["boundary_id"], femh["boundary_name"]) == (str(FAR), "far end")
    assert float(femh["equivalent_h"]) == H


def test_network_nodes_are_indexed_as_listed_and_the_port_conductance_is_h_times_area(runs):
    nodes = csv_rows(runs / "heated" / "thermal_network_nodes.csv")
    assert [(r["node_id"], r["node_name"]) for r in nodes] == [("0", "amb"), ("1", "wall")]
    assert float(nodes[0]["temperature"]) == T_INF
    [port] = csv_rows(runs / "heated" / "thermal_femh_ports.csv")
    assert float(port["equivalent_conductance"]) == pytest.approx(H * float(port["area"]), rel=1e-15)
    assert float(port["assembly_post_G_difference"]) == 0.0
    # The wall node sits between the port and the resistance: the port's
    # heat crosses R1 to the fixed node.
    wall = float(nodes[1]["temperature"])
    assert float(port["total_heat_flow_fem_to_circuit"]) == pytest.approx((wall - T_INF) / 0.02, rel=1e-9)
