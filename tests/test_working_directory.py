"""The working-directory check: it passes on an empty directory, names each
file or directory a test left there, and clearing empties it for the next
run."""
import os
import subprocess
import sys

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "working_directory.py")


def run_checker(*args):
    done = subprocess.run([sys.executable, CHECKER, *map(str, args)], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


def test_an_empty_directory_passes(tmp_path):
    assert run_checker("check", tmp_path) == (0, ["the tests left their working directory empty"])


def test_each_thing_left_is_named_and_clearing_empties_the_directory(tmp_path):
    (tmp_path / "RHS.mm").write_text("1\n")
    (tmp_path / "run" / "deep").mkdir(parents=True)
    (tmp_path / "run" / "check").write_text("")
    code, lines = run_checker("check", tmp_path)
    assert code == 1
    assert [line.split(": ", 1)[1].split(" was left")[0] for line in lines[:-1]] == [
        "RHS.mm", "run/check", "run/deep/"]
    assert lines[-1] == "files left in the tests' working directory: 3"
    assert run_checker("clear", tmp_path) == (0, [])
    assert os.listdir(tmp_path) == []
    assert run_checker("check", tmp_path)[0] == 0


def test_a_missing_directory_is_made_by_clearing(tmp_path):
    assert run_checker("clear", tmp_path / "new") == (0, [])
    assert (tmp_path / "new").is_dir()


def test_a_wrong_call_names_the_usage():
    assert run_checker("wipe", "x") == (2, ["Usage: working_directory.py clear|check DIR"])
