"""Every refusal of the input and mesh paths says why: the key or line, the
value found and what is accepted. Each case runs through `main` (exit 255,
the reason on standard error and in the check log) and through the module
(the failed record carries the reason as its message, with the error code
for a refused run)."""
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
RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
ERROR_CODE = ["success", "run_directory", "analysis_type", "output_files", "message",
              "error_code", "input_json_path"]
COMPLETED = ["success", "run_directory", "analysis_type", "output_files", "message",
             "input_json_path"]

# A unit cube of 8 nodes and one 8-node hexahedron.
CUBE = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
GRIDS = "".join(f"GRID,{i},,{x}.,{y}.,{z}.\n" for i, (x, y, z) in enumerate(CUBE, start=1))
CHEXA = "CHEXA,1,1,1,2,3,4,5,6,7,8\n"
ORMEL_NODES = "GRID    (I8,3E14.6)\n" + "".join(
    f"{i:8d}{x:14.6e}{y:14.6e}{z:14.6e}\n" for i, (x, y, z) in enumerate(CUBE, start=1)) + "      -1\n"
ORMEL_HEXA = "CONC    (8I8)\n       1      308        1" + "".join(f"{i:8d}" for i in range(1, 9)) + "\n      -1\n"
MEMBERS = ('"metaData", "1_Execution_Control", "2_Analysis_Type", "3_Potential_Gauge_Conditions", '
           '"5_Convergence_Conditions", "6_Gaussian_Integral_Point", "10_1_Input_Files", '
           '"10_2_Output_Files", "13_Boundary_Conditions", "16_Material_Properties", '
           '"17_Field_Source", "18_Time_Function"')


def mesh_block(**block):
    def change(document):
        document["10_1_Input_Files"] = block
    return change


def drop(key):
    def change(document):
        del document[key]
    return change


def material_id(value):
    def change(document):
        document["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["MAT_ID"] = value
    return change


def bulk_data(document):
    del document["10_1_Input_Files"]
    document["mesh"] = {"format": "nastran_bdf", "file": "d.bdf"}
    document["bdf_import"] = {"material_source": "BDF_MAT4_ISOTROPIC"}


# name: (change of the ring input, {file: text} written beside it, reason
# (with {dir} for the run directory), error code; None for a rejected
# document, which the readers report themselves before the entry point does)
CASES = {
    "mesh format without a reader": (
        mesh_block(INPUT_MESH_FILE="GMSH", MESH_FILE="ring.orm"), {},
        "ERROR: INPUT_MESH_FILE GMSH (file type 11) has no mesh reader; the mesh formats read are "
        "ORMEL, FEMAP and NASTRAN", 3),
    "missing mesh file": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="missing.orm"), {},
        'ERROR: the mesh file "missing.orm" cannot be opened: No such file or directory '
        "(looked for {dir}/missing.orm)", 3),
    "missing default mesh file": (
        mesh_block(INPUT_MESH_FILE="FEMAP"), {},
        'ERROR: the mesh file "pre_geom.neu" cannot be opened: No such file or directory '
        "(looked for {dir}/pre_geom.neu); the input names no mesh file (MESH_FILE of "
        "10_1_Input_Files), so the default pre_geom.neu is read", 3),
    "mesh path is a directory": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="sub"), {"sub/keep": ""},
        'ERROR: the mesh file "sub" cannot be opened: Is a directory (looked for {dir}/sub)', 3),
    "mesh file without nodes": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"), {"m.orm": ORMEL_HEXA},
        'ERROR: the ORMEL mesh file "m.orm" holds no mesh: it has no node; a mesh needs a GRID '
        "block of nodes and CONC block of elements, each element with its complete node list", 3),
    "mesh file without known elements": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES + ORMEL_HEXA.replace("     308", "     999")},
        'ERROR: the ORMEL mesh file "m.orm" holds no mesh: it has 8 nodes but no complete element '
        "of a known type; a mesh needs a GRID block of nodes and CONC block of elements, each "
        "element with its complete node list", 3),
    "element record cut short": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES + ORMEL_HEXA.replace("      -1\n", "")
         + "       2      308        1       1       2\n      -1\n"},
        'ERROR: the ORMEL mesh file "m.orm" holds no mesh: an element record ends before its node '
        "list is complete; a mesh needs a GRID block of nodes and CONC block of elements, each "
        "element with its complete node list", 3),
    "element record cut by the end of the file": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES + ORMEL_HEXA.replace("      -1\n", "")
         + "       2      308        1       1       2\n"},
        'ERROR: the ORMEL mesh file "m.orm", line 13, CONC block: the file ends inside the block, before '
        "its closing -1 line; the mesh file is cut short", 3),
    "FEMAP file without nodes": (
        mesh_block(INPUT_MESH_FILE="FEMAP", MESH_FILE="m.neu"), {"m.neu": "   -1\n  100\n   -1\n"},
        'ERROR: the FEMAP mesh file "m.neu" holds no mesh: it has no node; a mesh needs a node '
        "block 403 and element block 404, each element with its complete node list", 3),
    "node given twice": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES.replace("       8", "       3") + ORMEL_HEXA},
        'ERROR: the ORMEL mesh file "m.orm", line 9, GRID block: Node No.3 is input in double (first on line 4); '
        "each node needs an id of its own", 3),
    "element naming a missing node": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES + ORMEL_HEXA.replace("       8\n", "       9\n")},
        'ERROR: the ORMEL mesh file "m.orm", line 12, CONC block: element 1 (code 308) names node 9, which '
        "the GRID block does not hold", 3),
    "element naming a negative node": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES + ORMEL_HEXA.replace("       8\n", "      -8\n")},
        'ERROR: the ORMEL mesh file "m.orm", line 12, CONC block: element 1 (code 308) names node -8, which '
        "the GRID block does not hold", 3),
    "negative node id": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES.replace("\n       1", "\n      -1", 1) + ORMEL_HEXA},
        'ERROR: the ORMEL mesh file "m.orm", line 2, GRID block: node -1: an ORMEL node id must be 1 or more '
        "(a line holding -1 alone closes the block)", 3),
    "element id given twice": (
        mesh_block(INPUT_MESH_FILE="ORMEL", MESH_FILE="m.orm"),
        {"m.orm": ORMEL_NODES + ORMEL_HEXA.replace(
            "\n      -1", "\n       1      204        2       1       2       3       4\n      -1")},
        'ERROR: the ORMEL mesh file "m.orm", line 13, CONC block: element 1 is given again (first on line '
        "12); each element needs an id of its own", 3),
    "bulk data without BEGIN BULK": (
        bulk_data, {"d.bdf": GRIDS + CHEXA},
        "BDF thermal import failed: BDF import found no GRID cards. The deck has no BEGIN BULK "
        "line: its 8 GRID cards are not read, since cards are read only after a BEGIN BULK line.", 3),
    "legacy NASTRAN deck with a comment line": (
        mesh_block(INPUT_MESH_FILE="NASTRAN", MESH_FILE="m.nas"),
        {"m.nas": "BEGIN BULK\n$ the cube\n" + GRIDS + CHEXA + "ENDDATA\n"},
        "**** NASTRAN mesh m.nas is not read: 8 of its 8 GRID cards do not stand in one run right "
        'after BEGIN BULK: line 2 is the comment line "$ the cube"; the GRID cards must follow '
        "BEGIN BULK directly, with no comment or other line before or between them ****", 3),
    "bulk-data card cut by the end of the file": (
        bulk_data, {"d.bdf": "BEGIN BULK\n" + GRIDS + CHEXA[:12]},
        "BDF thermal import failed: the deck d.bdf, line 10: the file ends inside the CHEXA card (begun on "
        "line 10), in the middle of its fields; the deck is cut short", 3),
    "bulk-data card refused": (
        bulk_data, {"d.bdf": "BEGIN BULK\n" + GRIDS + "$ the cube\n" + CHEXA.replace(",7,8", "") + "ENDDATA\n"},
        "BDF thermal import failed: the deck d.bdf, line 11: failed to parse CHEXA card: CHEXA 1: the field G7 is blank.", 3),
    "FEMAP node block cut by the end of the file": (
        mesh_block(INPUT_MESH_FILE="FEMAP", MESH_FILE="m.neu"),
        {"m.neu": "   -1\n   100\n<NULL>\n4.41,\n   -1\n   -1\n   403\n1,0,0,1,46,0,0,0,0,0,0,0.,0.,0.,0,\n"},
        'ERROR: the FEMAP mesh file "m.neu", line 8, block 403: the file ends inside the block, before its '
        "closing -1 line; the mesh file is cut short", 3),
    "legacy NASTRAN GRID in another coordinate system": (
        mesh_block(INPUT_MESH_FILE="NASTRAN", MESH_FILE="m.nas"),
        {"m.nas": "BEGIN BULK\n" + GRIDS.replace("GRID,2,,", "GRID,2,3,").replace(",,", ",0,") + CHEXA
         + "ENDDATA\n"},
        "**** NASTRAN mesh m.nas is not read: line 3: GRID 2 gives coordinate system CP 3; coordinate "
        "systems are not read, so CP and CD must be 0 or blank ****", 3),
    "elements of a material the input does not define": (
        material_id(2), {},
        "**** MaterialProperty is not set for element No. 1 (material number 1, which no MAT_ID of "
        "the input's material properties defines). ****", 3),
    "document without metaData": (
        drop("metaData"), {},
        "ERROR: No 'metaData' object found. Velostra input files must define metaData.type and "
        "metaData.VelostraVersion.\nthe document's members: " + MEMBERS.replace('"metaData", ', "")
        + "\n", None),
    "document without execution control": (
        drop("1_Execution_Control"), {},
        "ERROR: No '1_Execution_Control' key found in JSON.\nthe document's members: "
        + MEMBERS.replace('"1_Execution_Control", ', "") + "\n", None),
}


def prepared(tmp_path, name):
    change, files, reason, code = CASES[name]
    directory = tmp_path / "run"
    copy_example(directory, RING)
    document = json.loads((RING / INPUT).read_text())
    change(document)
    for file, text in files.items():
        (directory / file).parent.mkdir(parents=True, exist_ok=True)
        (directory / file).write_text(text)
    return directory, document, reason.replace("{dir}", str(directory)), code


@pytest.mark.parametrize("name", CASES)
def test_main_names_the_reason(tmp_path, name):
    directory, document, reason, code = prepared(tmp_path, name)
    (directory / "in.json").write_text(json.dumps(document, indent=1))
    done = subprocess.run([MAIN, "in.json", str(directory)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 255
    check = (directory / "check").read_text()
    if code is None:
        # The entry point shows the reader's refusal once.
        assert done.stderr == reason + "\n"
        assert reason in check
    else:
        assert done.stderr.endswith(reason + "\n")
        assert done.stderr.count("\n") == 1 + done.stderr.count("WARNING: ")
        assert check.endswith(reason + "\n")
    assert "error occurred" not in done.stderr


@pytest.mark.parametrize("name", CASES)
def test_module_record_names_the_reason(tmp_path, name, capfd):
    directory, document, reason, code = prepared(tmp_path, name)
    capfd.readouterr()
    record = Velostra.run(document, str(directory))
    assert record["success"] is False
    assert record["message"] == reason
    if code is None:
        assert list(record) == COMPLETED
    else:
        assert list(record) == ERROR_CODE
        assert record["error_code"] == code
    assert reason.rstrip("\n") in capfd.readouterr().err
    assert reason in (directory / "check").read_text()
