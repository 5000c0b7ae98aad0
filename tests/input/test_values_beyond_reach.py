"""Values that no run can use end where they stand instead of passing: a
material entry numbered below 1 is ignored with a warning naming it, and
the default material is called so; a number beyond a double's range given
as text, and a conductivity whose products in the element matrices leave
that range, are refused naming their key; from Python an int beyond any
double, a dict that contains itself and nesting deeper than a document may
have are failed records naming where they stand, with one nesting limit for
a file and a Python document."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_input_key_kinds import RING, base_document  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
ENTRIES = "16_Material_Properties/16_1_3D_Element_Properties"
K = ENTRIES + "[0]/ThermalProperty/CONDUCTIVITY"


def run_main(directory, doc, text=None):
    directory.mkdir(parents=True, exist_ok=True)
    (directory / "in.json").write_text(text if text is not None else json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)


def ring_document():
    """The ring example as shipped, its mesh beside it."""
    doc = json.loads(RING.read_text())
    return doc


def with_ring_mesh(directory):
    directory.mkdir(parents=True, exist_ok=True)
    (directory / "ring.orm").write_bytes((RING.parent / "ring.orm").read_bytes())
    return directory


def entries(doc):
    return doc["16_Material_Properties"]["16_1_3D_Element_Properties"]


@pytest.mark.parametrize("number", [0, -5])
def test_an_entry_numbered_below_1_is_ignored_with_a_warning(tmp_path, number):
    doc = base_document()
    entries(doc).append({"MAT_ID": number, "ThermalProperty": {"CONDUCTIVITY": 3.0}})
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    warning = (f"WARNING: {ENTRIES}[1]/MAT_ID {number} is ignored with its whole entry: a material number is 1 "
               "or more")
    assert warning in result.stderr.splitlines()
    assert warning in (tmp_path / "check").read_text().splitlines()


def test_a_default_material_is_named_the_default_one(tmp_path):
    doc = ring_document()
    for entry in entries(doc):
        entry["MAT_ID"] = 0
    result = run_main(with_ring_mesh(tmp_path), doc)
    assert result.returncode == 255
    assert result.stderr.splitlines()[-1] == (
        "ERROR: material 1, the default one (the input accepts no entry of "
        "16_Material_Properties/16_1_3D_Element_Properties, so every element takes material 1), has "
        "conductivity 0; it must be finite and greater than 0")


BEYOND = "which is beyond the range of a double (1.79769e+308 at most in size)"


@pytest.mark.parametrize("text, message", [
    ("1e400", f'"1e400" holds the number 1e400, {BEYOND}'),
    ("-1e400", f'"-1e400" holds the number 1e400, {BEYOND}'),
    ("2*1.5E+309", f'"2*1.5E+309" holds the number 1.5E+309, {BEYOND}'),
    # Within range, the expression's value is what is judged.
    ("1e300*1e300", '"1e300*1e300" has no finite value'),
    ("x1e400", '"x1e400" is neither a number nor an expression that parses whole (an expression knows numbers, '
               'operators and functions; no names such as pi, no units)'),
])
def test_a_number_beyond_a_double_given_as_text_is_named_so(tmp_path, text, message):
    doc = base_document()
    entries(doc)[0]["ThermalProperty"]["CONDUCTIVITY"] = text
    result = run_main(tmp_path, doc)
    assert result.returncode == 255
    assert result.stderr.splitlines()[-1] == f"ERROR: {K}: {message}"


def test_a_conductivity_whose_element_matrices_overflow_is_refused_naming_its_key(tmp_path):
    doc = ring_document()
    entries(doc)[0]["ThermalProperty"]["CONDUCTIVITY"] = 1.7e308
    result = run_main(with_ring_mesh(tmp_path / "main"), doc)
    assert result.returncode == 255
    last = result.stderr.splitlines()[-1]
    assert last.startswith(f"ERROR: {K}: 1.7e+308, whose products in the matrix of element ")
    assert last.endswith(" leave the range of a double (at most 1.79769e+308); give the conductivity in units "
                         "that keep it within range")
    assert last in (tmp_path / "main" / "check").read_text().splitlines()
    assert not (tmp_path / "main" / "thermal_result.vtk").exists()
    record = Velostra.run(doc, str(with_ring_mesh(tmp_path / "module")))
    assert record["success"] is False and record["message"] == last


@pytest.mark.parametrize("value, shown", [(10**400, "inf"), (-(10**400), "-inf")])
def test_an_int_beyond_any_double_from_python_is_a_failed_record_naming_its_path(tmp_path, value, shown):
    doc = base_document()
    entries(doc)[0]["ThermalProperty"]["CONDUCTIVITY"] = value
    assert Velostra.run(doc, str(tmp_path)) == {
        "success": False, "error_code": 2, "message": f"ERROR: {K}: it is {shown}; it must be a finite number"}


def loop_in_boundary(doc):
    doc["13_Boundary_Conditions"]["again"] = doc
    return "ERROR: 13_Boundary_Conditions/again: this dict is the one at the document's root"


def loop_in_entry(doc):
    entry = entries(doc)[0]
    entry["ThermalProperty"]["back"] = [entry]
    return f"ERROR: {ENTRIES}[0]/ThermalProperty/back[0]: this dict is the one at {ENTRIES}[0]"


@pytest.mark.parametrize("close", [loop_in_boundary, loop_in_entry])
def test_a_document_that_contains_itself_is_a_failed_record_naming_where_the_loop_closes(tmp_path, close):
    doc = base_document()
    reason = close(doc) + ", which contains it: a document cannot contain itself"
    assert Velostra.run(doc, str(tmp_path)) == {"success": False, "error_code": 2, "message": reason}


def nested(depth):
    value = []
    for _ in range(depth - 1):
        value = [value]
    return value


# The root is level 1 and "deep" level 2: depth arrays reach level depth + 1.
@pytest.mark.parametrize("depth, refused", [(600, False), (999, False), (1000, True)])
def test_a_file_and_a_python_document_share_one_nesting_limit(tmp_path, depth, refused):
    doc = base_document()
    # Python's own encoder stops short of these depths: the text is built.
    text = json.dumps(doc)[:-1] + ', "deep": ' + "[" * depth + "]" * depth + "}"
    result = run_main(tmp_path / "main", None, text)
    doc["deep"] = nested(depth)
    (tmp_path / "module").mkdir()
    record = Velostra.run(doc, str(tmp_path / "module"))
    limit = "nests objects and arrays deeper than the 1000 levels a document may have"
    if refused:
        assert result.returncode == 255
        assert result.stderr.splitlines()[-1] == f"ERROR: in.json {limit}"
        assert record == {"success": False, "error_code": 2, "message": f"ERROR: the input document {limit}"}
    else:
        assert result.returncode == 0, result.stderr[-500:]
        assert record["success"] is True, record
        warning = "unknown input member"
        assert warning in result.stderr and "deep" in result.stderr
