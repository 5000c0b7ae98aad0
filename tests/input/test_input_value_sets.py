"""Integer settings that take a few values (an order, a switch, a unit
code) end the run when given another, naming the key path, the value and
the values the key takes; the values it takes are read. The cases are
generated from the table below, whose sets the reference states beside each
key ("int 0/1/2"); each runs through `main`."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_input_key_kinds import base_document, place  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
REFERENCE = SOURCE / "docs" / "input_reference.md"

# (object path, key, the values it takes)
SETS = [
    ("2_Analysis_Type", "STATIC", (0, 1)),
    ("2_Analysis_Type", "AC", (0, 1, 2)),
    ("2_Analysis_Type", "WAVE", (0, 1)),
    ("2_Analysis_Type", "DOF_PER_NODE", (0, 3)),
    ("2_Analysis_Type", "NODE_ORDER", (0, 1, 2)),
    ("10_1_Input_Files", "UNIT", (0, 1, 2)),
    ("6_Gaussian_Integral_Point", "ELEMENT_ORDER", (1, 2)),
]


def joined(values):
    words = [str(v) for v in values]
    return ", ".join(words[:-1]) + " or " + words[-1]


def outside(values):
    """Every integer from one below the least to one above the greatest
    that the set lacks, and a far one."""
    return [v for v in range(min(values) - 1, max(values) + 2) if v not in values] + [7]


def cases(given):
    for at, key, values in SETS:
        for value in given(values):
            yield at, key, values, value


def run_main(directory, doc):
    (directory / "in.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=120)


@pytest.mark.parametrize("at,key,values,value", list(cases(outside)),
                         ids=[f"{a}/{k}={v}" for a, k, _, v in cases(outside)])
def test_a_value_outside_its_set_is_refused_naming_the_values_it_takes(tmp_path, at, key, values, value):
    doc = base_document()
    place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    refusal = f"ERROR: {at}/{key}: {value} is not one of its values; it takes {joined(values)}"
    assert result.returncode == 255, result.stderr
    assert result.stderr == refusal + "\n"
    assert refusal in (tmp_path / "check").read_text().splitlines()


@pytest.mark.parametrize("at,key,values,value", list(cases(lambda values: values)),
                         ids=[f"{a}/{k}={v}" for a, k, _, v in cases(lambda values: values)])
def test_each_value_of_its_set_is_read(tmp_path, at, key, values, value):
    doc = base_document()
    place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr


def test_each_set_stands_beside_its_key_in_the_reference():
    rows = [line for line in REFERENCE.read_text(encoding="utf-8").splitlines() if line.startswith("|")]
    missing = [(at, key) for at, key, values in SETS
               if not any(f"`{key}`" in row and "int " + "/".join(map(str, values)) in row for row in rows)]
    assert not missing, missing


def test_an_analysis_type_outside_its_values_is_refused_naming_them(tmp_path):
    takes = ('0, 1, 2, "ELECTROSTATIC", "THERMAL", "THERMAL_ANALYSIS", "STRUCTURAL" or "STRUCTURAL_STATIC"')
    for value, shown in ((99, "99"), (-1, "-1"), ("THERMAL ", '"THERMAL "')):
        doc = base_document()
        doc["2_Analysis_Type"]["ANALYSIS_TYPE"] = value
        result = run_main(tmp_path, doc)
        assert result.returncode == 255, result.stderr
        assert result.stderr == (f"ERROR: 2_Analysis_Type/ANALYSIS_TYPE: {shown} is not one of its values; "
                                 f"it takes {takes}\n")
