"""The namespace check: a folder's namespace defined in another folder, in
its block however braced or under a qualified name, is named with its file
and line; declaring a class ahead there is allowed."""
import os

import pytest

from test_include_order import HERE, write_tree
from test_include_order import run_checker as run_include_checker

CHECKER = os.path.join(HERE, "namespace_folders.py")


def run_checker(root):
    return run_include_checker(root, CHECKER)


SOUND = {
    "core/config/Conditions.h": "namespace config {\nstruct Conditions { int a = 0; };\n}  // namespace config\n",
    "assembly/Heat.h": "namespace config {\nclass Conditions;\nstruct STRUCTURAL_INPUT;\n}  // namespace config\n"
                       "namespace fem {\nvoid heat(const config::Conditions& c);\n}  // namespace fem\n",
    "control/Run.cpp": "namespace controller::python_api {\nint run() { return 0; }\n}\n",
    "thermal_analysis/Gap.h": "namespace thermal_network {\nclass CoupledSystemRows;  // the network's rows\n}\n"
                              "namespace thermal_analysis {\nvoid stamp();\n}\n",
    # Declarations ahead in Allman and one-line blocks; qualified names that
    # are used, not defined; a folder's own qualified definitions.
    "assembly/Heat.cpp": "#include \"assembly/Heat.h\"\nnamespace post\n{\nclass Field;\n}\n"
                         "namespace controller { struct Run; enum class Phase : int; }\n"
                         "void fem::heat(const config::Conditions& c) { (void)c; }\n"
                         "config::Conditions* fem::make(post::Field* f) {\n  return config::first(\"{\", f);\n}\n"
                         "const config::Conditions fem::none{};\n",
    "core/config/Conditions.cpp": "int config::Conditions::count() const { return a; }\n"
                                  "struct config::Extra {\n  int b;\n};\n",
}


def test_a_tree_whose_folder_namespaces_stay_home_passes(tmp_path):
    write_tree(tmp_path, SOUND)
    assert run_checker(tmp_path) == (0, ["every folder namespace is defined in its own folder"])


@pytest.mark.parametrize(
    "path, text, message",
    [
        ("thermal_analysis/Split.h", "namespace thermal_network {\nvoid split();\n}\n",
         "thermal_analysis/Split.h:1: defines names in namespace thermal_network, which belongs to thermal_network/"),
        ("core/config/Structural.h", "#pragma once\nnamespace controller {\nstruct STRUCTURAL_INPUT {\n  int a;\n};\n}\n",
         "core/config/Structural.h:2: defines names in namespace controller, which belongs to control/"),
        ("thermal_network/Report.cpp", "namespace post::detail {\nint rows() { return 1; }\n}\n",
         "thermal_network/Report.cpp:1: defines names in namespace post, which belongs to post/"),
        # A class defined under its qualified name after a declaration ahead.
        ("assembly/Extra.h", "namespace config {\nclass X;\n}\n\nclass config::X {\n  int a;\n};\n",
         "assembly/Extra.h:5: defines names in namespace config, which belongs to core/config/"),
        # Functions and variables defined under qualified names.
        ("post/Field.cpp", "#include <string>\nstd::string thermal_network::name(int id)\n{\n  return {};\n}\n",
         "post/Field.cpp:2: defines names in namespace thermal_network, which belongs to thermal_network/"),
        ("input/Reader.cpp", "config::X& ::controller::Run::current() { return x; }\n",
         "input/Reader.cpp:1: defines names in namespace controller, which belongs to control/"),
        ("assembly/Count.cpp", "int fem::a = 0;\nint post::count = 0;\n",
         "assembly/Count.cpp:2: defines names in namespace post, which belongs to post/"),
        # Allman braces and one-line blocks.
        ("thermal_analysis/Split.h", "namespace thermal_network\n{\nvoid split();\n}\n",
         "thermal_analysis/Split.h:1: defines names in namespace thermal_network, which belongs to thermal_network/"),
        ("core/config/Structural.h", "#pragma once\nnamespace controller{ struct S { int a; }; }\n",
         "core/config/Structural.h:2: defines names in namespace controller, which belongs to control/"),
        ("post/Names.h", "namespace thermal_analysis {using config::X;}\n",
         "post/Names.h:1: defines names in namespace thermal_analysis, which belongs to thermal_analysis/"),
    ],
)
def test_a_folder_namespace_defined_elsewhere_is_named(tmp_path, path, text, message):
    write_tree(tmp_path, dict(SOUND, **{path: text}))
    assert run_checker(tmp_path) == (1, [message, "namespaces outside their folder: 1"])
