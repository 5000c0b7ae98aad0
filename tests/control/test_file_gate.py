"""Every file of a run passes one gate: nothing the run reads is written,
truncated or removed, by any name (a step's output, a log, the lock, the
Python API's copy of the document); a file that is there as a FIFO or a
device is refused at once instead of being read for ever; a file is written
whole or not at all, and no fingerprint vouches for one that was not.
The cases the issue names are a table; the rest is generated from what the
runs themselves write and read."""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

import pytest

import Velostra

sys.dont_write_bytecode = True  # keep the source tree clean
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "tests"))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = SOURCE / "ThermalExample" / "ring"
RING_INPUT = "input_sample_3D_ring.json"
VIBRATION = SOURCE / "examples" / "vibration_sound"
PORT = SOURCE / "examples" / "thermal_network_port"
LOGS = ["check", "output"]
LOCK = ".velostra.lock"
# Long enough for any refused run on a loaded machine; a run that blocks on
# a FIFO never ends, so only the end matters, not its speed.
NEVER_ENDS = 120


def main(directory, document, timeout=NEVER_ENDS):
    return subprocess.run([MAIN, document, str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=timeout)


def digest(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def vibration(directory):
    copy_example(directory, VIBRATION)
    return json.loads((directory / "input.json").read_text())


def whole_run_names(tmp_path_factory, example, document):
    """The names a whole run of the example writes: every file it leaves
    that the example does not ship, the logs and the lock included."""
    directory = tmp_path_factory.mktemp("whole")
    copy_example(directory / "run", example)
    shipped = {p.name for p in (directory / "run").iterdir()}
    assert main(directory / "run", document).returncode == 0
    return sorted(p.name for p in (directory / "run").iterdir() if p.name not in shipped)


@pytest.fixture(scope="module")
def vibration_writes(tmp_path_factory):
    return whole_run_names(tmp_path_factory, VIBRATION, "input.json")


@pytest.fixture(scope="module")
def ring_writes(tmp_path_factory):
    return whole_run_names(tmp_path_factory, RING, RING_INPUT)


def assert_refused_and_kept(done, directory, name, before):
    assert done.returncode == 255, done.stdout + done.stderr
    assert f'"{name}"' in done.stderr, done.stderr
    assert digest(directory / name) == before


# ---- generated: every key that names a file the run reads, against every
# name the run writes

def test_a_mesh_named_as_any_file_the_run_writes_is_refused_and_kept(tmp_path, ring_writes):
    assert set(LOGS) | {LOCK, "solution", "system_fingerprint"} <= set(ring_writes)
    for name in ring_writes:
        directory = tmp_path / name.replace(".", "_")
        copy_example(directory, RING)
        doc = json.loads((directory / RING_INPUT).read_text())
        (directory / "ring.orm").rename(directory / name)
        doc["10_1_Input_Files"]["MESH_FILE"] = name
        (directory / RING_INPUT).write_text(json.dumps(doc))
        before = digest(directory / name)
        assert_refused_and_kept(main(directory, RING_INPUT), directory, name, before)


def test_a_force_file_named_as_any_file_the_run_writes_is_refused_and_kept(tmp_path, vibration_writes):
    # The twelve names of pre-processing and the system build among them.
    assert {"RHS.mm", "boundary_faces.csv", "boundary_faces.vtk", "element_h_matrices", "load_vector",
            "mass_matrix", "matrix.mm", "mesh.vtk", "post_geom.orm", "system_fingerprint",
            "system_matrices"} <= set(vibration_writes)
    for name in vibration_writes:
        directory = tmp_path / name.replace(".", "_")
        doc = vibration(directory)
        (directory / "forces.orm").rename(directory / name)
        doc["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["FORCE_FILE"] = name
        (directory / "input.json").write_text(json.dumps(doc))
        before = digest(directory / name)
        assert_refused_and_kept(main(directory, "input.json"), directory, name, before)


def test_python_document_named_as_any_file_the_run_writes_is_refused_and_kept(tmp_path, ring_writes):
    for name in ring_writes:
        if name in LOGS or name == LOCK:
            continue  # a log or the lock: the document is refused before either opens (test_run_file_roles)
        directory = tmp_path / name.replace(".", "_")
        copy_example(directory, RING)
        (directory / RING_INPUT).rename(directory / name)
        before = digest(directory / name)
        result = Velostra.run_file(name, str(directory))
        assert result["success"] is False
        assert f'"{name}"' in result["message"]
        assert digest(directory / name) == before


# The chain: each key a link reads, in a run started at that link (or, for
# the tooth mapping's force file, the whole run with a tooth), against every
# name that run writes. Started at a link, nothing of this run writes the
# key's table before the link reads it, so every such name is a clash: a
# name a step writes that the link does not take as its table. The system
# build stays on: its names and pre-processing's are among the run's.
LINKS = ["STRUCTURAL_MODAL", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY",
         "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION"]
FORCE_LINKS = ["MOTOR_NVH_NODAL_FORCE", "TOOTH_FORCE_MAPPING"]
# start id: the links switched off (the force mappings of the run stay as they are).
STARTS = {
    "whole": [],
    "response, forces mapped": LINKS[:1],
    "response": LINKS[:1] + FORCE_LINKS,
    "outer velocity": LINKS[:2] + FORCE_LINKS,
    "orders": LINKS[:3] + FORCE_LINKS,
    "radiation": LINKS[:4] + FORCE_LINKS,
}
# start, block, key
CHAIN_READS = [
    ("whole", "TOOTH_FORCE_MAPPING", "FORCE_FILE"),
    ("response, forces mapped", "MOTOR_NVH_FREQUENCY_RESPONSE", "MODAL_FREQUENCY_FILE"),
    ("response, forces mapped", "MOTOR_NVH_FREQUENCY_RESPONSE", "MODAL_MODE_FILE"),
    ("response", "MOTOR_NVH_FREQUENCY_RESPONSE", "MODAL_FREQUENCY_FILE"),
    ("response", "MOTOR_NVH_FREQUENCY_RESPONSE", "MODAL_MODE_FILE"),
    ("response", "MOTOR_NVH_FREQUENCY_RESPONSE", "REDUCED_FORCE_FILE"),
    ("outer velocity", "MOTOR_NVH_OUTER_VELOCITY", "RESPONSE_FILE"),
    ("orders", "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "OUTER_VELOCITY_FILE"),
    ("radiation", "MOTOR_NVH_ACOUSTIC_RADIATION", "ORDER_SPECTRUM_FILE"),
    ("radiation", "MOTOR_NVH_ACOUSTIC_RADIATION", "OUTER_VELOCITY_FILE"),
]


def with_a_tooth(directory, switched_off=()):
    """The example's document in directory with one tooth's forces, the links switched_off off."""
    doc = json.loads((VIBRATION / "input.json").read_text())
    (directory / "teeth.csv").write_text("frequency,tooth,fr_re,fr_im,ft_re,ft_im\n200,1,1,0,0.5,0\n")
    doc["13_Boundary_Conditions"]["TOOTH_FORCE_MAPPING"] = {
        "ENABLED": 1, "FORCE_FILE": "teeth.csv", "TEETH": [{"TOOTH_ID": 1, "SMAT_ID": 1, "ANGLE_RAD": 0}]}
    for link in switched_off:
        doc["13_Boundary_Conditions"].setdefault(link, {})["ENABLED"] = 0
    (directory / "input.json").write_text(json.dumps(doc))
    return doc


@pytest.fixture(scope="module")
def started_run_writes(tmp_path_factory):
    """For each start, the names its run writes: after a whole run, every
    file the started run puts in place anew (a write renames a new file
    into place: another inode, or a freed one with a later time), the logs
    and the lock included."""
    names = {}
    for start, switched_off in STARTS.items():
        directory = tmp_path_factory.mktemp("started") / "run"
        copy_example(directory, VIBRATION)
        with_a_tooth(directory)
        assert main(directory, "input.json").returncode == 0
        with_a_tooth(directory, switched_off)
        placed = {p.name: (p.stat().st_ino, p.stat().st_mtime_ns) for p in directory.iterdir()}
        done = main(directory, "input.json")
        assert done.returncode == 0, done.stderr
        names[start] = sorted({p.name for p in directory.iterdir()
                               if placed.get(p.name) != (p.stat().st_ino, p.stat().st_mtime_ns)}
                              | set(LOGS) | {LOCK})
    return names


def file_bytes(directory):
    return {p.name: digest(p) for p in directory.iterdir() if p.is_file() and p.name not in LOGS + [LOCK]}


@pytest.mark.parametrize("start, link, key", CHAIN_READS, ids=[f"{c[0]}-{c[2]}" for c in CHAIN_READS])
def test_a_file_a_link_reads_named_as_any_file_its_run_writes_is_refused_and_kept(tmp_path, started_run_writes,
                                                                                  start, link, key):
    names = started_run_writes[start]
    # The force links' and the system build's names among them where they run.
    assert {"mesh.vtk", "system_fingerprint"} <= set(names)
    if "TOOTH_FORCE_MAPPING" not in STARTS[start]:
        assert {"tooth_force_reduced_vectors.csv", "motor_nvh_nodal_force_reduced_vectors.csv"} <= set(names)
    for name in names:
        directory = tmp_path / name.replace(".", "_")
        copy_example(directory, VIBRATION)
        doc = with_a_tooth(directory, STARTS[start])
        (directory / name).write_text("the user's own table\n")
        doc["13_Boundary_Conditions"][link][key] = name
        (directory / "input.json").write_text(json.dumps(doc))
        before = file_bytes(directory) | {name: digest(directory / name)}
        done = main(directory, "input.json")
        assert done.returncode == 255, (name, done.stdout + done.stderr)
        assert f'"{name}" is both {key} of {link}, which this run reads,' in done.stderr, (name, done.stderr)
        assert "which this run writes" in done.stderr, (name, done.stderr)
        assert file_bytes(directory) | {name: digest(directory / name)} == before, name


@pytest.mark.parametrize("as_link", [False, True])
def test_velostra_run_never_writes_its_document_over_a_file_the_document_names(tmp_path, as_link):
    tmp_path = tmp_path / "run"
    copy_example(tmp_path, RING)
    doc = json.loads((tmp_path / RING_INPUT).read_text())
    if as_link:
        os.symlink("ring.orm", tmp_path / "_velostra_input.json")
    else:
        (tmp_path / "ring.orm").rename(tmp_path / "_velostra_input.json")
    doc["10_1_Input_Files"]["MESH_FILE"] = "_velostra_input.json"
    before = digest(tmp_path / "_velostra_input.json")
    result = Velostra.run(doc, str(tmp_path))
    assert result["success"] is False
    assert result["message"] == (
        'ERROR: the file "_velostra_input.json" is both 10_1_Input_Files/MESH_FILE, which this run reads, and '
        'the input document Velostra.run writes, which this run writes: a run never writes over or removes a '
        'file it reads; give one of them another name')
    assert digest(tmp_path / "_velostra_input.json") == before
    assert (tmp_path / "_velostra_input.json").is_symlink() == as_link


# ---- the table of the cases the issue names

def port_mesh_named_check(directory):
    copy_example(directory, PORT)
    doc = json.loads((directory / "input.json").read_text())
    (directory / "bar.orm").rename(directory / "check")
    doc["10_1_Input_Files"]["MESH_FILE"] = "check"
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"] = "20 W/mK"
    (directory / "input.json").write_text(json.dumps(doc))


def test_a_document_refused_while_read_never_empties_a_mesh_named_check(tmp_path):
    port_mesh_named_check(tmp_path / "main")
    before = digest(tmp_path / "main" / "check")
    done = main(tmp_path / "main", "input.json")
    assert done.returncode == 255
    assert "CONDUCTIVITY" in done.stderr
    assert digest(tmp_path / "main" / "check") == before
    port_mesh_named_check(tmp_path / "python")
    result = Velostra.run_file("input.json", str(tmp_path / "python"))
    assert result["success"] is False and "CONDUCTIVITY" in result["message"]
    assert digest(tmp_path / "python" / "check") == before


def test_a_fifo_named_check_in_the_working_directory_is_refused(tmp_path):
    tmp_path = tmp_path / "run"
    copy_example(tmp_path, RING)
    os.mkfifo(tmp_path / "check")
    done = main(tmp_path, RING_INPUT)
    assert done.returncode == 255
    assert done.stderr.splitlines()[-1] == (
        'ERROR: "check", the run\'s log, cannot be created: it is a FIFO, not a regular file; a log is created '
        'anew as a regular file')
    assert (tmp_path / "check").is_fifo()


def test_runs_whose_files_share_a_directory_take_turns_from_two_working_directories(tmp_path):
    import fcntl
    files = tmp_path / "files"
    copy_example(files, RING)
    (tmp_path / "elsewhere").mkdir()
    with open(files / LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        waiting = subprocess.Popen([MAIN, str(files / RING_INPUT), str(tmp_path / "elsewhere")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(1.0)  # not a measure of speed: the run must still be waiting for the lock
        assert waiting.poll() is None
        assert not (files / "solution").exists()
    assert waiting.wait(timeout=NEVER_ENDS) == 0
    assert (files / "solution").exists()


# ---- generated: every file a run reads as a FIFO and as a link to /dev/zero

def started_later_vibration(directory):
    """The vibration chain run whole, then started at the outer velocity."""
    doc = vibration(directory)
    assert main(directory, "input.json").returncode == 0
    links = doc["13_Boundary_Conditions"]
    for link in ("MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE"):
        links[link]["ENABLED"] = 0
    (directory / "input.json").write_text(json.dumps(doc))
    return "input.json"


def post_only_ring(directory):
    copy_example(directory, RING)
    assert main(directory, RING_INPUT).returncode == 0
    doc = json.loads((directory / RING_INPUT).read_text())
    doc["1_Execution_Control"].update(MAKE_SYSTEM_MATRICES=0, SOLVE_EQUATION=0)
    (directory / RING_INPUT).write_text(json.dumps(doc))
    return RING_INPUT


def whole_ring(directory):
    copy_example(directory, RING)
    assert main(directory, RING_INPUT).returncode == 0
    return RING_INPUT


@pytest.mark.parametrize("setup", [whole_ring, post_only_ring, started_later_vibration])
@pytest.mark.parametrize("kind", ["fifo", "/dev/zero"])
def test_any_file_there_as_a_fifo_or_a_device_is_refused_or_left_unread(tmp_path, setup, kind):
    template = tmp_path / "template"
    document = setup(template)
    names = sorted(p.name for p in template.iterdir() if p.is_file() and p.name not in LOGS + [LOCK])
    # Fingerprints and the document's own files among them.
    assert {document, "system_fingerprint"} <= set(names)
    for name in names:
        directory = tmp_path / ("case_" + name.replace(".", "_"))
        shutil.copytree(template, directory)
        (directory / name).unlink()
        if kind == "fifo":
            os.mkfifo(directory / name)
        else:
            os.symlink("/dev/zero", directory / name)
        done = main(directory, document)  # a run blocked on the file would never end
        if done.returncode == 0:
            # Not read: an earlier result the run replaced, or a file it did not need.
            path = directory / name
            assert not path.exists() or path.is_file() or path.is_fifo() or path.is_symlink(), name
        else:
            assert done.returncode == 255, name
            assert ("not a regular file" in done.stderr or "no regular file" in done.stderr
                    or "is not a regular file" in done.stderr), (name, done.stderr)


# ---- a full disk: nothing torn, nothing vouched for that is not whole

def mount_small_disk(directory, size_kib):
    directory.mkdir()
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_kib}k", "tmpfs", str(directory)],
                          capture_output=True)
    return done.returncode == 0


def vouched(fingerprint):
    return {line.split()[1]: line.split()[2] for line in fingerprint.read_text().splitlines()
            if line.startswith("file ")}


def test_a_full_disk_during_any_write_leaves_no_torn_file_and_no_fingerprint_of_one(tmp_path):
    example = SOURCE / "examples" / "modal_ring"
    whole = tmp_path / "whole"
    copy_example(whole, example)
    shipped = {p.name for p in whole.iterdir()}
    assert main(whole, "input.json").returncode == 0
    results = {p.name: p.read_bytes() for p in whole.iterdir() if p.name not in shipped and p.is_file()}
    size = sum(len(b) for b in results.values()) + sum((example / n).stat().st_size for n in shipped
                                                      if (example / n).is_file())
    failed = 0
    for step in range(1, 9):
        disk = tmp_path / f"disk{step}"
        if not mount_small_disk(disk, max(64, size * step // 8 // 1024)):
            pytest.skip("no tmpfs can be mounted here")
        try:
            for name in shipped:
                if (example / name).is_file():
                    shutil.copy(example / name, disk / name)
            done = main(disk, "input.json")
            if done.returncode != 0:
                failed += 1
                assert "No space left on device" in done.stderr, done.stderr
                assert "completed" not in (disk / "check").read_text().splitlines()[-1]
            for path in disk.iterdir():
                if path.name in shipped or path.name in LOGS + [LOCK]:
                    continue
                # Whole or absent: the bytes of the whole run, never a cut copy or a temporary name.
                assert path.name in results, path.name
                if not path.name.endswith("fingerprint"):
                    assert path.read_bytes() == results[path.name], path.name
            for fingerprint in disk.glob("*_fingerprint"):
                for name, sha in vouched(fingerprint).items():
                    assert (disk / name).exists() and digest(disk / name) == sha, (fingerprint.name, name)
        finally:
            subprocess.run(["umount", "-l", str(disk)])
    assert failed > 0  # some of the disks were too small for the run
