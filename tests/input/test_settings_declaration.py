"""The declared settings through `main`: every key a declared block takes
is read there without a warning and checked for its kind (the output
files' SUF_OPTION and POST_COORDINATE as WIDE is), and a switch of
1_Execution_Control outside 0 and 1 ends the run in its own words."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from declared_settings import declared_blocks  # noqa: E402
from test_input_key_kinds import base_document, place  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]


def run_main(directory, doc):
    (directory / "in.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=120)


def test_every_declared_key_is_known_where_it_is_declared(tmp_path):
    """Each number of each declared block, given 0 (or a value its domain
    takes), draws no unknown-member warning."""
    doc = base_document()
    placed = []
    skipped = {"metaData", "1_Execution_Control", "2_Analysis_Type", "10_1_Input_Files"}
    for path, keys in declared_blocks(("integer", "real")).items():
        if path in skipped:
            continue
        for key in keys:
            # Keys whose domain leaves out 0.
            value = {"ICCG_CONV": 1e-6, "ELEMENT_ORDER": 1, "MAX_CONTACT_ITERATIONS": 1, "NUM_LOAD_STEPS": 1,
                     "AIR_DENSITY": 1.2, "SOUND_SPEED": 343, "REFERENCE_POWER": 1e-12,
                     "FREQUENCY_SCALE": 1, "ANGLE_TOLERANCE_DEG": 0.1, "PENALTY_STIFFNESS": 1e15}.get(key, 0)
            place(doc, path, key, value)
            placed.append(f"{path}/{key}")
    assert len(placed) > 45
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert "is ignored" not in result.stderr, result.stderr


@pytest.mark.parametrize("key", ["WIDE", "SUF_OPTION", "POST_COORDINATE"])
def test_an_output_files_key_of_another_kind_is_refused(tmp_path, key):
    doc = base_document()
    doc.setdefault("10_2_Output_Files", {})[key] = [1]
    result = run_main(tmp_path, doc)
    refusal = f"ERROR: 10_2_Output_Files/{key}: it is an array; it must be a number"
    assert result.returncode == 255
    assert result.stderr == refusal + "\n"
    assert refusal in (tmp_path / "check").read_text().splitlines()


@pytest.mark.parametrize("key", ["SUF_OPTION", "POST_COORDINATE"])
def test_an_output_files_key_of_its_kind_runs_without_a_warning(tmp_path, key):
    doc = base_document()
    doc.setdefault("10_2_Output_Files", {})[key] = 1
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


def test_a_key_of_a_declared_block_in_another_names_where_it_is_read(tmp_path):
    doc = base_document()
    doc.setdefault("10_3_Post_Files", {})["SUF_OPTION"] = 1
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert ("WARNING: input member 10_3_Post_Files/SUF_OPTION is ignored: 10_3_Post_Files does not take "
            "SUF_OPTION; it is read in 10_2_Output_Files") in result.stderr.splitlines()


SWITCHES = ["PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "POST_PROCESSING"]


@pytest.mark.parametrize("key", SWITCHES)
@pytest.mark.parametrize("value", [2, -1, 7])
def test_an_execution_switch_outside_0_and_1_ends_the_run(tmp_path, key, value):
    doc = base_document()
    doc["1_Execution_Control"][key] = value
    result = run_main(tmp_path, doc)
    assert result.returncode == 255, result.stderr
    assert f"ERROR: in input json file.\n check key {key}" in result.stderr
    assert "WARNING" not in result.stderr
    check = (tmp_path / "check").read_text()
    assert f"ERROR: in input json file.\n check key {key}" in check
