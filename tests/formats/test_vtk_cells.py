"""Every element type written by the VTK writer, checked by VTK 9 and meshio.

The C++ test VtkExport.EveryElementType writes one single-element file per
type (nodes at the type's local coordinates under one affine map) and the
element's true size; VTK's own reader must open each file, vtkCellSizeFilter
must give that size with a positive sign, and vtkCellValidator must find no
fault.

Two gaps of the installed tools are checked rather than hidden: VTK 9.1's
vtkCellValidator flags a quadratic wedge whose faces all point outward (its
own parametric quadratic wedge, of negative volume, passes), so that cell's
faces are checked here with numpy instead; and meshio 5.0 has no
topological dimension for "wedge15" and "pyramid13", so it cannot hold those
cells (the test then expects exactly that refusal).
"""
import os
import subprocess
import sys
from pathlib import Path

import meshio
import meshio._mesh
import meshio._vtk_common
import numpy as np
import pytest
import vtk

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from vtk_grid import cell_sizes, read_grid  # noqa: E402


@pytest.fixture(scope="module")
def exported(tmp_path_factory):
    out = tmp_path_factory.mktemp("vtk_cells")
    env = dict(os.environ, VELOSTRA_VTK_EXPORT_DIR=str(out))
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=VtkExport.EveryElementType"],
                   env=env, check=True, capture_output=True)
    sizes = {}
    for line in (out / "sizes.txt").read_text().splitlines():
        name, dims, size = line.split()
        sizes[name] = (int(dims), float(size))
    return out, sizes


def test_sixteen_types_written(exported):
    _, sizes = exported
    types = [name for name in sizes if not name.startswith("box_")]
    assert len(types) == 16 and "HEXA_N27E54" not in types


def test_box_volumes_add_up(exported):
    out, sizes = exported
    boxes = sorted(name for name in sizes if name.startswith("box_"))
    assert len(boxes) == 8
    for name in boxes:
        grid = read_grid(out / f"{name}.vtk")
        values = cell_sizes(grid)
        assert min(values) > 0, name
        assert sum(values) == pytest.approx(sizes[name][1], rel=1e-9), name
        states = validity_states(grid)
        wedge15 = grid.GetCellType(0) == vtk.VTK_QUADRATIC_WEDGE and vtk_wedge15_validator_is_inverted()
        assert set(states) <= ({0, 32} if wedge15 else {0}), (name, set(states))


def validity_states(grid):
    validator = vtk.vtkCellValidator()
    validator.SetInputData(grid)
    validator.Update()
    states = validator.GetOutput().GetCellData().GetArray("ValidityState")
    return [states.GetValue(i) for i in range(grid.GetNumberOfCells())]


def validity(grid):
    return validity_states(grid)[0]


def vtk_wedge15_validator_is_inverted():
    """True when VTK's own parametric quadratic wedge (negative volume here)
    passes the validator, i.e. the validator's wedge-face check is reversed."""
    cell = vtk.vtkQuadraticWedge()
    pc = cell.GetParametricCoords()
    points = vtk.vtkPoints()
    for i in range(15):
        points.InsertNextPoint(pc[3 * i], pc[3 * i + 1], pc[3 * i + 2])
    grid = vtk.vtkUnstructuredGrid()
    grid.SetPoints(points)
    ids = vtk.vtkIdList()
    for i in range(15):
        ids.InsertNextId(i)
    grid.InsertNextCell(vtk.VTK_QUADRATIC_WEDGE, ids)
    return cell_sizes(grid)[0] < 0 and validity(grid) == 0


def faces_point_outward(grid):
    cell = grid.GetCell(0)
    points = np.array([grid.GetPoint(i) for i in range(grid.GetNumberOfPoints())])
    corners = points[:{12: 8, 9: 6, 6: 4, 8: 5}[cell.GetNumberOfEdges()]]
    centre = corners.mean(axis=0)
    for f in range(cell.GetNumberOfFaces()):
        face = cell.GetFace(f)
        ids = [face.GetPointId(i) for i in range(face.GetNumberOfPoints())]
        n_corners = 3 if len(ids) in (3, 6) else 4
        q = points[ids[:n_corners]]
        normal = np.cross(q[1] - q[0], q[2] - q[0])
        if np.dot(normal, q.mean(axis=0) - centre) <= 0:
            return False
    return True


@pytest.mark.parametrize("name", [
    "HEXA_N8E12", "HEXA_N20E12", "HEXA_N20E36", "PRISM_N6E9", "PRISM_N15E9", "TETRA_N4E6",
    "TETRA_N10E6", "PYRAMID_N5E8", "PYRAMID_N13E8", "LINE_N2E1", "QUAD_N4E4", "QUAD_N8E4",
    "QUAD_N8E10", "QUAD_N9E12", "TRIANGLE_N3E3", "TRIANGLE_N6E3"])
def test_cell_reads_with_positive_size_and_no_fault(exported, name):
    out, sizes = exported
    dims, expected = sizes[name]
    grid = read_grid(out / f"{name}.vtk")
    assert grid.GetNumberOfCells() == 1
    assert grid.GetNumberOfPoints() == grid.GetCell(0).GetNumberOfPoints()

    measured = cell_sizes(grid, {3: "Volume", 2: "Area", 1: "Length"}[dims])[0]
    assert measured > 0
    assert measured == pytest.approx(expected, rel=1e-9)

    state = validity(grid)
    if dims == 3:
        assert faces_point_outward(grid)
    if name == "PRISM_N15E9" and vtk_wedge15_validator_is_inverted():
        assert state in (0, 32), f"vtkCellValidator state {state}"
    else:
        assert state == 0, f"vtkCellValidator state {state}"

    meshio_type = meshio._vtk_common.vtk_to_meshio_type[grid.GetCellType(0)]
    if meshio_type not in meshio._mesh.topological_dimension:
        with pytest.raises(KeyError, match=meshio_type):
            meshio.read(out / f"{name}.vtk")
        return
    mesh = meshio.read(out / f"{name}.vtk")
    assert sum(len(block.data) for block in mesh.cells) == 1
    assert mesh.points.shape == (grid.GetNumberOfPoints(), 3)
