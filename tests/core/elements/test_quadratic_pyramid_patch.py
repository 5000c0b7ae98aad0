"""Quadratic patch tests of the 13-node pyramid through `main`: every node on
the boundary of a 0.1 m cube held at a quadratic temperature field T, and the
volume heat -k lap(T) that the field needs inside. A second-order element
holds every quadratic field, so each node's solved temperature is the
field's value there to solver tolerance:

- six pyramids with their apex at the cube's centre (T = 10 + 1000 x^2 gives
  12.5 there), read from ORMEL (the collapsed 15-node wedge, and code 313)
  and FEMAP (the collapsed 15-node wedge);
- a gmsh cube of 20-node hexahedra on one half and 10-node tetrahedra on the
  other, joined by the 13-node pyramids gmsh puts on the hexahedra's faces."""
import sys
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1]))
sys.path.insert(0, str(HERE))
import second_order_meshes as som  # noqa: E402
from main_run import run_document  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402
from vtk_grid import cell_types, read_grid  # noqa: E402

L, K = 0.1, 2.0
VTK_QUADRATIC_PYRAMID = 27
ROUTES = ["ORMEL", "ORMEL 313", "FEMAP"]

# (name, T(x, y, z), lap T)
FIELDS = [
    ("10 + 1000 x^2", lambda x, y, z: 10.0 + 1000.0 * x * x, 2000.0),
    ("every quadratic", lambda x, y, z: 10.0 + 50.0 * x - 30.0 * y + 20.0 * z + 1000.0 * x * x + 600.0 * y * y
     - 400.0 * z * z + 300.0 * x * y - 200.0 * y * z + 100.0 * z * x, 2400.0),
]


def cube_of_pyramids():
    """Six pyramids, each on one face of the cube, apex at its centre."""
    nodes = {1 + i + 2 * j + 4 * k: (L * i, L * j, L * k) for k in (0, 1) for j in (0, 1) for i in (0, 1)}
    nodes[9] = (L / 2, L / 2, L / 2)
    faces = [(1, 2, 4, 3), (5, 6, 8, 7), (1, 2, 6, 5), (3, 4, 8, 7), (1, 3, 7, 5), (2, 4, 8, 6)]
    mesh = som.Mesh()
    mesh.nodes = nodes
    cells = []
    for a, b, c, d in faces:
        base = [a, b, c, d]
        if som.signed_volume(mesh, "pyramid", [9] + base) < 0:
            base.reverse()
        cells.append(("pyramid", [9] + base))
    return som.with_straight_edges(nodes, cells)


def gmsh_cube():
    """Hexahedra (2 x 4 x 4) on x < L / 2, tetrahedra beyond, pyramids between."""
    import gmsh
    gmsh.initialize()
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.model.add("cube")
        occ = gmsh.model.occ
        hexahedra = occ.addBox(0, 0, 0, L / 2, L, L)
        tetrahedra = occ.addBox(L / 2, 0, 0, L / 2, L, L)
        occ.fragment([(3, hexahedra)], [(3, tetrahedra)])
        occ.synchronize()
        step = L / 4
        for surface in gmsh.model.getBoundary([(3, hexahedra)], combined=False, oriented=False):
            for _, curve in gmsh.model.getBoundary([surface], combined=False, oriented=False):
                x0, y0, z0, x1, y1, z1 = gmsh.model.getBoundingBox(1, curve)
                gmsh.model.mesh.setTransfiniteCurve(curve, round(max(x1 - x0, y1 - y0, z1 - z0) / step) + 1)
        for _, surface in gmsh.model.getBoundary([(3, hexahedra)], oriented=False):
            gmsh.model.mesh.setTransfiniteSurface(surface)
            gmsh.model.mesh.setRecombine(2, surface)
        gmsh.model.mesh.setTransfiniteVolume(hexahedra)
        gmsh.model.mesh.setSize(gmsh.model.getEntities(0), step)
        gmsh.model.mesh.generate(3)
        gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 1)
        gmsh.model.mesh.setOrder(2)
        return som.from_gmsh(gmsh)
    finally:
        gmsh.finalize()


def solve(directory, mesh, route, field, laplacian):
    """Runs the patch and returns {free node id: (solved T, exact T)}."""
    directory.mkdir(parents=True, exist_ok=True)
    name = "cube.neu" if route == "FEMAP" else "cube.orm"
    som.write_mesh(directory / name, mesh, route)
    held = [{"NODE_ID": nid, "VALUE": field(*xyz)} for nid, xyz in sorted(mesh.nodes.items())
            if any(abs(c) < 1e-12 or abs(c - L) < 1e-12 for c in xyz)]
    doc = thermal_document(name, K, [
        {"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0, "NODAL_DATA": held}},
        {"TPOTVOL": {"SERIES_ID": 2, "VMAT_ID": 1, "TIME_ID": 1, "UNIT_TYPE": 0}}],
        [(1, -K * laplacian)], tolerance=1e-13)
    doc["10_1_Input_Files"]["INPUT_MESH_FILE"] = route.split()[0]
    run_document(directory, doc)
    types = cell_types(read_grid(directory / "mesh.vtk"))
    assert np.count_nonzero(types == VTK_QUADRATIC_PYRAMID) == sum(k == "pyramid" for k, _ in mesh.cells)
    solution = read_binary_vector(directory / "solution")
    numbering = node_numbering(directory / "output")
    assert sorted(nid for nid, (kind, _) in numbering.items() if kind == "given") == [h["NODE_ID"] for h in held]
    assert len(numbering) == len(mesh.nodes)
    return {nid: (solution[value - 1], field(*mesh.nodes[nid])) for nid, (kind, value) in numbering.items()
            if kind == "free"}


@pytest.mark.parametrize("route", ROUTES)
@pytest.mark.parametrize("name, field, laplacian", FIELDS, ids=[f[0] for f in FIELDS])
def test_six_pyramids_hold_a_quadratic_field(tmp_path, route, name, field, laplacian):
    temperatures = solve(tmp_path, cube_of_pyramids(), route, field, laplacian)
    assert len(temperatures) == 1 + 8  # the centre and the apex edges' mid-side nodes
    for nid, (solved, exact) in temperatures.items():
        assert solved == pytest.approx(exact, abs=1e-9), nid
    if name == "10 + 1000 x^2":
        assert temperatures[9][0] == pytest.approx(12.5, abs=1e-9)


@pytest.fixture(scope="module")
def mixed_cube():
    return gmsh_cube()


@pytest.mark.parametrize("route", ["ORMEL", "FEMAP"])
def test_hexahedra_pyramids_and_tetrahedra_hold_a_quadratic_field(tmp_path, mixed_cube, route):
    kinds = {kind: sum(k == kind for k, _ in mixed_cube.cells) for kind in som.EDGES}
    assert kinds["hexahedron"] == 32 and kinds["pyramid"] >= 16 and kinds["tetrahedron"] > 0, kinds
    _, field, laplacian = FIELDS[1]
    temperatures = solve(tmp_path, mixed_cube, route, field, laplacian)
    assert len(temperatures) > 50
    for nid, (solved, exact) in temperatures.items():
        assert solved == pytest.approx(exact, abs=1e-9), nid
