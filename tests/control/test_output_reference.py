"""docs/output_reference.md matches the program: every CSV header a writer
prints (a string literal of three or more column names ending in a line
end, in the engine's sources) is the column list of a report documented
there, column by column, each column with a unit cell and a meaning; every
file the run's phases list as their outputs is named; and the reports the
worked examples write carry exactly the documented columns."""
import csv
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

SOURCE = Path(os.environ.get("VELOSTRA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
MAIN = os.environ.get("VELOSTRA_MAIN")
FOLDERS = ["core", "input", "formats", "linalg", "assembly", "thermal_network", "thermal_analysis", "post",
           "control"]
HEADER = re.compile(r'"([A-Za-z_][A-Za-z0-9_]*(?:,[A-Za-z_][A-Za-z0-9_]*){2,})\\n"')


def documented():
    """{file: [columns]} of the reference's column tables."""
    text = (SOURCE / "docs" / "output_reference.md").read_text(encoding="utf-8")
    tables = {}
    current = None
    for line in text.splitlines():
        title = re.fullmatch(r"### `([^`]+)`", line)
        if title:
            current = tables.setdefault(title.group(1), [])
            continue
        row = re.fullmatch(r"\| `([^`]+)` \| ([^|]+) \| ([^|]+) \|", line)
        if row and current is not None:
            assert row.group(2).strip() and row.group(3).strip(), line
            current.append(row.group(1))
    return text, tables


def writer_headers():
    for folder in FOLDERS:
        for path in sorted((SOURCE / folder).rglob("*.cpp")):
            joined = re.sub(r'"\s*\n\s*"', "", path.read_text(encoding="utf-8", errors="replace"))
            for match in HEADER.finditer(joined):
                yield path.relative_to(SOURCE), match.group(1).split(",")


def test_every_writer_header_is_a_documented_column_list():
    _, tables = documented()
    lists = list(tables.values())
    for path, columns in writer_headers():
        assert columns in lists, f"{path}: {','.join(columns)} is not documented"


def test_every_phase_output_file_is_named():
    text, _ = documented()
    plan = (SOURCE / "control" / "PhaseOutputFiles.cpp").read_text(encoding="utf-8")
    body = plan[plan.index("phaseOutputFiles(RunPhase phase)"):plan.index("switch (phase)")]
    for name in re.findall(r'"([A-Za-z_.]+)"', body):
        assert f"`{name}`" in text, name


@pytest.mark.skipif(MAIN is None, reason="needs the main program")
def test_the_reports_of_a_coupled_thermal_run_carry_the_documented_columns(tmp_path):
    _, tables = documented()
    example = SOURCE / "examples" / "thermal_gap_interface"
    copy_example(tmp_path / "run", example)
    done = subprocess.run([MAIN, "input.json", str(tmp_path / "run")], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    reports = sorted((tmp_path / "run").glob("*.csv"))
    assert len(reports) > 20
    for report in reports:
        with report.open(newline="") as stream:
            header = next(csv.reader(stream))
        assert tables.get(report.name) == header, report.name
