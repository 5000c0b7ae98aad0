"""A run that starts at a later step, on files an earlier run wrote and
vouched for, writes what the whole run wrote, or is refused naming why,
whatever the vouched files are named and however the document spells its
values. Each case runs `main` on a whole document, then on the same
document started later (with the edits of the case), in one directory."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
from example_copy import copy_example  # noqa: E402
from system_files import vouched_files  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
MODAL_RING = SOURCE / "examples" / "modal_ring"
LAME_RING = SOURCE / "examples" / "structural_lame_ring"
THERMAL_RING = SOURCE / "ThermalExample" / "ring"
MODES = ["modal_frequencies.csv", "modal_modes.csv"]
THERMAL = ["thermal_result.vtk", "thermal_global_heat_balance.csv", "thermal_fem_boundary_heat.csv"]


def switches(pre, make, solve, post):
    def edit(doc):
        doc["1_Execution_Control"] = {"PRE_PROCESSING": pre, "MAKE_SYSTEM_MATRICES": make,
                                      "SOLVE_EQUATION": solve, "POST_PROCESSING": post}
    return edit


def mass(word, key="MASS_MATRIX"):
    def edit(doc):
        modal = doc["13_Boundary_Conditions"]["STRUCTURAL_MODAL"]
        modal.pop("MASS_MATRIX", None)
        modal[key] = word
    return edit


def free_in_z(doc):
    # Only the sector's constraints hold the ring: nothing holds its z translation.
    doc["13_Boundary_Conditions"].pop("STRUCTURAL_DISPLACEMENT_BC")
    doc["1_Execution_Control"]["POST_PROCESSING"] = 0


def conductivity(value):
    def edit(doc):
        doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"] = value
    return edit


def convergence(doc):
    doc["5_Convergence_Conditions"] = {"ICCG_CONV": 1e-6}


def first_material(doc):
    return doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]


FROM_DISK = "SOLVE_EQUATION: system_matrices cannot be used (turn on MAKE_SYSTEM_MATRICES to build this model's system): "
NOT_HELD = "the body of element 1: translation z is not held: add displacement conditions"

# id, example, input, edits of the whole run, edits of the later run, the
# files both write alike or the later run's refusal.
CASES = [
    ("modes of the system on disk", MODAL_RING, "input.json", [], [switches(1, 0, 1, 0)], MODES),
    ("a lumped mass spelled otherwise", MODAL_RING, "input.json", [mass("LUMPED")],
     [switches(1, 0, 1, 0), mass("lumped")], MODES),
    ("a lumped mass by its integer key", MODAL_RING, "input.json", [mass("LUMPED")],
     [switches(1, 0, 1, 0), mass(1, "MASS_MATRIX_LUMPED")], MODES),
    ("a lumped mass for a consistent one", MODAL_RING, "input.json", [],
     [switches(1, 0, 1, 0), mass("LUMPED")],
     FROM_DISK + "it was made with other settings: STRUCTURAL_MODAL MASS_MATRIX was CONSISTENT when they were "
     "written and is LUMPED in this run"),
    ("modes without the mesh", MODAL_RING, "input.json", [], [switches(0, 0, 1, 0)],
     "STRUCTURAL_MODAL on the system on disk needs PRE_PROCESSING 1: its free rigid motions are kept out of the "
     "eigenproblem, and its mode shapes written, on the mesh that the run's preprocessing loads"),
    ("a ring free in z solved from disk", LAME_RING, "input.json", [free_in_z], [switches(1, 0, 1, 0)], NOT_HELD),
    ("a ring free in z solved without the mesh", LAME_RING, "input.json", [free_in_z], [switches(0, 0, 1, 0)],
     "SOLVE_EQUATION: system_matrices cannot be used without PRE_PROCESSING 1: no solve has checked it against "
     "this model's mesh (every part held against every rigid motion), and this run loads no mesh to check it on"),
    ("a conductivity written as an integer", THERMAL_RING, "input_sample_3D_ring.json", [],
     [switches(1, 0, 0, 1), conductivity(25)], THERMAL),
    ("a conductivity in exponent form", THERMAL_RING, "input_sample_3D_ring.json", [],
     [switches(1, 0, 0, 1), conductivity(2.5e1)], THERMAL),
    ("a conductivity as an expression", THERMAL_RING, "input_sample_3D_ring.json", [],
     [switches(1, 0, 0, 1), conductivity("5*5")], THERMAL),
    ("a solution solved to another tolerance", THERMAL_RING, "input_sample_3D_ring.json", [],
     [switches(1, 0, 0, 1), convergence],
     "POST_PROCESSING: solution cannot be used (turn on SOLVE_EQUATION to solve this model): it was made with "
     "other settings: ICCG_CONV was 1e-10 when they were written and is 1e-06 in this run"),
]


def run(directory, name, doc):
    (directory / name).write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, name, str(directory)], capture_output=True, text=True, timeout=300)


@pytest.mark.parametrize("example, name, whole_edits, later_edits, expected",
                         [case[1:] for case in CASES], ids=[case[0] for case in CASES])
def test_a_later_start_writes_what_the_whole_run_wrote_or_is_refused(tmp_path, example, name, whole_edits,
                                                                     later_edits, expected):
    directory = tmp_path / "run"
    copy_example(directory, example)
    doc = json.loads((example / name).read_text())
    for edit in whole_edits:
        edit(doc)
    whole = run(directory, name, doc)
    if isinstance(expected, list):
        assert whole.returncode == 0, whole.stderr
        written = {file: (directory / file).read_bytes() for file in expected}
        for file in expected:
            (directory / file).unlink()
    for edit in later_edits:
        edit(doc)
    later = run(directory, name, doc)
    if isinstance(expected, str):
        assert later.returncode == 255
        assert later.stderr.splitlines() == [expected]
        assert (directory / "check").read_text().endswith(expected + "\n")
        return
    assert later.returncode == 0, later.stderr
    assert {file: (directory / file).read_bytes() for file in expected} == written
    if expected == MODES:
        # The free ring's rigid motions stay out of its modes: none is at 0 Hz.
        rows = (directory / "modal_frequencies.csv").read_text().splitlines()[1:]
        assert min(float(row.split(",")[3]) for row in rows) > 100.0


def test_a_ring_free_in_z_is_refused_alike_from_disk_and_whole(tmp_path):
    directory = tmp_path / "run"
    copy_example(directory, LAME_RING)
    doc = json.loads((LAME_RING / "input.json").read_text())
    free_in_z(doc)
    whole = run(directory, "input.json", doc)
    assert (whole.returncode, whole.stderr.splitlines()) == (255, [NOT_HELD])
    # The refused system stays vouched for; a solve of it from disk checks it as the whole run did.
    assert "checked yes" not in (directory / "system_fingerprint").read_text().splitlines()
    assert not (directory / "solution").exists()


def test_a_chain_restarted_at_its_radiation_reads_a_vouched_table_whose_name_holds_a_blank(tmp_path):
    from test_motor_nvh_chain_from_input import chain_document, ring_frequency, switched, write_ring_and_forces
    f3 = ring_frequency(3)
    write_ring_and_forces(tmp_path, [int(0.5 * f3), int(round(f3))])
    doc = chain_document("forces.orm")
    expanded = "expanded velocity.csv"
    links = doc["13_Boundary_Conditions"]
    links["MOTOR_NVH_CIRCUMFERENTIAL_FFT"].update(WRITE_EXPANDED_OUTER_VELOCITY=1,
                                                   EXPANDED_OUTER_VELOCITY_FILE=expanded)
    links["MOTOR_NVH_ACOUSTIC_RADIATION"]["OUTER_VELOCITY_FILE"] = expanded
    assert run(tmp_path, "input.json", doc).returncode == 0
    import hashlib
    assert vouched_files(tmp_path / "vibration_fingerprint")[expanded] == \
        hashlib.sha256((tmp_path / expanded).read_bytes()).hexdigest()
    summary = "motor_nvh_acoustic_radiation_summary.csv"
    whole = (tmp_path / summary).read_bytes()
    doc = switched(doc, STRUCTURAL_MODAL=0, MOTOR_NVH_NODAL_FORCE=0, MOTOR_NVH_FREQUENCY_RESPONSE=0,
                   MOTOR_NVH_OUTER_VELOCITY=0, MOTOR_NVH_CIRCUMFERENTIAL_FFT=0)
    later = run(tmp_path, "input.json", doc)
    assert later.returncode == 0, later.stderr
    assert (tmp_path / summary).read_bytes() == whole
