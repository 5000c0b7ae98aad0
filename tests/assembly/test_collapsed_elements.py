"""Wedges written as 8-node hexahedra with a repeated node (`a b c c d e f f`,
the usual way to fit a wedge into a hexahedron record) and triangles written
as 4-node quadrilaterals (`a b c c`), run through `main`: each element
matrix enters the system whole, so the column gives what the same column of
6-node prisms and 3-node triangles gives, and what the closed form gives
(every case here has a linear exact solution, which the elements hold)."""
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402
from vtk_grid import array, points, read_grid  # noqa: E402

# A column over an irregular cross-section of triangles (a 2 x 2 grid of
# jittered quadrilaterals, each cut along alternating diagonals), stacked in
# uneven layers.
LEVELS = [0.0, 0.01, 0.025, 0.045]
HEIGHT = LEVELS[-1]
K_COND = 15.0
BOTTOM, TOP, SIDE = 11, 12, 13


def cross_section():
    """The cross-section's nodes {(i, j): (x, y)} and triangles (i, j)
    triples, counter-clockwise seen from +z."""
    jitter = {(1, 1): (0.0023, -0.0017), (1, 0): (0.0011, 0.0), (0, 1): (0.0, 0.0014),
              (2, 1): (0.0, -0.0009), (1, 2): (-0.0013, 0.0)}
    places = {}
    for i in range(3):
        for j in range(3):
            dx, dy = jitter.get((i, j), (0.0, 0.0))
            places[(i, j)] = (0.01 * i + dx, 0.01 * j + dy)
    triangles = []
    for i in range(2):
        for j in range(2):
            a, b, c, d = (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)
            triangles += [(a, b, c), (a, c, d)] if (i + j) % 2 == 0 else [(a, b, d), (b, c, d)]
    return places, triangles


def column(wedges, faces):
    """Nodes {id: (x, y, z)} and elements of the column. wedges: "prism"
    (code 306) or "hexahedron" (code 308, `a b c c d e f f`); faces:
    "triangle" (code 203) or "quadrilateral" (code 204, `a b c c`) on the
    bottom (BOTTOM) and top (TOP) ends, and quadrilaterals on the side x = 0
    (SIDE)."""
    places, triangles = cross_section()
    ids = {}
    nodes = {}
    for k, z in enumerate(LEVELS):
        for (i, j), (x, y) in sorted(places.items()):
            ids[(i, j, k)] = len(ids) + 1
            nodes[ids[(i, j, k)]] = (x, y, z)
    elements = []
    for k in range(len(LEVELS) - 1):
        for tri in triangles:
            low = [ids[p + (k,)] for p in tri]
            high = [ids[p + (k + 1,)] for p in tri]
            if wedges == "prism":
                elements.append((306, 1, low + high))
            else:
                elements.append((308, 1, low + [low[2]] + high + [high[2]]))

    def face(corners, prop):
        if faces == "triangle":
            return (203, prop, corners)
        return (204, prop, corners + [corners[2]])

    top = len(LEVELS) - 1
    for tri in triangles:
        elements.append(face([ids[p + (0,)] for p in reversed(tri)], BOTTOM))
        elements.append(face([ids[p + (top,)] for p in tri], TOP))
    for j in range(2):
        for k in range(top):
            elements.append((204, SIDE, [ids[(0, j, k)], ids[(0, j, k + 1)], ids[(0, j + 1, k + 1)],
                                         ids[(0, j + 1, k)]]))
    return nodes, elements


MESHES = [("prism", "triangle"), ("hexahedron", "triangle"), ("hexahedron", "quadrilateral"),
          ("prism", "quadrilateral")]


def thermal_run(tmp_path, wedges, faces, sources, time_functions):
    nodes, elements = column(wedges, faces)
    sm.write_ormel(tmp_path / "m.orm", nodes, elements)
    doc = thermal_document("m.orm", K_COND, sources, time_functions, tolerance=1e-13)
    run_document(tmp_path, doc)
    grid = read_grid(tmp_path / "thermal_result.vtk")
    [balance] = csv_rows(tmp_path / "thermal_global_heat_balance.csv")
    return points(grid), array(grid.GetPointData(), "temperature"), balance


def area():
    places, triangles = cross_section()
    total = 0.0
    for a, b, c in triangles:
        (xa, ya), (xb, yb), (xc, yc) = places[a], places[b], places[c]
        total += 0.5 * ((xb - xa) * (yc - ya) - (xc - xa) * (yb - ya))
    return total


@pytest.mark.parametrize("wedges, faces", MESHES)
def test_a_column_held_at_both_ends_conducts_as_fourier_says(tmp_path, wedges, faces):
    t0, t1 = 100.0, 20.0
    xyz, temperature, balance = thermal_run(
        tmp_path, wedges, faces,
        [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": BOTTOM, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
         {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": TOP, "POT_OR_CHARGE": 1, "TIME_ID": 2, "UNIT_TYPE": 0}}],
        [(1, t0), (2, t1)])
    np.testing.assert_allclose(temperature, t0 + (t1 - t0) * xyz[:, 2] / HEIGHT, atol=1e-9)
    heat = K_COND * area() * (t0 - t1) / HEIGHT
    # The two held ends take the heat the column passes: none is made.
    assert float(balance["dirichlet_outflow_heat"]) == pytest.approx(0.0, abs=1e-9 * heat)


@pytest.mark.parametrize("wedges, faces", MESHES)
def test_a_column_under_a_film_loses_what_the_film_takes(tmp_path, wedges, faces):
    t0, ambient, h = 100.0, 20.0, 300.0
    xyz, temperature, balance = thermal_run(
        tmp_path, wedges, faces,
        [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": BOTTOM, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
         {"TCONV": {"SERIES_ID": 2, "SMAT_ID": TOP, "TIME_ID": 0, "H": h, "T_INF": ambient}}],
        [(1, t0)])
    flux = (t0 - ambient) / (HEIGHT / K_COND + 1.0 / h)
    np.testing.assert_allclose(temperature, t0 - flux * xyz[:, 2] / K_COND, atol=1e-9)
    assert float(balance["robin_outflow_heat"]) == pytest.approx(flux * area(), rel=1e-9)
    assert float(balance["dirichlet_outflow_heat"]) == pytest.approx(-flux * area(), rel=1e-9)


def test_a_given_surface_heat_shares_out_over_the_nodes_of_the_triangles(tmp_path):
    # Equal shares per node of each face: a node the face lists twice
    # takes one share, as on the triangle it stands for.
    sources = [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": BOTTOM, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
               {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": TOP, "POT_OR_CHARGE": 0, "TIME_ID": 2, "UNIT_TYPE": 0}}]
    temperatures = {}
    for wedges, faces in MESHES:
        (tmp_path / wedges / faces).mkdir(parents=True)
        _, temperatures[wedges, faces], _ = thermal_run(tmp_path / wedges / faces, wedges, faces, sources,
                                                         [(1, 20.0), (2, 4.0e4)])
    reference = temperatures["prism", "triangle"]
    assert reference.max() > 30.0
    for mesh, temperature in temperatures.items():
        np.testing.assert_allclose(temperature, reference, rtol=1e-10, err_msg=str(mesh))


E, NU, PRESSURE = 2.0e11, 0.3, 5.0e7


@pytest.mark.parametrize("wedges, faces", MESHES)
def test_a_column_under_pressure_shortens_as_hooke_says(tmp_path, wedges, faces):
    nodes, elements = column(wedges, faces)
    sm.write_ormel(tmp_path / "m.orm", nodes, elements)
    # The bottom slides on its plane; one corner and one more node hold the
    # rigid motions in it.
    held = [{"NODE_ID": nid, "FIX_UZ": 1} for nid, (_, _, z) in nodes.items() if z == 0.0]
    held[0].update(FIX_UX=1, FIX_UY=1)
    origin = nodes[held[0]["NODE_ID"]]
    second = next(e for e in held if nodes[e["NODE_ID"]][1] == origin[1] and e is not held[0])
    second["FIX_UY"] = 1
    doc = sm.structural_document("m.orm", {"E": E, "nu": NU, "rho": 7850.0}, {
        "STRUCTURAL_DISPLACEMENT_BC": held,
        "STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": TOP, "PRESSURE": PRESSURE}]})
    sm.run_main(tmp_path, doc)
    _, xyz, u = sm.read_displacements(tmp_path / "structural_displacement.vtk")
    strain = PRESSURE / E
    expected = np.column_stack([NU * strain * (xyz[:, 0] - origin[0]), NU * strain * (xyz[:, 1] - origin[1]),
                                -strain * xyz[:, 2]])
    np.testing.assert_allclose(u, expected, atol=1e-9 * strain * HEIGHT)


@pytest.mark.parametrize("mass", ["CONSISTENT", "LUMPED"])
def test_a_plane_ring_of_collapsed_quadrilaterals_vibrates_as_its_triangles(tmp_path, mass):
    import test_modal_runs_from_input as modal
    frequencies = {}
    for written in ("triangles", "quadrilaterals"):
        g, elements = modal.full_ring(24, 1, triangles=True)
        if written == "quadrilaterals":
            elements = [(204, prop, ids + [ids[2]]) for _, prop, ids in elements]
        (tmp_path / written).mkdir()
        sm.write_ormel(tmp_path / written / "ring.orm", g.nodes, elements)
        sm.run_main(tmp_path / written, modal.modal_document("ring.orm", {"NUM_MODES": 6, "MASS_MATRIX": mass}))
        frequencies[written] = [float(r["frequency_hz"])
                                for r in csv_rows(tmp_path / written / "modal_frequencies.csv")]
    assert len(frequencies["triangles"]) == 6
    np.testing.assert_allclose(frequencies["quadrilaterals"], frequencies["triangles"], rtol=1e-9)
