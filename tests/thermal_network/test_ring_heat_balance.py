"""The heat reports of `main` agree with the solved system on rings meshed by
gmsh: 8- and 20-node hexahedra, 4- and 10-node tetrahedra (the quadratic
meshes by the engine's conversion of gmsh's linear ones). The bore is held at
40, a film cools the outer surface, the end faces are adiabatic and touch the
bore along its edges; 2e5 W/m^3 of volume heat. The global balance closes to
solver tolerance, the bore takes the volume heat minus the film heat, and
face rows, group rows and totals agree. On the ring of 8-node hexahedra the
temperatures equal scipy's solution of the engine's own "matrix.mm" with a
consistent load built here."""
import json
import os
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.io
import scipy.sparse.linalg

HERE = Path(__file__).resolve().parent
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(SOURCE / "ThermalExample" / "ring"))
import reference_solution as ref  # noqa: E402
import ring_meshes  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402

Q, H, T_INF, T_BORE = 2.0e5, 50.0, 20.0, 40.0
TOLERANCE = 1e-8


def run_ring(directory, cells, order):
    directory.mkdir()
    xyz, volume, faces = ring_meshes.write_ring(directory, cells)
    document = json.loads((SOURCE / "ThermalExample" / "ring" / "input_sample_3D_ring.json").read_text())
    document["6_Gaussian_Integral_Point"] = {"ELEMENT_ORDER": order}
    run_document(directory, document)
    return xyz, volume, faces


def cell_volume(points):
    if len(points) == 4:
        return abs(np.linalg.det(points[1:] - points[0])) / 6.0
    _, v, _ = ref.hex_matrix(points, 1.0)
    return v


@pytest.fixture(scope="module", params=[("hexahedra", 1), ("hexahedra", 2), ("tetrahedra", 1),
                                        ("tetrahedra", 2)], ids=["hex8", "hex20", "tet4", "tet10"])
def ring(request, tmp_path_factory):
    cells, order = request.param
    directory = tmp_path_factory.mktemp("ring") / ("%s%d" % (cells, order))
    xyz, volume, faces = run_ring(directory, cells, order)
    return directory, xyz, volume, faces


def test_global_balance_closes_and_the_bore_takes_what_the_film_leaves(ring):
    directory, xyz, volume, _ = ring
    [balance] = csv_rows(directory / "thermal_global_heat_balance.csv")
    value = {k: float(v) for k, v in balance.items() if k != "sign_convention"}
    meshed = sum(cell_volume(np.array([xyz[i] for i in c])) for c in volume)
    assert value["fem_qvol_heat"] == pytest.approx(Q * meshed, rel=1e-9)
    # All volume heat enters the model, the bore nodes' own shares included.
    assert value["fem_rhs_heat"] == pytest.approx(value["fem_qvol_heat"], rel=1e-12)
    assert abs(value["fem_balance_relative_error"]) < TOLERANCE
    assert abs(value["global_balance_relative_error"]) < TOLERANCE
    assert value["dirichlet_outflow_heat"] == pytest.approx(
        value["fem_rhs_heat"] - value["robin_outflow_heat"], rel=TOLERANCE)
    assert value["robin_outflow_heat"] > 0.1 * value["fem_rhs_heat"]


def test_group_rows_sum_to_the_totals_and_face_rows_to_their_groups(ring):
    directory = ring[0]
    [balance] = csv_rows(directory / "thermal_global_heat_balance.csv")
    rows = csv_rows(directory / "thermal_fem_boundary_heat.csv")
    by = {(r["boundary_type"], int(r["boundary_id"])): r for r in rows}
    assert {k for k in by if k[0] == "dirichlet"} == {("dirichlet", ring_meshes.BORE)}
    # The end faces touch the fixed bore along its edges but carry no heat.
    ends = by[("conductive_boundary_external", ring_meshes.ENDS)]
    assert int(ends["fixed_node_count"]) > 0
    assert ends["include_in_fem_balance"] == "0"
    dirichlet = float(balance["dirichlet_outflow_heat"])
    film = float(balance["robin_outflow_heat"])
    assert abs(float(ends["total_heat"])) <= 1e-12 * dirichlet
    assert float(by[("dirichlet", ring_meshes.BORE)]["total_heat"]) == pytest.approx(dirichlet, rel=1e-12)
    assert float(by[("robin", ring_meshes.OUTER)]["total_heat"]) == pytest.approx(film, rel=1e-12)
    # The film group's own heat is its film heat.
    assert float(by[("conductive_boundary_external", ring_meshes.OUTER)]["total_heat"]) == pytest.approx(
        film, rel=1e-12)
    net = sum(float(r["total_heat"]) for r in rows if r["boundary_type"] in ("dirichlet",
                                                                             "conductive_boundary_external"))
    assert float(balance["conductive_boundary_net_heat"]) == pytest.approx(net, rel=1e-12)

    groups = {int(r["boundary_group_id"]): r for r in csv_rows(directory / "boundary_heat_flux_by_group.csv")}
    faces = csv_rows(directory / "boundary_heat_flux.csv")
    for group, expected in ((ring_meshes.BORE, dirichlet), (ring_meshes.OUTER, film), (ring_meshes.ENDS, 0.0)):
        members = [f for f in faces if int(f["boundary_group_id"]) == group]
        total = float(groups[group]["total_heat_out"])
        assert total == pytest.approx(sum(float(f["total_heat_out"]) for f in members), rel=1e-12, abs=1e-12)
        assert total == pytest.approx(expected, rel=1e-12, abs=1e-12 * dirichlet)
        for f in members:
            assert float(f["normal_heat_flux"]) * float(f["area"]) == pytest.approx(float(f["total_heat_out"]),
                                                                                     rel=1e-12, abs=1e-15)


def hex_load(points):
    """Integral of N_i dV over a trilinear hexahedron by a 2 x 2 x 2 Gauss rule
    (exact: N_i det J is at most cubic in each local coordinate)."""
    g = 1.0 / np.sqrt(3.0)
    load = np.zeros(8)
    for xi in [(a, b, c) for a in (-g, g) for b in (-g, g) for c in (-g, g)]:
        N = 0.125 * np.prod(1 + ref.HEX_CORNERS * xi, axis=1)
        dN = 0.125 * np.array([[x0 * (1 + y0 * xi[1]) * (1 + z0 * xi[2]),
                                y0 * (1 + x0 * xi[0]) * (1 + z0 * xi[2]),
                                z0 * (1 + x0 * xi[0]) * (1 + y0 * xi[1])] for x0, y0, z0 in ref.HEX_CORNERS])
        load += N * abs(np.linalg.det(dN.T @ points))
    return load


def test_hexahedra_temperatures_equal_scipy_on_the_matrix_with_a_consistent_load(tmp_path):
    xyz, volume, faces = run_ring(tmp_path / "hex8", "hexahedra", 1)
    directory = tmp_path / "hex8"
    numbering = node_numbering(directory / "output")
    K = scipy.io.mmread(str(directory / "matrix.mm")).tocsc()
    n = K.shape[0]
    solution = read_binary_vector(directory / "solution")
    fixed = {nid: value for nid, (kind, value) in numbering.items() if kind == "given"}
    equation = {nid: value - 1 for nid, (kind, value) in numbering.items() if kind == "free"}
    assert len(equation) == n and set(fixed.values()) == {T_BORE}

    consistent, equal = np.zeros(n), np.zeros(n)
    for cell in volume:
        points = np.array([xyz[i] for i in cell])
        Ke, v, _ = ref.hex_matrix(points, 25.0)
        load = hex_load(points)
        assert load.sum() == pytest.approx(v, rel=1e-12)
        for a, ia in enumerate(cell):
            if ia not in equation:
                continue
            consistent[equation[ia]] += Q * load[a]
            equal[equation[ia]] += Q * v / 8.0
            # Couplings with the fixed bore move to the right-hand side.
            elimination = sum(Ke[a, b] * fixed[ib] for b, ib in enumerate(cell) if ib in fixed)
            consistent[equation[ia]] -= elimination
            equal[equation[ia]] -= elimination
    for group, face in faces:
        if group != ring_meshes.OUTER:
            continue
        _, f = ref.quad_matrices(np.array([xyz[i] for i in face]))
        for a, ia in enumerate(face):
            consistent[equation[ia]] += H * T_INF * f[a]
            equal[equation[ia]] += H * T_INF * f[a]

    expected = scipy.sparse.linalg.spsolve(K, consistent)
    assert np.max(np.abs(solution - expected)) < 1e-7
    # Equal eighths would be a different (and worse) discrete problem.
    assert np.max(np.abs(solution - scipy.sparse.linalg.spsolve(K, equal))) > 1e-5
