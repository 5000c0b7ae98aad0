"""The include-order check: it passes on includes that point down and names
each one that points up, sideways or out of the engine; and the README's
Layout section states the layers of its table in its order."""
import os
import re
import shutil
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "include_order.py")
SOURCE = os.path.dirname(os.path.dirname(HERE))

def run_checker(root, checker=CHECKER):
    done = subprocess.run([sys.executable, checker, str(root)], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()

def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)

# Every include here points down or stays in its own layer.
SOUND = {
    "core/io/Error.h": "#include <string>\n",
    "core/io/Error.cpp": '#include "core/io/Error.h"\n#include "Error.h"\n',
    "core/elements/Shape.h": '#include "core/io/Error.h"\n',
    "core/config/Conditions.h": '#include "core/elements/Shape.h"\n#include "core/io/Error.h"\n',
    "core/mesh/Mesh.h": '#include "core/config/Conditions.h"\n#include <json/json.h>\n',
    "input/Reader.h": '#include "core/mesh/Mesh.h"\n',
    "formats/MeshReader.h": '#include "core/mesh/Mesh.h"\n',
    "linalg/Matrix.h": '#include "formats/MeshReader.h"\n',
    "assembly/System.h": '#include "linalg/Matrix.h"\n',
    "thermal_network/Faces.h": '#include "assembly/System.h"\n',
    "thermal_analysis/Gap.h": '#include "thermal_network/Faces.h"\n',
    "post/Field.h": '#include "thermal_analysis/Gap.h"\n',
    "control/Run.h": '#include "post/Field.h"\n#include "input/Reader.h"\n',
    "control/python/Bindings.h": '#include "control/Run.h"\n#include <pybind11/pybind11.h>\n',
    "control/python_module.cpp": '#include "control/python/Bindings.h"\n',
    "tests/Support.h": '#include "control/python/Bindings.h"\n',
    "bench/bench.cpp": '#include "control/Run.h"\n',
}

def test_a_tree_whose_includes_point_down_passes(tmp_path):
    write_tree(tmp_path, SOUND)
    assert run_checker(tmp_path) == (0, ["all 17 of the engine's includes point down the layer order"])

# (file, the line planted at its end, the report's first line)
PLANTED = [
    ("core/io/Error.cpp", '#include "control/Run.h"',
     'core/io/Error.cpp:3: #include "control/Run.h" points up: core/io is below control'),
    ("core/elements/Shape.h", '#include "core/config/Conditions.h"',
     'core/elements/Shape.h:2: #include "core/config/Conditions.h" points up: core/elements is below core/config'),
    ("core/mesh/Mesh.h", '#include "../../input/Reader.h"',
     'core/mesh/Mesh.h:3: #include "../../input/Reader.h" points up: core/mesh is below input'),
    ("core/config/Conditions.h", '#include <post/Field.h>',
     'core/config/Conditions.h:3: #include <post/Field.h> points up: core/config is below post'),
    ("input/Reader.h", '#include "formats/MeshReader.h"',
     'input/Reader.h:2: #include "formats/MeshReader.h" points sideways: input and formats are on one level'),
    ("formats/MeshReader.h", '#include "input/Reader.h"',
     'formats/MeshReader.h:2: #include "input/Reader.h" points sideways: formats and input are on one level'),
    ("control/Run.h", '#include "control/python/Bindings.h"',
     'control/Run.h:3: #include "control/python/Bindings.h" points up: control is below control/python'),
    ("linalg/Matrix.h", '#include "tests/Support.h"',
     'linalg/Matrix.h:2: #include "tests/Support.h" points out of the engine, into tests/'),
    ("core/Loose.h", '#include "core/io/Error.h"',
     "core/Loose.h: lies in no layer of the table in tests/layout/include_order.py"),
    # A header at the repository's root is the repository's, not a third party's.
    ("core/io/Error.cpp", '#include "Breach.h"',
     'core/io/Error.cpp:3: #include "Breach.h" points out of the engine, to Breach.h at the repository\'s root'),
    ("core/elements/Shape.h", "#include <Breach.h>",
     "core/elements/Shape.h:2: #include <Breach.h> points out of the engine, to Breach.h at the repository's root"),
    ("core/mesh/Mesh.h", '#include "../../../Outside.h"',
     'core/mesh/Mesh.h:3: #include "../../../Outside.h" points out of the repository'),
    # Files of any C/C++ suffix are read, and so is a file by any name that an engine file includes.
    ("assembly/System.inl", '#include "post/Field.h"',
     'assembly/System.inl:1: #include "post/Field.h" points up: assembly is below post'),
    ("linalg/Kernels.tpp", '#include "control/Run.h"',
     'linalg/Kernels.tpp:1: #include "control/Run.h" points up: linalg is below control'),
    ("assembly/Rows.table", '#include "post/Field.h"',
     'assembly/Rows.table:1: #include "post/Field.h" points up: assembly is below post'),
    # A macro's file cannot be followed.
    ("core/io/Error.cpp", "#include VELOSTRA_PLATFORM_HEADER",
     "core/io/Error.cpp:3: #include VELOSTRA_PLATFORM_HEADER names its file through a macro, "
     "which this check cannot follow"),
    ("post/Field.h", "  #  include_next BETTER_FIELD(x)",
     "post/Field.h:2: #include BETTER_FIELD(x) names its file through a macro, which this check cannot follow"),
]

# Files planted beside the tree for some cases: a root header that includes an
# engine layer, and an engine header that includes a file by an unusual name.
PLANTED_BESIDE = {
    "Breach.h": {"Breach.h": '#include "assembly/System.h"\n'},
    "Rows.table": {"assembly/System.h": '#include "linalg/Matrix.h"\n#include "Rows.table"\n'},
}

@pytest.mark.parametrize("path, line, report", PLANTED, ids=[case[0] + ":" + case[1] for case in PLANTED])
def test_a_planted_include_that_breaks_the_order_fails_naming_it(tmp_path, path, line, report):
    beside = {}
    for name, files in PLANTED_BESIDE.items():
        if name in line or path.endswith(name):
            beside.update(files)
    write_tree(tmp_path, dict(SOUND, **beside))
    with open(tmp_path / path, "a", encoding="utf-8") as out:
        out.write(line + "\n")
    assert run_checker(tmp_path) == (1, [report, "breaches of the layer order: 1"])

def test_the_repository_passes_and_fails_once_a_core_file_includes_control(tmp_path):
    folders = ["core", "input", "formats", "linalg", "assembly", "thermal_network", "thermal_analysis", "post", "control"]
    for folder in folders:
        shutil.copytree(os.path.join(SOURCE, folder), tmp_path / folder)
    code, lines = run_checker(tmp_path)
    assert code == 0 and len(lines) == 1 and lines[0].endswith("of the engine's includes point down the layer order")

    planted = tmp_path / "core" / "io" / "Error.cpp"
    count = len(planted.read_text(encoding="utf-8").splitlines())
    with open(planted, "a", encoding="utf-8") as out:
        out.write('#include "control/PreprocessSteps.h"\n')
    assert run_checker(tmp_path) == (1, [
        f'core/io/Error.cpp:{count + 1}: #include "control/PreprocessSteps.h" points up: core/io is below control',
        "breaches of the layer order: 1",
    ])

def test_the_readme_states_the_layers_of_the_table_in_its_order():
    sys.path.insert(0, HERE)
    import include_order

    readme = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    section = readme.split("\n## Layout\n", 1)[1].split("\n## ", 1)[0]
    engine, outside = section.split("Outside the engine", 1)
    names = re.findall(r"`([^`]+)`", engine)

    def first_seen(items):
        return list(dict.fromkeys(items))

    layers = [layer for level in include_order.LAYERS for layer in level]
    folders = first_seen(layer.split("/")[0] for layer in layers)
    assert first_seen(n.rstrip("/") for n in names if n.rstrip("/") in folders) == folders
    rooms = [layer.split("/")[1] for layer in layers if layer.startswith("core/")]
    assert [n for n in names if n in rooms] == rooms
    assert "`input/` and `formats/`, one level, neither including the other" in engine
    assert "`control/python/`" in engine and "`control/python_module.cpp`" in engine

    others = sorted(entry for entry in os.listdir(SOURCE)
                    if os.path.isdir(os.path.join(SOURCE, entry)) and entry not in folders
                    and not entry.startswith((".", "build", "__")))
    assert [entry for entry in others if f"`{entry}/`" not in outside] == []
