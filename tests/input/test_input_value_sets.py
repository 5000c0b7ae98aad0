"""Integer settings that take a few values (an order, a switch, a unit
code) end the run when given another, naming the key path, the value and
the values the key takes; the values it takes are read. Switches and codes
where every number has a meaning (any value but 0 is on, any other solver
number runs shift-invert) run on, and a warning names the value given and
the value it acts as. The cases are generated from the tables below, whose
refused sets the reference states beside each key ("int 0/1/2"); each runs
through `main`."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_input_key_kinds import base_document, place  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
REFERENCE = SOURCE / "docs" / "input_reference.md"

# (object path, key, the values it takes)
SETS = [
    ("2_Analysis_Type", "STATIC", (0, 1)),
    ("2_Analysis_Type", "AC", (0, 1, 2)),
    ("2_Analysis_Type", "WAVE", (0, 1)),
    ("2_Analysis_Type", "DOF_PER_NODE", (0, 3)),
    ("2_Analysis_Type", "NODE_ORDER", (0, 1, 2)),
    ("10_1_Input_Files", "UNIT", (0, 1, 2)),
    ("6_Gaussian_Integral_Point", "ELEMENT_ORDER", (1, 2)),
    ("4_Shape_Function_Order_Added_Features", "NODE_ORDER", (0, 1, 2)),
    ("5_Convergence_Conditions", "SOLVER", (0, 1, 2, 3, 4, 10, 11, 20)),
]

BC = "13_Boundary_Conditions"
# Switches: 0 off, any other value on.
SWITCHES = {
    "6_Gaussian_Integral_Point": ["CONVERT_TO_SECOND_ORDER"],
    f"{BC}/STRUCTURAL_DISPLACEMENT_BC[0]": ["FIX_UX", "FIX_UY", "FIX_UZ"],
    f"{BC}/STRUCTURAL_CYCLIC_SECTOR_BC": ["ENABLED", "AUTO_DETECT", "FIX_RADIAL", "FIX_TANGENTIAL", "FIX_THETA",
                                          "FIX_UT", "FIX_UZ"],
    f"{BC}/STRUCTURAL_RADIAL_SUPPORT_BC": ["ENABLED", "AUTO_DETECT", "EXCLUDE_CYCLIC_SECTOR_NODES",
                                           "EXCLUDE_PERIODIC_NODES", "FIX_RADIAL", "FIX_TANGENTIAL", "FIX_UT",
                                           "FIX_UZ"],
    f"{BC}/CENTRIFUGAL_LOAD": ["ENABLED"],
    f"{BC}/STRUCTURAL_2D": ["ENABLED", "PLANE_STRESS"],
    f"{BC}/STRUCTURAL_MODAL": ["ENABLED", "MASS_NORMALIZE", "REMOVE_RIGID_BODY_MODES", "MASS_MATRIX_LUMPED"],
    f"{BC}/TOOTH_FORCE_MAPPING": ["ENABLED"],
    f"{BC}/MOTOR_NVH_NODAL_FORCE": ["ENABLED", "FORCE_MAPPING_ONLY", "TIME_FFT", "TIME_FFT_ENABLED",
                                    "FFT_REMOVE_DC", "FFT_ONE_SIDED", "FORCE_CIRCUMFERENTIAL_ORDER",
                                    "FORCE_ORDER_ENABLED", "FORCE_ORDER_EXPAND_TO_FULL_CIRCLE",
                                    "FORCE_ORDER_WRITE_GRID"],
    f"{BC}/MOTOR_NVH_FREQUENCY_RESPONSE": ["ENABLED", "WRITE_REDUCED_RESPONSE"],
    f"{BC}/MOTOR_NVH_OUTER_VELOCITY": ["ENABLED", "FULL_CIRCLE"],
    f"{BC}/MOTOR_NVH_CIRCUMFERENTIAL_FFT": ["ENABLED", "USE_VELOCITY", "EXPAND_TO_FULL_CIRCLE", "FULL_CIRCLE",
                                            "WRITE_EXPANDED_OUTER_VELOCITY"],
    f"{BC}/MOTOR_NVH_ACOUSTIC_RADIATION": ["ENABLED", "USE_A_WEIGHTING", "A_WEIGHTING"],
    f"{BC}/CONTACT_SETTINGS": ["ENABLED", "USE_DEFORMED_CONFIGURATION", "USE_NODE_TO_SURFACE_PENALTY",
                               "USE_RIGID_MASTER_PENALTY"],
    "bdf_import": ["qvol_enabled", "QVOL_ENABLED"],
}
ON = "on: any value but 0 switches it on"

# (object path, key, its values, what another number acts as, why)
ACTS_AS = [(at, key, (0, 1), lambda v: 1, ON) for at, keys in SWITCHES.items() for key in keys] + [
    ("3_Potential_Gauge_Conditions", "RENUMBERING", (0, 1, 2), lambda v: 1,
     "reverse Cuthill-McKee: any other number renumbers so"),
    (BC, "FAR_BOUNDARY_CONDITION", (0, 1, 2), lambda v: 0 if v < 0 else 2,
     "2 or more skips the open-face checks as 2 does; below 0 is as 0"),
    (f"{BC}/STRUCTURAL_MODAL", "SOLVER", (0, 1, 2), lambda v: 1,
     "the sparse solver in shift-invert mode: any other number runs it"),
    (f"{BC}/STRUCTURAL_RADIAL_SUPPORT_BC", "SIDE", (0, 1), lambda v: 1,
     "the outer side: any value but 0 is the outer side"),
    (f"{BC}/MOTOR_NVH_ACOUSTIC_RADIATION", "PHASOR_CONVENTION", (0, 1), lambda v: 1, "RMS amplitudes"),
    (f"{BC}/MOTOR_NVH_FREQUENCY_RESPONSE", "DAMPING_TYPE", (0, 1), lambda v: 0,
     "a constant ratio, DAMPING_RATIO, for every mode"),
    (f"{BC}/MOTOR_NVH_FREQUENCY_RESPONSE", "FREQUENCY_SOURCE", (0, 1, 2), lambda v: 2,
     "the block step number gives the frequency"),
]


def joined(values):
    words = [str(v) for v in values]
    return ", ".join(words[:-1]) + " or " + words[-1]


def outside(values):
    """Every integer from one below the least to one above the greatest
    that the set lacks, and a far one."""
    return [v for v in range(min(values) - 1, max(values) + 2) if v not in values] + [7]


def cases(given):
    for at, key, values in SETS:
        for value in given(values):
            yield at, key, values, value


def run_main(directory, doc):
    (directory / "in.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=120)


@pytest.mark.parametrize("at,key,values,value", list(cases(outside)),
                         ids=[f"{a}/{k}={v}" for a, k, _, v in cases(outside)])
def test_a_value_outside_its_set_is_refused_naming_the_values_it_takes(tmp_path, at, key, values, value):
    doc = base_document()
    place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    refusal = f"ERROR: {at}/{key}: {value} is not one of its values; it takes {joined(values)}"
    assert result.returncode == 255, result.stderr
    assert result.stderr == refusal + "\n"
    assert refusal in (tmp_path / "check").read_text().splitlines()


@pytest.mark.parametrize("at,key,values,value", list(cases(lambda values: values)),
                         ids=[f"{a}/{k}={v}" for a, k, _, v in cases(lambda values: values)])
def test_each_value_of_its_set_is_read(tmp_path, at, key, values, value):
    doc = base_document()
    place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr


def test_each_set_stands_beside_its_key_in_the_reference():
    rows = [line for line in REFERENCE.read_text(encoding="utf-8").splitlines() if line.startswith("|")]
    missing = [(at, key) for at, key, values in SETS
               if not any(f"`{key}`" in row and "int " + "/".join(map(str, values)) in row for row in rows)]
    assert not missing, missing


def acting_cases():
    for at, key, values, used, why in ACTS_AS:
        for value in outside(values):
            yield at, key, values, value, used(value), why


@pytest.mark.parametrize("at,key,values,value,used,why", list(acting_cases()),
                         ids=[f"{a}/{k}={v}" for a, k, _, v, _, _ in acting_cases()])
def test_a_number_every_value_of_which_has_a_meaning_runs_with_a_warning(tmp_path, at, key, values, value, used,
                                                                        why):
    doc = base_document()
    place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    warning = f"{at}/{key} is {value}, not {joined(values)}: {used} is used ({why})"
    assert result.returncode == 0, result.stderr
    assert "WARNING: " + warning in result.stderr.splitlines()
    assert "WARNING: " + warning in (tmp_path / "check").read_text().splitlines()


def test_a_refused_value_ends_the_run_before_any_value_is_warned_about(tmp_path):
    doc = base_document()
    place(doc, f"{BC}/STRUCTURAL_MODAL", "MASS_NORMALIZE", 5)
    place(doc, "5_Convergence_Conditions", "SOLVER", 7)
    result = run_main(tmp_path, doc)
    assert result.returncode == 255
    assert "MASS_NORMALIZE" not in result.stderr
    assert result.stderr.endswith("ERROR: 5_Convergence_Conditions/SOLVER: 7 is not one of its values; it takes "
                                  "0, 1, 2, 3, 4, 10, 11 or 20\n")


def test_an_analysis_type_outside_its_values_is_refused_naming_them(tmp_path):
    takes = ('0, 1, 2, "ELECTROSTATIC", "THERMAL", "THERMAL_ANALYSIS", "STRUCTURAL" or "STRUCTURAL_STATIC"')
    for value, shown in ((99, "99"), (-1, "-1"), ("THERMAL ", '"THERMAL "')):
        doc = base_document()
        doc["2_Analysis_Type"]["ANALYSIS_TYPE"] = value
        result = run_main(tmp_path, doc)
        assert result.returncode == 255, result.stderr
        assert result.stderr == (f"ERROR: 2_Analysis_Type/ANALYSIS_TYPE: {shown} is not one of its values; "
                                 f"it takes {takes}\n")


def test_an_integer_of_the_header_blocks_may_be_written_as_a_real_with_an_integral_value(tmp_path):
    doc = base_document()
    doc["2_Analysis_Type"]["ANALYSIS_TYPE"] = 1.0
    doc["10_1_Input_Files"]["UNIT"] = 2.0
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    for value in (1.5, "1"):
        doc["10_1_Input_Files"]["UNIT"] = value
        result = run_main(tmp_path, doc)
        assert result.returncode == 255
        assert result.stderr.splitlines()[-1].startswith("ERROR: 10_1_Input_Files/UNIT: ")
