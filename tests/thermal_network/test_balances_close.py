"""Every balance file of a run that balances reports round-off, through `main`
on input documents: the slab of test_network_runs (k = 2, length 1,
cross-section 1) held at 100 on x = 0 with no volume heat passes its heat
through to a film or to a port into a network TEMP node at 20 (closed form
q = (T1 - T_inf) / (L/k + 1/h)); with volume heat the same holds. On the
shipped gap example every component's residual is round-off and the
components' fixed, film and flux columns sum to the global totals. Every
balance file parses in Python's csv with one cell per header name."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
from csv_table import csv_rows  # noqa: E402
from example_copy import copy_example  # noqa: E402
from test_network_runs import AMBIENT, H, K, L, Q, T1, T_INF, document, port_to, run_main  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]

ROUND_OFF = 1e-9
SOURCE = HERE.parents[1]
BALANCES = {
    "thermal_global_heat_balance.csv": ("fem_balance_relative_error", "network_balance_relative_error",
                                        "global_balance_relative_error"),
    "thermal_coupled_heat_balance.csv": ("global_relative_residual", "network_relative_residual"),
    "thermal_network_balance.csv": ("relative_residual",),
    "thermal_gap_coupling_case_summary.csv": ("global_relative_residual",),
    "thermal_component_heat_balance.csv": ("component_balance_relative_error",),
}


def relative_errors(directory):
    """{file: [relative errors of every row]} of the balance files the run wrote."""
    found = {}
    for name, columns in BALANCES.items():
        if (directory / name).exists():
            found[name] = [float(row[c]) for row in csv_rows(directory / name) for c in columns]
    return found


def numbers(path):
    [row] = csv_rows(path)
    return {k: float(v) for k, v in row.items() if k != "sign_convention"}


def without_volume_heat(doc):
    doc["18_Time_Function"][1]["C0"] = 0.0
    return doc


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    base = tmp_path_factory.mktemp("balances")
    docs = {
        "film": without_volume_heat(document(film=True)),
        "port": without_volume_heat(document(film=False, network=[AMBIENT, port_to("amb")])),
        "heated_port": document(film=False, network=[AMBIENT, port_to("amb")]),
    }
    for name, doc in docs.items():
        result = run_main(base / name, doc)
        assert result.returncode == 0, result.stdout + result.stderr
    return base


@pytest.mark.parametrize("name", ["film", "port", "heated_port"])
def test_every_relative_error_is_round_off(runs, name):
    errors = relative_errors(runs / name)
    expected = {"thermal_global_heat_balance.csv"}
    if name != "film":
        expected |= {"thermal_coupled_heat_balance.csv", "thermal_network_balance.csv"}
    assert expected <= errors.keys()
    for file, values in errors.items():
        assert all(abs(v) <= ROUND_OFF for v in values), (file, values)


@pytest.mark.parametrize("name", ["film", "port"])
def test_heat_passing_through_is_the_closed_form(runs, name):
    q = (T1 - T_INF) / (L / K + 1.0 / H)
    g = numbers(runs / name / "thermal_global_heat_balance.csv")
    assert g["fem_rhs_heat"] == 0.0
    # It enters through the fixed face (a negative outflow) and leaves once.
    assert g["dirichlet_outflow_heat"] == pytest.approx(-q, rel=1e-9)
    out = g["robin_outflow_heat"] if name == "film" else g["femh_outflow_heat"]
    assert out == pytest.approx(q, rel=1e-9)
    assert abs(g["fem_balance_residual"]) < ROUND_OFF * q
    assert abs(g["global_balance_residual"]) < ROUND_OFF * q


def test_the_coupled_global_residual_counts_the_fixed_face(runs):
    q = (T1 - T_INF) / (L / K + 1.0 / H)
    c = numbers(runs / "port" / "thermal_coupled_heat_balance.csv")
    assert c["network_heat_to_fixed_temperature_nodes"] == pytest.approx(q, rel=1e-9)
    assert abs(c["global_residual_input_minus_output"]) < ROUND_OFF * q
    g = numbers(runs / "port" / "thermal_global_heat_balance.csv")
    assert c["global_residual_input_minus_output"] == g["global_balance_residual"]
    # With volume heat: it and the fixed face's heat both leave through the port.
    c = numbers(runs / "heated_port" / "thermal_coupled_heat_balance.csv")
    g = numbers(runs / "heated_port" / "thermal_global_heat_balance.csv")
    assert c["fem_internal_heat"] == pytest.approx(Q * L, rel=1e-12)
    assert c["network_heat_to_fixed_temperature_nodes"] == pytest.approx(
        Q * L - g["dirichlet_outflow_heat"], rel=1e-9)


def test_the_port_areas_agree_on_flat_faces(runs):
    [port] = csv_rows(runs / "port" / "thermal_femh_ports.csv")
    assert float(port["assembly_area"]) == pytest.approx(1.0, rel=1e-12)
    assert float(port["post_area"]) == pytest.approx(1.0, rel=1e-12)
    assert abs(float(port["assembly_post_area_difference"])) < 1e-12


@pytest.fixture(scope="module")
def gap_example(tmp_path_factory):
    root = tmp_path_factory.mktemp("gap_example")
    (root / "examples").mkdir()
    shutil.copy(SOURCE / "examples" / "ormel_mesh.py", root / "examples")
    copy_example(root / "examples" / "thermal_gap_interface", SOURCE / "examples" / "thermal_gap_interface")
    run = subprocess.run([MAIN, "input.json", "examples/thermal_gap_interface"], cwd=root, capture_output=True,
                         text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr
    return root / "examples" / "thermal_gap_interface"


def test_every_component_of_the_gap_example_balances(gap_example):
    errors = relative_errors(gap_example)
    assert "thermal_component_heat_balance.csv" in errors
    for file, values in errors.items():
        assert all(abs(v) <= ROUND_OFF for v in values), (file, values)
    rows = csv_rows(gap_example / "thermal_component_heat_balance.csv")
    g = numbers(gap_example / "thermal_global_heat_balance.csv")
    through = g["robin_outflow_heat"]
    assert through > 1.0
    for row in rows:
        assert abs(float(row["component_balance_residual"])) < ROUND_OFF * through, row
    # Shaft (bore fixed), rotor, stator (film): the columns place the global
    # totals in the components they leave.
    for column, total in (("dirichlet_outflow", "dirichlet_outflow_heat"), ("robin_outflow", "robin_outflow_heat"),
                          ("specified_flux_outflow", "specified_flux_outflow_heat"),
                          ("femh_outflow", "femh_outflow_heat")):
        assert sum(float(r[column]) for r in rows) == pytest.approx(g[total], rel=1e-12, abs=1e-12 * through)
    by_id = {int(r["component_id"]): r for r in rows}
    assert float(by_id[0]["dirichlet_outflow"]) == pytest.approx(-through, rel=1e-9)
    assert float(by_id[2]["robin_outflow"]) == pytest.approx(through, rel=1e-12)
