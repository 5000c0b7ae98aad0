"""Structural static runs of `main` end to end on generated meshes: the Lame
thick cylinder (3D rings with free or held ends, plane stress and plane
strain), the rotating disk, the stiffness matrix in "matrix.mm" read by
scipy, the load vector against "structural_load_balance.csv", mirrored
node order and refused elastic constants. Results are read back with VTK's
own reader and Python's csv module."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.io

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
import structural_models as sm  # noqa: E402
from ormel_text import hexahedron  # noqa: E402
from system_files import read_binary_vector  # noqa: E402

E, NU, RHO = 210e9, 0.3, 7850.0
RI, RO, P = 0.05, 0.08, 10e6
STEEL = {"E": E, "nu": NU, "rho": RHO}


def lame(r, plane_strain):
    """Radial displacement of the thick cylinder under bore pressure P."""
    a = P * RI ** 2 / (RO ** 2 - RI ** 2)
    b = a * RO ** 2
    if plane_strain:
        return (1 + NU) / E * ((1 - 2 * NU) * a * r + b / r)
    return ((1 - NU) * a * r + (1 + NU) * b / r) / E


def rotating_disk(r, omega=1000.0):
    """Plane-stress annular disk with free edges, a = RI, b = RO."""
    a, b = RI, RO
    c = (3 + NU) / 8 * RHO * omega ** 2
    return (1 - NU) / E * c * (a ** 2 + b ** 2) * r + (1 + NU) / E * c * a ** 2 * b ** 2 / r \
        - (1 - NU ** 2) / (8 * E) * RHO * omega ** 2 * r ** 3


def test_closed_forms_match_the_quoted_figures():
    assert lame(RI, False) == pytest.approx(6.147741e-6, rel=1e-6)
    assert lame(RO, False) == pytest.approx(4.884005e-6, rel=1e-6)
    assert lame(RI, True) == pytest.approx(5.873016e-6, rel=1e-6)
    assert lame(RO, True) == pytest.approx(4.444444e-6, rel=1e-6)
    assert rotating_disk(RI) == pytest.approx(1.068628e-5, rel=1e-6)
    assert rotating_disk(RO) == pytest.approx(9.517190e-6, rel=1e-6)


def radial_at(directory, radius):
    _, points, u = sm.read_displacements(directory / "structural_displacement.vtk")
    r = np.hypot(points[:, 0], points[:, 1])
    on = np.abs(r - radius) < 1e-9
    assert on.any()
    ur = (u[on, 0] * points[on, 0] + u[on, 1] * points[on, 1]) / r[on]
    return ur


def ring_run(directory, order, n, held_ends, nz=1):
    g, elements = sm.quarter_ring(RI, RO, 0.01, n, 3 * n, nz, order=order)
    sm.write_ormel(directory / "ring.orm", g.nodes, elements)
    levels = (0, 2 * nz) if held_ends else (0,)
    doc = sm.structural_document("ring.orm", STEEL, {
        "STRUCTURAL_DISPLACEMENT_BC": sm.symmetry_conditions(g, fix_z_levels=levels),
        "STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": 11, "P": P}]})
    sm.run_main(directory, doc)
    return radial_at(directory, RI), radial_at(directory, RO)


@pytest.mark.parametrize("held_ends", [False, True])
def test_lame_ring_converges_at_the_element_order_rate(tmp_path, held_ends):
    errors = {}
    for order, sizes in ((1, (2, 4)), (2, (2, 4))):
        for n in sizes:
            d = tmp_path / ("o%d_n%d" % (order, n))
            d.mkdir()
            inner, outer = ring_run(d, order, n, held_ends)
            # Every bore node moves by the same radial amount (axisymmetry).
            assert np.ptp(inner) < 1e-2 * abs(inner.mean())
            errors[order, n] = max(abs(inner.mean() - lame(RI, held_ends)) / lame(RI, held_ends),
                                   abs(outer.mean() - lame(RO, held_ends)) / lame(RO, held_ends))
    # Linear elements: second order (about 4x per halving); quadratic: better than 8x.
    assert errors[1, 4] < 1e-2 and errors[1, 2] / errors[1, 4] > 3.5
    assert errors[2, 4] < 5e-5 and errors[2, 2] / errors[2, 4] > 8


def annulus_run(directory, order, n, plane_stress, pressure=True, omega=0.0):
    g, elements = sm.quarter_annulus(RI, RO, n, 3 * n, order=order)
    sm.write_ormel(directory / "disk.orm", g.nodes, elements)
    thickness = 0.02
    loads = []
    if pressure:
        for nid, f in sm.bore_pressure_loads(g, RI, 3 * n, order, P, thickness).items():
            loads.append({"NODE_ID": nid, "FX": f[0], "FY": f[1]})
    boundary = {"STRUCTURAL_DISPLACEMENT_BC": sm.symmetry_conditions(g),
                "STRUCTURAL_NODAL_LOADS": loads,
                "STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1 if plane_stress else 0, "THICKNESS": thickness}}
    if omega:
        boundary["CENTRIFUGAL_LOAD"] = {"ENABLED": 1, "OMEGA": [0, 0, omega], "AXIS_POINT": [0, 0, 0]}
    sm.run_main(directory, sm.structural_document("disk.orm", STEEL, boundary))
    return radial_at(directory, RI), radial_at(directory, RO)


@pytest.mark.parametrize("plane_stress", [True, False])
def test_plane_lame_annulus(tmp_path, plane_stress):
    inner, outer = annulus_run(tmp_path, 2, 4, plane_stress)
    exact_strain = not plane_stress
    assert inner.mean() == pytest.approx(lame(RI, exact_strain), rel=2e-5)
    assert outer.mean() == pytest.approx(lame(RO, exact_strain), rel=2e-5)
    check = (tmp_path / "check").read_text()
    assert "STRUCTURAL_2D_STIFFNESS: assembled surface elements=48" in check
    stresses = sm.read_displacements(tmp_path / "structural_displacement.vtk")[0].GetCellData().GetArray("von_mises")
    assert stresses is not None and stresses.GetRange()[1] > 0


def test_plane_stress_rotating_disk(tmp_path):
    inner, outer = annulus_run(tmp_path, 2, 4, True, pressure=False, omega=1000.0)
    assert inner.mean() == pytest.approx(1.068628e-5, rel=2e-5)
    assert outer.mean() == pytest.approx(9.517190e-6, rel=2e-5)
    # The load balance holds the centrifugal force of the quarter disk:
    # rho w^2 t * integral of r (cos, sin) dA = rho w^2 t (b^3 - a^3) / 3 per axis.
    rows = {r["quantity"]: r for r in sm.read_csv(tmp_path / "structural_load_balance.csv")}
    expected = RHO * 1000.0 ** 2 * 0.02 * (RO ** 3 - RI ** 3) / 3
    assert float(rows["centrifugal_body_force"]["fx"]) == pytest.approx(expected, rel=1e-4)
    assert float(rows["centrifugal_body_force"]["fy"]) == pytest.approx(expected, rel=1e-4)


def box(directory, nx=3, ny=2, nz=2, size=(0.3, 0.2, 0.1), mirrored=False):
    """Box of 8-node hexahedra with quadrilateral groups: 21 on x = L, 22 on
    y = W away from the first cell layer (its nodes touch x = 0)."""
    lx, ly, lz = size
    g = sm.Grid(lambda i, j, k: (lx * i / nx, ly * j / ny, lz * k / nz))
    elements = []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                ids = hexahedron(g.node, i, j, k)
                if mirrored and (i + j + k) % 2 == 0:
                    ids = ids[4:] + ids[:4]  # same cell, node order mirrored
                elements.append((308, 1, ids))
    for k in range(nz):
        for j in range(ny):
            elements.append((204, 21, [g.node(nx, j, k), g.node(nx, j + 1, k), g.node(nx, j + 1, k + 1),
                                       g.node(nx, j, k + 1)]))
    for k in range(nz):
        for i in range(1, nx):
            elements.append((204, 22, [g.node(i, ny, k), g.node(i, ny, k + 1), g.node(i + 1, ny, k + 1),
                                       g.node(i + 1, ny, k)]))
    sm.write_ormel(directory / "box.orm", g.nodes, elements)
    return g


def cantilever_boundary(g):
    fixed = [{"NODE_ID": nid, "FIX_UX": 1, "FIX_UY": 1, "FIX_UZ": 1}
             for (i, j, k), nid in g.ids.items() if i == 0]
    return {"STRUCTURAL_DISPLACEMENT_BC": fixed,
            "STRUCTURAL_SURFACE_TRACTIONS": [{"SMAT_ID": 21, "TX": 1e6, "TY": -2e5, "TZ": 3e5}],
            "STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": 22, "P": 4e5}],
            "STRUCTURAL_NODAL_LOADS": [{"NODE_ID": g.ids[3, 1, 1], "FX": 10.0, "FY": 20.0, "FZ": -30.0}]}


def test_load_vector_sums_to_the_balance_total_and_reports_parse(tmp_path):
    g = box(tmp_path)
    sm.run_main(tmp_path, sm.structural_document("box.orm", STEEL, cantilever_boundary(g)))
    rhs = np.asarray(read_binary_vector(tmp_path / "load_vector"))
    rows = {r["quantity"]: r for r in sm.read_csv(tmp_path / "structural_load_balance.csv")}
    total = [float(rows["total_applied"][c]) for c in ("fx", "fy", "fz")]
    assert rhs.sum() == pytest.approx(sum(total), rel=1e-12)
    # The loads of the kinds, against their closed forms.
    assert [float(rows["surface_traction"][c]) for c in ("fx", "fy", "fz")] == \
        pytest.approx([1e6 * 0.02, -2e5 * 0.02, 3e5 * 0.02], rel=1e-12)
    assert [float(rows["surface_pressure"][c]) for c in ("fx", "fy", "fz")] == \
        pytest.approx([0.0, -4e5 * 0.02, 0.0], abs=1e-9)
    assert [float(rows["reaction_balance_estimate"][c]) for c in ("fx", "fy", "fz")] == \
        pytest.approx([-t for t in total], rel=1e-15)
    assert rows["fixed_dof_count"]["fx"] == str(3 * 9)
    for report in tmp_path.glob("*.csv"):
        sm.read_csv(report)
    grid, _, u = sm.read_displacements(tmp_path / "structural_displacement.vtk")
    assert grid.GetPointData().GetArray("displacement_magnitude") is not None
    assert grid.GetCellData().GetArray("von_mises") is not None
    assert np.abs(u).max() > 0


@pytest.mark.parametrize("plane", [False, True])
def test_unsupported_stiffness_is_symmetric_semidefinite_with_rigid_modes(tmp_path, plane):
    if plane:
        g, elements = sm.quarter_annulus(RI, RO, 2, 3, order=2)
        sm.write_ormel(tmp_path / "m.orm", g.nodes, elements)
        boundary = {"STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": 0.01}}
    else:
        g, elements = sm.quarter_ring(RI, RO, 0.02, 2, 2, 1, order=2)
        sm.write_ormel(tmp_path / "m.orm", g.nodes, elements)
        boundary = {}
    doc = sm.structural_document("m.orm", STEEL, boundary)
    doc["1_Execution_Control"].update({"SOLVE_EQUATION": 0, "POST_PROCESSING": 0})
    sm.run_main(tmp_path, doc)
    K = scipy.io.mmread(str(tmp_path / "matrix.mm")).toarray()
    assert np.abs(K - K.T).max() <= 1e-12 * np.abs(K).max()
    w = np.linalg.eigvalsh(K)
    tol = 1e-9 * w.max()
    assert w.min() > -tol
    assert int((np.abs(w) < tol).sum()) == (3 if plane else 6)


def test_mirrored_node_order_gives_the_same_displacements(tmp_path):
    results = []
    for mirrored in (False, True):
        d = tmp_path / ("m%d" % mirrored)
        d.mkdir()
        g = box(d, mirrored=mirrored)
        sm.run_main(d, sm.structural_document("box.orm", STEEL, cantilever_boundary(g)))
        results.append(sm.read_displacements(d / "structural_displacement.vtk")[2])
        if mirrored:
            # Renumbered where the mesh is read: the stiffness sees none mirrored.
            check = (d / "check").read_text()
            assert ("preprocess: 6 volume elements numbered inside out (det J < 0 at every Gauss point) are "
                    "renumbered as their mirror images") in check
            assert "0 with mirrored node order" in check
    assert np.abs(results[0] - results[1]).max() <= 1e-9 * np.abs(results[0]).max()


@pytest.mark.parametrize("material, message", [
    ({"E": E, "nu": 0.5, "rho": RHO},
     "Structural material 1: Poisson ratio nu = 0.5 must lie in (-1, 0.5) for 3D elements"),
    ({"E": -1.0, "nu": 0.3, "rho": RHO},
     "Structural material 1: Young's modulus E = -1 must be finite and not negative"),
    ({"E": E, "nu": 0.3, "rho": -1.0},
     "Structural material 1: density rho = -1 must be finite and not negative"),
])
def test_impossible_elastic_constants_are_refused(tmp_path, material, message):
    g = box(tmp_path)
    (tmp_path / "solution").write_text("stale")
    result = sm.run_main(tmp_path, sm.structural_document("box.orm", material, cantilever_boundary(g)),
                         expect_success=False)
    assert result.returncode != 0
    assert message in result.stderr
    assert message in (tmp_path / "check").read_text()
    assert not (tmp_path / "structural_displacement.vtk").exists()
