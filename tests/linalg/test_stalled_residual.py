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
import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
FAILED = re.compile(r"SolveLinearMatrixEquation: ICCG failed \(iterations \d+, relative error (\S+), "
                    r"tolerance (\S+)\); no solution written: the relative residual stopped falling at (\S+), "
                    r"more than 10 times the tolerance ICCG_CONV (\S+), which is below what this system "
                    r"reaches in double precision \(an ICCG_CONV of (\S+) is met\)")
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
    # The reason says where the residual stalled and which tolerance holds.
    assert float(failed.group(3)) == floor and float(failed.group(4)) == 1e-30
    met = float(failed.group(5))
    assert floor < met <= 1.1 * floor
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
    assert (tmp_path / "near" / "check").read_text().count(kept.group(0)) == 1
    near = solution(tmp_path / "near")
    assert Velostra.run(document, str(tmp_path / "near"))["success"] is True

    # The tolerance the failure named is met: no failure, no warning.
    _, done = run_ring(tmp_path / "met", met)
    assert done.returncode == 0 and done.stderr == "", done.stderr

    _, done = run_ring(tmp_path / "common", 1e-10)
    assert done.returncode == 0 and done.stderr == ""
    common = solution(tmp_path / "common")
    assert np.abs(near - common).max() <= 1e-8 * np.abs(common).max()

    # Ten times further below: it fails as any unconverged solve.
    _, done = run_ring(tmp_path / "below", floor / 30)
    assert done.returncode == 255
    assert FAILED.fullmatch(done.stderr.rstrip("\n")), done.stderr


def test_max_iterations_counts_the_iterations_done(tmp_path):
    """MAX_ITERATIONS 2 runs two iterations and says so; the reason names the
    limit as what stopped the solve."""
    directory = tmp_path / "limit"
    copy_example(directory, RING)
    document = json.loads((RING / INPUT).read_text())
    document["5_Convergence_Conditions"].update({"ICCG_CONV": 1e-6, "MAX_ITERATIONS": 2})
    (directory / INPUT).write_text(json.dumps(document))
    done = subprocess.run([MAIN, INPUT, str(directory)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 255
    limit = re.compile(r"SolveLinearMatrixEquation: ICCG failed \(iterations 2, relative error (\S+), "
                       r"tolerance 1\.000000e-06\); no solution written: the limit MAX_ITERATIONS 2 was "
                       r"reached while the residual was still falling")
    assert limit.fullmatch(done.stderr.rstrip("\n")), done.stderr
    iterations = re.findall(r"Iteration #(\d+), Relative error", (directory / "check").read_text())
    assert iterations == ["1", "2"]
    record = Velostra.run(document, str(directory))
    assert limit.fullmatch(record["message"])


def test_a_slender_cantilever_of_20_node_hexahedra(tmp_path):
    """A 20 x 1 x 1 m steel bar of 20 hexahedra of 20 nodes, clamped at x = 0,
    a tip load of 1e5 N down: its factor leaves almost nothing to iterate, and
    the directions after the first steps carry no curvature. Asked far below
    its rounding floor the run names the floor as any stalled solve does;
    at the tolerance it names it runs, and the tip deflection is the beam's
    P L^3 / (3 E I) + P L / (k G A) (k = 5/6) within the clamp's 2 %."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "thermal_network"))
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
    import structured_meshes as meshes
    import structural_models as sm
    length, load, e, nu = 20.0, 1e5, 210e9, 0.3
    xyz = meshes.write_slab(tmp_path / "bar.orm", "hexahedra", (20, 1, 1), order=2, length=length)
    clamp = [n for n, p in xyz.items() if p[0] == 0.0]
    tip = [n for n, p in xyz.items() if p[0] == length]
    boundary = {"STRUCTURAL_DISPLACEMENT_BC": [{"NODE_ID": n, "FIX_UX": 1, "FIX_UY": 1, "FIX_UZ": 1} for n in clamp],
                "STRUCTURAL_NODAL_LOADS": [{"NODE_ID": n, "FZ": -load / len(tip)} for n in tip]}
    document = sm.structural_document("bar.orm", {"E": e, "nu": nu, "rho": 7850.0}, boundary, element_order=2)
    document["5_Convergence_Conditions"]["ICCG_CONV"] = 1e-30
    done = sm.run_main(tmp_path, document, expect_success=False)
    assert done.returncode == 255
    failed = FAILED.fullmatch(done.stderr.rstrip("\n"))
    assert failed, done.stderr
    document["5_Convergence_Conditions"]["ICCG_CONV"] = float(failed.group(5))
    done = sm.run_main(tmp_path, document)
    assert done.stderr == ""
    _, place, u = sm.read_displacements(tmp_path / "structural_displacement.vtk")
    at_tip = u[np.isclose(place[:, 0], length)][:, 2]
    inertia, shear_modulus = 1.0 / 12.0, e / (2 * (1 + nu))
    beam = -load * length ** 3 / (3 * e * inertia) - load * length / (5 / 6 * shear_modulus)
    assert at_tip.mean() == pytest.approx(beam, rel=0.02)
