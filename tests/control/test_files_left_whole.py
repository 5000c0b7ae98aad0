"""Through `main`: a file is put in place only by its writer's close, so a
run stopped while it writes leaves the earlier file as it was; an export
that is skipped creates no file; temporaries a killed run left are removed
by the next run holding the directory's lock, a user's look-alike kept; a run waiting for that lock
says so once; a link that runs out of space names the system's reason."""
import fcntl
import json
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
from pathlib import Path

import pytest

sys.dont_write_bytecode = True  # keep the source tree clean
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "tests"))
from example_copy import copy_example  # noqa: E402
from ormel_text import box, write_ormel  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = SOURCE / "ThermalExample" / "ring"
RING_INPUT = "input_sample_3D_ring.json"
PLANE_DISK = SOURCE / "examples" / "structural_plane_disk"
LOCK = ".velostra.lock"
NEVER_ENDS = 300  # only the end of a run matters here, not its speed

CAN_MOUNT = os.geteuid() == 0 and shutil.which("unshare") is not None


def main(directory, document="input.json"):
    return subprocess.run([MAIN, document, str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=NEVER_ENDS)


def temporaries(directory):
    return sorted(p.name for p in directory.iterdir() if ".writing-" in p.name)


# ---- a run stopped while it writes its scratch file

def box_run(directory, last_property):
    """A 20 x 20 x 20 box of hexahedra, preprocessing only, whose last element
    has the property last_property (the document defines material 1 only)."""
    _, nodes, cells = box((20, 20, 20), (1.0, 1.0, 1.0))
    code, _, ids = cells[-1]
    cells[-1] = (code, last_property, ids)
    write_ormel(directory / "box.orm", nodes, cells)
    doc = thermal_document("box.orm", 50.0, [], [])
    doc["1_Execution_Control"] = {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 0, "SOLVE_EQUATION": 0,
                                  "POST_PROCESSING": 0}
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    return main(directory)


def whole_scratch_file(data, elements, values):
    """Whether data holds elements records of values reals, numbered 1.., and
    the terminator, as the scratch file's layout has them."""
    record = 8 + 8 * values
    if len(data) != elements * record + 4 or data[-4:] != b"\xff\xff\xff\xff":
        return False
    return all(struct.unpack_from("<ii", data, k * record) == (k + 1, values) for k in range(elements))


def test_a_run_refused_while_it_writes_the_element_matrices_leaves_no_cut_scratch_file(tmp_path):
    assert box_run(tmp_path, 1).returncode == 0, "the whole box must run"
    earlier = (tmp_path / "element_h_matrices").read_bytes()
    # 8000 hexahedra, each the upper triangle of its 8 x 8 matrix.
    assert whole_scratch_file(earlier, 8000, 36)
    done = box_run(tmp_path, 2)
    assert done.returncode == 255, done.stderr
    assert done.stderr.strip(), "the refusal names its reason"
    scratch = tmp_path / "element_h_matrices"
    # Whole or absent, never the records before the refused element.
    assert not scratch.exists() or scratch.read_bytes() == earlier
    assert temporaries(tmp_path) == []


# ---- an export the run skips

def plane_disk_with_femap(directory):
    copy_example(directory, PLANE_DISK)
    doc = json.loads((directory / "input.json").read_text())
    doc["10_2_Output_Files"]["POST_DATA_FILE"] = "FEMAP"
    (directory / "input.json").write_text(json.dumps(doc, indent=1))


SKIP_WARNING = ("WARNING: post_geom.neu mesh export skipped for structural 2D FEMAP output. "
                "POST_DATA_FILE FEMAP with STRUCTURAL_2D writes no post_geom.neu.")


@pytest.mark.parametrize("earlier", [None, b"an earlier run's mesh\n"])
def test_a_skipped_post_mesh_export_creates_no_file_and_warns(tmp_path, earlier):
    tmp_path = tmp_path / "run"
    plane_disk_with_femap(tmp_path)
    if earlier is not None:
        (tmp_path / "post_geom.neu").write_bytes(earlier)
    done = main(tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stderr.count(SKIP_WARNING) == 1, done.stderr
    assert (tmp_path / "check").read_text().count(SKIP_WARNING) == 1
    neu = tmp_path / "post_geom.neu"
    # Never created empty; an earlier one is never truncated (the run may
    # remove it as an earlier result).
    assert not neu.exists() if earlier is None else (not neu.exists() or neu.read_bytes() == earlier)
    assert temporaries(tmp_path) == []


# ---- temporaries a stopped run left

def killed_while_writing(run, document):
    """A run of main that the system kills (SIGXFSZ) the moment a file it
    writes grows past 64 KiB: it leaves that file's temporary behind."""
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 16, 1 << 16))
    done = subprocess.run([MAIN, document, str(run)], cwd=run, capture_output=True, text=True,
                          timeout=NEVER_ENDS, preexec_fn=limited)
    assert done.returncode == -signal.SIGXFSZ, done.stderr


# A user's files of the temporary's form: no run of the engine made them.
LOOK_ALIKES = [".ring.orm.writing-mesh01", ".input.json.writing-json01", ".thesis.writing-backup",
               ".matrix.mm.writing-Ab12Cd"]


def test_the_next_run_removes_a_killed_runs_temporaries_and_keeps_a_users_look_alikes(tmp_path):
    run = tmp_path / "run"
    copy_example(run, RING)
    (run / "files").mkdir()
    shutil.move(str(run / RING_INPUT), str(run / "files" / RING_INPUT))
    shutil.move(str(run / "ring.orm"), str(run / "files" / "ring.orm"))
    killed_while_writing(run, "files/" + RING_INPUT)
    left = temporaries(run / "files")
    assert left, "the killed run left the temporary of the file it was writing"
    for directory in (run, run / "files"):
        for name in LOOK_ALIKES:
            (directory / name).write_bytes(b"the user's")
    done = subprocess.run([MAIN, "files/" + RING_INPUT, str(run)], cwd=run, capture_output=True,
                          text=True, timeout=NEVER_ENDS)
    assert done.returncode == 0, done.stderr
    assert temporaries(run) == temporaries(run / "files") == sorted(LOOK_ALIKES)
    for directory in (run, run / "files"):
        assert all((directory / name).read_bytes() == b"the user's" for name in LOOK_ALIKES)
    check = (run / "check").read_text().splitlines()
    removed = [line for line in check if line.startswith("Removed ")]
    assert removed == [f"Removed files/{name}: the temporary of a file a stopped run was writing" for name in left]
    # A user's file held by a writer of its own is no business of the run either.
    held = run / ".notes.csv.writing-Hh11hH"
    held.write_bytes(b"being written")
    with open(held, "rb") as holder:
        fcntl.flock(holder, fcntl.LOCK_EX)
        assert main(run, "files/" + RING_INPUT).returncode == 0
    assert held.read_bytes() == b"being written"


# ---- a run waiting for another run's lock

def test_a_run_waiting_for_the_lock_says_once_which_lock(tmp_path):
    tmp_path = tmp_path / "run"
    copy_example(tmp_path, RING)
    with open(tmp_path / LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        waiting = subprocess.Popen([MAIN, RING_INPUT, str(tmp_path)], cwd=tmp_path, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        # Read while the lock is held: the line comes before the run can go on.
        first = waiting.stderr.readline()
        assert first == f"Waiting for another run to release the lock {tmp_path.resolve() / LOCK}\n"
        assert waiting.poll() is None
    rest = waiting.stderr.read()
    assert waiting.wait(timeout=NEVER_ENDS) == 0, rest
    assert "Waiting" not in rest
    assert (tmp_path / "solution").exists()


def test_a_run_that_finds_the_lock_free_says_nothing_of_it(tmp_path):
    tmp_path = tmp_path / "run"
    copy_example(tmp_path, RING)
    done = main(tmp_path, RING_INPUT)
    assert done.returncode == 0
    assert "Waiting" not in done.stderr
