"""A built-in self test works in a directory of its own, under the system's
temporary directory, and removes it: started in a folder that holds a
thermal run's files, through `main` or the module, it leaves every byte of
them as it was and adds nothing."""
import hashlib
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
MAIN = os.environ["VELOSTRA_MAIN"]
RING = SOURCE / "ThermalExample" / "ring"


def contents(directory):
    """{relative path: sha256} of everything under directory, logs included."""
    return {str(p.relative_to(directory)): hashlib.sha256(p.read_bytes()).hexdigest() if p.is_file() else "dir"
            for p in sorted(directory.rglob("*"))}


@pytest.fixture(scope="module")
def thermal_run(tmp_path_factory):
    directory = tmp_path_factory.mktemp("ring")
    for name in ("ring.orm", "input_sample_3D_ring.json"):
        shutil.copy(RING / name, directory)
    done = subprocess.run([MAIN, "input_sample_3D_ring.json", str(directory)], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    assert (directory / "check").stat().st_size > 0
    return directory


def self_test_through_main(directory, environment, switch):
    return subprocess.run([MAIN, switch], cwd=directory, capture_output=True, text=True, timeout=600,
                          env=environment)


def self_test_through_module(directory, environment, name):
    code = "import Velostra, sys; r = Velostra.run_self_test(sys.argv[1]); print(r); sys.exit(0 if r['success'] else 1)"
    return subprocess.run([sys.executable, "-c", code, name], cwd=directory, capture_output=True, text=True,
                          timeout=600, env=environment)


CASES = [
    (self_test_through_main, "--thermal-femh-self-test", "thermal FEMH self test: OK"),
    (self_test_through_main, "--thermal-network-self-test", "thermal network self test: OK"),
    (self_test_through_main, "--solver-self-test", "solver self test: OK"),
    (self_test_through_module, "thermal-femh", "'success': True"),
    (self_test_through_module, "all", "'success': True"),
]


@pytest.mark.parametrize("run, name, passed", CASES, ids=[c[1] for c in CASES])
def test_a_self_test_leaves_the_folder_it_starts_in_as_it_was(tmp_path, thermal_run, run, name, passed):
    folder = tmp_path / "folder"
    shutil.copytree(thermal_run, folder)
    temporary = tmp_path / "temporary"
    temporary.mkdir()
    environment = dict(os.environ, TMPDIR=str(temporary))
    before = contents(folder)
    done = run(folder, environment, name)
    assert done.returncode == 0, done.stdout + done.stderr
    assert passed in done.stdout
    assert contents(folder) == before
    # Its own directory is gone as well.
    assert list(temporary.iterdir()) == []


def test_a_self_test_without_a_directory_of_its_own_fails_and_writes_nothing(tmp_path):
    folder = tmp_path / "folder"
    folder.mkdir()
    environment = dict(os.environ, TMPDIR=str(tmp_path / "missing"))
    done = self_test_through_main(folder, environment, "--thermal-femh-self-test")
    assert done.returncode == 255
    assert "self test: cannot make a directory for the self test" in done.stdout
    assert "thermal FEMH self test: FAILED" in done.stdout
    assert list(folder.iterdir()) == []
