"""Heat out = heat in: the gmsh example (a block held at 100 on one face,
a 500 W/(m2 K) film to 20 on the opposite one) runs with conductivities up
to where round-off in its conductances outweighs the 16 W it passes; beyond
that the run fails naming the balance instead of reporting flows of 1e185 W,
and conductivities no double can sum fail naming the overflow, not the
model's anchoring."""
import csv
import json
import os
import shutil
import subprocess
from pathlib import Path

import pytest

MAIN = os.environ["VELOSTRA_MAIN"]
EXAMPLE = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "examples" / "gmsh_route"


def run(directory, conductivity):
    shutil.copytree(EXAMPLE, directory)
    doc = json.loads((directory / "input.json").read_text())
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"] = conductivity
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


@pytest.mark.parametrize("conductivity", [1e100, 1e200, 1e300])
def test_a_balance_left_open_by_round_off_fails_naming_it(tmp_path, conductivity):
    result = run(tmp_path / "run", conductivity)
    assert result.returncode == 255
    last = result.stderr.splitlines()[-1]
    assert last.startswith("ERROR: the solved temperatures do not close the heat balance: heat in 0 W, heat out ")
    assert f"above the tolerance 1e-06. Round-off in conductances this large beside the heat the model passes " \
           f"(the largest conductivity, {conductivity:g} W/(m*K) of material 1) outweighs the heat flows; no " \
           "result is reported" in last
    assert last in (tmp_path / "run" / "check").read_text()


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
