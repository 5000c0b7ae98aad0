"""The ring example asked for a tolerance at or below the rounding floor of
its system, through `main` and the module: far below, the run fails naming
the residual reached; just below (within ten times), the solution reached is
kept with a warning naming it, and agrees with a solve to a common tolerance."""
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
FAILED = re.compile(r"SolveLinearMatrixEquation: ICCG failed \(iterations \d+, relative error (\S+), "
                    r"tolerance (\S+)\); no solution written")
KEPT = re.compile(r"WARNING: SolveLinearMatrixEquation: the relative residual stopped falling at (\S+) "
                  r"after \d+ iterations, above the tolerance ICCG_CONV (\S+); the solution reached is "
                  r"written")


def run_ring(directory, tolerance):
    copy_example(directory, RING)
    document = json.loads((RING / INPUT).read_text())
    document["5_Convergence_Conditions"]["ICCG_CONV"] = tolerance
    (directory / INPUT).write_text(json.dumps(document))
    done = subprocess.run([MAIN, INPUT, str(directory)], capture_output=True, text=True, timeout=120)
    return document, done


def solution(directory):
    lines = (directory / "solution.mm").read_text().splitlines()
    return np.array([float(l.split()[-1]) for l in lines if l and not l.startswith("%")][1:])


def test_a_tolerance_near_the_rounding_floor(tmp_path):
    # Far below the floor: the run fails, naming the residual it reached.
    document, done = run_ring(tmp_path / "floor", 1e-30)
    assert done.returncode == 255
    failed = FAILED.fullmatch(done.stderr.rstrip("\n"))
    assert failed and done.stderr.count("\n") == 1, done.stderr
    floor = float(failed.group(1))
    assert 0 < floor < 1e-12
    record = Velostra.run(document, str(tmp_path / "floor"))
    assert (record["success"], record["error_code"]) == (False, 4)
    assert FAILED.fullmatch(record["message"])
    assert not (tmp_path / "floor" / "solution").exists()

    # Just below it: the solution reached is kept and the warning names it.
    document, done = run_ring(tmp_path / "near", floor / 3)
    assert done.returncode == 0, done.stderr
    kept = KEPT.fullmatch(done.stderr.rstrip("\n"))
    assert kept and done.stderr.count("\n") == 1, done.stderr
    reached, asked = float(kept.group(1)), float(kept.group(2))
    assert asked <= reached <= 10 * asked
    assert kept.group(0) in (tmp_path / "near" / "check").read_text()
    near = solution(tmp_path / "near")
    assert Velostra.run(document, str(tmp_path / "near"))["success"] is True

    _, done = run_ring(tmp_path / "common", 1e-10)
    assert done.returncode == 0 and done.stderr == ""
    common = solution(tmp_path / "common")
    assert np.abs(near - common).max() <= 1e-8 * np.abs(common).max()

    # Ten times further below: it fails as any unconverged solve.
    _, done = run_ring(tmp_path / "below", floor / 30)
    assert done.returncode == 255
    assert FAILED.fullmatch(done.stderr.rstrip("\n")), done.stderr
