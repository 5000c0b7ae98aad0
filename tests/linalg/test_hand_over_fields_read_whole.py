"""A system or solution on disk is read whole: a MatrixMarket file whose
field holds a number with text after it, a hexadecimal or a value that is not
finite is refused naming the file, its line and the field, even when the
fingerprint vouches for its bytes (the digest says the file is the one
written, not that it reads). The default ring is run once; each case edits
one line of one of its MatrixMarket files, removes the binary twin that is
read first, vouches for the edited bytes and runs the step that reads it."""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.environ["VELOSTRA_SOURCE_DIR"], "tests"))
from system_files import vouch_for  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
SWITCHES = ["PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "POST_PROCESSING"]


def run_main(directory):
    return subprocess.run([MAIN, INPUT, str(directory)], capture_output=True, text=True, timeout=120)


@pytest.fixture(scope="module")
def ring_run(tmp_path_factory):
    directory = tmp_path_factory.mktemp("ring")
    shutil.copy(RING / "ring.orm", directory / "ring.orm")
    shutil.copy(RING / INPUT, directory / INPUT)
    done = run_main(directory)
    assert done.returncode == 0, done.stderr
    return directory


# (file, its binary twin, fingerprint, switches of the run that reads it,
#  line edited (from 1), old text, new text, the run's reason)
CASES = {
    "matrix value with text after it": (
        "matrix.mm", "system_matrices", "system_fingerprint", [1, 0, 1, 0], 4, "e-02", "e-02x",
        'SolveLinearMatrixEquation: matrix.mm is refused: line 4: the value "2.308374205917466e-02x" is not a '
        "number"),
    "matrix row read in part": (
        "matrix.mm", "system_matrices", "system_fingerprint", [1, 0, 1, 0], 3, "     1       1", "   1.0       1",
        'SolveLinearMatrixEquation: matrix.mm is refused: line 3: the row "1.0" is not an integer'),
    "matrix entry given twice": (
        "matrix.mm", "system_matrices", "system_fingerprint", [1, 0, 1, 0], 5, "     1       2", "     1       1",
        "SolveLinearMatrixEquation: matrix.mm is refused: line 5: the entry (1, 1) again (first on line 3)"),
    "right-hand side in hexadecimal": (
        "RHS.mm", "load_vector", "system_fingerprint", [1, 0, 1, 0], 3, "7.788392308809163e-02", "0x1",
        'SolveLinearMatrixEquation: RHS.mm is refused: line 3: the value "0x1" is not a number'),
    "right-hand side a second value on a line": (
        "RHS.mm", "load_vector", "system_fingerprint", [1, 0, 1, 0], 4, "e-02", "e-02 1.0",
        'SolveLinearMatrixEquation: RHS.mm is refused: line 4: an entry line holds "index 1 value", this one 4 '
        "fields"),
    "solution not a number": (
        "solution.mm", "solution", "solution_fingerprint", [1, 0, 0, 1], 5, "4.2515028119168754e+01", "nan",
        "postprocess skipped: failed to read solutions file. solution: No such file or directory; solution.mm: "
        'line 5: the value "nan" is not a number'),
    "solution infinite": (
        "solution.mm", "solution", "solution_fingerprint", [1, 0, 0, 1], 4, "4.2515028124355837e+01", "-inf",
        "postprocess skipped: failed to read solutions file. solution: No such file or directory; solution.mm: "
        'line 4: the value "-inf" is not a number'),
}


@pytest.mark.parametrize("name", CASES)
def test_a_hand_over_field_that_does_not_read_whole_is_refused_naming_it(ring_run, tmp_path, name):
    file, twin, fingerprint, switches, line, old, new, reason = CASES[name]
    directory = tmp_path / "run"
    shutil.copytree(ring_run, directory)
    lines = (directory / file).read_text().splitlines(keepends=True)
    assert old in lines[line - 1], lines[line - 1]
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    (directory / file).write_text("".join(lines))
    os.remove(directory / twin)
    vouch_for(directory, fingerprint, file)
    document = json.loads((directory / INPUT).read_text())
    document["1_Execution_Control"] = dict(zip(SWITCHES, switches))
    (directory / INPUT).write_text(json.dumps(document))
    done = run_main(directory)
    assert done.returncode == 255, done.stderr
    assert done.stderr.splitlines()[-1] == reason, done.stderr
    assert reason in (directory / "check").read_text().splitlines()
