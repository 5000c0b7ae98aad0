"""The plan of a run lists every file it reads before anything is removed:
the document, the mesh, the force file (read by the mapping, or a recorded
setting of the tables a later start reads), every earlier table a link
reads and a sector's cyclic signs. Generated over every output key of every
link, every file the plan reads and a start at each link: each such name is
refused naming the file and both its parts before any byte of the folder
changes. An empty file key, a missing earlier table and a directory standing
at an output's name are refused as early. Each chain runs whole once; every
case runs through `main` on a copy of its folder, and two through the module."""
import json
import math
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "examples"))
sys.path.insert(0, str(SOURCE / "tests" / "post"))
from ormel_mesh import quadratic_annulus, write_ormel  # noqa: E402
import structural_models as sm  # noqa: E402

EXAMPLE = SOURCE / "examples" / "vibration_sound"
LINKS = ["STRUCTURAL_MODAL", "MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY",
         "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION"]
RESPONSE, OUTER, ORDERS, RADIATION = LINKS[2:]
DOCUMENT = "later.json"
# The run's report of itself, written by every run, refused or not, and the document each case hands it.
UNCOMPARED = {"check", "output", ".velostra.lock", DOCUMENT}
FORCE_FILE = ("forces.orm", "FORCE_FILE of MOTOR_NVH_NODAL_FORCE")
# The files each start reads from outside itself beyond the document, with their part in the run. A start
# after the nodal force mapping reads the force file as a recorded setting of the tables it reads.
READS = {
    None: [("ring.orm", "the mesh file"), FORCE_FILE],
    "MOTOR_NVH_NODAL_FORCE": [("ring.orm", "the mesh file"), FORCE_FILE,
                              ("modal_frequencies.csv", "MODAL_FREQUENCY_FILE of " + RESPONSE),
                              ("modal_modes.csv", "MODAL_MODE_FILE of " + RESPONSE)],
    RESPONSE: [("ring.orm", "the mesh file"), FORCE_FILE,
               ("modal_frequencies.csv", "MODAL_FREQUENCY_FILE of " + RESPONSE),
               ("modal_modes.csv", "MODAL_MODE_FILE of " + RESPONSE),
               ("motor_nvh_nodal_force_reduced_vectors.csv", "REDUCED_FORCE_FILE of " + RESPONSE)],
    OUTER: [("ring.orm", "the mesh file"), FORCE_FILE,
            ("motor_nvh_response_reduced_vectors.csv", "RESPONSE_FILE of " + OUTER)],
    ORDERS: [("ring.orm", "the mesh file"), FORCE_FILE,
             ("motor_nvh_outer_velocity.csv", "OUTER_VELOCITY_FILE of " + ORDERS)],
}
# The earlier tables each later start reads under a key of its first link (and the force file).
EARLIER_TABLES = {start: [read for read in reads if read[0] not in ("ring.orm",)]
                  for start, reads in READS.items() if start not in (None, "MOTOR_NVH_NODAL_FORCE")}
EARLIER_TABLES[RADIATION] = [FORCE_FILE,
                             ("motor_nvh_circumferential_orders.csv", "ORDER_SPECTRUM_FILE of " + RADIATION),
                             ("motor_nvh_outer_velocity.csv", "OUTER_VELOCITY_FILE of " + RADIATION)]


def later_document(base, start=None, expanded=None, blocks=None):
    """The document of base's folder for a chain started at `start` (None: whole), the expanded outer velocity
    written under `expanded` when given, `blocks` updating settings."""
    doc = json.loads(base.read_text())
    bc = doc["13_Boundary_Conditions"]
    if start is not None:
        for earlier in LINKS[:LINKS.index(start)]:
            bc[earlier]["ENABLED"] = 0
        meshless = start in (ORDERS, RADIATION)
        doc["1_Execution_Control"].update(PRE_PROCESSING=0 if meshless else 1, MAKE_SYSTEM_MATRICES=0)
    if expanded is not None:
        bc[ORDERS].update(WRITE_EXPANDED_OUTER_VELOCITY=1, EXPANDED_OUTER_VELOCITY_FILE=expanded)
    for block, settings in (blocks or {}).items():
        bc[block].update(settings)
    return doc


def contents(directory):
    """Every file and directory of the folder with its bytes (a directory: None), the logs aside."""
    return {p.name: (p.read_bytes() if p.is_file() else None) for p in directory.iterdir() if p.name not in UNCOMPARED}


def run(directory, doc):
    (directory / DOCUMENT).write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, DOCUMENT, str(directory)], capture_output=True, text=True, timeout=300)


def refused_unchanged(directory, doc, reason):
    """Runs doc in directory: it is refused with reason alone, and no byte of the folder changed."""
    before = contents(directory)
    done = run(directory, doc)
    assert (done.returncode, done.stderr) == (255, reason + "\n")
    assert reason in (directory / "check").read_text()
    assert contents(directory) == before


def clash(name, part):
    return ("ERROR: the file \"%s\" is both %s, which this run reads, and EXPANDED_OUTER_VELOCITY_FILE of "
            "MOTOR_NVH_CIRCUMFERENTIAL_FFT, which this run writes: a run never writes over or removes a file it "
            "reads; give one of them another name" % (name, part))


@pytest.fixture(scope="module")
def whole(tmp_path_factory):
    """The vibration example run whole once: its folder."""
    directory = tmp_path_factory.mktemp("whole") / "run"
    shutil.copytree(EXAMPLE, directory)
    done = subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return directory


@pytest.fixture
def copy(tmp_path, whole):
    directory = tmp_path / "run"
    shutil.copytree(whole, directory)
    return directory


CASES = [(start, name, part) for start, reads in READS.items()
         for name, part in reads + [(DOCUMENT, "the input document")]]


@pytest.mark.parametrize("start,name,part", CASES, ids=["%s:%s" % (s or "whole", n) for s, n, _ in CASES])
def test_an_output_key_naming_a_file_the_plan_reads_is_refused_before_any_byte_changes(copy, start, name, part):
    refused_unchanged(copy, later_document(copy / "input.json", start, expanded=name), clash(name, part))


EMPTY_KEYS = [("MOTOR_NVH_NODAL_FORCE", "FORCE_FILE"), (RESPONSE, "MODAL_FREQUENCY_FILE"),
              (RESPONSE, "MODAL_MODE_FILE"), (RESPONSE, "REDUCED_FORCE_FILE"), (OUTER, "RESPONSE_FILE"),
              (ORDERS, "OUTER_VELOCITY_FILE"), (ORDERS, "EXPANDED_OUTER_VELOCITY_FILE"),
              (RADIATION, "ORDER_SPECTRUM_FILE"), (RADIATION, "OUTER_VELOCITY_FILE")]


@pytest.mark.parametrize("block,key", EMPTY_KEYS, ids=["%s/%s" % k for k in EMPTY_KEYS])
def test_an_empty_file_key_of_a_whole_chain_is_refused_before_any_byte_changes(copy, block, key):
    settings = {key: ""}
    if key == "EXPANDED_OUTER_VELOCITY_FILE":
        settings["WRITE_EXPANDED_OUTER_VELOCITY"] = 1
    if key == "FORCE_FILE":
        reason = "MOTOR_NVH_NODAL_FORCE: skipped because FORCE_FILE is empty."
    else:
        verb = "writes" if key == "EXPANDED_OUTER_VELOCITY_FILE" else "reads"
        reason = "ERROR: %s of %s is empty: the key names the file the step %s; give it a file name" % (key, block,
                                                                                                        verb)
    refused_unchanged(copy, later_document(copy / "input.json", blocks={block: settings}), reason)


def test_an_empty_reduced_force_file_of_a_later_start_is_refused_before_any_byte_changes(copy):
    doc = later_document(copy / "input.json", RESPONSE, blocks={RESPONSE: {"REDUCED_FORCE_FILE": ""}})
    refused_unchanged(copy, doc, "ERROR: REDUCED_FORCE_FILE of %s is empty: the key names the file the step "
                                 "reads; give it a file name" % RESPONSE)


MISSING = [(start, name, part) for start, tables in EARLIER_TABLES.items() for name, part in tables]


@pytest.mark.parametrize("start,name,part", MISSING, ids=["%s:%s" % (s, n) for s, n, _ in MISSING])
def test_a_later_start_whose_earlier_file_is_missing_is_refused_before_any_byte_changes(copy, start, name, part):
    (copy / name).unlink()
    reason = ("ERROR: \"%s\", %s, cannot be read: No such file or directory; a run opens every file it reads "
              "before it removes or writes anything" % (name, part))
    refused_unchanged(copy, later_document(copy / "input.json", start), reason)


@pytest.mark.parametrize("output,part", [("motor_nvh_outer_velocity.csv", "a result of " + OUTER),
                                         ("post_geom.neu", "a result of PRE_PROCESSING")])
def test_a_directory_at_an_outputs_name_is_refused_and_stays(copy, output, part):
    (copy / output).unlink()
    (copy / output).mkdir()
    reason = ("ERROR: \"%s\", %s, is a directory: a run removes only the files it writes again, never a directory; "
              "move it away or give the output another name" % (output, part))
    refused_unchanged(copy, later_document(copy / "input.json"), reason)
    assert (copy / output).is_dir()


R, H = 0.1, 0.002


def quarter_ring(directory):
    """A quarter of a thin ring held tangentially on its cut faces, forced radially by cos 2 theta + cos 4 theta
    at 127 and 691 Hz, the chain up to the radiation with the sector copied around the circle."""
    g, elements = quadratic_annulus(R - H / 2, R + H / 2, 1, 36, math.pi / 2)
    write_ormel(directory / "mesh.orm", g.nodes, elements)
    outer = sorted(nid for (i, j, k), nid in g.ids.items() if i == 2)
    ends = {g.ids[(2, 0, 0)], g.ids[(2, 72, 0)]}
    lines = []
    for frequency in (127, 691):
        lines += ["STEP", "1 1 %d" % frequency, "STRE %d" % frequency]
        for nid in outer:
            x, y, _ = g.nodes[nid]
            t = math.atan2(y, x)
            f = (0.5 if nid in ends else 1.0) * 0.01 * (math.cos(2 * t) + math.cos(4 * t))
            lines.append("%d %.17e %.17e 0" % (nid, f * math.cos(t), f * math.sin(t)))
        lines.append("      -1")
    (directory / "forces.orm").write_text("\n".join(lines) + "\n")
    bc = {
        "STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01},
        "STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AUTO_DETECT": 1},
        "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 4, "SOLVER": "SPARSE"},
        "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": "forces.orm"},
        "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": 0.02},
        "MOTOR_NVH_OUTER_VELOCITY": {"ENABLED": 1},
        "MOTOR_NVH_CIRCUMFERENTIAL_FFT": {"ENABLED": 1, "NUM_ANGLE_SAMPLES": 144, "MAX_ORDER": 12,
                                          "EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": 90},
        "MOTOR_NVH_ACOUSTIC_RADIATION": {"ENABLED": 1, "AXIAL_LENGTH": 0.01},
    }
    doc = sm.solve_document("mesh.orm", bc, {"E": 210e9, "nu": 0.3, "rho": 7850.0})
    done = sm.run_main(directory, doc)
    assert done.returncode == 0, done.stderr


@pytest.fixture(scope="module")
def sector(tmp_path_factory):
    directory = tmp_path_factory.mktemp("sector") / "run"
    directory.mkdir()
    quarter_ring(directory)
    return directory


CYCLIC = "modal_cyclic_full_expansion.csv"


@pytest.mark.parametrize("start,reason", [
    (RESPONSE, clash(CYCLIC, "an earlier run's file that %s reads" % RESPONSE)),
    (None, "ERROR: the file \"%s\" is both a result of STRUCTURAL_MODAL and EXPANDED_OUTER_VELOCITY_FILE of "
           "MOTOR_NVH_CIRCUMFERENTIAL_FFT, which this run writes: one file cannot hold two of a run's outputs; give "
           "one of them another name" % CYCLIC),
    (OUTER, "ERROR: the file \"%s\", EXPANDED_OUTER_VELOCITY_FILE of MOTOR_NVH_CIRCUMFERENTIAL_FFT, is where "
            "STRUCTURAL_MODAL writes the cyclic sector's sign families (\"%s\"): a run never writes over a table "
            "another step makes, which a later start reads; give EXPANDED_OUTER_VELOCITY_FILE another name"
            % (CYCLIC, CYCLIC)),
], ids=["started_at_the_response", "whole", "started_at_the_outer_velocity"])
def test_a_sectors_cyclic_signs_are_never_written_over_by_an_output_key(tmp_path, sector, start, reason):
    directory = tmp_path / "run"
    shutil.copytree(sector, directory)
    refused_unchanged(directory, later_document(directory / "input.json", start, expanded=CYCLIC), reason)


@pytest.mark.parametrize("start,expanded,reason", [
    (OUTER, "forces.orm", clash(*FORCE_FILE)),
    (RESPONSE, None, None),
], ids=["force_file_of_a_later_start", "missing_mode_shapes"])
def test_the_module_refuses_as_main_does_before_any_byte_changes(copy, start, expanded, reason):
    import Velostra
    if expanded is None:
        (copy / "modal_modes.csv").unlink()
        reason = ("ERROR: \"modal_modes.csv\", MODAL_MODE_FILE of %s, cannot be read: No such file or directory; a "
                  "run opens every file it reads before it removes or writes anything" % RESPONSE)
    before = contents(copy)
    record = Velostra.run(later_document(copy / "input.json", start, expanded=expanded), str(copy))
    assert (record["success"], record["message"], record["error_code"]) == (False, reason, 2)
    after = contents(copy)
    after.pop("_velostra_input.json", None)  # the module's copy of the document it was given
    assert after == before


# Tables the chain started at the order analysis neither reads nor writes: another step's, which a later start
# would read, so no output key of this run may stand where they do.
OTHER_STEPS_TABLES = [("modal_frequencies.csv", "STRUCTURAL_MODAL"), ("modal_modes.csv", "STRUCTURAL_MODAL"),
                      ("motor_nvh_nodal_force_reduced_vectors.csv", "MOTOR_NVH_NODAL_FORCE"),
                      ("motor_nvh_response_reduced_vectors.csv", "MOTOR_NVH_FREQUENCY_RESPONSE"),
                      ("motor_nvh_acoustic_radiation_summary.csv", "MOTOR_NVH_ACOUSTIC_RADIATION")]


@pytest.mark.parametrize("name,writer", OTHER_STEPS_TABLES, ids=[name for name, _ in OTHER_STEPS_TABLES])
def test_an_output_key_naming_another_steps_table_is_refused_before_any_byte_changes(copy, name, writer):
    doc = later_document(copy / "input.json", ORDERS, expanded=name)
    doc["13_Boundary_Conditions"][RADIATION]["ENABLED"] = 0
    before = contents(copy)
    done = run(copy, doc)
    assert done.returncode == 255
    prefix = ("ERROR: the file \"%s\", EXPANDED_OUTER_VELOCITY_FILE of MOTOR_NVH_CIRCUMFERENTIAL_FFT, is where %s "
              "writes " % (name, writer))
    assert done.stderr.startswith(prefix), done.stderr
    assert done.stderr.endswith("(\"%s\"): a run never writes over a table another step makes, which a later start "
                                "reads; give EXPANDED_OUTER_VELOCITY_FILE another name\n" % name)
    assert contents(copy) == before
