"""docs/output_reference.md matches the program: every CSV a run writes
carries exactly the columns of the table documented for its own file name,
and every documented table is checked so against a written file (the worked
examples and the runs that write the remaining reports); every CSV header a
writer prints (string literals of three or more column names ending in a
line end in the engine's sources, joined when one header is printed over
several calls) is the column list of a documented report; each column has a
unit cell and a meaning; every file the run's phases list as their outputs
is named; a column documented as ids "separated by" a character holds
them so separated in every written row, and a column documented as a
closed list of values holds only those."""
import csv
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

TESTS = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(TESTS))
sys.path.insert(0, str(TESTS / "control"))
from example_copy import copy_example  # noqa: E402

SOURCE = Path(os.environ.get("VELOSTRA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
MAIN = os.environ.get("VELOSTRA_MAIN")
FOLDERS = ["core", "input", "formats", "linalg", "assembly", "thermal_network", "thermal_analysis", "post",
           "control"]
HEADER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(?:,[A-Za-z_][A-Za-z0-9_]*){2,}")
# A string literal that is a run of column names: a whole header line, or a
# piece of one that ends in a comma and goes on in the next literal.
LITERAL = re.compile(r'"((?:\\.|[^"\\\n])*)"')
PIECE = re.compile(r"^,?[A-Za-z_][A-Za-z0-9_]*(?:,[A-Za-z_][A-Za-z0-9_]*)*,?(\\n)?$")
GLUE_TOKEN = re.compile(r"\s+|<<|[;(),]|[A-Za-z_][\w:.>-]*")


def only_printing(glue):
    """Whether the code between two literals prints nothing itself: calls,
    their stream arguments and stream operators, but no value."""
    tokens = [t for t in GLUE_TOKEN.findall(glue) if not t.isspace()]
    if "".join(tokens) != re.sub(r"\s+", "", glue):
        return False
    for i, token in enumerate(tokens):
        if not re.match(r"[A-Za-z_]", token):
            continue
        before = tokens[i - 1] if i > 0 else ";"
        after = tokens[i + 1] if i + 1 < len(tokens) else "("
        call = after == "("
        stream_argument = (before == "," and after == ")") or (before == "(" and after == ",")
        stream = before == ";" and after == "<<"
        if not (call or stream_argument or stream):
            return False
    return True


# A table cell: any text but a bare "|" (a cell writes "|" as "\|").
CELL = r"((?:\\\||[^|])+)"


def documented_meanings():
    """{file: [(column, meaning)]} of the reference's column tables; an
    escaped "|" in a meaning stands for "|"."""
    text = (SOURCE / "docs" / "output_reference.md").read_text(encoding="utf-8")
    tables = {}
    current = None
    for line in text.splitlines():
        title = re.fullmatch(r"### `([^`]+)`", line)
        if title:
            current = tables.setdefault(title.group(1), [])
            continue
        row = re.fullmatch(r"\| `([^`]+)` \| " + CELL + r" \| " + CELL + r" \|", line)
        if row and current is not None:
            assert row.group(2).strip() and row.group(3).strip(), line
            current.append((row.group(1), row.group(3).strip().replace("\\|", "|")))
    return text, tables


def documented():
    """{file: [columns]} of the reference's column tables."""
    text, tables = documented_meanings()
    return text, {name: [column for column, _ in rows] for name, rows in tables.items()}


def headers_in(text):
    """The header lines a source prints: runs of column-name literals, from one
    that follows no open piece to one that ends in a line end."""
    joined = re.sub(r'"\s*\n\s*"', "", text)
    header, end = None, 0
    for match in LITERAL.finditer(joined):
        literal = match.group(1)
        if header is not None and not only_printing(joined[end:match.start()]):
            header = None
        end = match.end()
        if not PIECE.match(literal):
            header = None
            continue
        header = (header or "") + literal
        if header.endswith("\\n"):
            line = header[:-2]
            if HEADER.fullmatch(line):
                yield line.split(",")
            header = None


def writer_headers():
    for folder in FOLDERS:
        for path in sorted((SOURCE / folder).rglob("*.cpp")):
            for columns in headers_in(path.read_text(encoding="utf-8", errors="replace")):
                yield path.relative_to(SOURCE), columns


def test_a_header_is_seen_whole_or_printed_over_several_calls():
    text = ('fprintf(f, "a,b,c\\n");\n'
            'out << "node_id,x," << \n  "y,z\\n";\n'
            'std::fputs("first,second,", f);\nstd::fputs("third", f);\nstd::fputs(",fourth\\n", f);\n'
            'printf("%d,%d,%d\\n", 1, 2, 3);\nout << "not,a," << value << "header,at,all\\n";\n')
    assert list(headers_in(text)) == [["a", "b", "c"], ["node_id", "x", "y", "z"],
                                      ["first", "second", "third", "fourth"], ["header", "at", "all"]]
    # A header written in pieces is still tied to the documented table: one of
    # them in the engine's sources, split, is found whole.
    _, tables = documented()
    assert list(headers_in('std::fprintf(f, "node_id,");\nstd::fprintf(f, "node_name,temperature\\n");\n')) == [
        tables["thermal_network_nodes.csv"]]


def test_every_writer_header_is_a_documented_column_list():
    _, tables = documented()
    lists = list(tables.values())
    for path, columns in writer_headers():
        assert columns in lists, f"{path}: {','.join(columns)} is not documented"


def test_every_step_output_file_is_named():
    text, _ = documented()
    table = (SOURCE / "core" / "io" / "StepFileTable.cpp").read_text(encoding="utf-8")
    header = (SOURCE / "core" / "io" / "StepFileTable.h").read_text(encoding="utf-8")
    constants = dict(re.findall(r'inline constexpr char (k\w+)\[\] = "([A-Za-z_.]+)";', header))
    # The entries of the steps' files that no link reads by a header, by name or by a named constant.
    names = [constants.get(name, name.strip('"'))
             for name in re.findall(r'\{("[A-Za-z_.]+"|k\w+), k\w+Step[,}]', table)]
    assert {"thermal_result.vtk", "mesh.vtk", "element_h_matrices", "output_electric_file"} <= set(names)
    for name in names:
        assert f"`{name}`" in text, name


def joined_ids_run(folder):
    """The gap example with its shaft and rotor joined (no interface
    resistance), a surface group of every outer face and volume heat on two
    properties: reports that list several ids in one cell. Returns the run's
    folder."""
    copy_example(folder, SOURCE / "examples" / "thermal_gap_interface")
    document = json.loads((folder / "input.json").read_text())
    network = document["thermal_network"]
    del network["interface_thermal_resistances"]
    network["auto_surface_groups"] = [{"name": "outside", "type": "external"}]
    document["thermal_volume_heat_sources"] = [
        {"name": "loss", "mode": "heat_density", "qvol": 1.0e5, "target": {"property_ids": [1, 2]}}]
    (folder / "input.json").write_text(json.dumps(document))
    done = subprocess.run([MAIN, "input.json", str(folder)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return folder


@pytest.fixture(scope="module")
def written_reports(tmp_path_factory):
    """{file name: [(the run's folder, its header, its rows)]} of every CSV
    written by the worked examples and by the runs that write the reports no
    example writes."""
    sys.path.insert(0, str(TESTS / "examples"))
    sys.path.insert(0, str(TESTS / "post"))
    from test_cyclic_radial_constraints import supported_annulus_run
    from test_examples import run_examples
    from test_motor_nvh_force_chain import whole_link_run
    from test_scalar_results_main import bulk_data_cube_run, ring_with_volume_heat_run

    root = tmp_path_factory.mktemp("reports")
    folders = []
    (root / "worked").mkdir()
    for name, (folder, done) in run_examples(root / "worked").items():
        assert done.returncode == 0, (name, done.stderr)
        folders.append(folder)
    for name, run in [("bulk_data", bulk_data_cube_run), ("annulus", lambda d: supported_annulus_run(d, 1)),
                      ("link", whole_link_run)]:
        (root / name).mkdir()
        run(root / name)
        folders.append(root / name)
    folders.append(ring_with_volume_heat_run(root / "volume_heat"))
    folders.append(joined_ids_run(root / "joined_ids"))
    reports = {}
    for folder in folders:
        for report in sorted(folder.glob("*.csv")):
            if report.name == "teeth.csv":
                continue  # the link's input, the tooth force table
            with report.open(newline="") as stream:
                lines = list(csv.reader(stream))
            reports.setdefault(report.name, []).append((folder, lines[0] if lines else [], lines[1:]))
    return reports


@pytest.mark.skipif(MAIN is None, reason="needs the main program")
def test_every_written_report_carries_the_columns_documented_for_its_own_file(written_reports):
    _, tables = documented()
    for name, written in written_reports.items():
        assert name in tables, f"{name} is written but not documented"
        for folder, header, _ in written:
            assert header == tables[name], f"{folder / name}"


@pytest.mark.skipif(MAIN is None, reason="needs the main program")
def test_every_documented_report_is_checked_against_a_written_file(written_reports):
    _, tables = documented()
    assert sorted(set(tables) - set(written_reports)) == []


# Columns whose meaning lists every value the run writes there.
CLOSED_LISTS = [("thermal_volume_heat_sources.csv", "distribution"), ("tooth_force_mapping_summary.csv", "distribution")]


def column_cells(written, column):
    for folder, header, rows in written:
        if column in header:
            at = header.index(column)
            for row in rows:
                if len(row) == len(header):  # a table's rows, not a trailing one of its own
                    yield folder, row[at]


@pytest.mark.skipif(MAIN is None, reason="needs the main program")
@pytest.mark.parametrize("name,column", CLOSED_LISTS)
def test_a_closed_list_column_holds_only_its_documented_values(written_reports, name, column):
    _, tables = documented_meanings()
    values = re.findall(r'"([^"]+)"', dict(tables[name])[column])
    cells = list(column_cells(written_reports.get(name, []), column))
    assert cells, f"no run wrote {name}"
    for folder, cell in cells:
        assert cell in values, f"{folder / name}: {column} {cell!r} is not among {values}"


def separated_columns():
    """(file, column, separator) of every column documented as values
    'separated by "X"'."""
    _, tables = documented_meanings()
    for name, rows in sorted(tables.items()):
        for column, meaning in rows:
            found = re.search(r'separated by "([^"]+)"', meaning)
            if found:
                yield name, column, found.group(1)


def test_the_separated_columns_are_found():
    # The gap, surface and connectivity reports join ids with "|"; the
    # interface summary with ";".
    found = {(name, column): separator for name, column, separator in separated_columns()}
    assert found[("thermal_surface_temperature_summary.csv", "property_ids")] == "|"
    assert found[("thermal_surface_groups.csv", "owner_region_ids")] == "|"
    assert found[("thermal_volume_heat_sources.csv", "target_property_ids")] == "|"
    assert found[("thermal_interface_resistance_summary.csv", "side_a_property_ids")] == ";"


@pytest.mark.skipif(MAIN is None, reason="needs the main program")
def test_a_separated_column_holds_its_values_with_the_documented_separator(written_reports):
    joined = set()
    for name, column, separator in separated_columns():
        others = {";", "|"} - {separator}
        for folder, cell in column_cells(written_reports.get(name, []), column):
            assert not others & set(cell), f"{folder / name}: {column} {cell!r} is not separated by {separator!r}"
            if separator in cell:
                joined.add((name, column))
    # The runs join several ids in each of these columns.
    assert {("thermal_surface_temperature_summary.csv", "property_ids"),
            ("thermal_surface_groups.csv", "owner_region_ids"),
            ("thermal_mesh_connectivity.csv", "property_ids"),
            ("thermal_volume_heat_sources.csv", "property_ids")} <= joined, sorted(joined)


def test_the_readme_names_every_file_a_run_reports_in_output_files():
    readme = (SOURCE / "README.md").read_text(encoding="utf-8")
    start = readme.index("wrote:", readme.index("`output_files`"))
    paragraph = readme[start:readme.index("`input_json_path`", start)]
    table = (SOURCE / "control" / "RunOutputFiles.h").read_text(encoding="utf-8")
    names = re.findall(r'"([^"]+)"', table[table.index("kOutputFileNames"):table.index("};")])
    assert re.findall(r"`([a-zA-Z_.]+)`", paragraph) == names
