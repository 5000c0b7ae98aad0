"""A run that starts at a later step, on files an earlier run wrote and
vouched for, writes what the whole run wrote, or is refused naming why,
whatever the vouched files are named and however the document spells its
values. Each case runs `main` on a whole document, then on the same
document started later (with the edits of the case), in one directory."""
import hashlib
import json
import os
import shutil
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
NETWORK_PORT = SOURCE / "examples" / "thermal_network_port"
GAP_INTERFACE = SOURCE / "examples" / "thermal_gap_interface"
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
UNCHECKED_COUPLED = ("SOLVE_EQUATION: system_matrices cannot be used without PRE_PROCESSING 1: no solve has checked it "
                     "against this model's mesh, and this run loads no mesh to check it on")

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
    # A coupled thermal system alone is refused as a plain one is, unless a solve of a whole run checked it.
    ("a network's system no solve checked", NETWORK_PORT, "input.json", [switches(1, 1, 0, 0)],
     [switches(0, 0, 1, 0)], UNCHECKED_COUPLED),
    ("a gap's and interface's system no solve checked", GAP_INTERFACE, "input.json", [switches(1, 1, 0, 0)],
     [switches(0, 0, 1, 0)], UNCHECKED_COUPLED),
    ("a network's system a whole run checked", NETWORK_PORT, "input.json", [], [switches(0, 0, 1, 0)],
     ["solution", "solution.mm"]),
    ("a gap's and interface's system a whole run checked", GAP_INTERFACE, "input.json", [], [switches(0, 0, 1, 0)],
     ["solution", "solution.mm"]),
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
    assert vouched_files(tmp_path / "vibration_fingerprint")[expanded] == \
        hashlib.sha256((tmp_path / expanded).read_bytes()).hexdigest()
    summary = "motor_nvh_acoustic_radiation_summary.csv"
    whole = (tmp_path / summary).read_bytes()
    doc = switched(doc, STRUCTURAL_MODAL=0, MOTOR_NVH_NODAL_FORCE=0, MOTOR_NVH_FREQUENCY_RESPONSE=0,
                   MOTOR_NVH_OUTER_VELOCITY=0, MOTOR_NVH_CIRCUMFERENTIAL_FFT=0)
    later = run(tmp_path, "input.json", doc)
    assert later.returncode == 0, later.stderr
    assert (tmp_path / summary).read_bytes() == whole


# The vibration chain started at a later link reads tables an earlier run's
# links wrote: they stand for the whole run only when every setting that
# shaped them is this run's, however spelled.
CHAIN_LINKS = ["STRUCTURAL_MODAL", "MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE",
               "MOTOR_NVH_OUTER_VELOCITY", "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION"]
# The tables each link writes, from the response on.
LINK_TABLES = {
    "MOTOR_NVH_FREQUENCY_RESPONSE": ["motor_nvh_frequency_response_summary.csv", "motor_nvh_modal_participation.csv",
                                     "motor_nvh_response_reduced_vectors.csv"],
    "MOTOR_NVH_OUTER_VELOCITY": ["motor_nvh_outer_velocity.csv", "motor_nvh_outer_velocity_summary.csv"],
    "MOTOR_NVH_CIRCUMFERENTIAL_FFT": ["motor_nvh_circumferential_orders.csv",
                                      "motor_nvh_circumferential_order_summary.csv",
                                      "motor_nvh_outer_velocity_expanded.csv"],
    "MOTOR_NVH_ACOUSTIC_RADIATION": ["motor_nvh_acoustic_radiation_summary.csv",
                                     "motor_nvh_acoustic_order_contributions.csv",
                                     "motor_nvh_acoustic_radiation_peaks.csv"],
}


def ring_chain():
    from test_motor_nvh_chain_from_input import chain_document
    return chain_document("forces.orm")


def started_at(doc, link):
    """The document with the links before `link` switched off."""
    doc = json.loads(json.dumps(doc))
    for earlier in CHAIN_LINKS[:CHAIN_LINKS.index(link)]:
        doc["13_Boundary_Conditions"][earlier]["ENABLED"] = 0
    return doc


def tables_from(link):
    links = list(LINK_TABLES)
    return [table for later in links[links.index(link):] for table in LINK_TABLES[later]]


@pytest.fixture(scope="module")
def whole_chain(tmp_path_factory):
    from test_motor_nvh_chain_from_input import ring_frequency, write_ring_and_forces
    directory = tmp_path_factory.mktemp("whole") / "run"
    directory.mkdir()
    f3 = ring_frequency(3)
    write_ring_and_forces(directory, [int(0.5 * f3), int(round(f3))])
    result = run(directory, "input.json", ring_chain())
    assert result.returncode == 0, result.stderr
    return directory


def link(name, **settings):
    def edit(doc, directory):
        block = doc["13_Boundary_Conditions"][name]
        for key, value in settings.items():
            if value is None:
                block.pop(key, None)
            else:
                block[key] = value
    return edit


def forces_scaled(doc, directory):
    text = (directory / "forces.orm").read_text()
    (directory / "forces.orm").write_text(text.replace("e-01 ", "e-02 "))


def forces_renamed(doc, directory):
    shutil.copyfile(directory / "forces.orm", directory / "forces copy.orm")
    doc["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_FILE"] = "forces copy.orm"


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def made_with(what, remedy, difference):
    return ("%s cannot be used (%s to compute the tables with this run's settings): it was made with other settings: "
            "%s" % (what, remedy, difference))


AT_OUTER = "MOTOR_NVH_OUTER_VELOCITY: the response on disk"
AT_ORDERS = "MOTOR_NVH_CIRCUMFERENTIAL_FFT: the outer velocity on disk"
AT_RADIATION = "MOTOR_NVH_ACOUSTIC_RADIATION: the orders on disk"
FROM_RESPONSE = "turn on the links from MOTOR_NVH_FREQUENCY_RESPONSE on"
NODAL_AND_FROM_RESPONSE = "turn on MOTOR_NVH_NODAL_FORCE and the links from MOTOR_NVH_FREQUENCY_RESPONSE on"
FORCE_FILE_CHANGE = ("MOTOR_NVH_NODAL_FORCE FORCE_FILE was sha256:{old} when they were written and is sha256:{new} in "
                     "this run")
RUNS_ALIKE = None

# id, the link the later run starts at, its edits (doc, directory), and the
# refusal (None: it writes the whole run's tables byte for byte).
CHAIN_CASES = [
    ("another damping ratio at the outer velocity", "MOTOR_NVH_OUTER_VELOCITY",
     [link("MOTOR_NVH_FREQUENCY_RESPONSE", DAMPING_RATIO=0.05)],
     made_with(AT_OUTER, FROM_RESPONSE, "MOTOR_NVH_FREQUENCY_RESPONSE DAMPING_RATIO was 0.02 when they were written "
               "and is 0.05 in this run")),
    ("Rayleigh damping at the orders", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
     [link("MOTOR_NVH_FREQUENCY_RESPONSE", DAMPING_TYPE="rayleigh", RAYLEIGH_ALPHA=10.0, RAYLEIGH_BETA=1e-6)],
     made_with(AT_ORDERS, FROM_RESPONSE, "MOTOR_NVH_FREQUENCY_RESPONSE DAMPING_TYPE was CONSTANT when they were "
               "written and is RAYLEIGH in this run")),
    ("another frequency scale at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION",
     [link("MOTOR_NVH_FREQUENCY_RESPONSE", FREQUENCY_SCALE=2)],
     made_with(AT_RADIATION, FROM_RESPONSE, "MOTOR_NVH_FREQUENCY_RESPONSE FREQUENCY_SCALE was 1 when they were "
               "written and is 2 in this run")),
    ("fewer modes at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION", [link("STRUCTURAL_MODAL", NUM_MODES=6)],
     made_with(AT_RADIATION, "turn on the links from STRUCTURAL_MODAL on",
               "STRUCTURAL_MODAL NUM_MODES was 8 when they were written and is 6 in this run")),
    ("another outer centre at the orders", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
     [link("MOTOR_NVH_OUTER_VELOCITY", CENTER=[1e-3, 0])],
     made_with(AT_ORDERS, "turn on the links from MOTOR_NVH_OUTER_VELOCITY on",
               "MOTOR_NVH_OUTER_VELOCITY CENTER was 0,0 when they were written and is 0.001,0 in this run")),
    ("a wider outer band at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION",
     [link("MOTOR_NVH_OUTER_VELOCITY", RADIUS_TOLERANCE_ABS=1e-4)],
     made_with(AT_RADIATION, "turn on the links from MOTOR_NVH_OUTER_VELOCITY on",
               "MOTOR_NVH_OUTER_VELOCITY RADIUS_TOLERANCE_ABS was 0 when they were written and is 0.0001 in this "
               "run")),
    ("outer weights of an open arc at the orders", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
     [link("MOTOR_NVH_OUTER_VELOCITY", FULL_CIRCLE=0)],
     made_with(AT_ORDERS, "turn on the links from MOTOR_NVH_OUTER_VELOCITY on",
               "MOTOR_NVH_OUTER_VELOCITY FULL_CIRCLE was 1 when they were written and is 0 in this run")),
    ("a coarser angle grid at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION",
     [link("MOTOR_NVH_CIRCUMFERENTIAL_FFT", NUM_ANGLE_SAMPLES=72)],
     made_with(AT_RADIATION, "turn on the links from MOTOR_NVH_CIRCUMFERENTIAL_FFT on",
               "MOTOR_NVH_CIRCUMFERENTIAL_FFT NUM_ANGLE_SAMPLES was 144 when they were written and is 72 in this "
               "run")),
    ("the displacement's orders at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION",
     [link("MOTOR_NVH_CIRCUMFERENTIAL_FFT", QUANTITY="un")],
     made_with(AT_RADIATION, "turn on the links from MOTOR_NVH_CIRCUMFERENTIAL_FFT on",
               "MOTOR_NVH_CIRCUMFERENTIAL_FFT QUANTITY was VN when they were written and is UN in this run")),
    ("a half ring copied round at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION",
     [link("MOTOR_NVH_CIRCUMFERENTIAL_FFT", EXPAND_TO_FULL_CIRCLE=1)],
     made_with(AT_RADIATION, "turn on the links from MOTOR_NVH_CIRCUMFERENTIAL_FFT on",
               "MOTOR_NVH_CIRCUMFERENTIAL_FFT EXPAND_TO_FULL_CIRCLE was 0 when they were written and is 1 in this "
               "run")),
    ("another force block at the outer velocity", "MOTOR_NVH_OUTER_VELOCITY",
     [link("MOTOR_NVH_NODAL_FORCE", BLOCK_NAME="FORC")],
     made_with(AT_OUTER, NODAL_AND_FROM_RESPONSE, "MOTOR_NVH_NODAL_FORCE BLOCK_NAME was STRE when they were written "
               "and is FORC in this run")),
    ("the force spectrum for the forces at the outer velocity", "MOTOR_NVH_OUTER_VELOCITY",
     [link("MOTOR_NVH_FREQUENCY_RESPONSE", REDUCED_FORCE_FILE="motor_nvh_nodal_force_fft_reduced_vectors.csv")],
     made_with(AT_OUTER, FROM_RESPONSE, "MOTOR_NVH_FREQUENCY_RESPONSE REDUCED_FORCE_FILE was "
               "motor_nvh_nodal_force_reduced_vectors.csv when they were written and is "
               "motor_nvh_nodal_force_fft_reduced_vectors.csv in this run")),
    ("other forces in the force file at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION", [forces_scaled],
     made_with(AT_RADIATION, NODAL_AND_FROM_RESPONSE, FORCE_FILE_CHANGE)),
    ("another force block at the response", "MOTOR_NVH_FREQUENCY_RESPONSE",
     [link("MOTOR_NVH_NODAL_FORCE", BLOCK_NAME="FORC")],
     "MOTOR_NVH_FREQUENCY_RESPONSE: the reduced forces on disk cannot be used (turn on MOTOR_NVH_NODAL_FORCE to "
     "compute this model's reduced forces): it was made with other settings: MOTOR_NVH_NODAL_FORCE BLOCK_NAME was "
     "STRE when they were written and is FORC in this run"),
    ("the damping ratio by its other key as an expression at the outer velocity", "MOTOR_NVH_OUTER_VELOCITY",
     [link("MOTOR_NVH_FREQUENCY_RESPONSE", DAMPING_RATIO=None, ZETA="1/50")], RUNS_ALIKE),
    ("Rayleigh coefficients under a constant ratio at the orders", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
     [link("MOTOR_NVH_FREQUENCY_RESPONSE", RAYLEIGH_ALPHA=5.0, RAYLEIGH_BETA=1e-5)], RUNS_ALIKE),
    ("a sector and sign that are not copied at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION",
     [link("MOTOR_NVH_CIRCUMFERENTIAL_FFT", SOURCE_ANGLE_DEG=90, EXPANSION_SIGN="anti_periodic")], RUNS_ALIKE),
    ("every default written out at the radiation", "MOTOR_NVH_ACOUSTIC_RADIATION",
     [link("STRUCTURAL_MODAL", MASS_MATRIX="consistent", NUM_MODES=8.0),
      link("MOTOR_NVH_NODAL_FORCE", BLOCK_NAME="STRE", TIME_FFT=0),
      link("MOTOR_NVH_FREQUENCY_RESPONSE", DAMPING_TYPE="constant", FREQUENCY_SOURCE="block_step",
           FREQUENCY_SCALE=1.0, FREQUENCY_OFFSET=0, TOP_MODES=8, DAMPING_RATIO="2e-2"),
      link("MOTOR_NVH_OUTER_VELOCITY", CENTER=[0, 0.0], RADIUS_TOLERANCE_ABS=0, RADIUS_TOLERANCE_REL="1/1000",
           FULL_CIRCLE=1),
      link("MOTOR_NVH_CIRCUMFERENTIAL_FFT", MAX_ORDER=50, USE_VELOCITY=1, QUANTITY="velocity", FULL_CIRCLE=1,
           EXPAND_TO_FULL_CIRCLE=0, NUM_ANGLE_SAMPLES="2*72")], RUNS_ALIKE),
    ("the force file under another name at the outer velocity", "MOTOR_NVH_OUTER_VELOCITY", [forces_renamed],
     RUNS_ALIKE),
]


@pytest.mark.parametrize("start, edits, expected", [case[1:] for case in CHAIN_CASES],
                         ids=[case[0] for case in CHAIN_CASES])
def test_a_chain_restarted_later_needs_the_settings_that_shaped_its_tables(tmp_path, whole_chain, start, edits,
                                                                            expected):
    directory = tmp_path / "run"
    shutil.copytree(whole_chain, directory)
    written = {table: (directory / table).read_bytes() for table in tables_from("MOTOR_NVH_OUTER_VELOCITY")}
    forces = directory / "forces.orm"
    old_forces = sha256(forces)
    doc = started_at(ring_chain(), start)
    for edit in edits:
        edit(doc, directory)
    later = run(directory, "input.json", doc)
    if expected is not None:
        expected = expected.format(old=old_forces, new=sha256(forces))
        assert (later.returncode, later.stderr.splitlines()) == (255, [expected])
        assert (directory / "check").read_text().endswith(expected + "\n")
        return
    assert later.returncode == 0, later.stderr
    rewritten = tables_from(start if start != "MOTOR_NVH_FREQUENCY_RESPONSE" else "MOTOR_NVH_OUTER_VELOCITY")
    assert {table: (directory / table).read_bytes() for table in rewritten} == \
        {table: written[table] for table in rewritten}


def test_a_table_made_before_an_earlier_link_ran_again_is_no_longer_vouched_for(tmp_path, whole_chain):
    directory = tmp_path / "run"
    shutil.copytree(whole_chain, directory)
    orders = (directory / "motor_nvh_circumferential_orders.csv").read_bytes()
    # The forces mapped again alike leave the chain's tables vouched for.
    again = ring_chain()
    again["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_MAPPING_ONLY"] = 1
    assert run(directory, "input.json", again).returncode == 0
    at_radiation = started_at(ring_chain(), "MOTOR_NVH_ACOUSTIC_RADIATION")
    result = run(directory, "input.json", at_radiation)
    assert result.returncode == 0, result.stderr
    # The response alone with another damping starts the chain's tables anew: the outer velocity and the orders
    # of the old one stay on disk, vouched for by nothing.
    damped = started_at(ring_chain(), "MOTOR_NVH_FREQUENCY_RESPONSE")
    damped["13_Boundary_Conditions"]["MOTOR_NVH_FREQUENCY_RESPONSE"]["DAMPING_RATIO"] = 0.05
    damped["13_Boundary_Conditions"]["MOTOR_NVH_OUTER_VELOCITY"]["ENABLED"] = 0
    assert run(directory, "input.json", damped).returncode == 0
    assert (directory / "motor_nvh_circumferential_orders.csv").read_bytes() == orders
    link("MOTOR_NVH_FREQUENCY_RESPONSE", DAMPING_RATIO=0.05)(at_radiation, directory)
    result = run(directory, "input.json", at_radiation)
    assert (result.returncode, result.stderr.splitlines()) == (255, [made_with(
        AT_RADIATION, "turn on the links from MOTOR_NVH_OUTER_VELOCITY on",
        "no settings of MOTOR_NVH_OUTER_VELOCITY were recorded when they were written")])
    result = run(directory, "input.json", started_at(ring_chain(), "MOTOR_NVH_ACOUSTIC_RADIATION"))
    assert (result.returncode, result.stderr.splitlines()) == (255, [made_with(
        AT_RADIATION, FROM_RESPONSE, "MOTOR_NVH_FREQUENCY_RESPONSE DAMPING_RATIO was 0.05 when they were written and "
        "is 0.02 in this run")])
