"""Every numeric setting whose values beyond a bound have no physical meaning
(a negative length, frequency, tolerance or count) ends as its domain in
docs/input_reference.md says when given such a value: refused naming its
key path and the value, or run with the value used in its place and a
warning naming both. The cases are generated from the table below, whose
domains the reference states beside each key; each runs through `main`."""
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402
from test_input_key_kinds import base_document, place  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
REFERENCE = SOURCE / "docs" / "input_reference.md"
BC = "13_Boundary_Conditions"

PAIRING = {"name": "across", "source_surface": "rotor", "target_surface": "stator"}

# (object path, key, domain, members the object needs to be read at all).
# Domains: "above 0", "0 or more", "1 or more" (ints), "(0, 1)"; "above 0,
# else 1 is used" is warned, not refused.
DOMAINS = [
    ("5_Convergence_Conditions", "ICCG_CONV", "(0, 1)", {}),
    ("5_Convergence_Conditions", "MAX_ITERATIONS", "0 or more", {}),
    (BC, "DISTANCE_JUDGE", "0 or more", {}),
    (BC + "/STRUCTURAL_CYCLIC_SECTOR_BC", "MIN_RADIUS", "0 or more", {}),
    (BC + "/STRUCTURAL_CYCLIC_SECTOR_BC", "ANGLE_TOLERANCE_DEG", "above 0", {}),
    (BC + "/STRUCTURAL_CYCLIC_SECTOR_BC", "PENALTY_STIFFNESS", "above 0", {}),
    (BC + "/STRUCTURAL_RADIAL_SUPPORT_BC", "MIN_RADIUS", "0 or more", {}),
    (BC + "/STRUCTURAL_RADIAL_SUPPORT_BC", "RADIUS_TOLERANCE_ABS", "0 or more", {}),
    (BC + "/STRUCTURAL_RADIAL_SUPPORT_BC", "RADIUS_TOLERANCE_REL", "0 or more", {}),
    (BC + "/STRUCTURAL_RADIAL_SUPPORT_BC", "PENALTY_STIFFNESS", "above 0", {}),
    (BC + "/STRUCTURAL_2D", "THICKNESS", "above 0, else 1 is used", {}),
    (BC + "/STRUCTURAL_MODAL", "NUM_MODES", "1 or more, else 1 is used", {}),
    (BC + "/STRUCTURAL_MODAL", "MAX_ITERATIONS", "1 or more", {}),
    (BC + "/STRUCTURAL_MODAL", "MIN_FREQUENCY", "0 or more", {}),
    (BC + "/STRUCTURAL_MODAL", "MAX_FREQUENCY", "0 or more", {}),
    (BC + "/STRUCTURAL_MODAL", "RIGID_BODY_FREQUENCY_THRESHOLD", "0 or more", {}),
    (BC + "/STRUCTURAL_MODAL", "TOLERANCE", "above 0", {}),
    (BC + "/MOTOR_NVH_NODAL_FORCE", "FFT_FUNDAMENTAL_FREQUENCY", "0 or more", {}),
    (BC + "/MOTOR_NVH_NODAL_FORCE", "FFT_SAMPLES_PER_PERIOD", "0 or more", {}),
    (BC + "/MOTOR_NVH_NODAL_FORCE", "FFT_FREQUENCY_SCALE", "above 0", {}),
    (BC + "/MOTOR_NVH_NODAL_FORCE", "FORCE_ORDER_SOURCE_ANGLE_DEG", "above 0", {}),
    (BC + "/MOTOR_NVH_NODAL_FORCE", "FORCE_ORDER_TARGET_ANGLE_DEG", "above 0", {}),
    (BC + "/MOTOR_NVH_NODAL_FORCE", "FORCE_ORDER_NUM_ANGLE_SAMPLES", "8 or more, else 8 is used", {}),
    (BC + "/MOTOR_NVH_NODAL_FORCE", "FFT_MAX_HARMONIC", "0 or more, else 0 is used", {}),
    (BC + "/MOTOR_NVH_FREQUENCY_RESPONSE", "DAMPING_RATIO", "0 or more", {}),
    (BC + "/MOTOR_NVH_FREQUENCY_RESPONSE", "FREQUENCY_SCALE", "above 0", {}),
    (BC + "/MOTOR_NVH_FREQUENCY_RESPONSE", "TOP_MODES", "1 or more, else 1 is used", {}),
    (BC + "/MOTOR_NVH_OUTER_VELOCITY", "RADIUS_TOLERANCE_ABS", "0 or more", {}),
    (BC + "/MOTOR_NVH_OUTER_VELOCITY", "RADIUS_TOLERANCE_REL", "0 or more", {}),
    (BC + "/MOTOR_NVH_CIRCUMFERENTIAL_FFT", "NUM_ANGLE_SAMPLES", "4 or more, else 4 is used", {}),
    (BC + "/MOTOR_NVH_CIRCUMFERENTIAL_FFT", "SOURCE_ANGLE_DEG", "above 0", {}),
    (BC + "/MOTOR_NVH_CIRCUMFERENTIAL_FFT", "TARGET_ANGLE_DEG", "above 0", {}),
    (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", "RADIUS", "0 or more", {}),
    (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", "AXIAL_LENGTH", "0 or more", {}),
    (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", "AIR_DENSITY", "above 0", {}),
    (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", "SOUND_SPEED", "above 0", {}),
    (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", "REFERENCE_POWER", "above 0", {}),
    (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", "MIN_PEAK_FREQUENCY", "0 or more", {}),
    (BC + "/CONTACT_SETTINGS", "DEFAULT_SEARCH_DISTANCE", "0 or more", {}),
    (BC + "/CONTACT_SETTINGS", "DEFAULT_CONTACT_TOLERANCE", "0 or more", {}),
    (BC + "/CONTACT_SETTINGS", "PENALTY_STIFFNESS", "0 or more", {}),
    (BC + "/CONTACT_SETTINGS", "PENALTY_STIFFNESS_PER_AREA", "0 or more", {}),
    (BC + "/CONTACT_SETTINGS", "PENETRATION_TOLERANCE", "0 or more", {}),
    (BC + "/CONTACT_SETTINGS", "MAX_CONTACT_ITERATIONS", "1 or more", {}),
    (BC + "/CONTACT_SETTINGS", "NUM_LOAD_STEPS", "1 or more", {}),
    (BC + "/CONTACT_PAIRS[0]", "SEARCH_DISTANCE", "0 or more", {"SLAVE_SMAT_ID": 5, "MASTER_SMAT_ID": 6}),
    (BC + "/CONTACT_PAIRS[0]", "CONTACT_TOLERANCE", "0 or more", {"SLAVE_SMAT_ID": 5, "MASTER_SMAT_ID": 6}),
] + [("thermal_network/gap_pairing_diagnostics[0]", key, "0 or more", PAIRING)
     for key in ("max_gap_distance", "max_theta_distance", "max_z_distance")]


# Keys read as integers: their values outside are whole.
INTEGERS = {"MAX_ITERATIONS", "FFT_SAMPLES_PER_PERIOD", "NUM_MODES", "FORCE_ORDER_NUM_ANGLE_SAMPLES",
            "FFT_MAX_HARMONIC", "TOP_MODES", "NUM_ANGLE_SAMPLES", "MAX_CONTACT_ITERATIONS", "NUM_LOAD_STEPS"}


def outside(domain, key=""):
    """The values just outside a domain."""
    if domain == "(0, 1)":
        return [0, 1]
    least = re.match(r"(above 0|\d+ or more)", domain).group(1)
    if least == "above 0":
        return [0, -1e-10]
    bound = int(least.split()[0])
    return [bound - 1] if bound > 0 or key in INTEGERS else [-1e-10]


def shown(value):
    return "%.15g" % value


def expected(path, key, domain, value):
    """(reason on stderr of a refused run) or (None, warning of a run that goes on)."""
    if domain == "(0, 1)":
        return f"ERROR: {path}: {key} {shown(value)} is outside (0, 1)", None
    if key == "MAX_ITERATIONS" and path.startswith("5_"):
        return (f"ERROR: {path}: MAX_ITERATIONS {value} is negative; it must be 0 (the default of 1000) or more",
                None)
    if key == "MAX_CONTACT_ITERATIONS":
        return (f"ERROR: {path}: MAX_CONTACT_ITERATIONS {value} must be at least 1 (each contact pass is one "
                "linear solve)", None)
    used = re.search(r"else (\S+) is used", domain)
    if used:
        return None, f"WARNING: {path} is {shown(value)}"
    if domain.startswith("above 0"):
        return f"ERROR: {path}: {shown(value)} is not above 0; ", None
    return f"ERROR: {path}: {shown(value)} is below {domain.split()[0]}; ", None


def cases():
    for at, key, domain, needs in DOMAINS:
        for value in outside(domain, key):
            yield at, key, domain, needs, value


def run_main(directory, doc):
    (directory / "in.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=120)


@pytest.mark.parametrize("at,key,domain,needs,value", list(cases()),
                         ids=[f"{a}/{k}={v}" for a, k, _, _, v in cases()])
def test_a_value_outside_its_domain_ends_as_the_domain_says(tmp_path, at, key, domain, needs, value):
    doc = base_document()
    for member, given in needs.items():
        place(doc, at, member, given)
    place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    path = f"{at}/{key}"
    refusal, warning = expected(path, key, domain, value)
    if refusal is not None:
        assert result.returncode == 255, result.stderr
        assert result.stderr.startswith(refusal), result.stderr
        assert result.stderr.count("\n") == 1
        assert result.stderr.rstrip("\n") in (tmp_path / "check").read_text().splitlines()
    else:
        assert result.returncode == 0, result.stderr
        assert result.stderr.startswith(warning), result.stderr


def test_each_domain_stands_beside_its_key_in_the_reference():
    """The row (or paragraph) of the reference that names the key says its
    domain."""
    text = REFERENCE.read_text(encoding="utf-8")
    pieces = [line for line in text.splitlines() if line.startswith("|")]
    pieces += [p for p in text.split("\n\n") if not p.startswith("|")]
    missing = []
    for at, key, domain, _ in DOMAINS:
        if domain == "(0, 1)":
            words = ["(0, 1)"]
        elif "else" in domain:
            words = ["below", "or less"]
        else:
            words = [re.match(r"(above 0|\d+ or more)", domain).group(1)]
        if not any(f"`{key}`" in piece and any(w in piece.replace("\n", " ") for w in words) for piece in pieces):
            missing.append((at, key, domain))
    assert not missing, missing


# The named cases of the issue, with their whole reasons.
NAMED = {
    "modal tolerance below 0": (
        (BC + "/STRUCTURAL_MODAL", {"TOLERANCE": -1e-10}),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/TOLERANCE: -1e-10 is not above 0; a convergence tolerance "
        "is positive (no residual falls to 0 or below)"),
    "rigid-body threshold below 0": (
        (BC + "/STRUCTURAL_MODAL", {"RIGID_BODY_FREQUENCY_THRESHOLD": -1}),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/RIGID_BODY_FREQUENCY_THRESHOLD: -1 is below 0; a frequency "
        "is not negative"),
    "modal band top below 0": (
        (BC + "/STRUCTURAL_MODAL", {"MAX_FREQUENCY": -100}),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/MAX_FREQUENCY: -100 is below 0; a frequency is not "
        "negative (0: no bound)"),
    "modal band top below its bottom": (
        (BC + "/STRUCTURAL_MODAL", {"MIN_FREQUENCY": 200, "MAX_FREQUENCY": 100}),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/MAX_FREQUENCY: MAX_FREQUENCY 100 is below MIN_FREQUENCY "
        "200; the band would hold no mode"),
    "peak search from -20 Hz": (
        (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", {"MIN_PEAK_FREQUENCY": -20}),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_ACOUSTIC_RADIATION/MIN_PEAK_FREQUENCY: -20 is below 0; a "
        "frequency is not negative"),
    "peak search top below its bottom": (
        (BC + "/MOTOR_NVH_ACOUSTIC_RADIATION", {"MIN_PEAK_FREQUENCY": 20, "MAX_PEAK_FREQUENCY": 10}),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_ACOUSTIC_RADIATION/MAX_PEAK_FREQUENCY: MAX_PEAK_FREQUENCY 10 is "
        "below MIN_PEAK_FREQUENCY 20; the peak search would have no frequency to search"),
}


@pytest.mark.parametrize("name", NAMED)
def test_named_setting_outside_its_domain_is_refused_by_main(tmp_path, name):
    (at, members), reason = NAMED[name]
    doc = base_document()
    for key, value in members.items():
        place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    assert result.returncode == 255
    assert result.stderr == reason + "\n"


def vibration_run(tmp_path, name, change):
    folder = tmp_path / name
    copy_example(folder, SOURCE / "examples" / "vibration_sound")
    doc = json.loads((folder / "input.json").read_text())
    change(doc[BC])
    return folder, run_main(folder, doc)


def test_plane_thickness_not_above_0_runs_at_1_with_a_warning(tmp_path):
    """THICKNESS -0.01 ran as 1.0 without a word: the same run as THICKNESS 1
    with a warning naming the value given and the value used."""
    given, result = vibration_run(tmp_path, "given", lambda bc: bc["STRUCTURAL_2D"].update({"THICKNESS": -0.01}))
    assert result.returncode == 0, result.stderr
    assert result.stderr == ("WARNING: 13_Boundary_Conditions/STRUCTURAL_2D/THICKNESS is -0.01, not above 0: 1 is "
                             "used (the plane model's depth, in m, is positive)\n")
    one, result = vibration_run(tmp_path, "one", lambda bc: bc["STRUCTURAL_2D"].update({"THICKNESS": 1.0}))
    assert result.returncode == 0, result.stderr
    for table in ("modal_frequencies.csv", "motor_nvh_acoustic_radiation_summary.csv"):
        assert (given / table).read_text() == (one / table).read_text()


def test_force_frequencies_at_or_below_0_are_refused_naming_both_keys(tmp_path):
    """A FREQUENCY_OFFSET of -1000 put the 200 Hz record at -800 Hz, which ran
    with zero power."""
    folder, result = vibration_run(
        tmp_path, "offset", lambda bc: bc["MOTOR_NVH_FREQUENCY_RESPONSE"].update({"FREQUENCY_OFFSET": -1000}))
    assert result.returncode == 255
    assert result.stderr == (
        "MOTOR_NVH_FREQUENCY_RESPONSE: step 1 (sub step 1, block step 200) of "
        "motor_nvh_nodal_force_reduced_vectors.csv has the frequency -800 Hz (its block step number 200 x "
        "FREQUENCY_SCALE 1 + FREQUENCY_OFFSET -1000): a force frequency must be above 0; give FREQUENCY_SCALE and "
        "FREQUENCY_OFFSET that put every record above 0 Hz\n")
