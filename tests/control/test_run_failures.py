"""Runs that cannot do their work end as failures (exit 255 from `main`, the
reason on standard error, a failed record from the module) and leave no
earlier run's results looking like their own: a read-only run directory, a
full disk, a scratch file on a device or removed between phases, a failed
run after a good one. Two processes in one directory take turns."""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import Velostra

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.environ["VELOSTRA_SOURCE_DIR"], "tests"))
from system_files import vouch_for  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"

# Every file a full ring run writes (logs aside).
RING_RESULTS = [
    "element_h_matrices", "boundary_faces.csv", "boundary_faces.vtk", "mesh.vtk", "post_geom.orm",
    "system_matrices", "load_vector", "matrix.mm", "RHS.mm", "solution", "solution.mm",
    "output_thermal_file", "thermal_result.vtk", "boundary_heat_flux.csv",
    "boundary_heat_flux_by_group.csv", "thermal_fem_volume_heat.csv",
    "thermal_fem_boundary_heat.csv", "thermal_global_heat_balance.csv", "thermal.orm",
]

# What preprocessing writes besides its scratch file.
PREPROCESS_RESULTS = ["boundary_faces.csv", "boundary_faces.vtk", "mesh.vtk", "post_geom.orm"]

# A private mount namespace lets a test make a directory read-only or give it
# a tiny disk of its own; it needs root (as CI runs) and unshare.
CAN_MOUNT = os.geteuid() == 0 and shutil.which("unshare") is not None
needs_mount = pytest.mark.skipif(not CAN_MOUNT, reason="needs root and unshare for a private mount")


def ring_copy(directory, switches=None, conductivity=None):
    directory.mkdir(parents=True, exist_ok=True)
    shutil.copy(RING / "ring.orm", directory / "ring.orm")
    document = json.loads((RING / INPUT).read_text())
    if switches is not None:
        document["1_Execution_Control"] = dict(
            zip(["PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "POST_PROCESSING"], switches))
    if conductivity is not None:
        document["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"][
            "CONDUCTIVITY"] = conductivity
    (directory / INPUT).write_text(json.dumps(document, indent=1))
    return directory


def run_main(directory, prefix=()):
    return subprocess.run([*prefix, MAIN, INPUT, str(directory)], capture_output=True, text=True,
                          timeout=120)


def in_namespace(mount_command, command):
    """command run in a private mount namespace after mount_command."""
    script = mount_command + " && exec " + " ".join(f"'{c}'" for c in command)
    return ["unshare", "-m", "sh", "-c", script]


def module_run(directory, prefix=()):
    """The module's record of a run, from a separate process (which may sit
    in a mount namespace of its own)."""
    code = ("import json, sys, Velostra; "
            f"print(json.dumps(Velostra.run_file({str(directory / INPUT)!r})))")
    done = subprocess.run([*prefix, sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=120, env=os.environ)
    return json.loads(done.stdout.strip().splitlines()[-1]), done.stderr


def left(directory, names=RING_RESULTS):
    return [n for n in names if (directory / n).exists()]


def assert_failed(done, reason):
    assert done.returncode == 255, done.stderr
    assert reason in done.stderr


def test_a_good_run_writes_every_result(tmp_path):
    directory = ring_copy(tmp_path / "run")
    done = run_main(directory)
    assert done.returncode == 0, done.stderr
    assert left(directory) == RING_RESULTS


@needs_mount
def test_a_read_only_directory_fails_the_run(tmp_path):
    directory = ring_copy(tmp_path / "run")
    read_only = f"mount --bind -o ro '{directory}' '{directory}'"
    done = subprocess.run(in_namespace(read_only, [MAIN, INPUT, str(directory)]), capture_output=True,
                          text=True, timeout=120)
    # The logs come first: a run that cannot keep them writes nothing else.
    reason = (f'ERROR: the log "{directory}/check" cannot be created: Read-only file system; a run writes its '
              "logs in the directory it runs in")
    assert_failed(done, reason)
    record, stderr = module_run(directory, ["unshare", "-m", "sh", "-c", read_only + ' && exec "$0" "$@"'])
    assert record["success"] is False
    assert record["message"] == reason
    assert "Read-only file system" in stderr
    assert left(directory) == []


@needs_mount
def test_a_read_only_directory_with_earlier_results_fails_before_using_them(tmp_path):
    directory = ring_copy(tmp_path / "run")
    assert run_main(directory).returncode == 0
    read_only = f"mount --bind -o ro '{directory}' '{directory}'"
    # The logs go to a writable working directory beside it.
    logs = tmp_path / "logs"
    logs.mkdir()
    done = subprocess.run(in_namespace(read_only, [MAIN, str(directory / INPUT), str(logs)]),
                          capture_output=True, text=True, timeout=120)
    # Nothing of the earlier run may be taken for this run's work.
    assert_failed(done, "Cannot remove the earlier file element_h_matrices: Read-only file system")
    assert "Failed to load matrix" not in done.stderr


@needs_mount
def test_a_full_disk_fails_the_run_and_leaves_no_cut_file(tmp_path):
    directory = tmp_path / "run"
    directory.mkdir()
    # Room for the input, the mesh and the first files, not for all results.
    tiny = (f"mount -t tmpfs -o size=600k tmpfs '{directory}' && cp '{RING / 'ring.orm'}' "
            f"'{RING / INPUT}' '{directory}' && cd '{directory}'")
    script = tiny + f" && '{MAIN}' {INPUT} . ; echo \"exit=$?\"; ls -la; " \
                    "for f in *; do echo \"$f $(stat -c %s \"$f\")\"; done"
    done = subprocess.run(["unshare", "-m", "sh", "-c", script], capture_output=True, text=True,
                          timeout=120)
    assert "exit=255" in done.stdout, done.stdout + done.stderr
    assert "No space left on device" in done.stderr
    failed = done.stderr.split("Failed to write ")[1].split(":")[0]
    # The file that did not fit is gone; the run's earlier files are whole.
    sizes = dict(line.split() for line in done.stdout.splitlines()
                 if len(line.split()) == 2 and not line.startswith("exit="))
    assert failed not in sizes


def test_a_chain_after_the_preprocessing_run_fails(tmp_path):
    # The mesh lives in memory: the element matrices of a preprocessing-only
    # run cannot be assembled by a later run (in one run, a scratch file
    # removed, cut or replaced by a device between phases is refused with its
    # own reason: tests/control/RunFailures_test.cpp).
    directory = ring_copy(tmp_path / "run")
    assert run_main(directory).returncode == 0
    ring_copy(directory, switches=[1, 0, 0, 0])
    assert run_main(directory).returncode == 0
    os.remove(directory / "element_h_matrices")
    os.symlink("/dev/full", directory / "element_h_matrices")  # endless zeros when read
    ring_copy(directory, switches=[0, 1, 1, 1])
    done = run_main(directory)
    reason = ("MAKE_SYSTEM_MATRICES 1 needs PRE_PROCESSING 1: the system is numbered and assembled on the mesh "
              "that the run's preprocessing loads")
    assert_failed(done, reason)
    assert reason in (directory / "check").read_text()
    assert len((directory / "check").read_bytes()) < 100_000
    # Refused before its file plan: the earlier runs' files stay as they were.
    assert left(directory) == RING_RESULTS
    record, stderr = module_run(directory)
    assert record["success"] is False and record["message"] == reason
    assert reason in stderr
    assert record["output_files"] == {}


def test_postprocessing_without_a_solution_fails(tmp_path):
    directory = ring_copy(tmp_path / "run")
    assert run_main(directory).returncode == 0
    for name in ("solution", "solution.mm"):
        os.remove(directory / name)
    ring_copy(directory, switches=[1, 0, 0, 1])
    done = run_main(directory)
    assert_failed(done, "postprocess skipped: failed to read solutions file.")
    assert left(directory, ["thermal_result.vtk", "thermal.orm", "thermal_global_heat_balance.csv"]) == []


def test_an_announced_count_the_solution_file_cannot_hold_is_refused_quickly(tmp_path):
    directory = ring_copy(tmp_path / "run")
    assert run_main(directory).returncode == 0
    os.remove(directory / "solution")
    (directory / "solution.mm").write_text("%%MatrixMarket matrix coordinate real general\n200000000 1 1\n")
    ring_copy(directory, switches=[1, 0, 0, 1])
    done = run_main(directory)
    assert_failed(done, "solution.mm is not the file solution_fingerprint vouches for: its SHA-256 differs")
    # Vouched for, the file is still refused for its count.
    vouch_for(directory, "solution_fingerprint", "solution.mm")
    done = run_main(directory)
    assert_failed(done, "solution.mm: it announces 200000000 values but its 60 bytes cannot hold them")


def test_a_failed_run_after_a_good_one_leaves_no_earlier_result(tmp_path):
    directory = ring_copy(tmp_path / "run")
    assert run_main(directory).returncode == 0
    assert left(directory) == RING_RESULTS
    # A mesh file that opens but holds no mesh: the run fails halfway, after
    # its plan removed the earlier results (a missing one is refused before,
    # and the earlier results stay: test_run_order.py).
    (directory / "empty.orm").write_text("no mesh here\n")
    document = json.loads((directory / INPUT).read_text())
    document["10_1_Input_Files"]["MESH_FILE"] = "empty.orm"
    (directory / INPUT).write_text(json.dumps(document))
    done = run_main(directory)
    assert done.returncode == 255
    assert 'mesh file "empty.orm" holds no mesh' in done.stderr
    assert left(directory) == []


def test_a_failed_session_solve_leaves_no_earlier_balance(tmp_path):
    directory = ring_copy(tmp_path / "run")
    session = Velostra.Session()
    session.initialize(json.loads((directory / INPUT).read_text()), str(directory))
    assert session.solve()["success"] is True
    assert float(Velostra.get_global_heat_balance(str(directory))["fem_qvol_heat"]) > 0
    (directory / "empty.orm").write_text("no mesh here\n")
    session.update_input({"10_1_Input_Files": {"MESH_FILE": "empty.orm"}})
    record = session.solve()
    assert record["success"] is False
    assert record["output_files"] == {}
    with pytest.raises(Exception, match="failed to open CSV"):
        Velostra.get_global_heat_balance(str(directory))
    assert left(directory) == []
    session.finalize()


def test_two_processes_in_one_directory_take_turns(tmp_path):
    # Reference results of each input, each alone in a directory of its own.
    inputs = {"a": 25.0, "b": 60.0}
    reference = {}
    for name, k in inputs.items():
        alone = ring_copy(tmp_path / name, conductivity=k)
        assert run_main(alone).returncode == 0
        reference[name] = results_of(alone)
    assert reference["a"] != reference["b"]
    shared = tmp_path / "shared"
    for name, k in inputs.items():
        ring_copy(shared, conductivity=k)
        os.rename(shared / INPUT, shared / f"{name}.json")

    def last_run(outcomes):
        # The directory holds one run's results whole, and its logs are that
        # run's alone.
        final = results_of(shared)
        assert final in (reference["a"], reference["b"])
        check = (shared / "check").read_text()
        assert check.count("start readInputData") == 1
        assert check.count("postprocessing has been completed") == 1
        assert all(outcomes)

    for _ in range(2):
        processes = [subprocess.Popen([MAIN, f"{name}.json", str(shared)], stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True) for name in inputs]
        last_run([p.communicate(timeout=120) is not None and p.returncode == 0 for p in processes])
    code = "import sys, Velostra; print(Velostra.run_file(sys.argv[1])['success'])"
    processes = [subprocess.Popen([sys.executable, "-c", code, str(shared / f"{name}.json")],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=os.environ)
                 for name in inputs]
    last_run([p.communicate(timeout=120)[0].strip().splitlines()[-1] == "True" for p in processes])


def results_of(directory):
    return {f: (directory / f).read_bytes() for f in ("thermal_result.vtk", "solution", "thermal.orm")}
