"""Every key of the input document given a JSON kind the reference does not
list for it (null, a boolean, an array, an object; a text that is neither a
number nor an expression where a number goes; a number where a text goes) is
refused naming its key path: taken as absent, it would run the default the
user meant to change (a mesh file named by an array read the default mesh).
The cases are generated from input_key_kinds.py, whose table is checked
against docs/input_reference.md and the names the readers know."""
import json
import os
import re
import sys
from pathlib import Path

import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parent))
from input_key_kinds import KINDS  # noqa: E402
from declared_settings import declared_by_parent  # noqa: E402

SOURCE = Path(os.environ.get("VELOSTRA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
RING = SOURCE / "ThermalExample" / "ring" / "input_sample_3D_ring.json"
REFERENCE = SOURCE / "docs" / "input_reference.md"
NOT_WHOLE = ('is neither a number nor an expression that parses whole (an expression knows numbers, '
             'operators and functions; no names such as pi, no units)')

# A value of each JSON kind, named as a refusal names it.
VALUES = {"null": None, "a boolean": True, "an array": [], "an object": {}, "a string": "fast", "a number": 5}
TAKES = {
    "number": {"a number", "a string"},  # a string is an expression; "fast" is none
    "integer": {"a number"},
    "text": {"a string"},
    "text|number": {"a string", "a number"},
    "switch": {"a boolean", "a number"},
    "object": {"an object"},
    "array": {"an array"},
    "object|array": {"an object", "an array"},
}
WANTED = {"number": "a number", "integer": "an integer", "text": "a text", "text|number": "a text or a number",
          "switch": "true or false", "object": "an object", "array": "an array",
          "object|array": "an object or an array"}


def cases():
    for at, keys in KINDS.items():
        for key, kind in keys.items():
            yield at, key, kind


def tokens(path):
    return re.findall(r"[^/\[\]]+|\[\d+\]", path)


def place(doc, at, key, value):
    """Sets doc at at/key, making the objects and list entries on the way."""
    target = doc
    parts = tokens(at)
    for n, part in enumerate(parts):
        following_index = n + 1 < len(parts) and parts[n + 1].startswith("[")
        if part.startswith("["):
            index = int(part[1:-1])
            while len(target) <= index:
                target.append({})
            if not isinstance(target[index], dict):
                target[index] = {}
            target = target[index]
        else:
            wanted = list if following_index else dict
            if not isinstance(target.get(part), wanted):
                target[part] = wanted()
            target = target[part]
    # The conductivity alone, so that a plain number under "conductivity" has
    # no other spelling beside it.
    if key == "conductivity" and at.endswith("ThermalProperty"):
        target.clear()
    target[key] = value


def base_document():
    """The ring example with every phase off: the run reads its input alone."""
    doc = json.loads(RING.read_text())
    for switch in doc["1_Execution_Control"]:
        doc["1_Execution_Control"][switch] = 0
    return doc


def where(at, key):
    return f"{at}/{key}" if at else key


@pytest.mark.parametrize("at,key,kind", list(cases()), ids=[where(a, k) for a, k, _ in cases()])
def test_a_key_of_another_kind_is_refused_naming_its_path(tmp_path, capfd, at, key, kind):
    path = where(at, key)
    for shown, value in VALUES.items():
        if shown in TAKES[kind] and not (kind == "number" and value == "fast"):
            continue
        doc = base_document()
        place(doc, at, key, value)
        record = Velostra.run(doc, str(tmp_path))
        assert record["success"] is False, (path, value)
        message = record["message"]
        if at == "1_Execution_Control":  # the switches' own report names the path
            assert f"1_Execution_Control/{key} is {shown}" in message
        elif key == "ANALYSIS_TYPE":  # its refusal names the values and words it takes
            given = (f"{json.dumps(value)} is not one of its values;" if isinstance(value, (bool, int, str))
                     else f"it is {shown};")
            assert message == (f'ERROR: {path}: {given} it takes 0, 1, 2, "ELECTROSTATIC", "THERMAL", '
                               f'"THERMAL_ANALYSIS", "STRUCTURAL" or "STRUCTURAL_STATIC"')
        elif shown == "a string" and kind == "number":
            assert message == f'ERROR: {path}: "fast" {NOT_WHOLE}'
        elif kind == "array":  # a list of numbers says how many it needs
            assert message.startswith(f"ERROR: {path}: it is {shown}; it must be an array"), (path, value)
        else:
            assert message == f"ERROR: {path}: it is {shown}; it must be {WANTED[kind]}", (path, value)
    capfd.readouterr()


def test_a_mesh_file_of_another_kind_is_refused_by_main(tmp_path):
    """"MESH_FILE": ["box.neu"] read the default pre_geom.neu."""
    import subprocess
    main = os.environ["VELOSTRA_MAIN"]
    for value, shown in ((["box.neu"], "an array"), (5, "a number"), (True, "a boolean")):
        doc = json.loads(RING.read_text())
        doc["10_1_Input_Files"]["MESH_FILE"] = value
        (tmp_path / "in.json").write_text(json.dumps(doc))
        (tmp_path / "pre_geom.neu").write_text("")
        result = subprocess.run([main, "in.json", str(tmp_path)], cwd=tmp_path, capture_output=True, text=True,
                                timeout=120)
        assert result.returncode == 255
        assert result.stderr == f"ERROR: 10_1_Input_Files/MESH_FILE: it is {shown}; it must be a text\n"


# The names the readers know (input/UnknownMembers.cpp and the blocks
# declared in input/SettingsDeclaration.cpp) by the object that
# holds them; the table must give each of them a kind.
ALIASES = {"14_Thermal_Network": "thermal_network", "THERMAL_DIAGNOSTIC": "thermal_diagnostic",
           "ROTATING_GAP": "rotating_gap", "CORRELATION": "correlation", "SIDE_A": "side_a", "SIDE_B": "side_b"}


def known_names():
    text = (SOURCE / "input" / "UnknownMembers.cpp").read_text(encoding="utf-8")
    body = re.search(r"kByParent = \{(.*?)\n\};", text, re.S).group(1)
    names = {parent: set(re.findall(r'"([^"]*)"', names))
             for parent, names in re.findall(r'\{"([^"]+)", \{([^}]*)\}\}', body)}
    for parent, declared in declared_by_parent().items():
        names.setdefault(parent, set()).update(declared)
    return names


def table_by_parent():
    by_parent = {}
    for at, keys in KINDS.items():
        parts = tokens(at)
        parent = next((p for p in reversed(parts) if not p.startswith("[")), "")
        by_parent.setdefault(parent, set()).update(keys)
    return by_parent


def test_the_table_gives_every_known_key_a_kind():
    table = table_by_parent()
    missing = {}
    for parent, names in known_names().items():
        given = table.get(ALIASES.get(parent, parent), set())
        lost = sorted(names - given)
        if lost:
            missing[parent] = lost
    assert not missing, missing


def test_every_key_of_the_table_is_in_the_reference():
    reference = REFERENCE.read_text(encoding="utf-8")
    absent = sorted({key for _, key, _ in cases() if not key.isdigit() and f"`{key}`" not in reference})
    assert not absent, absent


def reference_kinds():
    """The kind each typed table row of the reference gives its keys: rows of
    tables with a Type column, the keys being the backquoted names of the
    first cell."""
    given = {}
    header = None
    for line in REFERENCE.read_text(encoding="utf-8").splitlines():
        if not line.startswith("|"):
            header = None
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if header is None:
            header = cells
            continue
        if set(line) <= set("|-: ") or "Type" not in header:
            continue
        cell = cells[header.index("Type")].lower()
        if not cell:
            continue
        if cell.startswith(("array", "[")):
            kind = "array"
        elif "bool" in cell:
            kind = "switch"
        elif ("text" in cell and ("int" in cell or "number" in cell)):
            kind = "text|number"
        elif cell.startswith("object") and "array" in cell:
            kind = "object|array"
        elif cell.startswith(("int", "real")):
            kind = "number"
        elif cell.startswith("text"):
            kind = "text"
        elif cell.startswith("object") or cell.startswith("{"):
            kind = "object"
        else:
            continue
        for key in re.findall(r"`([^`]+)`", cells[0].split("(")[0]):
            given.setdefault(key, set()).add(kind)
    return given


def test_the_table_and_the_reference_give_a_key_one_kind():
    kinds = {}
    for _, key, kind in cases():
        kinds.setdefault(key, set()).add("number" if kind == "integer" else kind)
    differ = {key: (sorted(kinds[key]), sorted(ref)) for key, ref in reference_kinds().items()
              if key in kinds and not kinds[key] & ref}
    assert len(reference_kinds()) > 60
    assert not differ, differ
