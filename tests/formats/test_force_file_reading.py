"""A force file of the vibration chain is read whole or refused: a block cut
off before its -1 line (the file ends, or the next step begins inside it)
and two blocks that fall at one frequency end the run through `main` with
the file, line and reason, and the module's record carries the same reason.
The worked example (examples/vibration_sound: three STRE blocks of 288
records at 200, 361 and 600 Hz) is the model."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
EXAMPLE = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "examples" / "vibration_sound"
CHAIN_FILES = ["modal_frequencies.csv", "motor_nvh_frequency_response_summary.csv",
               "motor_nvh_acoustic_radiation_summary.csv"]


def cut_in_third_block(lines, kept=97):
    """The file up to `kept` records of the third block (header on line 587)."""
    return lines[:587 + kept]


def third_block_without_its_end(lines):
    """The second block's -1 line dropped: step 3's header falls inside it."""
    return lines[:583] + lines[584:]


def second_block_at_200_hz(lines):
    return [("STRE 200" if line == "STRE 361" else line) for line in lines]


CASES = {
    "file ends inside a block": (
        cut_in_third_block,
        "MOTOR_NVH_NODAL_FORCE: forces.orm, line 587: the STRE block of step 3 stops after 97 records at the "
        "end of the file without its closing -1 line; the force file is cut short"),
    "next step begins inside a block": (
        third_block_without_its_end,
        "MOTOR_NVH_NODAL_FORCE: forces.orm, line 295: the STRE block of step 2 stops after 288 records at the "
        "step header on line 584 without its closing -1 line; the force file is cut short"),
    "two blocks at one frequency": (
        second_block_at_200_hz,
        "MOTOR_NVH_FREQUENCY_RESPONSE: motor_nvh_nodal_force_reduced_vectors.csv: the force cases of step 1 "
        "(sub step 1, block step 200) and step 2 (sub step 1, block step 200) both fall at 200 Hz "
        "(FREQUENCY_SOURCE 2, the block step number); each frequency takes one force case, since the later "
        "links keep one result per frequency"),
}


def prepared(tmp_path, name):
    change, reason = CASES[name]
    directory = tmp_path / "run"
    copy_example(directory, EXAMPLE)
    lines = (EXAMPLE / "forces.orm").read_text().split("\n")
    assert lines[586] == "STRE 600" and lines[583] == "      -1"
    (directory / "forces.orm").write_text("\n".join(change(lines)))
    return directory, reason


@pytest.mark.parametrize("name", CASES)
def test_main_refuses_the_force_file(tmp_path, name):
    directory, reason = prepared(tmp_path, name)
    done = subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)
    assert done.returncode == 255, done.stderr
    assert done.stderr.endswith(reason + "\n")
    assert reason + "\n" in (directory / "check").read_text()
    for name in CHAIN_FILES[1:]:
        assert not (directory / name).exists()


@pytest.mark.parametrize("name", CASES)
def test_module_record_names_the_force_file(tmp_path, name):
    directory, reason = prepared(tmp_path, name)
    document = json.loads((EXAMPLE / "input.json").read_text())
    record = Velostra.run(document, str(directory))
    assert record["success"] is False
    assert record["message"] == reason


def test_the_whole_file_runs_the_chain(tmp_path):
    """The file as shipped: every block closed, three frequencies, exit 0;
    the FEMAP mesh the modal run writes puts no element counter on standard
    output."""
    directory = tmp_path / "run"
    copy_example(directory, EXAMPLE)
    done = subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "ElemNo" not in done.stdout
    summary = (directory / "motor_nvh_frequency_response_summary.csv").read_text().splitlines()
    assert [float(row.split(",")[0]) for row in summary[1:]] == [200.0, 361.0, 600.0]
