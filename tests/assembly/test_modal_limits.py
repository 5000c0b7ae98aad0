"""Modal settings at their limits, through `main`: NUM_MODES at the int's
largest value asks for every mode the model has, as 100000 does, and the
frequencies are scipy's on the engine's own K and M (the count plus the
rigid motions kept out cannot wrap); the dense solver chosen for a large
model says on standard error, while the run goes on, that it may be slow
and which key chooses the sparse solver."""
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.linalg

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from system_files import read_binary_matrix  # noqa: E402
import test_modal_runs_from_input as modal  # noqa: E402
from test_free_and_held_models import frequencies_and_residuals, strip_mesh  # noqa: E402

INT_MAX = 2**31 - 1


def every_free_mode(directory, rigid=3):
    """Every frequency of the engine's K and M by scipy, the rigid motions left out."""
    k = read_binary_matrix(directory / "system_matrices").toarray()
    m = read_binary_matrix(directory / "mass_matrix").toarray()
    return np.sqrt(np.abs(scipy.linalg.eigh(k, m, eigvals_only=True)[rigid:])) / (2 * np.pi)


@pytest.mark.parametrize("solver", ["SPARSE", "SPARSE_CHOLESKY"])
@pytest.mark.parametrize("modes", [INT_MAX, INT_MAX - 5, 100000])
def test_a_mode_count_at_the_int_limit_takes_every_mode(tmp_path, solver, modes):
    strip_mesh(tmp_path, 0.1, 0.01, 4)
    sm.run_main(tmp_path, modal.modal_document("strip.orm", {"NUM_MODES": modes, "SOLVER": solver}))
    f, _ = frequencies_and_residuals(tmp_path)
    expected = every_free_mode(tmp_path)
    # The solver keeps back the pairs it cannot resolve; far more than one mode.
    assert len(expected) - 4 <= len(f) <= len(expected)
    assert f == pytest.approx(expected[:len(f)], rel=1e-6)


def test_the_dense_solver_on_a_large_model_warns_on_stderr_while_it_runs(tmp_path):
    strip_mesh(tmp_path, 1.0, 0.01, 120)  # 603 nodes, 1206 unknowns
    doc = modal.modal_document("strip.orm", {"NUM_MODES": 2, "SOLVER": None})
    (tmp_path / "input.json").write_text(__import__("json").dumps(doc))
    warning = ('WARNING: STRUCTURAL_MODAL: the dense eigensolver is intended for small verification models; '
               'dimension=1206 may be slow. "SOLVER": "SPARSE" in 13_Boundary_Conditions/STRUCTURAL_MODAL chooses '
               'the sparse solver for large models')
    run = subprocess.Popen([sm.MAIN, "input.json", str(tmp_path)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           text=True)
    try:
        seen = []
        for line in run.stderr:
            seen.append(line.rstrip("\n"))
            if seen[-1] == warning:
                break
        assert seen and seen[-1] == warning, seen
    finally:
        run.kill()
        run.wait()
    assert warning in (tmp_path / "check").read_text().splitlines()
