"""The boundary-face VTK files of three box meshes open in VTK's own legacy
reader with the expected points and cells, and their area and normal arrays
agree with the polygons' geometry computed here with numpy."""
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2]))
from vtk_grid import array, points, read_polydata  # noqa: E402

NX, NY, NZ = 3, 2, 4
LX, LY, LZ = 2.0, 3.0, 0.5
FACES = {
    "hexahedra": 2 * (NX * NY + NY * NZ + NZ * NX),
    "tetrahedra": 4 * (NX * NY + NY * NZ + NZ * NX),
    "prisms": 4 * NX * NY + 2 * (NY * NZ + NZ * NX),
}


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    out = tmp_path_factory.mktemp("boundary_vtk")
    env = dict(os.environ, VELOSTRA_BOUNDARY_VTK_DIR=str(out))
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"],
                    "--gtest_filter=BoundaryFaces.WritesBoxFilesForTheVtkReader"],
                   env=env, check=True, capture_output=True)
    return out


@pytest.mark.parametrize("cells", sorted(FACES))
def test_vtk_reader_reads_the_box_faces(written, cells):
    data = read_polydata(written / cells / "boundary_faces.vtk")
    assert data.GetNumberOfPoints() == (NX + 1) * (NY + 1) * (NZ + 1)
    assert data.GetNumberOfLines() == 0
    assert data.GetNumberOfPolys() == FACES[cells]
    assert data.GetNumberOfCells() == FACES[cells]

    xyz = points(data)
    cell_data = data.GetCellData()
    area = array(cell_data, "area")
    normal = array(cell_data, "normal")
    face_id = array(cell_data, "face_id")
    np.testing.assert_array_equal(face_id, np.arange(1, FACES[cells] + 1))
    for name in ("boundary_group_id", "parent_element_id", "local_face_id",
                 "adjacent_element_count"):
        assert cell_data.GetArray(name).GetNumberOfTuples() == FACES[cells]
    np.testing.assert_array_equal(array(cell_data, "adjacent_element_count"), 1)

    centre = np.array([LX, LY, LZ]) / 2
    for k in range(data.GetNumberOfCells()):
        ids = data.GetCell(k).GetPointIds()
        corners = xyz[[ids.GetId(i) for i in range(ids.GetNumberOfIds())]]
        # Vector area of a planar polygon: half the sum of consecutive cross products.
        vector_area = 0.5 * sum(np.cross(corners[i], corners[(i + 1) % len(corners)])
                                for i in range(len(corners)))
        assert area[k] == pytest.approx(np.linalg.norm(vector_area), rel=1e-12)
        np.testing.assert_allclose(normal[k], vector_area / np.linalg.norm(vector_area), atol=1e-12)
        # Outward: away from the box centre.
        assert np.dot(normal[k], corners.mean(axis=0) - centre) > 0
    assert area.sum() == pytest.approx(2 * (LX * LY + LY * LZ + LZ * LX), rel=1e-12)
