"""Mesh records read by their layouts, through `main`: every field is read
at its place, so none is ever read from another field's place.

- gmsh's second-order decks (10-node tetrahedra with 6-node triangles,
  20-node hexahedra with 8-node quadrilaterals, whose corners 7 and 8 stand
  on the continuation line) in free, small and large field on the "NASTRAN"
  route give the temperatures of their corner elements, written from gmsh's
  own mesh (read with meshio) as an ORMEL file; a film on the second-order
  surfaces is not lost.
- FEMAP node records, NASTRAN cards of both routes and QVOL element lists
  that do not fit their layout are refused naming the file, the line and the
  field; QVOL ranges heat every element they name.

Temperatures come from "thermal_result.vtk" through VTK's reader."""
import csv
import io
import json
import os
import subprocess
import sys
from pathlib import Path

import meshio
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from ormel_text import write_ormel  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402
from vtk_grid import array, read_grid  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
L, W, H = 0.03, 0.02, 0.01
K, FILM, T_FIXED, T_FILM = 20.0, 500.0, 100.0, 20.0


def document(mesh):
    """Held at 100 on the end x = 0 (surface 11), a film to 20 on x = L
    (surface 12), k = 20 for material 1; the mesh as `mesh` names it."""
    doc = thermal_document("", K, [
        {"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": 11, "POT_OR_CHARGE": 1, "TIME_ID": 1}},
        {"TCONV": {"SERIES_ID": 2, "SMAT_ID": 12, "H": FILM, "T_INF": T_FILM}}],
        [(1, T_FIXED)], tolerance=1e-14, max_iterations=20000)
    del doc["10_1_Input_Files"]
    doc.update(mesh)
    return doc


def file_route(kind, name):
    return {"10_1_Input_Files": {"INPUT_MESH_FILE": kind, "MESH_FILE": name}}


def bulk_route(name):
    return {"mesh": {"format": "nastran_bdf", "file": name}, "bdf_import": {"material_source": "json"}}


def run(directory, doc, files):
    directory.mkdir()
    for name, text in files.items():
        (directory / name).write_text(text)
    (directory / "input.json").write_text(json.dumps(doc))
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)


def temperatures(directory):
    grid = read_grid(directory / "thermal_result.vtk")
    ids = array(grid.GetPointData(), "node_id")
    return dict(zip(ids.tolist(), array(grid.GetPointData(), "temperature").tolist()))


def gmsh_box(directory, hexahedra, field_format):
    """The box L x W x H on a 3 x 2 x 1 grid of 0.01 m, second order, as
    gmsh writes it: the .msh file and the bulk-data deck of the given field
    format with the BEGIN BULK line the route needs."""
    import gmsh
    gmsh.initialize()
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.model.add("box")
        box = gmsh.model.occ.addBox(0, 0, 0, L, W, H)
        gmsh.model.occ.synchronize()
        for dim, tag in gmsh.model.getEntities(1):
            low = gmsh.model.getBoundingBox(dim, tag)
            length = max(low[3] - low[0], low[4] - low[1], low[5] - low[2])
            gmsh.model.mesh.setTransfiniteCurve(tag, int(round(length / 0.01)) + 1)
        for dim, tag in gmsh.model.getEntities(2):
            gmsh.model.mesh.setTransfiniteSurface(tag)
            if hexahedra:
                gmsh.model.mesh.setRecombine(dim, tag)
        gmsh.model.mesh.setTransfiniteVolume(box)
        ends = {}
        for dim, tag in gmsh.model.getBoundary([(3, box)], oriented=False):
            x = gmsh.model.occ.getCenterOfMass(dim, tag)[0]
            if abs(x) < 1e-12:
                ends[11] = tag
            elif abs(x - L) < 1e-12:
                ends[12] = tag
        gmsh.model.addPhysicalGroup(3, [box], 1)
        for prop, tag in sorted(ends.items()):
            gmsh.model.addPhysicalGroup(2, [tag], prop)
        gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 1)
        gmsh.model.mesh.generate(3)
        gmsh.model.mesh.setOrder(2)
        gmsh.option.setNumber("Mesh.MshFileVersion", 4.1)
        gmsh.write(str(directory / "box.msh"))
        gmsh.option.setNumber("Mesh.BdfFieldFormat", field_format)
        gmsh.option.setNumber("Mesh.SaveElementTagType", 2)
        gmsh.write(str(directory / "box.bdf"))
    finally:
        gmsh.finalize()
    lines = (directory / "box.bdf").read_text().splitlines()
    first = next(n for n, line in enumerate(lines) if line.startswith("GRID"))
    lines.insert(first, "BEGIN BULK")
    return "\n".join(lines) + "\n"


def corner_ormel(path, msh):
    """gmsh's mesh, read by meshio, as the ORMEL file of its corner
    elements (the first 4 or 8 nodes of a volume cell, 3 or 4 of a surface
    cell) on the nodes they use, each with its physical group."""
    mesh = meshio.read(msh)
    codes = {"tetra10": (304, 4), "hexahedron20": (308, 8), "triangle6": (203, 3), "quad8": (204, 4)}
    elements, used = [], set()
    for block, physical in zip(mesh.cells, mesh.cell_data["gmsh:physical"]):
        if block.type not in codes:
            continue
        code, corners = codes[block.type]
        for cell, prop in zip(block.data, physical):
            ids = [int(n) + 1 for n in cell[:corners]]
            used.update(ids)
            elements.append((code, int(prop), ids))
    nodes = [(n, *mesh.points[n - 1]) for n in sorted(used)]
    write_ormel(path, nodes, elements, coordinate="%.17e")
    return sorted(used), {block.type for block in mesh.cells}


@pytest.mark.parametrize("field_format", [0, 1, 2], ids=["free", "small", "large"])
@pytest.mark.parametrize("hexahedra", [False, True], ids=["tet10", "hex20"])
def test_gmsh_second_order_decks_give_the_temperatures_of_their_corner_elements(tmp_path, hexahedra, field_format):
    (tmp_path / "gmsh").mkdir()
    deck = gmsh_box(tmp_path / "gmsh", hexahedra, field_format)
    corners, types = corner_ormel(tmp_path / "gmsh" / "box.orm", tmp_path / "gmsh" / "box.msh")
    assert types >= ({"hexahedron20", "quad8"} if hexahedra else {"tetra10", "triangle6"})
    nastran = run(tmp_path / "nastran", document(file_route("NASTRAN", "box.bdf")), {"box.bdf": deck})
    assert nastran.returncode == 0, nastran.stderr
    ormel = run(tmp_path / "ormel", document(file_route("ORMEL", "box.orm")),
                {"box.orm": (tmp_path / "gmsh" / "box.orm").read_text()})
    assert ormel.returncode == 0, ormel.stderr
    ours, reference = temperatures(tmp_path / "nastran"), temperatures(tmp_path / "ormel")
    assert sorted(ours) == sorted(reference) == corners
    for node in ours:
        assert abs(ours[node] - reference[node]) < 1e-9, node
    # The film acts: a linear profile from 100 to the film's end, whose
    # outflow is 80 / (L/(kA) + 1/(hA)) (exact on any mesh).
    area = W * H
    heat = (T_FIXED - T_FILM) / (L / (K * area) + 1.0 / (FILM * area))
    assert abs(max(ours.values()) - T_FIXED) < 1e-9
    assert abs(min(ours.values()) - (T_FILM + heat / (FILM * area))) < 1e-8
    assert "list grids beyond their corners" in nastran.stderr


# A two-hexahedron bar 2 x 1 x 1 with its two end faces as quadrilaterals.
GRIDS = "".join("GRID,%d,0,%s,%s,%s\n" % (i + 1, x, y, z) for i, (x, y, z) in enumerate(
    [(x, y, z) for z in (0.0, 1.0) for y in (0.0, 1.0) for x in (0.0, 1.0, 2.0)]))
HEXES = "CHEXA,1,1,1,2,5,4,7,8,11,10\nCHEXA,2,1,2,3,6,5,8,9,12,11\n"
ENDS = "CQUAD4,3,11,1,4,10,7\nCQUAD4,4,12,3,9,12,6\n"
NASTRAN_DECK = "BEGIN BULK\n" + GRIDS + HEXES + ENDS + "ENDDATA\n"
BULK_DECK = "BEGIN BULK\n" + GRIDS + HEXES + "PSOLID,1,1\nMAT4,1,20.0\nENDDATA\n"


def femap_file():
    """The same bar as a FEMAP neutral file of version 4.41."""
    lines = ["   -1", "   100", "<NULL>", "4.41,", "   -1", "   -1", "   403"]
    for line in GRIDS.splitlines():
        _, nid, _, x, y, z = line.split(",")
        lines.append("%s,0,0,1,46,0,0,0,0,0,0,%s,%s,%s,0," % (nid, x, y, z))
    lines += ["   -1", "   -1", "   404"]
    for card in HEXES.splitlines():
        _, eid, prop, *ids = card.split(",")
        slots = ids + ["0"] * 12
        lines += ["%s,124,%s,25,8,1,0,0," % (eid, prop), ",".join(slots[:10]) + ",", ",".join(slots[10:]) + ",",
                  "0.,0.,0.,", "0.,0.,0.,", "0.,0.,0.,", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"]
    lines.append("   -1")
    return "\n".join(lines) + "\n"


FEMAP = femap_file()
NODE_11 = "11,0,0,1,46,0,0,0,0,0,0,1.0,1.0,1.0,0,"

# (route, text, old, new, the refusal's end after the file's name). Each
# case once moved a field into another's place, or read a field that is no
# number or id as one.
REFUSED = {
    "FEMAP tab for a comma": (
        "FEMAP", FEMAP, NODE_11, NODE_11.replace(",1.0,1.0", "\t1.0,1.0"),
        ', line 18, block 403: node 11: its 6th permanent constraint "0\t1.0" is not an integer'),
    "FEMAP a field missing": (
        "FEMAP", FEMAP, NODE_11, NODE_11.replace("46,0,", "46,"),
        ', line 18, block 403: node 11: its 6th permanent constraint "1.0" is not an integer'),
    "FEMAP a field missing, no trailing field": (
        "FEMAP", FEMAP, NODE_11, NODE_11.replace("46,0,", "46,")[:-2],
        ", line 18, block 403: node 11: the record ends before its z coordinate; a node record stands on one line"),
    "FEMAP an extra field": (
        "FEMAP", FEMAP, NODE_11, NODE_11.replace("46,", "46,0,"),
        ', line 18, block 403: node 11: field 16 "0" follows the record\'s last field, its node type; a node record '
        "of version 4.41 holds 14 or 15 fields"),
    "FEMAP node id a sign alone": (
        "FEMAP", FEMAP, NODE_11, "-" + NODE_11[2:], ', line 18, block 403: the node id "-" is not an integer'),
    "FEMAP node id +-0": (
        "FEMAP", FEMAP, NODE_11, "+-0" + NODE_11[2:], ', line 18, block 403: the node id "+-0" is not an integer'),
    "FEMAP node slot 0-0": (
        "FEMAP", FEMAP, "1,2,5,4,7,8,11,10,0,0,", "1,2,5,4,7,8,11,10,0-0,0,",
        ', line 24, block 404: the node id "0-0" is not an integer'),
    "FEMAP an extra node slot": (
        "FEMAP", FEMAP, "1,2,5,4,7,8,11,10,0,0,", "1,2,5,4,7,8,11,10,0,0,0,",
        ', line 24, block 404: element 1: field 11 "0" stands past the last field of line 2 of its record (node slots '
        "1 to 10), its node slot 10; a record of version 4.41 holds 10 fields on that line"),
    "FEMAP tab for a comma in an element record": (
        "FEMAP", FEMAP, "1,124,1,25,8,1,0,0,", "1,124,1\t25,8,1,0,0,",
        ', line 23, block 404: the property id "1\t25" is not an integer'),
    "FEMAP tab for a comma before the property": (
        "FEMAP", FEMAP, "1,124,1,25,8,1,0,0,", "1,124\t1,25,8,1,0,0,",
        ', line 23, block 404: the colour "124\t1" is not an integer'),
    "FEMAP node id x": (
        "FEMAP", FEMAP, NODE_11, "x" + NODE_11[2:], ', line 18, block 403: the node id "x" is not an integer'),
    "NASTRAN text after the last grid": (
        "NASTRAN", NASTRAN_DECK, "8,11,10\n", "8,11,10,junk\n",
        ' is not read: line 14: CHEXA 1: the field G9 "junk" is not an integer ****'),
    "NASTRAN text after a quadrilateral": (
        "NASTRAN", NASTRAN_DECK, "4,12,3,9,12,6\n", "4,12,3,9,12,6,junk,1.5x\n",
        ' is not read: line 17: CQUAD4 4: the field THETA "junk" is not a number ****'),
    "NASTRAN a grid past the twentieth": (
        "NASTRAN", NASTRAN_DECK, "8,11,10\n", "8,11,10,1,1,1,1,1,1,1,1,1,1,1,1,2\n",
        ' is not read: line 14: CHEXA 1: field 24 "2" stands past the card\'s last field, G20 ****'),
    "NASTRAN text on a continuation line": (
        "NASTRAN", NASTRAN_DECK, "CHEXA,1,1,1,2,5,4,7,8,11,10\n", "CHEXA,1,1,1,2,5,4,7,8,+C1\n+C1,11,10,junk\n",
        ' is not read: line 14: CHEXA 1: the field G9 "junk" is not an integer ****'),
    "NASTRAN a blank corner": (
        "NASTRAN", NASTRAN_DECK, "CHEXA,1,1,1,2,", "CHEXA,1,1,1,,", " is not read: line 14: CHEXA 1: the field G2 is blank ****"),
    "NASTRAN two numbers in one field": (
        "NASTRAN", NASTRAN_DECK, "GRID,11,0,1.0,1.0,1.0", "GRID,11,0,1.0,1.0 1.0",
        ' is not read: field "1.0 1.0" of the card at line 12 is not a real number ****'),
    "BULK a blank corner": (
        "BULK", BULK_DECK, "CHEXA,1,1,1,2,", "CHEXA,1,1,1,,",
        ", line 14: failed to parse CHEXA card: CHEXA 1: the field G2 is blank."),
    "BULK a blank corner of a 10-node tetrahedron": (
        "BULK", BULK_DECK, "CHEXA,1,1,1,2,5,4,7,8,11,10", "CTETRA,1,1,1,,5,4,2,3,6,7,8,9",
        ", line 14: failed to parse CTETRA card: CTETRA 1: the field G2 is blank."),
    "BULK text after the last grid": (
        "BULK", BULK_DECK, "8,11,10\n", "8,11,10,junk\n",
        ', line 14: failed to parse CHEXA card: CHEXA 1: the field G9 "junk" is not an integer.'),
    "BULK text in a corner": (
        "BULK", BULK_DECK, "CHEXA,1,1,1,2,", "CHEXA,1,1,1,x,",
        ', line 14: failed to parse CHEXA card: CHEXA 1: the field G2 "x" is not an integer.'),
    "BULK text after a GRID's last field": (
        "BULK", BULK_DECK, "GRID,11,0,1.0,1.0,1.0", "GRID,11,0,1.0,1.0,1.0,,,,junk",
        ', line 12: failed to parse GRID card: GRID 11, field 10 "junk" stands past the card\'s last field, SEID.'),
    "BULK QVOL element that is no id": (
        "BULK", BULK_DECK, "ENDDATA", "QVOL,1,1.0+6,,1,x\nENDDATA",
        ', line 18: failed to parse QVOL card: its field 6: the element id "x" is not an integer.'),
    "BULK QVOL range without its end": (
        "BULK", BULK_DECK, "ENDDATA", "QVOL,1,1.0+6,,1,THRU\nENDDATA",
        ", line 18: failed to parse QVOL card: its field 6, THRU, has no element id after it."),
}


def mesh_document(kind, name):
    if kind == "BULK":
        return document(bulk_route(name))
    return document(file_route(kind, name))


NAMES = {"FEMAP": "bar.neu", "NASTRAN": "bar.bdf", "BULK": "bar.bdf"}


def refusal_prefix(kind):
    if kind == "FEMAP":
        return 'ERROR: the FEMAP mesh file "bar.neu"'
    if kind == "NASTRAN":
        return "**** NASTRAN mesh bar.bdf"
    return "BDF thermal import failed: the deck bar.bdf"


@pytest.mark.parametrize("name", REFUSED)
def test_a_record_that_does_not_fit_its_layout_is_refused_naming_the_field(tmp_path, name):
    kind, text, old, new, reason = REFUSED[name]
    assert text.count(old) == 1
    done = run(tmp_path / "run", mesh_document(kind, NAMES[kind]), {NAMES[kind]: text.replace(old, new)})
    assert done.returncode == 255, done.stderr
    assert done.stderr.splitlines()[-1] == refusal_prefix(kind) + reason


@pytest.mark.parametrize("kind", ["FEMAP", "NASTRAN", "BULK"])
def test_the_plain_bar_reads(tmp_path, kind):
    text = {"FEMAP": FEMAP, "NASTRAN": NASTRAN_DECK, "BULK": BULK_DECK}[kind]
    doc = mesh_document(kind, NAMES[kind])
    # Both ends held at their nodes: a linear profile along x.
    doc["17_Field_Source"] = [{"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0, "NODAL_DATA": [
        {"NODE_ID": n, "VALUE": 100.0 if n in (1, 4, 7, 10) else 20.0} for n in (1, 4, 7, 10, 3, 6, 9, 12)]}}]
    done = run(tmp_path / "run", doc, {NAMES[kind]: text})
    assert done.returncode == 0, done.stderr
    values = temperatures(tmp_path / "run")
    assert sorted(values) == list(range(1, 13))
    for n in (2, 5, 8, 11):
        assert values[n] == pytest.approx(60.0, abs=1e-9)


def section_heat(directory):
    """total_heat of the one bulk section in thermal_bdf_import_summary.csv."""
    tables = (directory / "thermal_bdf_import_summary.csv").read_text().split("\n\n")
    rows = list(csv.DictReader(io.StringIO(tables[1])))
    assert len(rows) == 1
    return float(rows[0]["total_heat"])


# (QVOL cards, the heat of the two unit hexahedra, a warning naming the card)
QVOL_CASES = {
    "a range": ("QVOL,1,1.0+6,,1,THRU,2", 2.0e6, None),
    "a range with a step": ("QVOL,1,1.0+6,,1,THRU,2,BY,2", 1.0e6, None),
    "the control-node field filled": (
        "QVOL,1,1.0+6,2,1", 2.0e6,
        'BDF thermal import: the deck bar.bdf, line 18: QVOL 1: its field 4 "2" is read as an element id '
        "(QVOL,SID,Q,EID1,...), not as the control node of QVOL,SID,Q,CNTRLND,EID1,...; leave it blank to give "
        "the elements from field 5 on"),
}


@pytest.mark.parametrize("name", QVOL_CASES)
def test_qvol_heats_every_element_its_card_names_and_no_other(tmp_path, name):
    card, heat, warning = QVOL_CASES[name]
    doc = document(bulk_route("bar.bdf"))
    doc["17_Field_Source"] = [{"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0, "NODAL_DATA": [
        {"NODE_ID": n, "VALUE": 20.0} for n in (1, 4, 7, 10)]}}]
    done = run(tmp_path / "run", doc, {"bar.bdf": BULK_DECK.replace("ENDDATA", card + "\nENDDATA")})
    assert done.returncode == 0, done.stderr
    assert section_heat(tmp_path / "run") == pytest.approx(heat, rel=1e-12)
    if warning:
        assert "WARNING: " + warning in done.stderr.splitlines()


# Cards whose names begin with a card the import reads are other cards:
# skipped with the unknown-card warning, the model unchanged.
@pytest.mark.parametrize("card", ["MAT10,1,2.1+11,,0.3", "MAT11,7,2.1+11", "GRIDS,13,,0.5"])
def test_longer_card_names_are_other_cards(tmp_path, card):
    doc = document(bulk_route("bar.bdf"))
    doc["17_Field_Source"] = [{"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0, "NODAL_DATA": [
        {"NODE_ID": 1, "VALUE": 20.0}]}}]
    done = run(tmp_path / "run", doc, {"bar.bdf": BULK_DECK.replace("ENDDATA", card + "\nENDDATA")})
    assert done.returncode == 0, done.stderr
    name = card.split(",")[0]
    assert ("WARNING: BDF thermal import: unsupported BDF card skipped: %s (1 card, on line 18)" % name
            in done.stderr.splitlines())
    cards = list(csv.DictReader(open(tmp_path / "run" / "thermal_bdf_material_cards.csv")))
    assert [(c["material_id"], c["card_type"]) for c in cards] == [("1", "MAT4")]
    assert "grids=12," in (tmp_path / "run" / "check").read_text()
