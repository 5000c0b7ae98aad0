"""The Session class: one stored input document and run directory, patched
between runs and solved as often as wanted. The stored document is observed
through the "_velostra_input.json" that every solve writes, read back with
Python's json in member order."""
import json
import os
import shutil
from pathlib import Path

import pytest

import Velostra

RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
NOT_INITIALIZED = "^Session is not initialized\\.$"


def ring_document():
    with open(RING / INPUT) as f:
        return json.load(f)


@pytest.fixture(autouse=True)
def cwd_is_restored():
    home = os.getcwd()
    yield
    assert os.getcwd() == home


@pytest.fixture
def run_dir(tmp_path):
    for name in (INPUT, "ring.orm"):
        shutil.copy(RING / name, tmp_path / name)
    return tmp_path


def pairs(value):
    """A JSON value with every object as a list of (key, value) pairs, so
    comparisons see the member order."""
    if isinstance(value, dict):
        return [(k, pairs(v)) for k, v in value.items()]
    if isinstance(value, list):
        return [pairs(v) for v in value]
    return value


def stored(session, run_dir):
    """The session's document as its next solve writes it."""
    session.solve()
    with open(run_dir / "_velostra_input.json") as f:
        return json.load(f, object_pairs_hook=lambda p: p)


def test_lifecycle_and_returned_records(run_dir):
    session = Velostra.Session()
    for call in (session.solve, lambda: session.update_input({}),
                 lambda: session.update_volume_heat_sources([])):
        with pytest.raises(RuntimeError, match=NOT_INITIALIZED):
            call()
    assert session.finalize() == {"success": True, "message": "finalized"}

    # The directory is stored as given and need not exist yet.
    record = session.initialize({"a": 1}, "runs/a")
    assert list(record) == ["success", "message", "run_directory", "mesh_reuse"]
    assert record == {"success": True, "message": "initialized", "run_directory": "runs/a",
                      "mesh_reuse": False}
    assert session.update_input({"b": 2}) == {"success": True, "message": "input patch applied"}
    assert session.update_volume_heat_sources([]) == {
        "success": True, "message": "thermal_volume_heat_sources updated"}
    assert session.solve() == {"success": False, "message": "run_directory does not exist.", "error_code": 1,
                               "run_directory": os.path.abspath("runs/a")}

    assert session.finalize() == {"success": True, "message": "finalized"}
    for call in (session.solve, lambda: session.update_input({})):
        with pytest.raises(RuntimeError, match=NOT_INITIALIZED):
            call()
    session.initialize({"c": 3}, str(run_dir))
    assert stored(session, run_dir) == [("c", 3)]


def test_solving_the_ring_patching_and_solving_again(run_dir):
    session = Velostra.Session()
    session.initialize(ring_document(), str(run_dir))
    first = session.solve()
    second = session.solve()
    assert first == second and first is not second
    assert first["success"] is True and first["analysis_type"] == "thermal"
    assert first["input_json_path"] == str(run_dir / "_velostra_input.json")

    # A nested patch changes one member and keeps its siblings and places.
    session.update_input({"10_1_Input_Files": {"MESH_FILE": "missing.orm"}})
    failed = session.solve()
    assert failed["success"] is False and failed["error_code"] == 3
    expected = ring_document()
    expected["10_1_Input_Files"]["MESH_FILE"] = "missing.orm"
    assert stored(session, run_dir) == pairs(expected)

    session.update_input({"10_1_Input_Files": {"MESH_FILE": "ring.orm"}})
    assert session.solve()["success"] is True
    film = float(Velostra.get_global_heat_balance(str(run_dir))["robin_outflow_heat"])

    # 10 W more heat in the ring: the run applies it and more leaves by the film.
    session.update_volume_heat_sources([{"name": "coil", "mode": "total_heat", "total_heat": 10.0,
                                         "target": {"property_ids": [1]}}])
    assert session.solve()["success"] is True
    assert "json_volume_heat=1.000000000000000e+01" in (run_dir / "check").read_text()
    assert float(Velostra.get_global_heat_balance(str(run_dir))["robin_outflow_heat"]) > film


MERGES = [
    # stored, patch, stored afterwards
    ({"a": {"x": 1, "y": 2}, "b": [1, 2]}, {"a": {"y": 3, "z": 4}, "b": [9], "c": None},
     [("a", [("x", 1), ("y", 3), ("z", 4)]), ("b", [9]), ("c", None)]),
    ({"a": {"x": 1}}, {"a": 5}, [("a", 5)]),
    ({"a": 5}, {"a": {"x": 2}}, [("a", [("x", 2)])]),
    ({"a": [1, {"k": 1}], "b": 1}, {"a": [{"k": 2}]}, [("a", [[("k", 2)]]), ("b", 1)]),
    ({"a": 1, "b": 2}, {"b": None}, [("a", 1), ("b", None)]),
    ({"a": {"x": {"p": 1, "q": 2}}}, {"a": {"x": {"q": {}}}}, [("a", [("x", [("p", 1), ("q", [])])])]),
    ({"a": 1, "b": 2}, {}, [("a", 1), ("b", 2)]),
    ({"a": 1}, {"z": 1, "a": 2}, [("a", 2), ("z", 1)]),
    ({}, {"a": 1}, [("a", 1)]),
]


@pytest.mark.parametrize("start, patch, after", MERGES)
def test_update_input_merges(run_dir, start, patch, after):
    session = Velostra.Session()
    session.initialize(start, str(run_dir))
    session.update_input(patch)
    assert stored(session, run_dir) == after


def refusal(where, kind, what):
    reason = f"ERROR: Session.{where}: it is {kind}; it must be an object (a dict {what})"
    return {"success": False, "error_code": 2, "message": reason}


DOCUMENT = "holding the input document"
PATCH = "of the members to set"


@pytest.mark.parametrize("start, kind", [(None, "null"), ([1, 2], "an array"), ("text", "a string"),
                                         (3.5, "a number"), (True, "a boolean")])
def test_a_document_that_is_no_object_is_refused(run_dir, capfd, start, kind):
    """Once stored and run as a whole document of another shape; now the
    session stays as it was: uninitialized, or holding its document."""
    session = Velostra.Session()
    assert session.initialize(start, str(run_dir)) == refusal("initialize/input_json", kind, DOCUMENT)
    assert capfd.readouterr().err == refusal("initialize/input_json", kind, DOCUMENT)["message"] + "\n"
    with pytest.raises(RuntimeError, match=NOT_INITIALIZED):
        session.solve()
    session.initialize({"a": 1}, str(run_dir))
    assert session.initialize(start, "elsewhere")["success"] is False
    assert stored(session, run_dir) == [("a", 1)]


@pytest.mark.parametrize("patch, kind", [(None, "null"), ([1], "an array"), (5, "a number"),
                                         ("text", "a string"), (False, "a boolean")])
def test_a_patch_that_is_no_object_is_refused(run_dir, patch, kind):
    """Once it replaced the whole document (and finalize then failed on it)."""
    session = Velostra.Session()
    session.initialize({"a": 1}, str(run_dir))
    assert session.update_input(patch) == refusal("update_input/patch", kind, PATCH)
    assert stored(session, run_dir) == [("a", 1)]
    assert session.finalize() == {"success": True, "message": "finalized"}


@pytest.mark.parametrize("sources, kind", [(None, "null"), ({}, "an object"), (5, "a number"),
                                           ("text", "a string"), (True, "a boolean")])
def test_volume_heat_sources_that_are_no_list_are_refused(run_dir, sources, kind):
    """Once stored with "updated" and refused only by the next solve."""
    session = Velostra.Session()
    session.initialize({"a": 1}, str(run_dir))
    assert session.update_volume_heat_sources(sources) == {
        "success": False, "error_code": 2,
        "message": f"ERROR: Session.update_volume_heat_sources/sources: it is {kind}; it must be an array "
                   "(a list of volume heat requests)"}
    assert stored(session, run_dir) == [("a", 1)]


def test_failed_updates_leave_the_document_unchanged(run_dir):
    session = Velostra.Session()
    session.initialize({"a": 1}, str(run_dir))
    with pytest.raises(RuntimeError, match="^unsupported Python object in JSON conversion$"):
        session.update_input({"a": {"x": {1, 2}}})
    with pytest.raises(RuntimeError, match="^unsupported Python object in JSON conversion$"):
        session.update_volume_heat_sources([b"bytes"])
    loop = []
    loop.append(loop)
    assert session.update_input({"b": loop}) == {
        "success": False, "error_code": 2,
        "message": "ERROR: b[0]: this list is the one at b, which contains it: a document cannot contain itself"}
    with pytest.raises(RuntimeError, match="^unsupported Python object in JSON conversion$"):
        session.initialize({"k": 1.5j}, str(run_dir))
    assert session.initialize({1.5j: 1}, str(run_dir)) == {
        "success": False, "error_code": 2, "message": "ERROR: the member name 1.5j is complex; a member name is a text"}
    assert stored(session, run_dir) == [("a", 1)]

    assert session.update_input([1])["success"] is False
    assert stored(session, run_dir) == [("a", 1)]


def test_volume_heat_sources_are_appended_or_replaced_in_place(run_dir):
    coil = [{"name": "coil", "mode": "total_heat", "total_heat": 10.0,
             "target": {"property_ids": [1]}}]
    session = Velostra.Session()
    session.initialize({"a": 1, "b": 2}, str(run_dir))
    session.update_volume_heat_sources(coil)
    assert stored(session, run_dir) == [("a", 1), ("b", 2), ("thermal_volume_heat_sources",
                                                              pairs(coil))]
    session.update_input({"c": 3})
    session.update_volume_heat_sources([])
    assert stored(session, run_dir) == [("a", 1), ("b", 2), ("thermal_volume_heat_sources", []),
                                        ("c", 3)]

    session.initialize({}, str(run_dir))
    session.update_volume_heat_sources(coil)
    assert stored(session, run_dir) == [("thermal_volume_heat_sources", pairs(coil))]


def test_a_session_solves_a_copy_of_its_document(run_dir):
    """Solving writes what the session held when solve began; the caller's
    dict is converted on the way in and never shared."""
    document = ring_document()
    session = Velostra.Session()
    session.initialize(document, str(run_dir))
    document["1_Execution_Control"]["PRE_PROCESSING"] = 0
    assert stored(session, run_dir) == pairs(ring_document())
