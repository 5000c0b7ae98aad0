"""Every number a mesh reader takes is the whole field the file holds, read as
its format defines it, or the run is refused naming the file, the line and
the field. The default example's ring is written as an ORMEL file, as the
FEMAP neutral file a run writes of it, as a NASTRAN deck for the "NASTRAN"
mesh route and as a bulk-data deck for the import route; each case edits one
of them the way users edit files and runs `main` on it. Where a file is now
read (CR LF line ends, the Fortran and NASTRAN number forms, a blank CP or
CD), the run writes what the same mesh in its plain form gives."""
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402
from ormel_text import ormel_records  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
RING = Path(__file__).resolve().parents[2] / "ThermalExample" / "ring"
RESULTS = ["thermal.orm", "thermal_global_heat_balance.csv", "boundary_heat_flux_by_group.csv",
           "thermal_result.vtk"]
IMPORTED = ["mesh.vtk", "boundary_faces.csv"]
MESH_FILES = {"ORMEL": "ring.orm", "FEMAP": "ring.neu", "NASTRAN": "ring.nas", "BULK": "ring.bdf"}


def ring_document(kind):
    document = json.loads((RING / "input_sample_3D_ring.json").read_text())
    if kind == "BULK":
        # The import route reads no surface elements: the mesh alone is compared.
        return {
            "metaData": document["metaData"],
            "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 0, "SOLVE_EQUATION": 0,
                                    "POST_PROCESSING": 0},
            "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": 1},
            "mesh": {"format": "nastran_bdf", "file": MESH_FILES[kind]},
            "bdf_import": {"material_source": "json"},
            "16_Material_Properties": document["16_Material_Properties"],
        }
    document["10_1_Input_Files"].update({"INPUT_MESH_FILE": kind, "MESH_FILE": MESH_FILES[kind]})
    return document


def run(directory, kind, text, document=None):
    """Writes the mesh text (str or bytes) beside the ring's input and runs main."""
    directory.mkdir(parents=True, exist_ok=True)
    data = text if isinstance(text, bytes) else text.encode()
    (directory / MESH_FILES[kind]).write_bytes(data)
    (directory / "in.json").write_text(json.dumps(document or ring_document(kind)))
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)


def nastran_deck(ormel_lines, bulk):
    """The ORMEL ring as free-field cards: GRID id,0,x,y,z (CP blank on the
    import route), CHEXA and, for the mesh route, CQUAD4 (8-node hexahedra and
    4-node quadrilaterals list their nodes in the same order in both formats)."""
    cards = ["BEGIN BULK"]
    nodes, elements = ormel_records(ormel_lines)
    for nid, x, y, z in nodes:
        cards.append(f"GRID,{nid},{'' if bulk else '0'},{x},{y},{z}")
    for eid, code, prop, ids in elements:
        if code == "308":
            cards.append(",".join(["CHEXA", eid, prop] + ids[:6]) + (",+C" + eid if bulk else ""))
            if bulk:
                cards.append(",".join(["+C" + eid] + ids[6:]))
            else:
                cards[-1] += "," + ",".join(ids[6:])
        elif not bulk:
            cards.append(",".join(["CQUAD4", eid, prop] + ids))
    return "\n".join(cards + ["ENDDATA"]) + "\n"


@pytest.fixture(scope="module")
def ring(tmp_path_factory):
    """The four files of the ring, {kind: lines}, and the results of each in
    its plain form, {kind: {file: bytes}}."""
    base = tmp_path_factory.mktemp("ring")
    copy_example(base / "femap", RING)
    document = ring_document("ORMEL")
    document["10_2_Output_Files"]["POST_DATA_FILE"] = "FEMAP"
    ormel = (RING / "ring.orm").read_text()
    done = run(base / "femap", "ORMEL", ormel, document)
    assert done.returncode == 0, done.stderr
    lines = ormel.splitlines(keepends=True)
    files = {"ORMEL": lines, "FEMAP": (base / "femap" / "post_geom.neu").read_text().splitlines(keepends=True),
             "NASTRAN": nastran_deck(lines, False).splitlines(keepends=True),
             "BULK": nastran_deck(lines, True).splitlines(keepends=True)}
    results = {}
    for kind, text in files.items():
        directory = base / ("plain_" + kind)
        done = run(directory, kind, "".join(text))
        assert done.returncode == 0, kind + ": " + done.stderr
        results[kind] = {name: (directory / name).read_bytes()
                         for name in (IMPORTED if kind == "BULK" else RESULTS)}
    return files, results


def line_of(lines, start):
    """The 0-based index of the first line beginning with start."""
    return next(i for i, line in enumerate(lines) if line.startswith(start))


def edited(lines, start, old, new, count=1):
    """The file with the line that begins with start edited (old -> new)."""
    lines = list(lines)
    at = line_of(lines, start)
    assert old in lines[at], (lines[at], old)
    lines[at] = lines[at].replace(old, new, count)
    return "".join(lines), at + 1


ORMEL_NODE = "       3   6.000000e-02"
FEMAP_NODE = "3,0,0,1,46,"
NASTRAN_NODE = "GRID,3,"


def ormel_node(old, new):
    return "ORMEL", ORMEL_NODE, old, new


# (kind, start of the line edited, old, new, reason without its place (the
# place is added per kind with the line edited); the reasons name the field)
REFUSED = {
    "ORMEL Fortran form read in part before": ormel_node("   0.000000e+00   0.000000e+00",
                                                         "   0.04abc   0.000000e+00"),
    "ORMEL text after a y coordinate": ormel_node("   0.000000e+00   0.000000e+00",
                                                  "   6.0e-02abc   0.000000e+00"),
    "ORMEL text after a z coordinate": ormel_node("   0.000000e+00   0.000000e+00",
                                                  "   0.000000e+00   1.0e-03x"),
    "ORMEL hexadecimal coordinate": ormel_node("6.000000e-02", "0x1"),
    "ORMEL inf coordinate": ormel_node("   0.000000e+00   0.000000e+00", "   inf   0.000000e+00"),
    "ORMEL nan coordinate": ormel_node("   0.000000e+00   0.000000e+00", "   0.000000e+00   nan"),
    "ORMEL a fifth number on a node line": ormel_node("0.000000e+00\n", "0.000000e+00   7.0\n"),
    "ORMEL a ninth id on an 8-node hexahedron": ("ORMEL", "     338     345     344", "344\n", "344     999\n"),
    "ORMEL a node id read in part": ("ORMEL", "       2      308", "      10", "    10.5"),
    "ORMEL NUL at the end of an element line": ("ORMEL", "     338     345     344", "344\n", "344\0\n"),
    "ORMEL NUL in a surface element line": ("ORMEL", "    1536      204", "1680\n", "1680\0\n"),
    "ORMEL node given twice": ("ORMEL", "       4   6.500000e-02", "       4", "       3"),
    "FEMAP word in a coordinate": ("FEMAP", FEMAP_NODE, " 0.00000e+00, 0.00000e+00,0,", " abc, 0.00000e+00,0,"),
    "FEMAP hexadecimal coordinate": ("FEMAP", FEMAP_NODE, " 6.00000e-02,", "0x1,"),
    "FEMAP inf coordinate": ("FEMAP", FEMAP_NODE, " 6.00000e-02,", "inf,"),
    "FEMAP nan coordinate": ("FEMAP", FEMAP_NODE, " 0.00000e+00,0,", "nan,0,"),
    "FEMAP Fortran form read in part before": ("FEMAP", FEMAP_NODE, " 6.00000e-02,", "6.0e-02abc,"),
    "FEMAP topology read in part": ("FEMAP", "1,124,1,25,8,", ",8,1,", ",8x,1,"),
    "FEMAP node that is not found": ("FEMAP", "2,3,10,9,338,", "2,3,", "777777,3,"),
    "FEMAP NUL in a node line": ("FEMAP", FEMAP_NODE, "46,", "46\0,"),
    "FEMAP version read in part": ("FEMAP", "4.41,", "4.41,", "4.41x,"),
    "FEMAP node record over two lines": ("FEMAP", FEMAP_NODE, "0,0,0,0,0,0, 6.0", "0,0,0,0,0,0,\n99, 6.0"),
    "NASTRAN CP past the int range": ("NASTRAN", NASTRAN_NODE, ",0,", ",4294967296,"),
    "NASTRAN property past the int range": ("NASTRAN", "CQUAD4,1153,", ",11,", ",4294967307,"),
    "NASTRAN property below the int range": ("NASTRAN", "CQUAD4,1153,", ",11,", ",-4294967295,"),
    "NASTRAN CD not an integer": ("NASTRAN", NASTRAN_NODE, "e+00\n", "e+00,1.5\n"),
    "NASTRAN CD read in part": ("NASTRAN", NASTRAN_NODE, "e+00\n", "e+00,2x\n"),
    "NASTRAN hexadecimal coordinate": ("NASTRAN", NASTRAN_NODE, "6.000000e-02", "0x1"),
    "NASTRAN inf coordinate": ("NASTRAN", NASTRAN_NODE, "6.000000e-02", "inf"),
    "NASTRAN nan coordinate": ("NASTRAN", NASTRAN_NODE, "6.000000e-02", "nan"),
    "NASTRAN a second node on one GRID line": (
        "NASTRAN", NASTRAN_NODE, "e+00\n", "e+00 GRID 99 0 1.0 1.0 1.0\n"),
    "NASTRAN GRID field after CD": ("NASTRAN", NASTRAN_NODE, "e+00\n", "e+00,0,1\n"),
    "NASTRAN node that is not found": ("NASTRAN", "CHEXA,2,", ",2,3,", ",777777,3,"),
    "NASTRAN NUL in a GRID line": ("NASTRAN", NASTRAN_NODE, "e+00\n", "e+00\0\n"),
    "BULK text after a coordinate": ("BULK", NASTRAN_NODE, "6.000000e-02", "1.5x"),
    "BULK two numbers in one field": ("BULK", NASTRAN_NODE, "6.000000e-02", "1.5 2.0"),
    "BULK two points": ("BULK", NASTRAN_NODE, "6.000000e-02", "1.5.3"),
    "BULK two points after a zero": ("BULK", NASTRAN_NODE, "6.000000e-02", "0.0.5"),
    "BULK hexadecimal coordinate": ("BULK", NASTRAN_NODE, "6.000000e-02", "0x1"),
    "BULK inf coordinate": ("BULK", NASTRAN_NODE, "6.000000e-02", "inf"),
    "BULK nan coordinate": ("BULK", NASTRAN_NODE, "6.000000e-02", "nan"),
    "BULK CP read in part": ("BULK", NASTRAN_NODE, "GRID,3,,", "GRID,3,0x,"),
    "BULK NUL in a GRID line": ("BULK", NASTRAN_NODE, "e+00\n", "e+00\0\n"),
}

NOT_A_NUMBER = "is not a number"
NUL = "it holds the control character 0x00 at column {column}; a mesh file holds text, blanks and tabs only"
REASONS = {
    "ORMEL Fortran form read in part before": 'GRID block: node 3: its y coordinate "0.04abc" ' + NOT_A_NUMBER,
    "ORMEL text after a y coordinate": 'GRID block: node 3: its y coordinate "6.0e-02abc" ' + NOT_A_NUMBER,
    "ORMEL text after a z coordinate": 'GRID block: node 3: its z coordinate "1.0e-03x" ' + NOT_A_NUMBER,
    "ORMEL hexadecimal coordinate": 'GRID block: node 3: its x coordinate "0x1" ' + NOT_A_NUMBER,
    "ORMEL inf coordinate": 'GRID block: node 3: its y coordinate "inf" ' + NOT_A_NUMBER,
    "ORMEL nan coordinate": 'GRID block: node 3: its z coordinate "nan" ' + NOT_A_NUMBER,
    "ORMEL a fifth number on a node line": 'GRID block: node 3: "7.0" follows its three coordinates; a node line '
                                           "holds an id and three coordinates and nothing after them",
    "ORMEL a ninth id on an 8-node hexahedron": "CONC block: element 1 (code 308) lists more node ids than its 8: "
                                                "999 follows the last one",
    "ORMEL a node id read in part": 'CONC block: the node id "10.5" is not an integer',
    "ORMEL NUL at the end of an element line": NUL,
    "ORMEL NUL in a surface element line": NUL,
    "ORMEL node given twice": "GRID block: Node No.3 is input in double (first on line 4); each node needs an id "
                              "of its own",
    "FEMAP word in a coordinate": 'block 403: node 3: its y coordinate "abc" ' + NOT_A_NUMBER,
    "FEMAP hexadecimal coordinate": 'block 403: node 3: its x coordinate "0x1" ' + NOT_A_NUMBER,
    "FEMAP inf coordinate": 'block 403: node 3: its x coordinate "inf" ' + NOT_A_NUMBER,
    "FEMAP nan coordinate": 'block 403: node 3: its z coordinate "nan" ' + NOT_A_NUMBER,
    "FEMAP Fortran form read in part before": 'block 403: node 3: its x coordinate "6.0e-02abc" ' + NOT_A_NUMBER,
    "FEMAP topology read in part": 'block 404: the topology "8x" is not an integer',
    "FEMAP node that is not found": "block 404: Node 777777 is not found for element No. 2, FEMAP_topology 8",
    "FEMAP NUL in a node line": NUL,
    "FEMAP version read in part": 'block 100: the version "4.41x" ' + NOT_A_NUMBER,
    "FEMAP node record over two lines": "block 403: node 3: the record ends before its x coordinate; a node record "
                                        "stands on one line",
    "NASTRAN CP past the int range": 'field "4294967296" of the card at line {line} is outside -2147483648 to '
                                     "2147483647",
    "NASTRAN property past the int range": "line {line}: CQUAD4 1153: property id 4294967307 is outside 1 to "
                                           "2147483647, the ids a mesh can hold",
    "NASTRAN property below the int range": "line {line}: CQUAD4 1153: property id -4294967295 is outside 1 to "
                                            "2147483647, the ids a mesh can hold",
    "NASTRAN CD not an integer": 'field "1.5" of the card at line {line} is not an integer',
    "NASTRAN CD read in part": 'field "2x" of the card at line {line} is not an integer',
    "NASTRAN hexadecimal coordinate": 'field "0x1" of the card at line {line} is not a real number',
    "NASTRAN inf coordinate": 'field "inf" of the card at line {line} is not a real number',
    "NASTRAN nan coordinate": 'field "nan" of the card at line {line} is not a real number',
    "NASTRAN a second node on one GRID line": 'field "0.000000e+00 GRID 99 0 1.0 1.0 1.0" of the card at line '
                                              "{line} is not a real number",
    "NASTRAN GRID field after CD": 'line {line}: GRID 3 has field 8 "1" after its CD; a GRID card is read as '
                                   "GRID,id,cp,x,y,z[,cd] and nothing after it",
    "NASTRAN node that is not found": "line {line}: Node 777777 is not found for element No. 2, FEMAP_topology 8",
    "NASTRAN NUL in a GRID line": "line {line}: " + NUL,
    "BULK text after a coordinate": 'GRID 3, field X1 "1.5x" ' + NOT_A_NUMBER,
    "BULK two numbers in one field": 'GRID 3, field X1 "1.5 2.0" ' + NOT_A_NUMBER,
    "BULK two points": 'GRID 3, field X1 "1.5.3" ' + NOT_A_NUMBER,
    "BULK two points after a zero": 'GRID 3, field X1 "0.0.5" ' + NOT_A_NUMBER,
    "BULK hexadecimal coordinate": 'GRID 3, field X1 "0x1" ' + NOT_A_NUMBER,
    "BULK inf coordinate": 'GRID 3, field X1 "inf" ' + NOT_A_NUMBER,
    "BULK nan coordinate": 'GRID 3, field X1 "nan" ' + NOT_A_NUMBER,
    "BULK CP read in part": 'GRID 3, field CP "0x" is not an integer',
    "BULK NUL in a GRID line": "the deck ring.bdf, line {line}: " + NUL,
}


def placed(kind, line, reason):
    """The refusal as the route's reader words it, for the line named."""
    if kind in ("ORMEL", "FEMAP"):
        # A control character is named with the line alone, the rest with its block too.
        separator = ": " if reason.startswith("it holds") else ", "
        return f'ERROR: the {kind} mesh file "{MESH_FILES[kind]}", line {line}{separator}{reason}'
    if kind == "NASTRAN":
        return f"**** NASTRAN mesh ring.nas is not read: {reason} ****"
    if reason.startswith("the deck"):
        return f"BDF thermal import failed: {reason}"
    return f"BDF thermal import failed: the deck ring.bdf, line {line}: failed to parse GRID card: {reason}."


@pytest.mark.parametrize("name", REFUSED)
def test_a_field_that_does_not_read_whole_is_refused_naming_it(ring, tmp_path, name):
    files, _ = ring
    kind, start, old, new = REFUSED[name]
    text, line = edited(files[kind], start, old, new)
    column = text.splitlines()[line - 1].find("\0") + 1
    if name == "FEMAP node that is not found":
        line -= 1  # named by the first line of its record
    done = run(tmp_path, kind, text)
    assert done.returncode == 255, done.stdout[-2000:]
    reason = placed(kind, line, REASONS[name].format(line=line, column=column))
    assert done.stderr.endswith(reason + "\n"), done.stderr
    assert (tmp_path / "check").read_text().endswith(reason + "\n")


def fortran(text, letter):
    """Every exponent "e-02" written as Fortran and NASTRAN write it: with the
    letter D or, for an empty letter, as a bare sign ("6.000000-02")."""
    return re.sub(r"(\d)e([+-]\d\d)", lambda m: m.group(1) + letter + m.group(2), text)


def shifted(text):
    """Each mantissa with its point one place on ("6.000000e-02" as
    "60.00000D-03", "10.0D-1" as NASTRAN writes it) and zeros as "0.+0"."""
    def shift(m):
        sign, first, rest, exponent = m.group(1), m.group(2), m.group(3), int(m.group(4))
        if first == "0" and set(rest) <= {"0"}:
            return sign + "0.+0"
        return f"{sign}{first}{rest[0]}.{rest[1:]}D{exponent - 1:+03d}"
    return re.sub(r"(-?)(\d)\.(\d+)e([+-]\d\d)", shift, text)


def crlf(text):
    return text.replace("\n", "\r\n")


# (kind, change of the plain file): each reads as the plain file does.
READ = {
    "ORMEL with CR LF line ends": ("ORMEL", crlf),
    "ORMEL Fortran exponent without letter": ("ORMEL", lambda t: fortran(t, "")),
    "ORMEL Fortran D exponent, CR LF": ("ORMEL", lambda t: crlf(fortran(t, "D"))),
    "FEMAP with CR LF line ends": ("FEMAP", crlf),
    "FEMAP Fortran forms": ("FEMAP", lambda t: shifted(fortran(t, "d"))),
    "NASTRAN blank CP and CD": ("NASTRAN", lambda t: re.sub(r"^(GRID,\d+,)0,(.*)$", r"\1,\2,", t, flags=re.M)),
    "NASTRAN exponent without letter": ("NASTRAN", lambda t: fortran(t, "")),
    "NASTRAN shifted mantissas, CR LF": ("NASTRAN", lambda t: crlf(shifted(t))),
    "BULK exponent without letter": ("BULK", lambda t: fortran(t, "")),
    "BULK shifted mantissas": ("BULK", shifted),
}


@pytest.mark.parametrize("name", READ)
def test_a_number_form_now_read_gives_the_plain_results(ring, tmp_path, name):
    files, results = ring
    kind, change = READ[name]
    plain = "".join(files[kind])
    text = change(plain)
    assert text != plain
    done = run(tmp_path, kind, text)
    assert done.returncode == 0, done.stderr
    for file, expected in results[kind].items():
        assert (tmp_path / file).read_bytes() == expected, file


def mesh_file(document):
    document["10_1_Input_Files"]["MESH_FILE"] = "ring.orm\u0000x"


def bulk_file(document):
    document["mesh"]["file"] = "ring.bdf\u0000x"


def force_file(document):
    document["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"] = {"FORCE_FILE": "force.txt\u0000x"}


# (route, change of its document, the name's key path and text as the reason shows it)
NUL_NAMES = {
    "mesh file": ("ORMEL", mesh_file, '10_1_Input_Files/MESH_FILE: "ring.orm\\u0000x"'),
    "bulk-data deck": ("BULK", bulk_file, 'mesh/file: "ring.bdf\\u0000x"'),
    "force file": ("ORMEL", force_file, '13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FORCE_FILE: "force.txt\\u0000x"'),
}


@pytest.mark.parametrize("name", NUL_NAMES)
def test_a_nul_in_a_file_name_is_refused_not_cut(ring, tmp_path, name):
    files, _ = ring
    kind, change, named = NUL_NAMES[name]
    document = ring_document(kind)
    change(document)
    done = run(tmp_path, kind, "".join(files[kind]), document)
    assert done.returncode == 255
    position = named.index("\\u0000") - named.index(': "') - 2
    reason = f"ERROR: {named} holds a NUL character (at position {position}); a name ends only at its end"
    assert done.stderr.endswith(reason + "\n"), done.stderr


def test_an_ormel_record_one_node_id_short_is_named_where_it_begins(tmp_path):
    """A hexahedron record that lacks its last id takes the next record's
    line for its continuation; the refusal names the short record's line, not
    only the line where the ids run over."""
    lines = (RING / "ring.orm").read_text().splitlines(keepends=True)
    text, line = edited(lines, "     338     345     344", "     344\n", "\n")
    done = run(tmp_path, "ORMEL", text)
    assert done.returncode == 255, done.stdout[-2000:]
    reason = placed("ORMEL", line - 1, f"CONC block: element 1 (code 308) on this line has fewer node ids than its 8, "
                                       f"or line {line + 1} more: its record runs on into line {line + 1}, where 308 "
                                       "follows its last node id")
    assert done.stderr.endswith(reason + "\n"), done.stderr
