"""NASTRAN cards as meshes that users have write them, run through `main`:
every one gives the temperatures of the same mesh written in a form the
readers have always read.

- Pyramids: a hexahedron, five pyramids and two tetrahedra (a hex-pyramid-tet
  transition) as a bulk-data deck (CHEXA, CPYRAM, CTETRA) and as an ORMEL
  file (codes 308, 305, 304).
- Continuation lines with a blank name field (gmsh's field format 2) and the
  same deck with markers.
- gmsh's 10-node tetrahedra on the NASTRAN route and the deck of their
  corner tetrahedra (4-grid cards, only the grids they use).

Temperatures are read from "thermal_result.vtk" with VTK's reader and
compared node by node (by the node_id array)."""
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from ormel_text import write_ormel  # noqa: E402
from vtk_grid import array, read_grid  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
FIXTURES = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "tests" / "fixtures"


def document(mesh, fixed):
    """A steady thermal run: conductivity 20 for material 1, the nodes of
    `fixed` ({node id: temperature}) held."""
    doc = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": "THERMAL"},
        "5_Convergence_Conditions": {"ICCG_CONV": 1e-14, "MAX_ITERATIONS": 20000},
        "10_2_Output_Files": {"POST_DATA_FILE": "ORMEL"},
        "16_Material_Properties": {"16_1_3D_Element_Properties": [
            {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": 20.0}}]},
        "17_Field_Source": [{"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0, "NODAL_DATA": [
            {"NODE_ID": node, "VALUE": value} for node, value in sorted(fixed.items())]}}],
    }
    doc.update(mesh)
    return doc


def run(directory, doc, files):
    """Writes the files and the document into `directory`, runs main there;
    returns {node id: temperature} and the check log."""
    directory.mkdir()
    for name, text in files.items():
        (directory / name).write_text(text)
    (directory / "input.json").write_text(json.dumps(doc))
    done = subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    grid = read_grid(directory / "thermal_result.vtk")
    ids = array(grid.GetPointData(), "node_id")
    temperature = array(grid.GetPointData(), "temperature")
    return dict(zip(ids.tolist(), temperature.tolist())), (directory / "check").read_text(), done.stderr


def bulk_route(deck):
    return {"mesh": {"format": "nastran_bdf", "file": deck}, "bdf_import": {"material_source": "json"}}


def file_route(kind, name):
    return {"10_1_Input_Files": {"INPUT_MESH_FILE": kind, "MESH_FILE": name}}


# The unit cube [0,1]^3 as a hexahedron, and on top of it the cube [0,1]^2 x
# [1,2] cut into the six pyramids that its faces make with its centre 14,
# the side pyramid on face y = 1 split into two tetrahedra.
CORNERS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1),
           (0, 0, 2), (1, 0, 2), (1, 1, 2), (0, 1, 2)]
NODES = [(i, *xyz) for i, xyz in enumerate(CORNERS, start=1)] + [(14, 0.5, 0.5, 1.5)]
HEXAHEDRON = [1, 2, 3, 4, 5, 6, 7, 8]
# Base counter-clockwise seen from the apex (14), apex last as on a CPYRAM card.
PYRAMIDS = [[5, 6, 7, 8], [9, 12, 11, 10], [5, 9, 10, 6], [6, 10, 11, 7], [8, 12, 9, 5]]
TETRAHEDRA = [[7, 12, 8, 14], [7, 11, 12, 14]]


def signed_volume(ids):
    xyz = {n: np.array(p) for n, *p in NODES}
    a, b, c, d = (xyz[i] for i in ids)
    return np.dot(np.cross(b - a, c - a), d - a) / 6.0


def test_pyramid_cards_give_the_temperatures_of_the_same_pyramids_in_an_ormel_file(tmp_path):
    assert all(signed_volume(t) > 0 for t in TETRAHEDRA)
    assert all(signed_volume(b[:3] + [14]) > 0 and signed_volume([b[0], b[2], b[3], 14]) > 0 for b in PYRAMIDS)
    deck = ["BEGIN BULK"] + ["GRID,%d,,%r,%r,%r" % n for n in NODES]
    deck.append("CHEXA,1,1," + ",".join(map(str, HEXAHEDRON)))
    deck += ["CPYRAM,%d,1,%s,14" % (2 + k, ",".join(map(str, base))) for k, base in enumerate(PYRAMIDS)]
    deck += ["CTETRA,%d,1,%s" % (7 + k, ",".join(map(str, t))) for k, t in enumerate(TETRAHEDRA)]
    deck.append("ENDDATA")
    # ORMEL 305: the apex first, then the base.
    elements = [(308, 1, HEXAHEDRON)] + [(305, 1, [14] + base) for base in PYRAMIDS] + \
               [(304, 1, t) for t in TETRAHEDRA]
    write_ormel(tmp_path / "pyramids.orm", NODES, elements, coordinate="%.17e")
    ormel_text = (tmp_path / "pyramids.orm").read_text()
    # Held at 100 on the bottom face and at 20 in one top corner: no element
    # reproduces the field exactly, so each one's conduction shows.
    fixed = {1: 100.0, 2: 100.0, 3: 100.0, 4: 100.0, 11: 20.0}
    bulk, check, _ = run(tmp_path / "bulk", document(bulk_route("pyramids.bdf"), fixed),
                         {"pyramids.bdf": "\n".join(deck) + "\n"})
    ormel, _, _ = run(tmp_path / "ormel", document(file_route("ORMEL", "pyramids.orm"), fixed),
                      {"pyramids.orm": ormel_text})
    assert "BDF thermal import completed: grids=13, elements=8, qvol_elements=0, warnings=0" in check
    assert sorted(bulk) == sorted(ormel) == [n[0] for n in NODES]
    for node in bulk:
        assert abs(bulk[node] - ormel[node]) < 1e-10, node
    # The field is not one any element reproduces: the pyramids' share counts.
    assert max(abs(bulk[n] - (100.0 - 40.0 * z)) for n, x, y, z in NODES) > 1.0


def with_markers(text):
    """Each continuation line whose name field (columns 1-8) is blank gets a
    marker there, and the line before it that marker in columns 73-80."""
    lines = text.split("\n")
    previous, count = None, 0
    for n, line in enumerate(lines):
        if not line.strip() or line.lstrip().startswith("$"):
            continue
        if line[:8] == " " * 8:
            count += 1
            marker = "+C%d" % count
            lines[previous] = lines[previous].ljust(72) + marker
            lines[n] = marker.ljust(8) + line[8:]
        previous = n
    return "\n".join(lines)


def test_blank_name_continuations_give_the_temperatures_of_marked_ones(tmp_path):
    deck = (FIXTURES / "ring_hex_large_thermal.bdf").read_text()
    marked = with_markers(deck)
    assert marked != deck
    fixed = {1: 20.0, 2: 20.0, 3: 20.0}
    route = bulk_route("ring.bdf")
    route["bdf_import"] = {"material_source": "bdf_mat4_isotropic"}
    blank, check, _ = run(tmp_path / "blank", document(route, fixed), {"ring.bdf": deck})
    ours, _, _ = run(tmp_path / "marked", document(route, fixed), {"ring.bdf": marked})
    assert "BDF thermal import completed: grids=108, elements=48, qvol_elements=48, warnings=0" in check
    assert blank == ours
    assert max(blank.values()) > 25.0  # the QVOL heat reached the ring


def corner_deck(text):
    """The free-field gmsh deck of 10-node tetrahedra as the deck of their
    corner tetrahedra: 4-grid CTETRA cards and only the grids they use."""
    cards, corners = [], set()
    lines = text.split("\n")
    for n, line in enumerate(lines):
        if line.startswith("CTETRA"):
            fields = line.split(",")
            cards.append(",".join(fields[:7]))
            corners.update(int(f) for f in fields[3:7])
    grids = [line for line in lines if line.startswith("GRID") and int(line.split(",")[1]) in corners]
    return "BEGIN BULK\n" + "\n".join(grids + cards) + "\nENDDATA\n", corners


def test_second_order_cards_on_the_nastran_route_give_the_corner_mesh(tmp_path):
    text = (FIXTURES / "box_tet10_free.bdf").read_text()
    quadratic = re.sub(r"^(?=GRID,1,)", "BEGIN BULK\n", text, count=1, flags=re.M)
    linear, corners = corner_deck(text)
    # Two corners of the box held: 1 at the origin, 7 at the far corner.
    fixed = {1: 100.0, 7: 20.0}
    ours, check, stderr = run(tmp_path / "quadratic", document(file_route("NASTRAN", "box.bdf"), fixed),
                              {"box.bdf": quadratic})
    reference, _, _ = run(tmp_path / "linear", document(file_route("NASTRAN", "box.bdf"), fixed),
                          {"box.bdf": linear})
    assert "90 CTETRA cards (the first on this line) list grids beyond their corners" in stderr
    assert "belong to no element" not in check + stderr
    assert sorted(ours) == sorted(corners)
    assert ours == reference


# A MAT4 or PSOLID field that is there is read whole, or the run is refused
# naming the deck, the card's line and the field: a conductivity "25.0x" was
# once taken as absent (the run then refused a missing conductivity, or took
# the default of the document's material).
MATERIAL_FIELDS = {
    "conductivity with text after it": ("MAT4,1,25.0,460.0,7650.0", "MAT4,1,25.0x,460.0,7650.0",
                                        'failed to parse MAT4 card: MAT4 1, field K "25.0x" is not a number.'),
    "density not finite": ("MAT4,1,25.0,460.0,7650.0", "MAT4,1,25.0,460.0,inf",
                           'failed to parse MAT4 card: MAT4 1, field RHO "inf" is not a number.'),
    "heat capacity in hexadecimal": ("MAT4,1,25.0,460.0,7650.0", "MAT4,1,25.0,0x1CC,7650.0",
                                     'failed to parse MAT4 card: MAT4 1, field CP "0x1CC" is not a number.'),
    "coordinate system read in part": ("PSOLID,1,1,0", "PSOLID,1,1,0x",
                                       'failed to parse PSOLID card: PSOLID 1, field CORDM "0x" is not an '
                                       "integer."),
}


@pytest.mark.parametrize("source", ["json", "bdf_mat4_isotropic"])
@pytest.mark.parametrize("name", MATERIAL_FIELDS)
def test_a_material_field_that_does_not_read_whole_is_refused_naming_it(tmp_path, name, source):
    old, new, fault = MATERIAL_FIELDS[name]
    lines = (FIXTURES / "ring_hex_free_thermal.bdf").read_text().split("\n")
    line = lines.index(old) + 1
    lines[line - 1] = new
    (tmp_path / "ring.bdf").write_text("\n".join(lines))
    route = bulk_route("ring.bdf")
    route["bdf_import"] = {"material_source": source}
    (tmp_path / "input.json").write_text(json.dumps(document(route, {1: 20.0})))
    done = subprocess.run([MAIN, "input.json", str(tmp_path)], capture_output=True, text=True, timeout=300)
    reason = "BDF thermal import failed: the deck ring.bdf, line %d: %s" % (line, fault)
    assert done.returncode == 255, done.stderr
    assert done.stderr.splitlines()[-1] == reason
    assert reason in (tmp_path / "check").read_text().splitlines()
