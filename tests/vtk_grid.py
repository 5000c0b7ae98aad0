"""Reading the engine's legacy VTK files in tests with VTK's own reader (an
independent check of what the engine's writer lays out), and the numpy views
the tests compare."""
import vtk
from vtk.util.numpy_support import vtk_to_numpy


def _read(reader, path):
    reader.SetFileName(str(path))
    # By default VTK reads only the first scalar and vector array of each kind.
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    assert reader.GetErrorCode() == 0, path
    return reader.GetOutput()


def read_grid(path):
    """The unstructured grid of a legacy .vtk file with all its arrays."""
    return _read(vtk.vtkUnstructuredGridReader(), path)


def read_polydata(path):
    """The points, lines and polygons of a legacy .vtk POLYDATA file with all its arrays."""
    return _read(vtk.vtkPolyDataReader(), path)


def points(grid):
    """The point coordinates, one row a point."""
    return vtk_to_numpy(grid.GetPoints().GetData())


def cell_types(grid):
    return vtk_to_numpy(grid.GetCellTypesArray())


def array(data, name):
    """The named array of a grid's point or cell data; fails when it is missing."""
    found = data.GetArray(name)
    assert found is not None, name
    return vtk_to_numpy(found)


def arrays(data):
    """{name: array} of every array of a grid's point or cell data."""
    return {data.GetArrayName(i): vtk_to_numpy(data.GetArray(i)) for i in range(data.GetNumberOfArrays())}


def cell_sizes(grid, measure="Volume"):
    """Each cell's size as VTK measures it: "Volume", "Area" or "Length"."""
    sizes = vtk.vtkCellSizeFilter()
    sizes.SetInputData(grid)
    sizes.Update()
    return vtk_to_numpy(sizes.GetOutput().GetCellData().GetArray(measure))
