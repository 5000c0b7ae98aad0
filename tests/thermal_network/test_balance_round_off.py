"""Heat out = heat in: the gmsh example (a block held at 100 on one face,
a 500 W/(m2 K) film to 20 on the opposite one) runs with conductivities up
to where round-off in its conductances outweighs the 16 W it passes; beyond
that the run fails naming the balance and the coefficient whose terms the
round-off comes from instead of reporting flows of 1e185 W, and
conductivities no double can sum fail naming the overflow, not the model's
anchoring. At the default ICCG_CONV a conductivity of 1e10 leaves a residual
that matters to the reports (5.5 mW of 16 W at the held end): the solve is
carried further, and what then remains is the round-off of reactions of
1e10 W/(m K), which the run names."""
import csv
import json
import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest

MAIN = os.environ["VELOSTRA_MAIN"]
EXAMPLE = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "examples" / "gmsh_route"


def run(directory, conductivity, film=None, default_tolerance=False):
    shutil.copytree(EXAMPLE, directory)
    doc = json.loads((directory / "input.json").read_text())
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"] = conductivity
    if film is not None:
        doc["17_Field_Source"][1]["TCONV"]["H"] = film
    if default_tolerance:
        del doc["5_Convergence_Conditions"]
    (directory / "input.json").write_text(json.dumps(doc))
    return subprocess.run([MAIN, "input.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)


@pytest.mark.parametrize("conductivity", [20.0, 1e6, 1e10])
def test_a_balance_that_closes_is_reported(tmp_path, conductivity):
    result = run(tmp_path / "run", conductivity)
    assert result.returncode == 0, result.stderr
    with open(tmp_path / "run" / "thermal_global_heat_balance.csv", newline="") as f:
        [row] = list(csv.DictReader(f))
    # The film takes h A (T_wall - 20); the wall tends to 100 as the block conducts better.
    assert abs(float(row["global_balance_relative_error"])) <= 1e-6
    assert float(row["robin_outflow_heat"]) == pytest.approx(-float(row["dirichlet_outflow_heat"]), rel=1e-6)


ROUND_OFF = re.compile(
    r"ERROR: the solved temperatures do not close the heat balance: heat in (\S+) W, heat out (\S+) W, residual "
    r"(\S+) W \(thermal_global_heat_balance.csv, global_balance_residual\), (\S+) of the (\S+) W passing "
    r"through the model, above the tolerance 1e-06. Round-off in (.+) beside the heat the model passes outweighs "
    r"the heat flows \(the solve's residual summed over the system's rows leaves (\S+) W of it, round-off in the "
    r"sums of the system's terms reaches (\S+) W\); no result is reported")


def refused_for_round_off(directory, result):
    assert result.returncode == 255
    last = result.stderr.splitlines()[-1]
    assert last in (directory / "check").read_text()
    found = ROUND_OFF.fullmatch(last)
    assert found, last
    heat_in, heat_out, residual, relative, passing, cause, left, round_off = found.groups()
    assert float(heat_in) == 0.0 and float(residual) == pytest.approx(-float(heat_out), rel=1e-5)
    # What the solve leaves and the imbalance both lie within the round-off.
    assert abs(float(left)) <= float(round_off)
    assert abs(float(residual)) <= 2 * float(round_off)
    return cause, float(relative), float(passing)


@pytest.mark.parametrize("conductivity", [1e100, 1e200, 1e300])
def test_a_balance_left_open_by_round_off_fails_naming_it(tmp_path, conductivity):
    result = run(tmp_path / "run", conductivity)
    cause, relative, _ = refused_for_round_off(tmp_path / "run", result)
    assert relative > 0.1
    assert re.fullmatch(r"conductances this large \(the conductivity " + re.escape(f"{conductivity:g}") +
                        r" W/\(m\*K\) of material 1, in the row of node \d+, temperature\)", cause), cause


def test_round_off_from_a_film_names_the_film_not_the_conductivity(tmp_path):
    result = run(tmp_path / "run", 20.0, film=1.7e308, default_tolerance=True)
    cause, _, _ = refused_for_round_off(tmp_path / "run", result)
    assert re.fullmatch(r"film terms this large \(the film coefficient H 1.7e\+308 W/\(m2\*K\) of boundary group "
                        r"12, in the row of node \d+, temperature\)", cause), cause


def test_a_residual_that_matters_to_the_reports_is_solved_further_before_anything_is_judged(tmp_path):
    result = run(tmp_path / "run", 1e10, default_tolerance=True)
    check = (tmp_path / "run" / "check").read_text()
    assert "The solve's residual leaves the heat balance open: the solve is carried further" in check
    # Solved further, the 5.5 mW the converged solve leaves are gone; the
    # 16 W pass on a scale the held nodes' cancelling reactions do not swell.
    cause, relative, passing = refused_for_round_off(tmp_path / "run", result)
    assert passing == pytest.approx(16.0, rel=1e-6)
    assert relative < 1e-5
    assert cause.startswith("conductances this large (the conductivity 1e+10 W/(m*K) of material 1, in the row of ")


def test_a_conductivity_no_double_sums_is_named_as_an_overflow(tmp_path):
    result = run(tmp_path / "run", 1.7e308)
    assert result.returncode == 255
    assert "not anchored" not in result.stderr
    # Named at its key before any sum: its element matrices already overflow.
    last = result.stderr.splitlines()[-1]
    assert last.startswith("ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty/"
                           "CONDUCTIVITY: 1.7e+308, whose products in the matrix of element ")
    assert last.endswith(" leave the range of a double (at most 1.79769e+308); give the conductivity in units that "
                         "keep it within range")
