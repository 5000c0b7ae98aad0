"""Values a Python document holds that no JSON text can (float('nan'),
float('inf')), ints beyond 64 bits and member names that are no text, given
to Velostra.run and a Session: each ends as a failed record that names the
key path and the value, with the input error code, before any file is
written; an int beyond 64 bits is the real its digits read as, judged where
it is read."""
import json
import os
from pathlib import Path

import pytest

import Velostra

RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
MATERIAL = "16_Material_Properties/16_1_3D_Element_Properties[0]/"
INPUT_ERROR = 2


def document():
    """The ring with every phase off: the run reads its input alone."""
    doc = json.loads((RING / INPUT).read_text())
    for switch in doc["1_Execution_Control"]:
        doc["1_Execution_Control"][switch] = 0
    return doc


def material(doc):
    return doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]


def with_conductivity(value):
    doc = document()
    material(doc)["ThermalProperty"]["CONDUCTIVITY"] = value
    return doc


def with_mat_id(value):
    doc = document()
    material(doc)["MAT_ID"] = value
    return doc


# (document, refusal)
REFUSED = {
    "nan": (with_conductivity(float("nan")),
            f"ERROR: {MATERIAL}ThermalProperty/CONDUCTIVITY: it is nan; it must be a finite number"),
    "inf": (with_conductivity(float("inf")),
            f"ERROR: {MATERIAL}ThermalProperty/CONDUCTIVITY: it is inf; it must be a finite number"),
    "-inf in a list": (dict(document(), **{"8_Calculation_Step": {"DELTA_TIME": [1.0, float("-inf")]}}),
                       "ERROR: 8_Calculation_Step/DELTA_TIME[1]: it is -inf; it must be a finite number"),
    "2**70 as an id": (with_mat_id(2**70),
                       f"ERROR: {MATERIAL}MAT_ID: 1.1805916207174113e+21 is outside the int range "
                       "-2147483648..2147483647"),
    "-(2**63)-1 as an id": (with_mat_id(-(2**63) - 1),
                            f"ERROR: {MATERIAL}MAT_ID: -9223372036854775808 is outside the int range "
                            "-2147483648..2147483647"),
    "an int member name": (dict(document(), **{"13_Boundary_Conditions": {1: 2}}),
                           "ERROR: 13_Boundary_Conditions: the member name 1 is int; a member name is a text"),
}


@pytest.mark.parametrize("name", list(REFUSED))
def test_a_value_no_json_text_holds_is_refused_naming_its_path(tmp_path, capfd, name):
    doc, refusal = REFUSED[name]
    record = Velostra.run(doc, str(tmp_path))
    assert record["success"] is False
    assert record["message"] == refusal
    assert record["error_code"] == INPUT_ERROR
    assert refusal in capfd.readouterr().err.splitlines()

    session = Velostra.Session()
    assert session.initialize({}, str(tmp_path))["success"] is True
    record = session.update_input(doc)
    if record["success"]:  # the value is held, and named when the document is run
        record = session.solve()
    assert (record["success"], record["message"], record["error_code"]) == (False, refusal, INPUT_ERROR)


def test_an_int_beyond_64_bits_where_a_real_goes_is_taken_as_that_real(tmp_path):
    record = Velostra.run(with_conductivity(2**70), str(tmp_path))
    assert record["success"] is True, record["message"]
    written = json.loads((tmp_path / "_velostra_input.json").read_text())
    assert material(written)["ThermalProperty"]["CONDUCTIVITY"] == float(2**70)


def test_a_patch_with_a_member_name_that_is_no_text_changes_nothing(tmp_path):
    session = Velostra.Session()
    session.initialize({"a": 1}, str(tmp_path))
    record = session.update_input({1: 2})
    assert record == {"success": False, "error_code": INPUT_ERROR,
                      "message": "ERROR: the member name 1 is int; a member name is a text"}
    assert session.update_volume_heat_sources([{"name": "q", (1,): 2}]) == {
        "success": False, "error_code": INPUT_ERROR,
        "message": "ERROR: thermal_volume_heat_sources[0]: the member name (1,) is tuple; a member name is a text"}
    record = session.initialize({1.5j: 1}, str(tmp_path))
    assert (record["success"], record["error_code"]) == (False, INPUT_ERROR)
    assert record["message"] == "ERROR: the member name 1.5j is complex; a member name is a text"


def test_a_solve_in_a_removed_directory_gives_its_error_code(tmp_path):
    session = Velostra.Session()
    directory = tmp_path / "gone"
    directory.mkdir()
    session.initialize(document(), str(directory))
    directory.rmdir()
    record = session.solve()
    assert (record["success"], record["message"], record["error_code"]) == (
        False, "run_directory does not exist.", 1)
