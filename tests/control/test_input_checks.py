"""Input that cannot silently go wrong: the ring example and small bulk-data
decks run through `main` with one fault each. A refused run exits 255 with
the reason itself on standard error and in the check log (and in the
module's failed record); a warned run succeeds with the values it should
have."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
RING = SOURCE / "ThermalExample" / "ring"
FIXTURES = SOURCE / "tests" / "fixtures"
INPUT = "input_sample_3D_ring.json"


def ring_copy(tmp_path):
    directory = tmp_path / "ring"
    copy_example(directory, RING)
    return directory


def run(directory, name=INPUT):
    return subprocess.run([MAIN, name, str(directory)], cwd=directory, capture_output=True,
                          text=True, timeout=120)


def ring_document():
    return json.loads((RING / INPUT).read_text())


def solution(directory):
    """The solved values of "solution.mm" (header lines skipped)."""
    lines = (directory / "solution.mm").read_text().splitlines()
    values = [l for l in lines if l and not l.startswith("%")][1:]
    return [float(v.split()[-1]) for v in values]


@pytest.fixture(scope="module")
def baseline(tmp_path_factory):
    directory = ring_copy(tmp_path_factory.mktemp("baseline"))
    result = run(directory)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    return solution(directory)


def material(doc):
    return doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]


def source(doc, kind):
    return next(entry[kind] for entry in doc["17_Field_Source"] if kind in entry)


def conductivity(value):
    def change(doc):
        material(doc)["CONDUCTIVITY"] = value
    return change


def rename(get, old, new):
    def change(doc):
        block = get(doc)
        block[new] = block.pop(old)
    return change


def set_member(get, key, value):
    def change(doc):
        get(doc)[key] = value
    return change


def both(*changes):
    def change(doc):
        for c in changes:
            c(doc)
    return change


PATH = "16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty/"
NOT_WHOLE = ("ERROR: " + PATH + 'CONDUCTIVITY: "{}" is neither a number nor an expression that parses whole '
             "(an expression knows numbers, operators and functions; no names such as pi, no units)")
MATERIAL = "ERROR: material 1 has conductivity {}; it must be finite and greater than 0"
NOT_ABOVE_0 = ("ERROR: " + PATH + "CONDUCTIVITY: {} is not above 0; material 1, which volume elements carry, "
               "needs a conductivity that is finite and greater than 0")
UNANCHORED = ("ERROR: the model is not anchored: a part of 1152 elements (material 1) has no "
              "fixed temperature and no film; the system would be singular")

# (change of the ring input, warnings on stderr, refusal or None for success)
DOCUMENT_CASES = {
    # numbers as text
    "product": (conductivity("5*5"), [], None),
    "function": (conductivity("sqrt(625)"), [], None),
    "parentheses": (conductivity("(25)"), [], None),
    "word operators": (conductivity("25 * (1 and not(0))"), [], None),
    # a text that is no whole expression is refused at its key (a leading
    # number taken from it would run a model the user did not write)
    "unit text": (conductivity("25 W/mK"), [], NOT_WHOLE.format("25 W/mK")),
    "no number": (conductivity("twenty-five"), [], NOT_WHOLE.format("twenty-five")),
    # unknown members
    "misspelt conductivity": (rename(material, "CONDUCTIVITY", "CONDUCTIVTY"),
                              [f"unknown input member {PATH}CONDUCTIVTY is ignored"],
                              MATERIAL.format(0)),
    # a film without its ambient or coefficient once ran with 0 for it
    "misspelt ambient": (rename(lambda d: source(d, "TCONV"), "T_INF", "T_INFF"),
                         ["unknown input member 17_Field_Source[1]/TCONV/T_INFF is ignored"],
                         'ERROR: 17_Field_Source[1]/TCONV: it has no "T_INF", which has no default'),
    "lower-case film": (rename(lambda d: source(d, "TCONV"), "H", "h"),
                        ["input member 17_Field_Source[1]/TCONV/h is ignored: TCONV takes H, in that letter case"],
                        'ERROR: 17_Field_Source[1]/TCONV: it has no "H", which has no default'),
    "unknown block": (lambda d: d.update({"99_Foo": {"A": 1}}),
                      ["unknown input member 99_Foo is ignored"], None),
    # impossible values
    "negative conductivity": (conductivity(-25), [], NOT_ABOVE_0.format(-25)),
    "zero conductivity": (conductivity(0), [], NOT_ABOVE_0.format(0)),
    "infinite conductivity": (conductivity("1/0"), [], "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/"
                              'ThermalProperty/CONDUCTIVITY: "1/0" has no finite value'),
    "no material entry": (lambda d: d["16_Material_Properties"]["16_1_3D_Element_Properties"][0].update(MAT_ID=2),
                          ["volume source 3 (VMAT 1) applies to no face, element or node of the mesh"],
                          "**** MaterialProperty is not set for element No. 1 (material number 1, which no "
                          "MAT_ID of the input's material properties defines). ****"),
    "negative film": (set_member(lambda d: source(d, "TCONV"), "H", -5), [],
                      "ERROR: film source 2 (SMAT 12) has film coefficient -5; it must be "
                      "finite and not negative"),
    # conditions that match nothing
    "film on nothing": (set_member(lambda d: source(d, "TCONV"), "SMAT_ID", 99),
                        ["film source 2 (SMAT 99) applies to no face, element or node of the mesh"],
                        None),
    "nothing anchored": (both(set_member(lambda d: source(d, "TCONV"), "SMAT_ID", 99),
                              set_member(lambda d: source(d, "TPOTSUF"), "SMAT_ID", 98)),
                         ["fixed-value source 1 (SMAT 98) applies to no face, element or node of "
                          "the mesh",
                          "film source 2 (SMAT 99) applies to no face, element or node of the mesh"],
                         UNANCHORED),
    # time functions that do not exist
    "missing time function": (set_member(lambda d: source(d, "TPOTSUF"), "TIME_ID", 7), [],
                              "ERROR: TPOTSUF source 1 (SMAT_ID 11) has TIME_ID 7, but 18_Time_Function has no "
                              "entry with TIME_ID 7"),
    "no time function block": (lambda d: d.pop("18_Time_Function"), [],
                               "ERROR: TPOTSUF source 1 (SMAT_ID 11) has TIME_ID 1, but the document has no "
                               "18_Time_Function array"),
    "untimed sources need no block": (both(lambda d: d.pop("18_Time_Function"),
                                           set_member(lambda d: source(d, "TPOTSUF"), "TIME_ID", 0),
                                           set_member(lambda d: source(d, "TPOTVOL"), "TIME_ID", 0),
                                           set_member(lambda d: source(d, "TCONV"), "TIME_ID", 3)), [], None),
}


@pytest.mark.parametrize("name", DOCUMENT_CASES)
def test_ring_input_faults(tmp_path, baseline, name):
    change, warnings, refusal = DOCUMENT_CASES[name]
    tmp_path = ring_copy(tmp_path)
    document = ring_document()
    change(document)
    (tmp_path / INPUT).write_text(json.dumps(document, indent=2))
    result = run(tmp_path)
    expected = "".join(f"WARNING: {w}\n" for w in warnings)
    check = (tmp_path / "check").read_text()
    for line in expected.splitlines():
        assert line in check.splitlines()
    if refusal is None:
        assert result.returncode == 0, result.stderr
        assert result.stderr == expected
        if name in ("product", "function", "parentheses", "word operators"):
            assert solution(tmp_path) == baseline
        return
    assert result.returncode == 255
    assert result.stderr == expected + refusal + "\n"
    assert refusal in check.splitlines()
    assert not (tmp_path / "solution.mm").exists()


def test_module_names_a_missing_time_function(tmp_path):
    tmp_path = ring_copy(tmp_path)
    document = ring_document()
    source(document, "TPOTVOL")["TIME_ID"] = 9
    result = Velostra.run(document, str(tmp_path))
    assert not result["success"]
    assert result["message"] == ("ERROR: TPOTVOL source 3 (VMAT_ID 1) has TIME_ID 9, but 18_Time_Function has no "
                                 "entry with TIME_ID 9")


def test_film_name_in_lower_case_is_refused_by_the_module_too(tmp_path):
    """Without its film coefficient the film once ran as no film at all."""
    tmp_path = ring_copy(tmp_path)
    document = ring_document()
    rename(lambda d: source(d, "TCONV"), "H", "h")(document)
    result = Velostra.run(document, str(tmp_path))
    assert (result["success"], result["message"]) == (
        False, 'ERROR: 17_Field_Source[1]/TCONV: it has no "H", which has no default')


def test_zero_right_hand_side_solves_to_zero(tmp_path):
    tmp_path = ring_copy(tmp_path)
    document = ring_document()
    document["18_Time_Function"] = [{"TIME_ID": 1, "C0": 0.0}, {"TIME_ID": 2, "C0": 0.0}]
    source(document, "TCONV")["T_INF"] = 0.0
    (tmp_path / INPUT).write_text(json.dumps(document))
    result = run(tmp_path)
    assert result.returncode == 0, result.stderr
    values = solution(tmp_path)
    assert len(values) > 0 and all(v == 0.0 for v in values)


JSON_TEXT_CASES = [
    # (file name, text, message after the path)
    ("in.json", '{"metaData": {"type": "VelostraInput"} "2_Analysis_Type": {}}',
     "Line 1, Column 40: Missing ',' or '}' in object declaration"),
    ("in.json", '{"metaData": {"type": "VelostraInput", "VelostraVersion": NaN}}',
     "Line 1, Column 59: Syntax error: value, object or array expected."),
    ("in.json", '{\n# a comment\n"metaData": {}}',
     "Line 2, Column 1: Missing '}' or object member name"),
    ("in.txt", '  \n {"metaData": [1 2]}', "Line 2, Column 18: Missing ',' or ']' in array declaration"),
]


@pytest.mark.parametrize("name,text,message", JSON_TEXT_CASES)
def test_json_syntax_errors_end_the_run(tmp_path, name, text, message):
    (tmp_path / name).write_text(text)
    result = run(tmp_path, name)
    expected = f"ERROR: {name} is not valid JSON: {message}"
    assert result.returncode == 255
    assert result.stderr == expected + "\n"
    assert expected in (tmp_path / "check").read_text().splitlines()


def test_non_finite_node_coordinate_is_refused(tmp_path):
    tmp_path = ring_copy(tmp_path)
    mesh = tmp_path / "ring.orm"
    lines = mesh.read_text().splitlines(keepends=True)
    lines[3] = "       3            nan   0.000000e+00   0.000000e+00\n"
    mesh.write_text("".join(lines))
    result = run(tmp_path)
    assert result.returncode == 255
    assert result.stderr == ('ERROR: the ORMEL mesh file "ring.orm", line 4, GRID block: node 3: its x coordinate '
                             '"nan" is not a number\n')


def test_check_log_start_line_ends_with_its_newline(tmp_path):
    tmp_path = ring_copy(tmp_path)
    run(tmp_path)
    lines = (tmp_path / "check").read_text().splitlines()
    at = next(i for i, l in enumerate(lines) if l.startswith("start program at "))
    assert lines[at + 1] == ""


# Bulk-data decks.

def deck_document(deck, sources=True, solve=True):
    document = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": int(solve),
                                "SOLVE_EQUATION": int(solve), "POST_PROCESSING": int(solve)},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": 1},
        "mesh": {"format": "nastran_bdf", "file": deck},
        "bdf_import": {"material_source": "BDF_MAT4_ISOTROPIC"},
        "10_2_Output_Files": {"POST_DATA_FILE": "FEMAP"},
    }
    if sources:
        ring = ring_document()
        document["17_Field_Source"] = ring["17_Field_Source"][:2]
        document["18_Time_Function"] = ring["18_Time_Function"]
    return document


def run_document(directory, document):
    (directory / "in.json").write_text(json.dumps(document))
    return run(directory, "in.json")


@pytest.mark.parametrize("deck", sorted(p.name for p in FIXTURES.glob("ring_*_thermal.bdf")))
def test_gmsh_ring_decks_whose_conditions_match_nothing_are_refused(tmp_path, deck):
    (tmp_path / deck).write_text((FIXTURES / deck).read_text())
    result = run_document(tmp_path, deck_document(deck))
    elements = sum(1 for l in (FIXTURES / deck).read_text().splitlines()
                   if l.split(",")[0][:8].strip().rstrip("*") in ("CHEXA", "CTETRA", "CPENTA"))
    message = (f"ERROR: the model is not anchored: a part of {elements} elements (material 1) "
               "has no fixed temperature and no film; the system would be singular")
    assert result.returncode == 255
    assert result.stderr == (
        "WARNING: fixed-value source 1 (SMAT 11) applies to no face, element or node of the mesh\n"
        "WARNING: film source 2 (SMAT 12) applies to no face, element or node of the mesh\n"
        + message + "\n")
    assert not (tmp_path / "solution").exists()


TETRA10 = ("BEGIN BULK\n"
           + "".join(f"GRID,{i},,{x},{y},{z}\n" for i, (x, y, z) in enumerate(
               [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (.5, 0, 0), (.5, .5, 0), (0, .5, 0),
                (0, 0, .5), (.5, 0, .5), (0, .5, .5)], start=1))
           + "CTETRA,1,1,1,2,3,4,5,6,+\n+,7,8,9,10\n"
           + "PSOLID,1,1,0\nMAT4,1,25.0\nENDDATA\n")

DECK_CASES = [
    # (deck text, exit code, standard error)
    ("GRID,1,,0.,0.,0.\nENDDATA\n", 255,
     "BDF thermal import failed: BDF import found no GRID cards. The deck has no BEGIN BULK line: "
     "its 1 GRID cards are not read, since cards are read only after a BEGIN BULK line.\n"),
    ("BEGIN BULK\nPSOLID,1,1,0\nENDDATA\n", 255,
     "BDF thermal import failed: BDF import found no GRID cards.\n"),
    (TETRA10, 0,
     "WARNING: BDF thermal import: 1 CTETRA elements list grids beyond their 4 corners; only "
     "the corner grids are used\n"),
]


@pytest.mark.parametrize("text,code,stderr", DECK_CASES)
def test_bulk_data_import_reasons_and_warnings(tmp_path, text, code, stderr):
    (tmp_path / "d.bdf").write_text(text)
    result = run_document(tmp_path, deck_document("d.bdf", sources=False, solve=False))
    assert result.returncode == code
    assert result.stderr == stderr


LEGACY_CASES = [
    ("GRID 1 0 0.0 0.0 0.0\nCTETRA 1 1 1 2 3 4\n", "it has no BEGIN BULK line"),
    ("BEGIN BULK\nCTETRA 1 1 1 2 3 4\nENDDATA\n", "it has no GRID card after BEGIN BULK"),
    ("BEGIN BULK\nGRID 1 0 0.0 0.0 0.0\nENDDATA\n", "it has no element card after BEGIN BULK"),
]


@pytest.mark.parametrize("text,reason", LEGACY_CASES)
def test_legacy_nastran_reader_names_its_reason(tmp_path, text, reason):
    (tmp_path / "m.nas").write_text(text)
    document = deck_document("m.nas", sources=False, solve=False)
    del document["bdf_import"]
    del document["mesh"]
    document["10_1_Input_Files"] = {"INPUT_MESH_FILE": "NASTRAN", "MESH_FILE": "m.nas"}
    line = f"**** NASTRAN mesh m.nas is not read: {reason} ****"
    result = run_document(tmp_path, document)
    assert result.returncode == 255
    assert result.stderr == line + "\n"
    assert line + "\n" in (tmp_path / "check").read_text()
    record = Velostra.run(document, str(tmp_path))
    assert (record["success"], record["error_code"], record["message"]) == (False, 3, line)


def test_module_failed_record_carries_the_reason(tmp_path):
    tmp_path = ring_copy(tmp_path)
    document = ring_document()
    material(document)["CONDUCTIVITY"] = -25
    result = Velostra.run(document, str(tmp_path))
    assert result["success"] is False
    assert result["message"] == NOT_ABOVE_0.format(-25)
    assert result["error_code"] == 2
    (tmp_path / "bad.json").write_text("{")
    result = Velostra.run_file("bad.json", str(tmp_path))
    assert result["success"] is False
    assert result["message"] == ("ERROR: bad.json is not valid JSON: Line 1, Column 2: Missing '}' "
                                 "or object member name")
    assert result["error_code"] == 2
