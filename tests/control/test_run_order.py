"""A run opens every file it takes from outside itself before it removes or
writes anything: a mistyped mesh or force file ends the run while every
earlier result is still where it was, byte for byte, and a file an output
key names outside the run's folder is left alone. A run whose logs cannot
be created fails (exit 255, the reason on standard error) before anything
else is written. Each case runs through `main` and through the module."""
import hashlib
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
VIBRATION = SOURCE / "examples" / "vibration_sound"
RING = SOURCE / "ThermalExample" / "ring"
RING_INPUT = "input_sample_3D_ring.json"
# The run's report of itself, written by every run, failed or not.
LOGS = {"check", "output", ".velostra.lock"}
VICTIM = "../victim_dir/data.txt"

CAN_MOUNT = os.geteuid() == 0 and shutil.which("unshare") is not None
needs_mount = pytest.mark.skipif(not CAN_MOUNT, reason="needs root and unshare for a private mount")


def digests(directory):
    """{name: sha256} of every file in directory but the logs."""
    return {p.name: hashlib.sha256(p.read_bytes()).hexdigest() for p in sorted(directory.iterdir())
            if p.is_file() and p.name not in LOGS}


@pytest.fixture(scope="module")
def whole_run(tmp_path_factory):
    """A whole run of the vibration example: the folder the cases copy."""
    directory = tmp_path_factory.mktemp("whole") / "run"
    copy_example(directory, VIBRATION)
    done = subprocess.run([MAIN, "input.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    assert len(digests(directory)) > 30  # the chain's tables, the modes, the system
    return directory


def mistyped_mesh(document):
    document["10_1_Input_Files"]["MESH_FILE"] = "rng.orm"
    return 'ERROR: the mesh file "rng.orm" cannot be opened: No such file or directory'


def mistyped_force_file(document):
    document["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_FILE"] = "forcs.orm"
    return "forcs.orm"


def mesh_without_reader(document):
    document["10_1_Input_Files"]["INPUT_MESH_FILE"] = "ABAQUS"
    return "ERROR: INPUT_MESH_FILE"


BROKEN = [mistyped_mesh, mistyped_force_file, mesh_without_reader]


def with_victim_key(document):
    """An output key naming a file outside the run's folder."""
    document["13_Boundary_Conditions"]["MOTOR_NVH_CIRCUMFERENTIAL_FFT"].update(
        {"WRITE_EXPANDED_OUTER_VELOCITY": 1, "EXPANDED_OUTER_VELOCITY_FILE": VICTIM})


def through_main(directory, document):
    (directory / "broken.json").write_text(json.dumps(document, indent=1))
    done = subprocess.run([MAIN, "broken.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 255, done.stderr
    return done.stderr


def through_module(directory, document):
    record = Velostra.run(document, str(directory))
    assert record["success"] is False
    return record["message"]


ENTRIES = {"main": through_main, "module": through_module}


@pytest.mark.parametrize("entry", ENTRIES)
@pytest.mark.parametrize("broken", BROKEN, ids=lambda b: b.__name__)
@pytest.mark.parametrize("victim", [False, True], ids=["", "output_key_outside"])
def test_a_run_refused_on_its_inputs_removes_and_writes_nothing(tmp_path, whole_run, entry, broken, victim):
    directory = tmp_path / "run"
    shutil.copytree(whole_run, directory)
    (tmp_path / "victim_dir").mkdir()
    (tmp_path / "victim_dir" / "data.txt").write_text("the user's data\n")
    before = digests(directory)
    document = json.loads((directory / "input.json").read_text())
    if victim:
        with_victim_key(document)
    reason = broken(document)
    said = ENTRIES[entry](directory, document)
    assert reason in said
    after = digests(directory)
    # The copies of the document the run was given are the only new files.
    for given in ("broken.json", "_velostra_input.json"):
        after.pop(given, None)
    assert after == before
    assert (tmp_path / "victim_dir" / "data.txt").read_text() == "the user's data\n"
    assert reason in (directory / "check").read_text()


def read_only_logs(tmp_path):
    """A ring run whose working directory is read-only and whose document
    lies in a writable folder beside it."""
    logs = tmp_path / "logs"
    logs.mkdir()
    files = tmp_path / "files"
    files.mkdir()
    shutil.copy(RING / "ring.orm", files)
    shutil.copy(RING / RING_INPUT, files)
    return logs, files


def in_read_only(directory, command):
    script = f"mount --bind -o ro '{directory}' '{directory}' && exec " + " ".join(f"'{c}'" for c in command)
    return ["unshare", "-m", "sh", "-c", script]


@needs_mount
def test_a_run_whose_logs_cannot_be_created_fails_before_writing_anything(tmp_path):
    logs, files = read_only_logs(tmp_path)
    shipped = sorted(p.name for p in files.iterdir())
    done = subprocess.run(in_read_only(logs, [MAIN, str(files / RING_INPUT), str(logs)]), capture_output=True,
                          text=True, timeout=120)
    assert done.returncode == 255, done.stderr
    assert f'ERROR: the log "{logs}/check" cannot be created: Read-only file system' in done.stderr
    assert sorted(p.name for p in files.iterdir() if p.name != ".velostra.lock") == shipped
    assert list(logs.iterdir()) == []

    code = ("import json, os, sys, Velostra; os.chdir(sys.argv[1]); "
            "print(json.dumps(Velostra.run_file(sys.argv[2], sys.argv[1])))")
    done = subprocess.run(in_read_only(logs, [sys.executable, "-c", code, str(logs), str(files / RING_INPUT)]),
                          capture_output=True, text=True, timeout=120, env=os.environ)
    record = json.loads(done.stdout.strip().splitlines()[-1])
    assert record["success"] is False
    assert record["message"].startswith(f'ERROR: the log "{logs}/check" cannot be created: Read-only file system')
    assert sorted(p.name for p in files.iterdir() if p.name != ".velostra.lock") == shipped
    assert list(logs.iterdir()) == []
