"""FEMAP neutral files written from docs/input_reference.md alone: every
example file of its FEMAP section runs through `main`, and what the run
made of it is checked against VTK's own cell definitions (each mid-side
node at the middle of the edge VTK's node order gives it, each cell's
volume that of the shape) and against the closed form of a linear field
where the shape holds one exactly. Then the files the docs say are
refused: a block whose opening -1 is missing, header fields of later
versions that are no integers, and a 20-node brick whose mid-side nodes
come in another common order."""
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
import vtk

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from vtk_grid import array, cell_sizes, points, read_grid  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
DOCS = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "docs" / "input_reference.md"


def examples():
    text = DOCS.read_text()
    section = text[text.index('### FEMAP neutral file'):text.index('### NASTRAN bulk data')]
    return [block + "\n" for block in re.findall(r"```neu\n(.*?)\n```", section, flags=re.S)]


EXAMPLES = examples()

# VTK's edges of its quadratic cells: mid-side point -> its edge's corners.
VTK_EDGES = {
    vtk.VTK_QUADRATIC_TETRA: [(0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)],
    vtk.VTK_QUADRATIC_WEDGE: [(0, 1), (1, 2), (2, 0), (3, 4), (4, 5), (5, 3), (0, 3), (1, 4), (2, 5)],
    vtk.VTK_QUADRATIC_HEXAHEDRON: [(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4),
                                   (0, 4), (1, 5), (2, 6), (3, 7)],
}
CORNERS = {vtk.VTK_QUADRATIC_TETRA: 4, vtk.VTK_QUADRATIC_WEDGE: 6, vtk.VTK_QUADRATIC_HEXAHEDRON: 8}
# Each example's element, its volume, and the axis along which a linear
# field is exact (the faces across it held, the others parallel to it).
SHAPES = {"8": (vtk.VTK_HEXAHEDRON, 1.0, None), "10": (vtk.VTK_QUADRATIC_TETRA, 1.0 / 6.0, None),
          "11": (vtk.VTK_QUADRATIC_WEDGE, 0.5, 2), "12": (vtk.VTK_QUADRATIC_HEXAHEDRON, 1.0, 0)}


def topology(neu):
    lines = neu.splitlines()
    header = lines[lines.index("   404") + 1]
    return header.split(",")[4]


def node_coordinates(neu):
    lines = neu.splitlines()
    block = lines[lines.index("   403") + 1:]
    block = block[:block.index("   -1")]
    return {int(f[0]): tuple(float(v) for v in f[11:14]) for f in (line.split(",") for line in block)}


def run(directory, neu, axis):
    """Runs the file with the nodes at 0 and at 1 along `axis` held at 100
    and 20; without an axis (no linear field exact, or no node left free),
    those at x = 0 at 100, which the whole element then takes."""
    directory.mkdir()
    (directory / "mesh.neu").write_text(neu)
    held = {}
    for node, xyz in node_coordinates(neu).items():
        value = xyz[axis if axis is not None else 0]
        if value == 0.0 or (value == 1.0 and axis is not None):
            held[node] = 100.0 - 80.0 * value
    doc = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": "THERMAL"},
        "5_Convergence_Conditions": {"ICCG_CONV": 1e-14, "MAX_ITERATIONS": 5000},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "FEMAP", "MESH_FILE": "mesh.neu"},
        "10_2_Output_Files": {"POST_DATA_FILE": "ORMEL"},
        "16_Material_Properties": {"16_1_3D_Element_Properties": [
            {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": 20.0}}]},
        "17_Field_Source": [{"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0, "NODAL_DATA": [
            {"NODE_ID": n, "VALUE": v} for n, v in sorted(held.items())]}}],
    }
    (directory / "input.json").write_text(json.dumps(doc))
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)


def test_the_docs_give_an_example_of_each_element_record_layout():
    assert sorted(topology(neu) for neu in EXAMPLES) == ["10", "11", "12", "8"]
    versions = {neu.splitlines()[3] for neu in EXAMPLES}
    assert versions == {"4.41,", "8.3,"}


@pytest.mark.parametrize("neu", EXAMPLES, ids=[topology(neu) for neu in EXAMPLES])
def test_every_example_file_of_the_docs_runs_as_the_element_it_describes(tmp_path, neu):
    cell_type, volume, axis = SHAPES[topology(neu)]
    done = run(tmp_path / "run", neu, axis)
    assert done.returncode == 0, done.stderr
    grid = read_grid(tmp_path / "run" / "thermal_result.vtk")
    assert grid.GetNumberOfCells() == 1
    assert grid.GetCellType(0) == cell_type
    assert cell_sizes(grid)[0] == pytest.approx(volume, rel=1e-12)
    xyz = points(grid)
    cell = grid.GetCell(0)
    ids = [cell.GetPointId(k) for k in range(cell.GetNumberOfPoints())]
    for k, (a, b) in enumerate(VTK_EDGES.get(cell_type, [])):
        middle = ids[CORNERS[cell_type] + k]
        assert np.allclose(xyz[middle], (xyz[ids[a]] + xyz[ids[b]]) / 2.0), (k, a, b)
    temperature = array(grid.GetPointData(), "temperature")
    for n in range(grid.GetNumberOfPoints()):
        exact = 100.0 - 80.0 * xyz[n][axis] if axis is not None else 100.0
        assert temperature[n] == pytest.approx(exact, abs=1e-9), n


def brick():
    return next(neu for neu in EXAMPLES if topology(neu) == "8")


def tetrahedron():
    return next(neu for neu in EXAMPLES if topology(neu) == "10")


def hexahedron20():
    return next(neu for neu in EXAMPLES if topology(neu) == "12")


def refusal(tmp_path, neu):
    done = run(tmp_path / "run", neu, 0)
    assert done.returncode == 255, done.stderr
    return done.stderr


def test_a_block_without_its_opening_line_is_refused_naming_it(tmp_path):
    lines = brick().splitlines()
    at = lines.index("   404") - 1  # the -1 that opens the element block
    assert lines[at] == lines[at - 1] == "   -1"
    del lines[at]
    stderr = refusal(tmp_path, "\n".join(lines) + "\n")
    assert ('the FEMAP mesh file "mesh.neu", line 17, block 404: the block 404 has no -1 line before its id line '
            "(the -1 line 16 closes the block 403 before it)") in stderr
    assert "was not read" not in stderr


# Header fields that later versions add, by version: each is an integer.
ADDED = [("5.0", ["geometry id"]),
         ("6.0", ["geometry id", "formulation", "first contact segment", "second contact segment"]),
         ("8.3", ["geometry id", "formulation", "first contact segment", "second contact segment",
                  "second formulation"]),
         ("11.0", ["geometry id", "formulation", "first contact segment", "second contact segment",
                   "second formulation"])]


@pytest.mark.parametrize("version,field",
                         [(v, k) for v, names in ADDED for k in range(len(names))],
                         ids=["%s-%s" % (v, names[k]) for v, names in ADDED for k in range(len(names))])
def test_the_header_fields_of_later_versions_are_read_by_their_layout(tmp_path, version, field):
    names = dict(ADDED)[version]
    lines = tetrahedron().splitlines()
    lines[3] = version + ","
    at = lines.index("   404") + 1
    header = lines[at].split(",")[:8] + ["0"] * len(names)
    lines[at] = ",".join(header) + ","
    (tmp_path / "sound").mkdir()
    done = run(tmp_path / "sound" / "run", "\n".join(lines) + "\n", None)
    assert done.returncode == 0, done.stderr
    header[8 + field] = "x"
    lines[at] = ",".join(header) + ","
    stderr = refusal(tmp_path, "\n".join(lines) + "\n")
    assert ', line %d, block 404: the %s "x" is not an integer' % (at + 1, names[field]) in stderr


def test_a_20_node_brick_with_its_mid_side_nodes_in_another_order_names_the_order(tmp_path):
    # Bottom edges, top edges, then the vertical ones (VTK's and gmsh's
    # order) in the slots of bottom, vertical and top edges.
    neu = hexahedron20().replace("11,12,13,14,15,16,17,18,19,20,", "11,12,17,18,19,20,13,14,15,16,")
    assert neu != hexahedron20()
    stderr = refusal(tmp_path, neu)
    assert "element 1 cannot be integrated: det J ranges from " in stderr
    assert "the likely cause is the order of its mid-side nodes" in stderr
