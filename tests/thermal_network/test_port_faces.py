"""Film-coefficient ports on every kind of face, from input documents through
`main`, on structured slabs and rings of 20-node hexahedra and 10-node
tetrahedra (k = 2, volume heat, 100 on the bore or on x = 0).

- A port of h into a network TEMP node at T_inf is a film of h to T_inf: the
  same temperatures to solver tolerance, also where its faces meet the fixed
  temperature; the coupled system read back from "system_matrices" is
  positive definite; the fem and global balances close; the port group's
  boundary row carries the port's heat as a film group's row carries the film's.
- A slab held only by a port behind a resistance (no fixed temperature) gives
  the closed form T(0) = 330.1 whatever the cells' aspect ratio.
- On gmsh's rings of 4-node tetrahedra held only by a port, the port (lumped
  on first-order faces) and the equivalent film differ by less than the
  film's own discretisation error, and by less on the finer mesh."""
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.linalg

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
import ring_meshes  # noqa: E402
import structured_meshes as meshes  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from system_files import node_numbering, read_binary_matrix, read_binary_vector  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402

K, T1, T_INF = 2.0, 100.0, 20.0
Q = {"slab": 1000.0, "ring": 2.0e5}  # W/m^3
ROUND_OFF = 1e-9
AMBIENT = {"type": "TEMP", "name": "Tamb", "node": "amb", "temperature": T_INF}


def document(geometry, film=None, network=None, fixed=True, surface=meshes.FAR):
    sources = [{"TPOTVOL": {"SERIES_ID": 3, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}}]
    if fixed:
        sources.append({"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": meshes.NEAR, "POT_OR_CHARGE": 1, "TIME_ID": 1,
                                    "UNIT_TYPE": 0}})
    if film is not None:
        sources.append({"TCONV": {"SERIES_ID": 2, "SMAT_ID": surface, "TIME_ID": 0, "H": film, "T_INF": T_INF}})
    doc = thermal_document("mesh.orm", K, sources, [(1, T1), (2, Q[geometry])], tolerance=1e-13,
                           max_iterations=20000)
    if network is not None:
        doc["thermal_network"] = {"elements": network}
    return doc


def port(h, node="amb", surface=meshes.FAR):
    return {"type": "FEMH", "name": "P1", "node": node, "surface": str(surface), "h": h}


def run(directory, geometry, cells, n, doc, order=2):
    directory.mkdir(parents=True, exist_ok=True)
    write = meshes.write_slab if geometry == "slab" else meshes.write_ring
    xyz = write(directory / "mesh.orm", cells, n, order=order)
    run_document(directory, doc)
    return xyz


def balance(directory):
    [row] = csv_rows(directory / "thermal_global_heat_balance.csv")
    return {k: float(v) for k, v in row.items() if k != "sign_convention"}


def boundary_rows(directory):
    return csv_rows(directory / "thermal_fem_boundary_heat.csv")


def nodal_temperatures(directory, xyz):
    """(coordinates, temperatures) of the mesh's nodes, free and fixed."""
    solution = read_binary_vector(directory / "solution")
    points, values = [], []
    for node, (kind, number) in node_numbering(directory / "output").items():
        points.append(xyz[node])
        values.append(solution[number - 1] if kind == "free" else number)
    return np.array(points), np.array(values)


def smallest_eigenvalue_ratio(directory):
    eigenvalues = scipy.linalg.eigvalsh(read_binary_matrix(directory / "system_matrices").toarray())
    return eigenvalues[0] / eigenvalues[-1]


# (geometry, cells, h, port surface): the full table of h in {25, 100, 300,
# 1000} on 4^3 and 8^3 cells agrees as these do.
FILM_CASES = [
    ("slab", "hexahedra", 25.0, meshes.FAR),
    ("slab", "hexahedra", 1000.0, meshes.SIDES),  # faces meet the fixed end along edges
    ("slab", "tetrahedra", 100.0, meshes.SIDES),
    ("ring", "hexahedra", 300.0, meshes.FAR),
    ("ring", "tetrahedra", 25.0, meshes.FAR),
    ("ring", "tetrahedra", 1000.0, meshes.FAR),
]


@pytest.fixture(scope="module", params=FILM_CASES, ids=lambda c: "%s-%s-h%g-%d" % c)
def film_and_port(request, tmp_path_factory):
    geometry, cells, h, surface = request.param
    base = tmp_path_factory.mktemp("port_film")
    run(base / "film", geometry, cells, (4, 4, 4), document(geometry, film=h, surface=surface))
    run(base / "port", geometry, cells, (4, 4, 4), document(geometry, network=[AMBIENT, port(h, surface=surface)]))
    return base / "film", base / "port", surface


def test_a_port_to_a_fixed_node_is_the_film(film_and_port):
    film, port_run, _ = film_and_port
    # The TEMP node adds no unknown: the same numbering, the same temperatures.
    t_film = read_binary_vector(film / "solution")
    t_port = read_binary_vector(port_run / "solution")
    assert len(t_port) == len(t_film)
    assert abs(t_port - t_film).max() < ROUND_OFF * (t_film.max() - T_INF)
    assert smallest_eigenvalue_ratio(port_run) > 1e-6

    b, f = balance(film), balance(port_run)
    assert f["femh_outflow_heat"] == pytest.approx(b["robin_outflow_heat"], rel=ROUND_OFF)
    assert f["dirichlet_outflow_heat"] == pytest.approx(b["dirichlet_outflow_heat"], rel=ROUND_OFF)
    assert f["network_fixed_temperature_outflow_heat"] == pytest.approx(f["femh_outflow_heat"], rel=ROUND_OFF)
    for name in ("fem_balance_relative_error", "global_balance_relative_error"):
        assert abs(f[name]) < ROUND_OFF, name


def test_the_port_groups_row_carries_its_heat_as_a_film_groups_does(film_and_port):
    film, port_run, surface = film_and_port
    rows = {run: {r["boundary_type"] + r["boundary_name"]: r for r in boundary_rows(run)} for run in (film, port_run)}
    conductive = "conductive_boundary_external%d" % surface
    port_heat = float(rows[port_run]["femh%d" % surface]["total_heat"])
    assert float(rows[port_run][conductive]["total_heat"]) == pytest.approx(port_heat, rel=ROUND_OFF)
    assert float(rows[film][conductive]["total_heat"]) == pytest.approx(
        float(rows[film]["robin%d" % surface]["total_heat"]), rel=ROUND_OFF)
    # Totals are the sums of their rows; the conductive rows together carry
    # the volume heat once.
    for run_directory in (film, port_run):
        report = boundary_rows(run_directory)
        totals = balance(run_directory)
        by_kind = lambda *kinds: sum(float(r["total_heat"]) for r in report if r["boundary_type"] in kinds)  # noqa
        assert totals["femh_outflow_heat"] == pytest.approx(by_kind("femh"), rel=1e-12, abs=1e-12)
        assert totals["dirichlet_outflow_heat"] == pytest.approx(by_kind("dirichlet"), rel=1e-12)
        assert totals["conductive_boundary_net_heat"] == pytest.approx(
            by_kind("dirichlet", "conductive_boundary_external"), rel=1e-12)
        assert totals["conductive_boundary_net_heat"] == pytest.approx(totals["fem_rhs_heat"], rel=ROUND_OFF)


RESISTANCE, WALL_HEAT, H = 0.02, 5.0, 25.0
BEHIND_A_RESISTANCE = [AMBIENT, port(H, node="wall"),
                       {"type": "RTH", "name": "R1", "node1": "wall", "node2": "amb", "value": RESISTANCE},
                       {"type": "HEAT", "name": "Q1", "node": "wall", "heat": WALL_HEAT}]


@pytest.mark.parametrize("cells, order, n", [
    ("hexahedra", 1, (4, 8, 8)), ("hexahedra", 1, (2, 8, 8)), ("hexahedra", 2, (2, 4, 4)),
    ("tetrahedra", 2, (2, 4, 4))], ids=lambda v: str(v))
def test_a_slab_held_only_by_a_port_gives_the_closed_form(tmp_path, cells, order, n):
    xyz = run(tmp_path, "slab", cells, n, document("slab", network=BEHIND_A_RESISTANCE, fixed=False), order)
    q = Q["slab"]  # W on the unit slab, all of it out through the port at x = 1
    wall = T_INF + (q + WALL_HEAT) * RESISTANCE
    end = wall + q / H
    points, t = nodal_temperatures(tmp_path, xyz)
    x = points[:, 0]
    # Insulated at x = 0: T(x) = T(1) + q (1 - x^2) / 2k, 330.1 at x = 0.
    assert abs(t - (end + q * (1.0 - x * x) / (2.0 * K))).max() < 1e-7 * end
    assert t[x == 0.0].min() == pytest.approx(330.1, abs=1e-7)
    assert smallest_eigenvalue_ratio(tmp_path) > 0.0
    g = balance(tmp_path)
    assert g["femh_outflow_heat"] == pytest.approx(q, rel=ROUND_OFF)
    assert g["network_fixed_temperature_outflow_heat"] == pytest.approx(q + WALL_HEAT, rel=ROUND_OFF)


def check_heat_flux_files_close(directory, port_group=None):
    """The per-group file holds the sums of the per-face file, its groups add
    up to the volume heat, the conductive rows of the boundary report agree
    with them, and a port's group passes the port's heat."""
    faces = csv_rows(directory / "boundary_heat_flux.csv")
    groups = {int(r["boundary_group_id"]): float(r["total_heat_out"])
              for r in csv_rows(directory / "boundary_heat_flux_by_group.csv")}
    scale = sum(abs(v) for v in groups.values())
    for group, total in groups.items():
        members = sum(float(f["total_heat_out"]) for f in faces if int(f["boundary_group_id"]) == group)
        assert total == pytest.approx(members, rel=1e-12, abs=1e-12 * scale)
    [volume] = [r for r in csv_rows(directory / "thermal_fem_volume_heat.csv") if r["group_type"] == "total"]
    assert sum(groups.values()) == pytest.approx(float(volume["total_qvol_heat"]), abs=ROUND_OFF * scale)
    report = boundary_rows(directory)
    for row in report:
        if row["boundary_type"] in ("dirichlet", "conductive_boundary_external"):
            assert groups[int(row["boundary_id"])] == pytest.approx(float(row["total_heat"]), rel=1e-12,
                                                                    abs=1e-12 * scale)
    if port_group is not None:
        [femh] = csv_rows(directory / "thermal_femh_ports.csv")
        heat = float(femh["total_heat_flow_fem_to_circuit"])
        assert groups[port_group] == pytest.approx(heat, rel=ROUND_OFF)
        assert [float(r["total_heat"]) for r in report if r["boundary_type"] == "femh"] == [heat]


def test_the_heat_flux_files_give_a_ports_faces_the_films_heat(film_and_port):
    film, port_run, surface = film_and_port
    film_faces = csv_rows(film / "boundary_heat_flux.csv")
    port_faces = csv_rows(port_run / "boundary_heat_flux.csv")
    assert [f["face_id"] for f in port_faces] == [f["face_id"] for f in film_faces]
    scale = max(abs(float(f["total_heat_out"])) for f in film_faces)
    for a, b in zip(film_faces, port_faces):
        assert float(b["total_heat_out"]) == pytest.approx(float(a["total_heat_out"]), abs=ROUND_OFF * scale)
    check_heat_flux_files_close(film)
    check_heat_flux_files_close(port_run, surface)


# Lumped ports on first-order faces that meet the fixed end (they draw from
# its nodes directly), and a port whose circuit node is solved for.
@pytest.mark.parametrize("cells, order, surface, network, fixed", [
    ("hexahedra", 1, meshes.SIDES, [AMBIENT, port(100.0, surface=meshes.SIDES)], True),
    ("tetrahedra", 1, meshes.SIDES, [AMBIENT, port(100.0, surface=meshes.SIDES)], True),
    ("hexahedra", 2, meshes.FAR, BEHIND_A_RESISTANCE, False)], ids=["hex8-sides", "tet4-sides", "hex20-wall"])
def test_the_heat_flux_files_close_with_ports(tmp_path, cells, order, surface, network, fixed):
    run(tmp_path, "slab", cells, (4, 4, 4), document("slab", network=network, fixed=fixed), order)
    check_heat_flux_files_close(tmp_path, surface)


def ring_exact(r, h):
    """Insulated bore, film h to T_INF on the outer surface."""
    a, b, q = meshes.INNER, meshes.OUTER, Q["ring"]
    return (T_INF + q * (b * b - a * a) / (2.0 * b * h) + q / (4.0 * K) * (b * b - r * r)
            - q * a * a / (2.0 * K) * np.log(b / r))


def test_a_port_on_linear_tetrahedra_stays_within_the_films_error(tmp_path):
    """gmsh's rings of 4-node tetrahedra (edges 12 and 6 mm) held by the port
    alone: its lumped weights against the film's consistent matrix."""
    h = 100.0
    differences, errors = [], []
    for size in (0.012, 0.006):
        t = {}
        for kind, doc in (("film", document("ring", film=h, fixed=False)),
                          ("port", document("ring", network=[AMBIENT, port(h)], fixed=False))):
            directory = tmp_path / ("%g" % size) / kind
            directory.mkdir(parents=True)
            xyz, _, _ = ring_meshes.write_ring(directory, "tetrahedra", size)
            doc["10_1_Input_Files"]["MESH_FILE"] = "ring.orm"
            run_document(directory, doc)
            points, t[kind] = nodal_temperatures(directory, xyz)
        errors.append(abs(t["film"] - ring_exact(np.hypot(points[:, 0], points[:, 1]), h)).max())
        differences.append(abs(t["port"] - t["film"]).max())
    assert differences[0] < errors[0] and differences[1] < errors[1]
    assert differences[1] < differences[0]
