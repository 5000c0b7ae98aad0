"""CSV report readers of the Velostra module, checked against Python's csv
module where the two agree and against explicit rows where they differ."""
import csv
import os
import subprocess
import sys
from pathlib import Path

import pytest

import Velostra

READERS = [
    (Velostra.get_bdf_import_summary, "thermal_bdf_import_summary.csv"),
    (Velostra.get_component_heat_balance, "thermal_component_heat_balance.csv"),
    (Velostra.get_cooling_path_summary, "thermal_cooling_path_summary.csv"),
    (Velostra.get_gap_coupling_summary, "thermal_gap_coupling_summary.csv"),
]


def write(path, data):
    path.write_bytes(data if isinstance(data, bytes) else data.encode())
    return str(path)


def csv_module_rows(path):
    """Header names as keys, one dict per non-empty row, missing cells empty,
    extra cells dropped; a repeated name keeps its first position and its last
    column's value (what dict(zip(...)) gives, as csv.DictReader does)."""
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    header, records = rows[0], [r for r in rows[1:] if r]
    return [dict(zip(header, r + [""] * (len(header) - len(r)))) for r in records]


AGREE_WITH_CSV_MODULE = [
    "a,b\n1,2\n",
    "a,b\r\n1,2\r\n",                           # carriage returns are dropped
    "a,b\n1\n",                                  # missing cell
    "a\n1,2\n",                                  # extra cell dropped
    "a,b\n1,\n",                                 # trailing comma: empty last cell
    'a,b\n1,"x,""y"""\n',                        # quoted comma, doubled quotes
    'a,b\n"",""""\n',                            # empty quoted cell, lone quote
    'a,b\n"1","2"\r\n"3",4',                     # last line without a line feed
    "a,b\n\n1,2\n\n\n3,4\n\n",                   # empty lines give no record
    "a,b\n1,2\r\n\r\n3,4\r\n",                   # a line of only a carriage return too
    "a,a,b\n1,2,3\n",                            # repeated header name
    " a , b \n 1 , 2 \n",                        # no trimming
    '"h,1",h2\n"x",y\n',                         # quoted header cell
    "a,b\nä,°C\n",                               # UTF-8 text
    "a,b\n",                                     # header only
    "a,b\r1,2\r3,4\r",                           # lone carriage returns end lines
    "a\r\r\nx\r\r\n",                             # one of them before a CR LF too
    "\ufeffa,b\n1,2\n",                            # a byte-order mark is no text
]


@pytest.mark.parametrize("text", AGREE_WITH_CSV_MODULE)
def test_rows_agree_with_csv_module(tmp_path, text):
    path = write(tmp_path / "t.csv", text)
    assert Velostra.get_csv_rows(path) == csv_module_rows(path)


# Where the readers' rule differs from the csv module, the rows are written out.
@pytest.mark.parametrize(
    "text, rows",
    [
        # Quoting may begin mid-cell (the csv module keeps such quotes as text).
        ('a,b\nab"c,d"e,f\n', [{"a": "abc,de", "b": "f"}]),
        # A quoted cell never spans lines (the csv module would join them).
        ('a,b\n"open,1\n2,3\n', [{"a": "open,1", "b": ""}, {"a": "2", "b": "3"}]),
        # An empty header line is one column named "" (the csv module: none).
        ("\n1,2\n", [{"": "1"}]),
        # Empty file: no header, no rows.
        ("", []),
    ],
)
def test_rows_where_the_csv_module_differs(tmp_path, text, rows):
    assert Velostra.get_csv_rows(write(tmp_path / "t.csv", text)) == rows


def test_repeated_header_keeps_first_position_and_last_value(tmp_path):
    row = Velostra.get_csv_rows(write(tmp_path / "t.csv", "a,b,a\n1,2,3\n"))[0]
    assert list(row.items()) == [("a", "3"), ("b", "2")]


def test_keys_follow_the_header_order(tmp_path):
    row = Velostra.get_csv_rows(write(tmp_path / "t.csv", "z,y,x\n1,2,3\n"))[0]
    assert list(row) == ["z", "y", "x"]


def test_relative_path_is_relative_to_the_current_directory(tmp_path, monkeypatch):
    write(tmp_path / "t.csv", "a\n1\n")
    monkeypatch.chdir(tmp_path)
    assert Velostra.get_csv_rows("t.csv") == [{"a": "1"}]


def test_each_call_reads_the_file_again(tmp_path):
    path = write(tmp_path / "t.csv", "a\n1\n")
    assert Velostra.get_csv_rows(path) == [{"a": "1"}]
    write(tmp_path / "t.csv", "a\n2\n")
    assert Velostra.get_csv_rows(path) == [{"a": "2"}]


def test_cell_that_is_not_utf8_raises_decode_error(tmp_path):
    path = write(tmp_path / "t.csv", b"a,b\n1,2\n\xff,3\n")
    with pytest.raises(UnicodeDecodeError):
        Velostra.get_csv_rows(path)


def test_missing_file_and_directory_raise(tmp_path):
    for path in (str(tmp_path / "none.csv"), str(tmp_path)):
        with pytest.raises(RuntimeError) as err:
            Velostra.get_csv_rows(path)
        assert str(err.value) == "failed to open CSV: " + path


def test_the_reason_a_csv_cannot_be_opened_is_the_chained_cause(tmp_path):
    cases = [(str(tmp_path / "none.csv"), 2), (str(tmp_path), 21)]
    if os.geteuid() != 0:  # root reads a file of any mode
        shut = write(tmp_path / "shut.csv", "a\n1\n")
        os.chmod(shut, 0)
        cases.append((shut, 13))
    for path, code in cases:
        with pytest.raises(RuntimeError) as err:
            Velostra.get_csv_rows(path)
        assert str(err.value) == "failed to open CSV: " + path
        cause = err.value.__cause__
        assert isinstance(cause, OSError)
        assert (cause.errno, cause.strerror, cause.filename) == (code, os.strerror(code), path)


@pytest.mark.parametrize("reader, name", READERS)
def test_named_readers_read_their_report(tmp_path, reader, name):
    write(tmp_path / name, "component,q_w\nstator,\"1,5\"\nrotor,2\n")
    expected = [{"component": "stator", "q_w": "1,5"}, {"component": "rotor", "q_w": "2"}]
    assert reader(str(tmp_path)) == expected
    assert reader(str(tmp_path) + "/") == expected
    assert reader(run_directory=str(tmp_path)) == expected


@pytest.mark.parametrize(
    "reader, name",
    READERS + [(Velostra.get_global_heat_balance, "thermal_global_heat_balance.csv")],
)
def test_named_readers_raise_with_the_joined_path(tmp_path, reader, name):
    for directory, joined in [(str(tmp_path), str(tmp_path) + "/" + name),
                              (str(tmp_path) + "/", str(tmp_path) + "/" + name),
                              ("runs\\a\\", "runs\\a\\" + name)]:
        with pytest.raises(RuntimeError) as err:
            reader(directory)
        assert str(err.value) == "failed to open CSV: " + joined
    with pytest.raises(TypeError):
        reader(5)


def test_named_reader_with_empty_directory_uses_current_directory(tmp_path, monkeypatch):
    write(tmp_path / "thermal_gap_coupling_summary.csv", "gap,h\ng1,10\n")
    monkeypatch.chdir(tmp_path)
    assert Velostra.get_gap_coupling_summary("") == [{"gap": "g1", "h": "10"}]


def test_global_heat_balance_is_the_first_record(tmp_path):
    path = tmp_path / "thermal_global_heat_balance.csv"
    write(path, "q_in_w,q_out_w\n10.0,9.5\n11,12\n")
    assert Velostra.get_global_heat_balance(str(tmp_path)) == {"q_in_w": "10.0", "q_out_w": "9.5"}
    write(path, "q_in_w,q_out_w\n\n")
    assert Velostra.get_global_heat_balance(str(tmp_path)) == {}


def test_bdf_summary_rows_are_keyed_by_their_own_tables_header(tmp_path):
    write(tmp_path / "thermal_bdf_import_summary.csv",
          "metric,value\nnodes,8\n\nproperty,material,elements\n1,2,3\n4,5\n\n\nsection\ns1\n")
    assert Velostra.get_bdf_import_summary(str(tmp_path)) == [
        {"metric": "nodes", "value": "8"},
        {"property": "1", "material": "2", "elements": "3"},
        {"property": "4", "material": "5", "elements": ""},
        {"section": "s1"},
    ]
    # The plain reader is unchanged: one header, empty lines skipped.
    assert Velostra.get_csv_rows(str(tmp_path / "thermal_bdf_import_summary.csv"))[1] == {
        "metric": "property", "value": "material"}


def test_bdf_summary_of_a_bulk_data_run_gives_each_sections_volume_and_heat(tmp_path):
    """The unit cube of 48 tetrahedra with QVOL 1000 W/m3 on every element:
    one section of volume 1 m3 and heat 1000 W, one property likewise."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
    from test_scalar_results_main import bulk_data_cube_run
    bulk_data_cube_run(tmp_path)
    rows = Velostra.get_bdf_import_summary(str(tmp_path))
    metrics = {r["metric"]: r["value"] for r in rows if "metric" in r}
    assert metrics["num_elements_total"] == "48" and metrics["num_bulk_sections"] == "1"
    [section] = [r for r in rows if "num_grids" in r]
    assert list(section)[:2] == ["bulk_section_id", "bulk_section_name"] and list(section)[-1] == "total_heat"
    assert (int(section["num_elements"]), int(section["num_ctetra"])) == (48, 48)
    assert float(section["total_volume"]) == pytest.approx(1.0, rel=1e-12)
    assert float(section["total_heat"]) == pytest.approx(1000.0, rel=1e-12)
    [by_property] = [r for r in rows if list(r)[0] == "property_id"]
    assert float(by_property["average_qvol"]) == pytest.approx(1000.0, rel=1e-12)
    [both] = [r for r in rows if "property_id" in r and "bulk_section_id" in r]
    assert float(both["total_heat"]) == pytest.approx(1000.0, rel=1e-12)
    assert len(rows) == len(metrics) + 3


FIFO_READERS = [(lambda d: Velostra.get_csv_rows(d + "/t.csv"), "t.csv")] + READERS + [
    (Velostra.get_global_heat_balance, "thermal_global_heat_balance.csv")]


@pytest.mark.parametrize("at", range(len(FIFO_READERS)))
def test_a_reader_refuses_a_fifo_at_once(tmp_path, at):
    """A FIFO in a report's place would block a reader until a writer came:
    every reader refuses it without opening it. Run apart, so a reader that
    blocked would end the test by its timeout, not hang it."""
    name = FIFO_READERS[at][1]
    os.mkfifo(tmp_path / name)
    code = ("import sys, Velostra\n"
            "sys.path.insert(0, sys.argv[3])\n"
            "from test_csv_readers import FIFO_READERS\n"
            "try:\n"
            "    FIFO_READERS[int(sys.argv[1])][0](sys.argv[2])\n"
            "except RuntimeError as error:\n"
            "    print(error)\n")
    done = subprocess.run([sys.executable, "-c", code, str(at), str(tmp_path), str(Path(__file__).parent)],
                          capture_output=True, text=True, timeout=60, env=os.environ)
    assert done.stdout.strip() == (f'ERROR: "{tmp_path}/{name}" cannot be read: it is a FIFO, not a regular file; '
                                   "a run reads its files whole"), done.stderr


def test_readers_are_registered_with_their_signatures():
    assert Velostra.get_csv_rows.__doc__.strip().endswith("Return CSV rows as list[dict].")
    assert "csv_path: str" in Velostra.get_csv_rows.__doc__
    for reader, _ in READERS:
        assert "run_directory: str" in reader.__doc__
    assert Velostra.__doc__ == "Python API for Velostra"
