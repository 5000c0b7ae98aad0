"""The one table of a run's steps and their files, held against what the
steps of real runs write: every worked example and the default thermal run,
each in a copy of its own files. Generated over the steps: each file a run
writes (beside its logs) stands in the table under one step, that step is one
the example's document switches on, each such step writes files of its own,
and each link of the vibration chain writes every table the table gives it
that no switch turns off. The table is read from the engine's tests
(StepFileTable.Export), not from the run."""
import csv
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
MAIN = os.environ["VELOSTRA_MAIN"]
sys.path.insert(0, str(SOURCE / "tests"))
from example_copy import copy_example  # noqa: E402

PRE, BUILD, SOLVE, MODAL, POST = ("PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "STRUCTURAL_MODAL",
                                  "POST_PROCESSING")
TOOTH, NODAL, RESPONSE, OUTER, ORDERS, RADIATION = (
    "TOOTH_FORCE_MAPPING", "MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY",
    "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MOTOR_NVH_ACOUSTIC_RADIATION")
STEPS = [PRE, BUILD, SOLVE, MODAL, TOOTH, NODAL, RESPONSE, OUTER, ORDERS, RADIATION, POST]
LINKS = [TOOTH, NODAL, RESPONSE, OUTER, ORDERS, RADIATION]
# The steps each example's document switches on, as its README tells the run.
STATIC = [PRE, BUILD, SOLVE, POST]
EXAMPLES = {
    "electrostatic_coax": STATIC,
    "structural_lame_ring": STATIC,
    "structural_plane_disk": STATIC,
    "modal_ring": [PRE, BUILD, MODAL],
    "modal_ring_sector": [PRE, BUILD, MODAL],
    "contact_block": STATIC,
    "thermal_network_port": STATIC,
    "thermal_gap_interface": STATIC,
    "vibration_sound": [PRE, BUILD, MODAL, NODAL, RESPONSE, OUTER, ORDERS, RADIATION],
    "gmsh_route": STATIC,
    "thermal_ring": STATIC,
}
# What every run writes of itself, whatever its steps.
LOGS = {"check", "output", ".velostra.lock"}


@pytest.fixture(scope="module")
def table(tmp_path_factory):
    """[{use, step, file, header, switch_key, name_key}] of the engine's table."""
    out = tmp_path_factory.mktemp("table") / "steps.csv"
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=StepFileTable.Export"],
                   env=dict(os.environ, VELOSTRA_STEP_TABLE_OUT=str(out)), check=True, capture_output=True,
                   timeout=60)
    with out.open(newline="") as stream:
        rows = list(csv.DictReader(stream))
    assert rows and all(None not in row for row in rows)
    return rows


def tree(root):
    """{relative path: bytes} of every file under root."""
    return {str(p.relative_to(root)): p.read_bytes() for p in root.rglob("*") if p.is_file()}


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    """{example: {file name: its path}} of the files each example's run wrote or rewrote."""
    root = tmp_path_factory.mktemp("runs")
    found = {}
    for name in EXAMPLES:
        place = root / name
        place.mkdir()
        if name == "thermal_ring":
            copy_example(place / "ThermalExample", SOURCE / "ThermalExample")
            command, cwd = [MAIN], place
        else:
            shutil.copy(SOURCE / "examples" / "ormel_mesh.py", place)
            copy_example(place / name, SOURCE / "examples" / name)
            if name == "gmsh_route":
                subprocess.run([sys.executable, "make_mesh.py"], cwd=place / name, check=True, capture_output=True,
                               timeout=120)
            command, cwd = [MAIN, "input.json", name], place
        before = tree(place)
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=300)
        assert done.returncode == 0, (name, done.stderr)
        after = tree(place)
        found[name] = {Path(path).name: place / path for path, data in after.items() if before.get(path) != data}
    return found


def writes_of(table, step):
    return [row for row in table if row["use"] == "writes" and row["step"] == step]


def test_each_file_stands_once_with_its_step(table):
    names = [row["file"] for row in table if row["use"] == "writes"]
    assert len(names) == len(set(names))
    assert {row["step"] for row in table} == set(STEPS)


@pytest.mark.parametrize("example", list(EXAMPLES))
def test_every_file_a_run_writes_is_a_file_of_a_step_it_switches_on(table, written, example):
    writer = {row["file"]: row["step"] for row in table if row["use"] == "writes"}
    files = set(written[example]) - LOGS
    assert files, example
    assert not files - set(writer), ("written outside the table", sorted(files - set(writer)))
    assert {writer[f] for f in files} == set(EXAMPLES[example]), sorted((writer[f], f) for f in files)


@pytest.mark.parametrize("step", STEPS)
def test_each_step_writes_only_its_own_files(table, written, step):
    own = {row["file"] for row in writes_of(table, step)}
    assert own, step
    ran = [example for example, steps in EXAMPLES.items() if step in steps]
    for example in ran:
        mine = {f for f in written[example] if f in own}
        assert mine, (example, step)
        # Each hand-over the step makes is vouched for by the fingerprint the run writes beside it.
        fingerprints = {f for f in own if f.endswith("_fingerprint")}
        assert fingerprints <= mine, (example, step, sorted(fingerprints - mine))
        if step in LINKS:
            # A link writes every table of its own that no switch of its block turns off.
            tables = {row["file"] for row in writes_of(table, step)
                      if row["header"] and not row["switch_key"] and not row["name_key"]}
            assert tables <= mine, (example, step, sorted(tables - mine))


def test_the_modes_and_a_sectors_cyclic_signs(table, written):
    modal = {row["file"]: row for row in writes_of(table, MODAL)}
    for example in ("modal_ring", "modal_ring_sector", "vibration_sound"):
        for mode_table in ("modal_frequencies.csv", "modal_modes.csv"):
            assert mode_table in written[example] and modal[mode_table]["header"], (example, mode_table)
    # Only a cyclic sector's modal run writes the signs its response reads.
    assert "modal_cyclic_full_expansion.csv" in written["modal_ring_sector"]
    assert "modal_cyclic_full_expansion.csv" not in written["modal_ring"]
    signs = [row for row in table if row["use"] == "reads" and row["file"] == "modal_cyclic_full_expansion.csv"]
    assert [row["step"] for row in signs] == [RESPONSE]


def test_each_header_is_the_one_written(table, written):
    """Each table with a header in the table, written by the vibration example, starts with that header."""
    checked = 0
    for row in table:
        if row["use"] != "writes" or not row["header"] or row["file"] not in written["vibration_sound"]:
            continue
        with written["vibration_sound"][row["file"]].open(newline="") as stream:
            assert next(csv.reader(stream)) == row["header"].split(","), row["file"]
        checked += 1
    assert checked >= 10
