"""Thermal network runs from input documents, through `main` and the module.
A slab of 6 x 2 x 2 hexahedra (k = 2, length 1, cross-section 1), held at
100 on x = 0 and heated through its volume, loses its heat on x = 1 either
by a film (h = 25 to 20) or by a film-coefficient port of the same h into a
network TEMP node at 20. Both give the same temperatures; the port's heat F
equals the film's heat B; the fem and global balances close; a 5 W HEAT in
the network still closes them. With a resistance behind the port the heat
follows the series law. Every CSV the runs write parses in Python's csv
module, and the module's readers return the balances. A network value that
is no finite number, or a second element of one name, ends the run where it
is read, naming the element."""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from ormel_text import box, write_ormel  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402

import Velostra  # noqa: E402
from csv_table import csv_rows as csv_table  # noqa: E402
from main_run import run_document  # noqa: E402

K, L, H, T1, T_INF, Q = 2.0, 1.0, 25.0, 100.0, 20.0, 1000.0
NX, NY, NZ = 6, 2, 2
NEAR, FAR, SIDE = 11, 12, 13
ROUND_OFF = 1e-9
# The slab's nodes and hexahedra; node_id(i, j, k) numbers its lattice.
node_id, NODES, CELLS = box((NX, NY, NZ), (L, 1, 1))


def write_slab(path):
    faces = []
    for k in range(NZ):
        for j in range(NY):
            # Each seen from outside: -x on x = 0, +x on x = L.
            faces.append((204, NEAR, [node_id(0, j, k), node_id(0, j, k + 1), node_id(0, j + 1, k + 1),
                                      node_id(0, j + 1, k)]))
            faces.append((204, FAR, [node_id(NX, j, k), node_id(NX, j + 1, k), node_id(NX, j + 1, k + 1),
                                     node_id(NX, j, k + 1)]))
    for k in range(NZ):
        for i in range(NX):
            # y = 0, which meets the fixed face x = 0 along an edge.
            faces.append((204, SIDE, [node_id(i, 0, k), node_id(i + 1, 0, k), node_id(i + 1, 0, k + 1),
                                      node_id(i, 0, k + 1)]))
    write_ormel(path, NODES, CELLS + faces, coordinate="%.17e")


def document(film=True, network=None, fixed=True):
    sources = [{"TPOTVOL": {"SERIES_ID": 3, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}}]
    if fixed:
        sources.append({"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": NEAR, "POT_OR_CHARGE": 1, "TIME_ID": 1,
                                    "UNIT_TYPE": 0}})
    if film:
        sources.append({"TCONV": {"SERIES_ID": 2, "SMAT_ID": FAR, "TIME_ID": 0, "H": H, "T_INF": T_INF}})
    doc = thermal_document("slab.orm", K, sources, [(1, T1), (2, Q)], tolerance=1e-13)
    if network is not None:
        doc["thermal_network"] = {"elements": network}
    return doc


def port_to(node, surface=FAR):
    return {"type": "FEMH", "name": "P1", "node": node, "surface": str(surface), "h": H}


AMBIENT = {"type": "TEMP", "name": "Tamb", "node": "amb", "temperature": T_INF}


def run_main(directory, doc):
    directory.mkdir(parents=True)
    write_slab(directory / "slab.orm")
    return run_document(directory, doc, timeout=120, succeeds=False)


def numbers(row):
    return {k: float(v) for k, v in row.items() if k != "sign_convention"}


def far_temperature(directory):
    """The solved temperature of a node on x = L."""
    kind, equation = node_numbering(directory / "output")[node_id(NX, 0, 0)]
    assert kind == "free"
    return read_binary_vector(directory / "solution")[equation - 1]


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    base = tmp_path_factory.mktemp("network_runs")
    docs = {
        "film": document(film=True),
        "port": document(film=False, network=[AMBIENT, port_to("amb")]),
        # Held by the port alone: all heat reaches the network.
        "heat": document(film=False, fixed=False, network=[
            AMBIENT, port_to("wall"), {"type": "RTH", "name": "R1", "node1": "wall", "node2": "amb", "value": 0.02},
            {"type": "HEAT", "name": "Q1", "node": "wall", "heat": 5.0}]),
        # A port whose faces meet the fixed temperature along an edge.
        "edge": document(film=False, network=[AMBIENT, port_to("amb", SIDE)]),
    }
    for name, doc in docs.items():
        result = run_main(base / name, doc)
        assert result.returncode == 0, result.stdout + result.stderr
    return base


def global_balance(directory):
    [row] = csv_table(directory / "thermal_global_heat_balance.csv")
    return numbers(row)


def test_a_port_to_a_fixed_node_is_the_film(runs):
    # Same numbering (the TEMP node adds no unknown), same temperatures.
    film = read_binary_vector(runs / "film" / "solution")
    port = read_binary_vector(runs / "port" / "solution")
    assert len(port) == len(film)
    assert abs(port - film).max() < 1e-8
    # One-dimensional closed form, T(x) = T1 + a x - Q x^2 / 2k with the film
    # at x = L; linear elements with consistent loads are exact at the nodes.
    a = (Q * L - H * (T1 - T_INF - Q * L * L / (2 * K))) / (K + H * L)
    assert far_temperature(runs / "film") == pytest.approx(T1 + a * L - Q * L * L / (2 * K), abs=1e-8)

    b = global_balance(runs / "film")
    f = global_balance(runs / "port")
    assert f["femh_outflow_heat"] == pytest.approx(b["robin_outflow_heat"], rel=ROUND_OFF)
    assert b["robin_outflow_heat"] == pytest.approx(H * (T1 + a * L - Q * L * L / (2 * K) - T_INF), rel=ROUND_OFF)
    assert f["robin_outflow_heat"] == 0.0 and b["femh_outflow_heat"] == 0.0
    assert f["network_fixed_temperature_outflow_heat"] == pytest.approx(f["femh_outflow_heat"], rel=ROUND_OFF)
    for balance in (b, f):
        assert balance["fem_rhs_heat"] == pytest.approx(Q * L, rel=1e-12)
        for name in ("fem_balance_relative_error", "global_balance_relative_error"):
            assert abs(balance[name]) < ROUND_OFF, name


def test_boundary_report_has_one_femh_row_per_port(runs):
    rows = csv_table(runs / "port" / "thermal_fem_boundary_heat.csv")
    [femh] = [r for r in rows if r["boundary_type"] == "femh"]
    ports = csv_table(runs / "port" / "thermal_femh_ports.csv")
    assert len(ports) == 1
    # The port's surface is the number written as text: the row's surface number.
    assert femh["boundary_id"] == str(FAR) and femh["boundary_name"] == str(FAR)
    assert femh["include_in_fem_balance"] == "1"
    assert (int(femh["face_count"]), int(femh["node_count"]), int(femh["fixed_node_count"])) == (
        NY * NZ, (NY + 1) * (NZ + 1), 0)
    assert float(femh["total_area"]) == pytest.approx(1.0, rel=1e-12)
    assert float(femh["reference_temperature"]) == T_INF and float(femh["equivalent_h"]) == H
    assert float(femh["total_heat"]) == float(ports[0]["total_heat_flow_fem_to_circuit"])
    assert float(femh["total_heat"]) == pytest.approx(global_balance(runs / "port")["femh_outflow_heat"],
                                                      rel=1e-15)


def test_a_port_groups_conductive_row_carries_the_heat_through_its_faces(runs):
    """As a film group's row carries the film's heat; the totals are the sums
    of their rows and hold the volume heat once."""
    conductive = ("dirichlet", "conductive_boundary_external")
    for name, group in (("port", FAR), ("edge", SIDE), ("heat", FAR)):
        rows = csv_table(runs / name / "thermal_fem_boundary_heat.csv")
        [femh] = [r for r in rows if r["boundary_type"] == "femh"]
        [own] = [r for r in rows if r["boundary_type"] == conductive[1] and r["boundary_id"] == str(group)]
        assert float(own["total_heat"]) == pytest.approx(float(femh["total_heat"]), rel=ROUND_OFF)
        g = global_balance(runs / name)
        net = sum(float(r["total_heat"]) for r in rows if r["boundary_type"] in conductive)
        assert g["conductive_boundary_net_heat"] == pytest.approx(net, rel=1e-12)
        assert g["conductive_boundary_net_heat"] == pytest.approx(g["fem_rhs_heat"], rel=ROUND_OFF)
    film, port = ({r["boundary_id"]: float(r["total_heat"])
                   for r in csv_table(runs / name / "thermal_fem_boundary_heat.csv")
                   if r["boundary_type"] in conductive} for name in ("film", "port"))
    assert film.keys() == port.keys()
    for group, heat in film.items():
        assert port[group] == pytest.approx(heat, rel=ROUND_OFF), group


def test_network_heat_counts_as_input_and_the_balances_close(runs):
    g = global_balance(runs / "heat")
    assert g["femh_outflow_heat"] == pytest.approx(Q * L, rel=ROUND_OFF)
    assert abs(g["fem_balance_relative_error"]) < ROUND_OFF
    assert abs(g["global_balance_relative_error"]) < ROUND_OFF
    # The fixed node takes the slab's heat and the network's 5 W.
    assert g["network_fixed_temperature_outflow_heat"] == pytest.approx(Q * L + 5.0, rel=ROUND_OFF)
    [coupled] = csv_table(runs / "heat" / "thermal_coupled_heat_balance.csv")
    assert coupled["sign_convention"] == \
        "positive_fem_heat_positive_fem_to_circuit_positive_outflow_to_fixed_temperature"
    c = numbers(coupled)
    assert c["fem_internal_heat"] == pytest.approx(Q * L, rel=1e-12)
    assert c["femh_heat_to_circuit"] == pytest.approx(g["femh_outflow_heat"], rel=1e-15)
    assert c["fem_internal_minus_femh_heat"] == pytest.approx(c["fem_internal_heat"] - c["femh_heat_to_circuit"],
                                                              abs=1e-12 * Q * L)
    assert abs(c["fem_internal_minus_femh_heat"]) < ROUND_OFF * Q * L
    assert c["network_heat_input"] == pytest.approx(Q * L + 5.0, rel=ROUND_OFF)
    assert abs(c["global_relative_residual"]) < ROUND_OFF
    assert abs(c["network_relative_residual"]) < ROUND_OFF
    # The network's own report agrees.
    [network] = csv_table(runs / "heat" / "thermal_network_balance.csv")
    assert float(network["total_heat_input"]) == c["network_heat_input"]


def test_a_port_on_fixed_nodes_keeps_the_balances_closed(runs):
    """The port takes its share at the fixed edge nodes from them directly:
    that heat leaves through the port's row, not the fixed face's."""
    g = global_balance(runs / "edge")
    assert g["dirichlet_outflow_heat"] > 0.0 and g["femh_outflow_heat"] > 0.0
    for name in ("fem_balance_relative_error", "global_balance_relative_error"):
        assert abs(g[name]) < ROUND_OFF, name
    [femh] = [r for r in csv_table(runs / "edge" / "thermal_fem_boundary_heat.csv") if r["boundary_type"] == "femh"]
    assert int(femh["fixed_node_count"]) == NZ + 1


def test_every_csv_of_a_network_run_parses(runs):
    for name in ("film", "port", "heat", "edge"):
        tables = sorted((runs / name).glob("*.csv"))
        assert len(tables) >= 5
        for path in tables:
            csv_table(path)
    names = {p.name for p in (runs / "heat").glob("*.csv")}
    assert {"thermal_network_nodes.csv", "thermal_network_element_flows.csv", "thermal_femh_ports.csv",
            "thermal_network_balance.csv", "thermal_coupled_heat_balance.csv", "thermal_fem_boundary_heat.csv",
            "thermal_global_heat_balance.csv"} <= names
    check = (runs / "heat" / "check").read_text()
    assert ("Thermal network post files written: thermal_network_nodes.csv, thermal_network_element_flows.csv, "
            "thermal_femh_ports.csv, thermal_network_balance.csv, thermal_coupled_heat_balance.csv\n") in check


def test_a_resistance_behind_the_port_adds_in_series(tmp_path, monkeypatch):
    """Through the module: no volume heat, T1 on x = 0, port and RTH to the
    ambient; q = (T1 - T_inf) / (L/k + 1/h + R A) with A = 1."""
    r = 0.03
    doc = document(film=False, network=[
        AMBIENT, port_to("wall"), {"type": "RTH", "name": "R1", "node1": "wall", "node2": "amb", "value": r}])
    doc["18_Time_Function"][1]["C0"] = 0.0
    directory = tmp_path / "series"
    directory.mkdir()
    write_slab(directory / "slab.orm")
    monkeypatch.chdir(tmp_path)
    result = Velostra.run(doc, str(directory))
    assert result["success"] is True, result
    q = (T1 - T_INF) / (L / K + 1.0 / H + r * 1.0)
    balance = Velostra.get_global_heat_balance(str(directory))
    assert float(balance["femh_outflow_heat"]) == pytest.approx(q, rel=ROUND_OFF)
    assert float(balance["network_fixed_temperature_outflow_heat"]) == pytest.approx(q, rel=ROUND_OFF)
    [coupled] = Velostra.get_csv_rows(str(directory / "thermal_coupled_heat_balance.csv"))
    assert float(coupled["network_heat_to_fixed_temperature_nodes"]) == pytest.approx(q, rel=ROUND_OFF)
    nodes = {row["node_name"]: float(row["temperature"])
             for row in Velostra.get_csv_rows(str(directory / "thermal_network_nodes.csv"))}
    assert nodes["wall"] == pytest.approx(T_INF + q * r, rel=ROUND_OFF)
    assert nodes["amb"] == T_INF


def test_an_unanchored_slab_is_refused_by_name(tmp_path):
    """No fixed temperature and no film: the port leads to a network node that
    only a resistance joins to a second free node."""
    doc = document(film=False, fixed=False, network=[
        port_to("wall"), {"type": "RTH", "name": "R1", "node1": "wall", "node2": "far", "value": 0.5}])
    result = run_main(tmp_path / "loose", doc)
    reason = ("ERROR: the model is not anchored: thermal mesh component 0 (24 elements, material 1) has no fixed "
              "temperature, film, port or link to an anchored component; the system would be singular")
    assert result.returncode != 0
    assert reason in result.stderr
    assert reason in (tmp_path / "loose" / "check").read_text()
    assert not (tmp_path / "loose" / "system_matrices").exists()


@pytest.mark.parametrize("elements, reason", [
    ([{"type": "RTH", "name": "R1", "node1": "wall", "node2": "amb", "value": "sqrt(-1)"}],
     'ERROR: thermal_network/elements[2]/value: "sqrt(-1)" has no finite value'),
    ([{"type": "RTH", "name": "R1", "node1": "wall", "node2": "amb", "value": 0.02},
      {"type": "HEAT", "name": "Q1", "node": "wall", "heat": "1/0"}],
     'ERROR: thermal_network/elements[3]/heat: "1/0" has no finite value'),
    ([{"type": "RTH", "name": "R1", "node1": "wall", "node2": "amb", "value": 0.02},
      {"type": "GTH", "name": "R1", "node1": "wall", "node2": "amb", "value": 1.0}],
     "thermal_network contains a duplicate element name 'R1'."),
], ids=["nan", "inf", "duplicate"])
def test_bad_network_values_end_the_run_where_they_are_read(tmp_path, elements, reason):
    result = run_main(tmp_path / "run", document(film=False, network=[AMBIENT, port_to("wall")] + elements))
    assert result.returncode == 255
    assert reason in result.stderr
    assert reason in (tmp_path / "run" / "check").read_text()
    assert not (tmp_path / "run" / "system_matrices").exists()
