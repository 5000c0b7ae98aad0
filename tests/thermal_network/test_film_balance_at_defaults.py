"""Heat out = heat in, judged by what the solve leaves: film-cooled models
without volume heat run at the default ICCG_CONV, in degrees Celsius and in
kelvin, and report what a tight solve (and the closed form) gives. The
solve's converged residual, summed over the rows, is an imbalance of its
own; where it exceeds the tolerance on the heat passing through, the run
carries the solve further instead of refusing the model, and the solution
files hold the solution the reports are of."""
import csv
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE))
import structured_meshes as meshes  # noqa: E402
from main_run import run_document  # noqa: E402
from system_files import read_binary_vector  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402
from vtk_grid import array, read_grid  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
GMSH_ROUTE = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "examples" / "gmsh_route"
CARRIED = "The solve's residual leaves the heat balance open: the solve is carried further"
K = 20.0  # W/(m K)


def balance(directory):
    with open(directory / "thermal_global_heat_balance.csv", newline="") as f:
        [row] = list(csv.DictReader(f))
    return {key: float(value) for key, value in row.items() if key != "sign_convention"}


def temperatures(directory):
    return array(read_grid(directory / "thermal_result.vtk").GetPointData(), "temperature")


def at_defaults(doc, tolerance):
    if tolerance is None:
        doc.pop("5_Convergence_Conditions", None)
    else:
        doc["5_Convergence_Conditions"] = {"ICCG_CONV": tolerance, "MAX_ITERATIONS": 20000}
    return doc


def run_bar(directory, length, hot, cold, tolerance=None):
    """A 24-node bar of 8-node hexahedra (5 along x, 1 m^2 across), held at
    hot at x = 0, a film of 1e4 W/(m^2 K) to cold at x = length."""
    directory.mkdir(parents=True)
    xyz = meshes.write_slab(directory / "mesh.orm", "hexahedra", (5, 1, 1), order=1, length=length)
    assert len(xyz) == 24
    doc = thermal_document("mesh.orm", K, [
        {"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": meshes.NEAR, "POT_OR_CHARGE": 1, "TIME_ID": 1}},
        {"TCONV": {"SERIES_ID": 2, "SMAT_ID": meshes.FAR, "H": 1e4, "T_INF": cold}}], [(1, hot)])
    done = run_document(directory, at_defaults(doc, tolerance))
    return xyz, done


@pytest.mark.parametrize("length, hot, cold", [(0.1, 100.0, 20.0), (0.05, 373.15, 293.15)],
                         ids=["celsius", "kelvin"])
def test_a_film_cooled_bar_at_the_defaults_holds_the_closed_form(tmp_path, length, hot, cold):
    xyz, done = run_bar(tmp_path / "default", length, hot, cold)
    assert done.stderr == ""
    # One-dimensional conduction in series with the film: linear in x.
    q = (hot - cold) / (length / K + 1.0 / 1e4)  # W/m^2, through 1 m^2
    t = temperatures(tmp_path / "default")
    ids = sorted(xyz)  # the VTK points in node order
    exact = np.array([hot - q * xyz[i][0] / K for i in ids])
    # The solve's tolerance is relative to its right-hand side, which holds
    # the film's load at the ambient temperature: the nodes hold to some
    # 1e-6 of the absolute temperature, the heat to 1e-6 of itself.
    assert np.abs(t - exact).max() <= 1e-5 * hot
    b = balance(tmp_path / "default")
    assert b["robin_outflow_heat"] == pytest.approx(q, rel=1e-6)
    assert b["dirichlet_outflow_heat"] == pytest.approx(-q, rel=1e-6)
    _, tight = run_bar(tmp_path / "tight", length, hot, cold, tolerance=1e-12)
    assert np.abs(t - temperatures(tmp_path / "tight")).max() <= 1e-5 * hot


def run_route(directory, h, hot, cold, tolerance=None):
    shutil.copytree(GMSH_ROUTE, directory)
    doc = json.loads((directory / "input.json").read_text())
    doc["17_Field_Source"][1]["TCONV"].update({"H": h, "T_INF": cold})
    doc["18_Time_Function"][0]["C0"] = hot
    (directory / "input.json").write_text(json.dumps(at_defaults(doc, tolerance)))
    done = subprocess.run([MAIN, "input.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0 and done.stderr == "", done.stderr
    return done


@pytest.mark.parametrize("h", [1e4, 1e5, 1e6])
@pytest.mark.parametrize("hot, cold", [(100.0, 20.0), (373.15, 293.15)], ids=["celsius", "kelvin"])
def test_the_gmsh_route_block_under_a_stiff_film_at_the_defaults_equals_a_tight_solve(tmp_path, h, hot, cold):
    run_route(tmp_path / "default", h, hot, cold)
    run_route(tmp_path / "tight", h, hot, cold, tolerance=1e-12)
    default, tight = balance(tmp_path / "default"), balance(tmp_path / "tight")
    heat = tight["robin_outflow_heat"]
    for column in ("robin_outflow_heat", "dirichlet_outflow_heat"):
        assert default[column] == pytest.approx(tight[column], abs=2e-6 * heat)
    assert abs(default["global_balance_residual"]) <= 1e-6 * heat
    t = temperatures(tmp_path / "default")
    assert np.abs(t - temperatures(tmp_path / "tight")).max() <= 1e-5 * hot


def test_a_solve_carried_further_leaves_its_solution_on_disk(tmp_path):
    # At h = 1e5 the converged residual leaves 2.6e-6 of the heat open.
    run_route(tmp_path / "run", 1e5, 100.0, 20.0)
    check = (tmp_path / "run" / "check").read_text()
    assert check.count(CARRIED) == 1
    t = temperatures(tmp_path / "run")
    solution = read_binary_vector(tmp_path / "run" / "solution")
    # Every free node's temperature in the result file is the solution's.
    assert set(np.round(solution, 12)) <= set(np.round(t, 12))
    # The solution carried further is vouched for: a run of the post
    # processing alone reads it and needs to carry nothing further.
    doc = json.loads((tmp_path / "run" / "input.json").read_text())
    doc["1_Execution_Control"] = {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 0, "SOLVE_EQUATION": 0,
                                  "POST_PROCESSING": 1}
    (tmp_path / "run" / "input.json").write_text(json.dumps(doc))
    done = subprocess.run([MAIN, "input.json", str(tmp_path / "run")], cwd=tmp_path / "run", capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0 and done.stderr == "", done.stderr
    assert CARRIED not in (tmp_path / "run" / "check").read_text()
    assert np.array_equal(temperatures(tmp_path / "run"), t)


def test_an_earlier_runs_solution_that_leaves_the_balance_open_is_refused_and_left_as_it_is(tmp_path):
    # Solved without post-processing, the h = 1e5 solution is the converged
    # one the balance finds open; post-processing it alone may not write
    # over the earlier run's solution, so it refuses naming what to change.
    run = tmp_path / "run"
    shutil.copytree(GMSH_ROUTE, run)
    doc = json.loads((run / "input.json").read_text())
    doc["17_Field_Source"][1]["TCONV"].update({"H": 1e5, "T_INF": 20.0})
    doc["18_Time_Function"][0]["C0"] = 100.0
    doc = at_defaults(doc, None)
    for switches in ({"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1, "POST_PROCESSING": 0},
                     {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 0, "SOLVE_EQUATION": 0, "POST_PROCESSING": 1}):
        doc["1_Execution_Control"] = switches
        (run / "input.json").write_text(json.dumps(doc))
        solved = {name: (run / name).read_bytes() for name in ("solution", "solution.mm", "solution_fingerprint")
                  if (run / name).exists()}
        done = subprocess.run([MAIN, "input.json", str(run)], cwd=run, capture_output=True, text=True, timeout=300)
    assert done.returncode == 255
    assert ("and the solution is an earlier run's, which this run reads and does not write over: a run with "
            "SOLVE_EQUATION 1 carries the solve further") in done.stderr
    assert CARRIED not in (run / "check").read_text()
    assert {name: (run / name).read_bytes() for name in solved} == solved
