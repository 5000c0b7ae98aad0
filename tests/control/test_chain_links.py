"""Which links of the vibration chain run and what they read: a link in the
middle of the chain reads only what the links before it wrote in this run,
a link started alone numbers the unknowns as the whole run does and writes
the whole run's tables, a link the chain's stop passes over is named, and
an output this run does not write stays as an earlier run's, named as one
and vouched for by nothing. Each case runs `main` on a copy of an example."""
import hashlib
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402
from system_files import vouched_files  # noqa: E402
from test_step_alone import LINK_TABLES  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
VIBRATION = SOURCE / "examples" / "vibration_sound"
LINKS = ["STRUCTURAL_MODAL", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY",
         "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION"]
# The tables each link writes, from the response on, with the radiation's warning when it has one to give.
TABLES = dict(LINK_TABLES, MOTOR_NVH_ACOUSTIC_RADIATION=LINK_TABLES["MOTOR_NVH_ACOUSTIC_RADIATION"]
              + ["motor_nvh_acoustic_radiation_warning.txt"])
# The example's forces: every node of the outer edge (r = 101 mm, 288 nodes) at three frequencies.
OUTER_NODES, FREQUENCIES = 288, 3
# One tooth along +x (ANGLE_RAD 0) over the whole ring's boundary: its radial force acts in x, its tangential
# force in y; frequency, radial and tangential force of each record.
TEETH = [(200.0, 1.0, 0.5), (361.0, 0.25, -2.0), (600.0, 3.0, 0.0)]


def vibration_document():
    return json.loads((VIBRATION / "input.json").read_text())


def block(doc, name):
    return doc["13_Boundary_Conditions"].setdefault(name, {})


def started_at(doc, link):
    for earlier in LINKS[:LINKS.index(link)] + ["MOTOR_NVH_NODAL_FORCE"]:
        block(doc, earlier)["ENABLED"] = 0
    return doc


def run(directory, doc):
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)


def whole_run(directory, doc, edit=None):
    copy_example(directory, VIBRATION)
    if edit is not None:
        edit(doc, directory)
    result = run(directory, doc)
    assert (result.returncode, result.stderr) == (0, "")
    return result


def check_lines(directory):
    return (directory / "check").read_text().splitlines()


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def with_teeth(doc, directory):
    (directory / "teeth.csv").write_text("frequency,tooth,fr_re,fr_im,ft_re,ft_im\n" + "".join(
        "%g,1,%g,0,%g,0\n" % tooth for tooth in TEETH))
    doc["13_Boundary_Conditions"]["TOOTH_FORCE_MAPPING"] = {
        "ENABLED": 1, "FORCE_FILE": "teeth.csv", "TEETH": [{"TOOTH_ID": 1, "SMAT_ID": 1, "ANGLE_RAD": 0}]}
    return doc


def tooth_forces_sum_to_the_teeth(directory):
    """Each record's reduced forces sum to its radial (x) plus tangential (y) force, on every unknown of the
    free ring."""
    rows = [line.split(",") for line in (directory / "tooth_force_reduced_vectors.csv").read_text().splitlines()[1:]]
    assert len(rows) == len(TEETH) * len({row[1] for row in rows}) > 0
    for frequency, radial, tangential in TEETH:
        total = sum(float(row[2]) for row in rows if float(row[0]) == frequency)
        assert total == pytest.approx(radial + tangential, rel=1e-12)


def outer_velocity_on_every_outer_node(directory):
    rows = (directory / "motor_nvh_outer_velocity.csv").read_text().splitlines()[1:]
    assert len(rows) == OUTER_NODES * FREQUENCIES


# A link started alone, the system build off (PRE_PROCESSING and SOLVE_EQUATION on), on the tables a whole run
# left: id, the link started, the whole run's edits, the tables both write alike, an independent check.
ALONE = [
    ("the outer velocity", "MOTOR_NVH_OUTER_VELOCITY", None,
     sum((TABLES[link] for link in LINKS[2:]), []), outer_velocity_on_every_outer_node),
    ("the response with the tooth forces", "MOTOR_NVH_FREQUENCY_RESPONSE", with_teeth,
     ["tooth_force_reduced_vectors.csv", "tooth_force_mapping_nodes.csv", "tooth_force_mapping_summary.csv"]
     + sum((TABLES[link] for link in LINKS[1:]), []), tooth_forces_sum_to_the_teeth),
]


@pytest.mark.parametrize("start, edit, tables, independent", [case[1:] for case in ALONE],
                         ids=[case[0] for case in ALONE])
def test_a_link_started_alone_numbers_the_unknowns_and_writes_the_whole_runs_tables(tmp_path, start, edit, tables,
                                                                                     independent):
    directory = tmp_path / "run"
    doc = vibration_document()
    whole_run(directory, doc, edit)
    independent(directory)
    written = {table: (directory / table).read_bytes() for table in tables}
    for table in tables:
        (directory / table).unlink()
    later = started_at(doc, start)
    later["1_Execution_Control"]["MAKE_SYSTEM_MATRICES"] = 0
    result = run(directory, later)
    assert (result.returncode, result.stderr) == (0, "")
    assert {table: (directory / table).read_bytes() for table in tables} == written
    vouched = vouched_files(directory / "vibration_fingerprint")
    assert all(vouched[table] == sha256(directory / table) for table in tables if table in vouched)


def response_kept_to_itself(doc):
    block(doc, "MOTOR_NVH_FREQUENCY_RESPONSE")["WRITE_REDUCED_RESPONSE"] = 0


def stiffer(doc):
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ElasticProperty"]["E"] = 200e9


def damped(doc):
    block(doc, "MOTOR_NVH_FREQUENCY_RESPONSE")["DAMPING_RATIO"] = 0.05


def response_named(name):
    def edit(doc):
        block(doc, "MOTOR_NVH_OUTER_VELOCITY")["RESPONSE_FILE"] = name
    return edit


def radiating_the_expansion_not_written(doc):
    block(doc, "MOTOR_NVH_CIRCUMFERENTIAL_FFT")["WRITE_EXPANDED_OUTER_VELOCITY"] = 0
    block(doc, "MOTOR_NVH_ACOUSTIC_RADIATION")["OUTER_VELOCITY_FILE"] = "motor_nvh_outer_velocity_expanded.csv"


MIDDLE = " is no table of this run: "
NOT_WRITTEN = (MIDDLE + "MOTOR_NVH_FREQUENCY_RESPONSE writes it only with WRITE_REDUCED_RESPONSE 1, and in the middle "
               "of the chain a link reads the tables the links before it write in this run; turn on "
               "WRITE_REDUCED_RESPONSE")
OUTER_READS = 'MOTOR_NVH_OUTER_VELOCITY: RESPONSE_FILE "%s"'

# A link in the middle of the chain would read a table of an earlier run: the whole run's edits (the earlier
# run is the example as shipped), and the refusal.
STALE = [
    ("the response not written for another model", [stiffer, response_kept_to_itself],
     OUTER_READS % "motor_nvh_response_reduced_vectors.csv" + NOT_WRITTEN),
    ("the response not written for another damping", [damped, response_kept_to_itself],
     OUTER_READS % "motor_nvh_response_reduced_vectors.csv" + NOT_WRITTEN),
    ("another response table named", [response_named("earlier response.csv")],
     OUTER_READS % "earlier response.csv" + MIDDLE + "in the middle of the chain a link reads the tables the links "
     "before it write in this run, and none of them writes it; name the table of the link before it, or start the "
     "chain at MOTOR_NVH_OUTER_VELOCITY to read an earlier run's"),
    ("the expanded velocity not written", [radiating_the_expansion_not_written],
     'MOTOR_NVH_ACOUSTIC_RADIATION: OUTER_VELOCITY_FILE "motor_nvh_outer_velocity_expanded.csv"' + MIDDLE
     + "MOTOR_NVH_CIRCUMFERENTIAL_FFT writes it only with WRITE_EXPANDED_OUTER_VELOCITY 1, and in the middle of the "
     "chain a link reads the tables the links before it write in this run; turn on WRITE_EXPANDED_OUTER_VELOCITY"),
]


@pytest.mark.parametrize("edits, refusal", [case[1:] for case in STALE], ids=[case[0] for case in STALE])
def test_a_link_in_the_middle_of_the_chain_reads_no_table_this_run_did_not_write(tmp_path, edits, refusal):
    directory = tmp_path / "run"
    whole_run(directory, vibration_document())
    response = (directory / "motor_nvh_response_reduced_vectors.csv").read_bytes()
    (directory / "earlier response.csv").write_bytes(response)
    before = {path.name: path.read_bytes() for path in directory.iterdir() if path.name not in ("check", "output")}
    doc = vibration_document()
    for edit in edits:
        edit(doc)
    result = run(directory, doc)
    assert (result.returncode, result.stderr.splitlines()) == (255, [refusal])
    assert check_lines(directory)[-1] == refusal
    # Refused before anything was removed or written.
    after = {path.name: path.read_bytes() for path in directory.iterdir() if path.name not in ("check", "output")}
    assert after == dict(before, **{"input.json": after["input.json"]})


def earlier_line(table, step, reason):
    return "%s is an earlier run's: %s does not write it in this run (%s), and no fingerprint of this run vouches " \
           "for it" % (table, step, reason)


def response_alone(doc):
    for later in LINKS[2:]:
        block(doc, later)["ENABLED"] = 0


# An output whose switch is off in the later run: the link started, the block and switch, further edits, the
# file left, a table the run vouches for.
SWITCHED_OFF = [
    ("the expanded velocity of the whole chain", "STRUCTURAL_MODAL", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
     "WRITE_EXPANDED_OUTER_VELOCITY", None, "motor_nvh_outer_velocity_expanded.csv",
     "motor_nvh_circumferential_orders.csv"),
    ("the expanded velocity of a chain started at the orders", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "WRITE_EXPANDED_OUTER_VELOCITY", None, "motor_nvh_outer_velocity_expanded.csv",
     "motor_nvh_circumferential_orders.csv"),
    ("the response's vectors", "STRUCTURAL_MODAL", "MOTOR_NVH_FREQUENCY_RESPONSE", "WRITE_REDUCED_RESPONSE",
     response_alone, "motor_nvh_response_reduced_vectors.csv", "motor_nvh_modal_participation.csv"),
]


@pytest.mark.parametrize("start, name, switch, edit, left, current", [case[1:] for case in SWITCHED_OFF],
                         ids=[case[0] for case in SWITCHED_OFF])
def test_an_output_switched_off_stays_as_an_earlier_runs_vouched_for_by_nothing(tmp_path, start, name, switch, edit,
                                                                                 left, current):
    directory = tmp_path / "run"
    whole_run(directory, vibration_document())
    earlier = (directory / left).read_bytes()
    doc = started_at(vibration_document(), start)
    block(doc, name)[switch] = 0
    if edit is not None:
        edit(doc)
    result = run(directory, doc)
    assert (result.returncode, result.stderr) == (0, "")
    assert (directory / left).read_bytes() == earlier
    assert earlier_line(left, name, switch + " is 0") in check_lines(directory)
    vouched = vouched_files(directory / "vibration_fingerprint")
    assert left not in vouched and vouched[current] == sha256(directory / current)


ENDS_THE_CHAIN = "a chain runs from its first switched-on link up to the first switched-off one"
ENDS_THE_PHASE = "FORCE_MAPPING_ONLY ends the solve phase after the force mappings"


def passed_over(links, stop, why=ENDS_THE_CHAIN):
    return ("WARNING: %s %s switched on but %s not run: the vibration chain stops at %s (%s)"
            % (", ".join(links[:-1]) + " and " + links[-1] if len(links) > 1 else links[0],
               "are" if len(links) > 1 else "is", "do" if len(links) > 1 else "does", stop, why))


# The modal solve's tables the example's whole run writes (no sector: no cyclic expansion).
MODAL_TABLES = ["modal_frequencies.csv", "modal_modes.csv", "modal_modes.vtk", "modal_modes.neu"]
TABLES_OF = dict(TABLES, STRUCTURAL_MODAL=MODAL_TABLES)


def switched(name, key, value):
    def edit(doc):
        block(doc, name)[key] = value
    return edit


# A chain stopped before links that are switched on: the link started (None: the whole document, force mappings
# included), the edit that stops it, what stops it, the links passed over (named in the warning), the links whose
# tables the run leaves, why the chain stops there.
STOPS = [
    ("the response off", "STRUCTURAL_MODAL", switched("MOTOR_NVH_FREQUENCY_RESPONSE", "ENABLED", 0),
     "MOTOR_NVH_FREQUENCY_RESPONSE, which is off", LINKS[2:], LINKS[2:], ENDS_THE_CHAIN),
    ("the outer velocity off", "MOTOR_NVH_FREQUENCY_RESPONSE", switched("MOTOR_NVH_OUTER_VELOCITY", "ENABLED", 0),
     "MOTOR_NVH_OUTER_VELOCITY, which is off", LINKS[3:], LINKS[3:], ENDS_THE_CHAIN),
    ("the orders off", "MOTOR_NVH_OUTER_VELOCITY", switched("MOTOR_NVH_CIRCUMFERENTIAL_FFT", "ENABLED", 0),
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT, which is off", LINKS[4:], LINKS[4:], ENDS_THE_CHAIN),
    ("force mapping only", None, switched("MOTOR_NVH_NODAL_FORCE", "FORCE_MAPPING_ONLY", 1),
     "MOTOR_NVH_NODAL_FORCE, whose FORCE_MAPPING_ONLY is on", LINKS, [], ENDS_THE_PHASE),
]


@pytest.mark.parametrize("start, stopping, stop, links, leaving, why", [case[1:] for case in STOPS],
                         ids=[case[0] for case in STOPS])
def test_a_link_the_chains_stop_passes_over_is_named_and_its_tables_vouched_for_by_nothing(tmp_path, start, stopping,
                                                                                          stop, links, leaving, why):
    directory = tmp_path / "run"
    whole_run(directory, vibration_document())
    left = {table: (directory / table).read_bytes() for link in leaving for table in TABLES_OF[link]}
    doc = vibration_document() if start is None else started_at(vibration_document(), start)
    stopping(doc)
    block(doc, "MOTOR_NVH_ACOUSTIC_RADIATION")["SOUND_SPEED"] = 1000
    result = run(directory, doc)
    warning = passed_over(links, stop, why)
    assert (result.returncode, result.stderr.splitlines()) == (0, [warning])
    lines = check_lines(directory)
    assert warning in lines
    reason = "the chain stops at " + stop
    assert [earlier_line(table, link, reason) for link in leaving for table in TABLES_OF[link]] == \
        [line for line in lines if line.endswith("no fingerprint of this run vouches for it")]
    # Left as they were, each vouched for by nothing.
    assert {table: (directory / table).read_bytes() for table in left} == left
    assert not set(left) & set(vouched_files(directory / "vibration_fingerprint"))

