"""A run never writes over or removes a file it takes from outside itself
(the input document, the mesh, the force files, an earlier run's files a
step reads), and no two of its outputs share a file: such a run is refused
before it removes anything, naming the file and both its parts, whichever
spelling names it. A file the run takes from outside that is no regular
file (a device, a FIFO) is refused at once instead of being read for ever."""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import Velostra

sys.dont_write_bytecode = True  # keep the source tree clean
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "tests"))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING_INPUT = "input_sample_3D_ring.json"
# A result of the preprocessing in both examples: an earlier run's copy must
# outlive a refused run.
EARLIER_RESULT = "boundary_faces.csv"

READS = "which this run reads, and "
NEVER = ", which this run writes: a run never writes over or removes a file it reads; give one of them another name"
SHARED = ", which this run writes: one file cannot hold two of a run's outputs; give one of them another name"


def vibration(directory, fft=None, outer_velocity=None):
    """The vibration example in directory, its order analysis and outer
    velocity settings updated."""
    copy_example(directory, SOURCE / "examples" / "vibration_sound")
    doc = json.loads((directory / "input.json").read_text())
    conditions = doc["13_Boundary_Conditions"]
    conditions["MOTOR_NVH_CIRCUMFERENTIAL_FFT"].update(fft or {})
    conditions["MOTOR_NVH_OUTER_VELOCITY"].update(outer_velocity or {})
    return doc, "input.json"


def ring(directory, mesh=None, mesh_format="ORMEL", element_order=1, post="ORMEL"):
    """The default example in directory, its mesh renamed to mesh."""
    copy_example(directory, SOURCE / "ThermalExample" / "ring")
    doc = json.loads((directory / RING_INPUT).read_text())
    if mesh is not None:
        (directory / "ring.orm").rename(directory / mesh)
        doc["10_1_Input_Files"].update({"INPUT_MESH_FILE": mesh_format, "MESH_FILE": mesh})
    doc["6_Gaussian_Integral_Point"]["ELEMENT_ORDER"] = element_order
    doc["10_2_Output_Files"]["POST_DATA_FILE"] = post
    return doc, RING_INPUT


def femap_ring(directory, name):
    """The ring's mesh as a FEMAP neutral file named name: the post mesh of
    a run with FEMAP output."""
    doc, document = ring(directory, post="FEMAP")
    (directory / document).write_text(json.dumps(doc))
    assert subprocess.run([MAIN, document, str(directory)], capture_output=True, timeout=120).returncode == 0
    (directory / "post_geom.neu").rename(directory / name)
    for left in directory.iterdir():
        if left.name not in (name, document, ".gitignore"):
            left.unlink()
    doc["10_1_Input_Files"].update({"INPUT_MESH_FILE": "FEMAP", "MESH_FILE": name})
    return doc, document


def vibration_forces_named(directory, name):
    """The vibration example in directory, its force file renamed to name."""
    doc, document = vibration(directory)
    (directory / "forces.orm").rename(directory / name)
    doc["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_FILE"] = name
    return doc, document


def linked(target):
    def make(directory):
        os.symlink(target, directory / "link.csv")
    return make


def hard_linked(target):
    def make(directory):
        os.link(directory / target, directory / "hard.csv")
    return make


# (id, set-up of the directory giving (document, its file name), the name the
# document is written under (None: its own), files that must keep their
# bytes, a step before the run, the reason).
CASES = [
    ("expanded velocity over the mesh", lambda d: vibration(d, {"EXPANDED_OUTER_VELOCITY_FILE": "ring.orm"}), None,
     ["ring.orm"], None,
     'the file "ring.orm" is both the mesh file, ' + READS + "EXPANDED_OUTER_VELOCITY_FILE of "
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT" + NEVER),
    ("expanded velocity over the document", lambda d: vibration(d, {"EXPANDED_OUTER_VELOCITY_FILE": "input.json"}),
     None, ["input.json"], None,
     'the file "input.json" is both the input document, ' + READS + "EXPANDED_OUTER_VELOCITY_FILE of "
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT" + NEVER),
    ("expanded velocity over the force file", lambda d: vibration(d, {"EXPANDED_OUTER_VELOCITY_FILE": "forces.orm"}),
     None, ["forces.orm"], None,
     'the file "forces.orm" is both FORCE_FILE of MOTOR_NVH_NODAL_FORCE, ' + READS + "EXPANDED_OUTER_VELOCITY_FILE "
     "of MOTOR_NVH_CIRCUMFERENTIAL_FFT" + NEVER),
    ("expanded velocity over the orders",
     lambda d: vibration(d, {"EXPANDED_OUTER_VELOCITY_FILE": "motor_nvh_circumferential_orders.csv"}), None, [], None,
     'the file "motor_nvh_circumferential_orders.csv" is both EXPANDED_OUTER_VELOCITY_FILE of '
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT and a result of MOTOR_NVH_CIRCUMFERENTIAL_FFT" + SHARED),
    ("a response read from a later link's result",
     lambda d: vibration(d, outer_velocity={"RESPONSE_FILE": "motor_nvh_circumferential_orders.csv"}), None, [], None,
     'the file "motor_nvh_circumferential_orders.csv" is both RESPONSE_FILE of MOTOR_NVH_OUTER_VELOCITY, ' + READS
     + "a result of MOTOR_NVH_CIRCUMFERENTIAL_FFT" + NEVER),
    ("the mesh spelled ./", lambda d: vibration(d, {"EXPANDED_OUTER_VELOCITY_FILE": "./ring.orm"}), None,
     ["ring.orm"], None,
     'the file "ring.orm" is both the mesh file, ' + READS + '(named "./ring.orm") EXPANDED_OUTER_VELOCITY_FILE of '
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT" + NEVER),
    ("the mesh through a link", lambda d: vibration(d, {"EXPANDED_OUTER_VELOCITY_FILE": "link.csv"}), None,
     ["ring.orm"], linked("ring.orm"),
     'the file "ring.orm" is both the mesh file, ' + READS + '(named "link.csv") EXPANDED_OUTER_VELOCITY_FILE of '
     "MOTOR_NVH_CIRCUMFERENTIAL_FFT" + NEVER),
    ("the forces through a hard link", lambda d: vibration(d, {"EXPANDED_OUTER_VELOCITY_FILE": "hard.csv"}), None,
     ["forces.orm"], hard_linked("forces.orm"),
     'the file "forces.orm" is both FORCE_FILE of MOTOR_NVH_NODAL_FORCE, ' + READS + '(named "hard.csv") '
     "EXPANDED_OUTER_VELOCITY_FILE of MOTOR_NVH_CIRCUMFERENTIAL_FFT" + NEVER),
    ("a mesh named thermal.orm", lambda d: ring(d, "thermal.orm"), None, ["thermal.orm"], None,
     'the file "thermal.orm" is both the mesh file, ' + READS + "a result of POST_PROCESSING" + NEVER),
    ("a mesh named output_thermal_file", lambda d: ring(d, "output_thermal_file"), None, ["output_thermal_file"],
     None, 'the file "output_thermal_file" is both the mesh file, ' + READS + "a result of POST_PROCESSING" + NEVER),
    ("a FEMAP mesh named thermal.neu", lambda d: femap_ring(d, "thermal.neu"), None, ["thermal.neu"], None,
     'the file "thermal.neu" is both the mesh file, ' + READS + "a result of POST_PROCESSING" + NEVER),
    ("a mesh named post_geom.orm", lambda d: ring(d, "post_geom.orm"), None, ["post_geom.orm"], None,
     'the file "post_geom.orm" is both the mesh file, ' + READS + "a result of PRE_PROCESSING" + NEVER),
    ("a mesh named post_geom.orm made second order", lambda d: ring(d, "post_geom.orm", element_order=2), None,
     ["post_geom.orm"], None,
     'the file "post_geom.orm" is both the mesh file, ' + READS + "a result of PRE_PROCESSING" + NEVER),
] + [
    (f"a mesh named {name}", lambda d, name=name: ring(d, name), None, [name], None,
     f'the file "{name}" is both the mesh file, ' + READS + "the run's log" + NEVER)
    for name in ("check", "output")
] + [
    ("a force file named check", lambda d: vibration_forces_named(d, "check"), None, ["check"], None,
     'the file "check" is both FORCE_FILE of MOTOR_NVH_NODAL_FORCE, ' + READS + "the run's log" + NEVER),
] + [
    (f"a document named {name}", ring, name, [name], None,
     f'the file "{name}" is both the input document, ' + READS + part + NEVER)
    for name, part in [("check", "the run's log"), ("output", "the run's log"),
                       ("solution", "a result of SOLVE_EQUATION"), ("RHS.mm", "a result of MAKE_SYSTEM_MATRICES"),
                       ("mesh.vtk", "a result of PRE_PROCESSING"),
                       ("thermal_global_heat_balance.csv", "a result of POST_PROCESSING")]
]


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_a_run_is_refused_before_it_touches_a_file_it_reads(tmp_path, case):
    _, set_up, document_name, kept, before, reason = case
    directory = tmp_path / "run"
    doc, document = set_up(directory)
    if document_name is not None:
        (directory / document).unlink()
        document = document_name
    (directory / document).write_text(json.dumps(doc, indent=1))
    if before is not None:
        before(directory)
    (directory / EARLIER_RESULT).write_text("an earlier run's result\n")
    kept = {name: (directory / name).read_bytes() for name in kept + [document, EARLIER_RESULT]}
    done = subprocess.run([MAIN, document, str(directory)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 255, done.stderr
    assert done.stderr == "ERROR: " + reason + "\n"
    assert {name: (directory / name).read_bytes() for name in kept} == kept
    # A document of a log's name is refused before the logs; a log of the
    # name of a file the run reads is never opened.
    if "check" not in kept and document != "output":
        assert reason in (directory / "check").read_text()


def test_the_module_refuses_a_document_named_as_a_log(tmp_path):
    directory = tmp_path / "run"
    doc, _ = ring(directory)
    (directory / "output").write_text(json.dumps(doc))
    text = (directory / "output").read_bytes()
    record = Velostra.run_file("output", str(directory))
    assert record["success"] is False and record["error_code"] == 2
    assert record["message"] == (f'ERROR: the file "{directory / "output"}" is both the input document, ' + READS
                                 + "(named \"output\") the run's log" + NEVER)
    assert (directory / "output").read_bytes() == text and not (directory / "check").exists()


def test_the_module_keeps_a_mesh_named_as_a_log(tmp_path):
    directory = tmp_path / "run"
    doc, document = ring(directory, "check")
    (directory / document).write_text(json.dumps(doc))
    mesh = (directory / "check").read_bytes()
    record = Velostra.run_file(document, str(directory))
    assert record["success"] is False and record["error_code"] == 2
    assert record["message"] == ('ERROR: the file "check" is both the mesh file, ' + READS + "the run's log" + NEVER)
    assert (directory / "check").read_bytes() == mesh


def fifo(directory, name):
    os.mkfifo(directory / name)
    return name


# (id, set-up giving the document and the name of the file that is no
# regular file, and the reason after the name).
IRREGULAR = [
    ("a mesh that is a device", lambda d: ring(d, None), "/dev/zero", "the mesh file",
     "cannot be read: it is a character device, not a regular file; a run reads its files whole"),
    ("a mesh that is a FIFO", lambda d: ring(d, None), "fifo", "the mesh file",
     "cannot be read: it is a FIFO, not a regular file; a run reads its files whole"),
    ("a force file that is a FIFO", lambda d: vibration(d), "fifo", "FORCE_FILE of MOTOR_NVH_NODAL_FORCE",
     "cannot be read: it is a FIFO, not a regular file; a run reads its files whole"),
]


@pytest.mark.parametrize("case", IRREGULAR, ids=[c[0] for c in IRREGULAR])
def test_a_file_that_is_no_regular_file_is_refused_at_once(tmp_path, case):
    _, set_up, name, part, reason = case
    directory = tmp_path / "run"
    doc, document = set_up(directory)
    if name == "fifo":
        fifo(directory, name)
    if part == "the mesh file":
        doc["10_1_Input_Files"]["MESH_FILE"] = name
    else:
        doc["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_FILE"] = name
    (directory / document).write_text(json.dumps(doc))
    (directory / EARLIER_RESULT).write_text("an earlier run's result\n")
    done = subprocess.run([MAIN, document, str(directory)], capture_output=True, text=True, timeout=20)
    assert done.returncode == 255
    assert done.stderr == f'ERROR: "{name}", {part}, {reason}\n'
    assert (directory / EARLIER_RESULT).exists()


@pytest.mark.parametrize("name", ["/dev/zero", "fifo"])
def test_a_document_that_is_no_regular_file_is_refused_at_once(tmp_path, name):
    if name == "fifo":
        fifo(tmp_path, name)
    done = subprocess.run([MAIN, name, str(tmp_path)], capture_output=True, text=True, timeout=20)
    assert done.returncode == 255
    kind = "a character device" if name == "/dev/zero" else "a FIFO"
    assert done.stderr == f'ERROR: the input document "{name}" cannot be opened: it is {kind}, not a regular file\n'

