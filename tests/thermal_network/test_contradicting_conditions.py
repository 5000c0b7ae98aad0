"""Conditions of a thermal or electrostatic run that contradict each other,
through `main` on input documents for the slab of test_network_runs (x = 0
held at 100, a film on x = 1). One thing given two values (a surface fixed
twice, a node listed twice, a listed node on a fixed surface, a named
surface given two ids) is refused naming both places, before the system is
written; given twice at one value it holds. Nodes where two fixed surfaces
of different values meet take the value halfway between them whatever the
order of the sources, with a warning. A network HEAT on a node a TEMP holds
goes into that node's fixed-temperature outflow: every balance closes and no
temperature moves."""
import copy
import sys
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
from csv_table import csv_rows  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from test_network_runs import (AMBIENT, FAR, NEAR, NX, NY, NZ, SIDE, T1, document, node_id, port_to,  # noqa: E402
                               run_main)

ROUND_OFF = 1e-12
# Time functions added to the slab's two: 0 and 50.
ZERO, FIFTY = 3, 4
EDGE_NODE = node_id(0, 1, 1)  # on the held face x = 0
INNER_NODE = node_id(3, 1, 1)  # inside the slab


def slab(*extra, before=()):
    """The slab's document (volume heat, x = 0 at T1, film on x = 1) with
    sources put before and after its own."""
    doc = document(film=True)
    doc["17_Field_Source"] = list(before) + doc["17_Field_Source"] + list(extra)
    doc["18_Time_Function"] += [{"TIME_ID": ZERO, "C0": 0.0}, {"TIME_ID": FIFTY, "C0": 50.0}]
    return doc


def fixed_surface(group, time_id):
    return {"TPOTSUF": {"SMAT_ID": group, "POT_OR_CHARGE": 1, "TIME_ID": time_id}}


def listed(*entries):
    return {"TPOTNODE": {"NODAL_DATA": [{"NODE_ID": n, "VALUE": v} for n, v in entries]}}


def electrostatic(doc):
    """The same slab as an electrostatic model: potentials for temperatures."""
    doc["2_Analysis_Type"]["ANALYSIS_TYPE"] = 0
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"] = [
        {"MAT_ID": 1, "ElectricProperty": {"permittivity": {"EPS": 2.0}}}]
    doc["17_Field_Source"] = [{"EPOTSUF": {"SMAT_ID": NEAR, "POT_OR_CHARGE": 1, "TIME_ID": 1}},
                              {"EPOTSUF": {"SMAT_ID": FAR, "POT_OR_CHARGE": 1, "TIME_ID": ZERO}},
                              {"EPOTSUF": {"SMAT_ID": NEAR, "POT_OR_CHARGE": 1, "TIME_ID": FIFTY}}]
    return doc


def named_port(groups):
    doc = document(film=False, network=[AMBIENT, port_to("amb", "outer")])
    doc["thermal_network"]["surface_groups"] = groups
    return doc


SLAB_NEAR = "17_Field_Source[1]/TPOTSUF"
REFUSED = {
    "surface fixed twice": (
        slab(fixed_surface(NEAR, ZERO)),
        "ERROR: 17_Field_Source[3]/TPOTSUF: it fixes surface SMAT_ID 11 at 0, but %s fixes it at 100; a "
        "surface holds one value" % SLAB_NEAR),
    "listed node on a fixed surface": (
        slab(listed((EDGE_NODE, 0.0))),
        "ERROR: 17_Field_Source[3]/TPOTNODE/NODAL_DATA[0]: it fixes node %d at 0, but %s (surface SMAT_ID 11) "
        "fixes it at 100; a node holds one value" % (EDGE_NODE, SLAB_NEAR)),
    "listed node before its fixed surface": (
        slab(before=[listed((EDGE_NODE, 0.0))]),
        "ERROR: 17_Field_Source[2]/TPOTSUF (surface SMAT_ID 11): it fixes node %d at 100, but "
        "17_Field_Source[0]/TPOTNODE/NODAL_DATA[0] fixes it at 0; a node holds one value" % EDGE_NODE),
    "node in two entries": (
        slab(listed((INNER_NODE, 0.0)), listed((INNER_NODE, 500.0))),
        "ERROR: 17_Field_Source[4]/TPOTNODE/NODAL_DATA[0]: it fixes node %d at 500, but "
        "17_Field_Source[3]/TPOTNODE/NODAL_DATA[0] fixes it at 0; a node holds one value" % INNER_NODE),
    "node twice in one list": (
        slab(listed((INNER_NODE, 0.0), (INNER_NODE, 500.0))),
        "ERROR: 17_Field_Source[3]/TPOTNODE/NODAL_DATA[1]: it fixes node %d at 500, but "
        "17_Field_Source[3]/TPOTNODE/NODAL_DATA[0] fixes it at 0; a node holds one value" % INNER_NODE),
    "node twice in the sources object": (
        dict(slab(), PotentialSources={"TPOTNODE": [
            {"SERIES": 5, "SMAT": 0, "TIME_ID": 0, "NODE_IDS": [INNER_NODE, INNER_NODE], "VALUES": [0.0, 500.0]}]}),
        "ERROR: PotentialSources/TPOTNODE[0]/NODE_IDS[1]: it fixes node %d at 500, but "
        "PotentialSources/TPOTNODE[0]/NODE_IDS[0] fixes it at 0; a node holds one value" % INNER_NODE),
    "electrostatic surface fixed twice": (
        electrostatic(slab()),
        "ERROR: 17_Field_Source[2]/EPOTSUF: it fixes surface SMAT_ID 11 at 50, but 17_Field_Source[0]/EPOTSUF "
        "fixes it at 100; a surface holds one value"),
    "surface name given two ids": (
        named_port([{"name": "outer", "id": FAR}, {"name": "inner", "id": NEAR}, {"name": "outer", "id": NEAR}]),
        'ERROR: thermal_network/surface_groups[2]: it gives the surface group "outer" the id 11, but '
        'thermal_network/surface_groups[0] gives it the id 12; a name names one group'),
}


@pytest.mark.parametrize("case", REFUSED)
def test_one_thing_given_two_values_is_refused_naming_both(tmp_path, case):
    doc, reason = REFUSED[case]
    result = run_main(tmp_path / "run", copy.deepcopy(doc))
    assert result.returncode == 255
    assert result.stderr.splitlines() == [reason]
    assert reason in (tmp_path / "run" / "check").read_text().splitlines()
    assert not (tmp_path / "run" / "system_matrices").exists()


def test_one_thing_given_twice_at_one_value_holds(tmp_path):
    once = run_main(tmp_path / "once", slab())
    twice = run_main(tmp_path / "twice", slab(fixed_surface(NEAR, 1), listed((EDGE_NODE, T1), (EDGE_NODE, T1))))
    named = run_main(tmp_path / "named", named_port([{"name": "outer", "id": FAR}, {"name": "outer", "id": FAR}]))
    for result in (once, twice, named):
        assert result.returncode == 0 and result.stderr == "", result.stderr
    np.testing.assert_array_equal(read_binary_vector(tmp_path / "twice" / "solution"),
                                  read_binary_vector(tmp_path / "once" / "solution"))


def test_where_two_fixed_surfaces_meet_the_value_is_halfway_whatever_their_order(tmp_path):
    """x = 0 at 100 and y = 0 at 50 meet along the edge x = y = 0 (NZ + 1 nodes)."""
    results = {}
    for order, sources in (("near first", [fixed_surface(SIDE, FIFTY)]),
                           ("side first", None)):
        doc = slab(*sources) if sources else slab(before=[fixed_surface(SIDE, FIFTY)])
        results[order] = run_main(tmp_path / order, doc)
    near_first = "17_Field_Source[3]/TPOTSUF (surface SMAT_ID 13)", "17_Field_Source[1]/TPOTSUF (surface SMAT_ID 11)"
    side_first = "17_Field_Source[0]/TPOTSUF (surface SMAT_ID 13)", "17_Field_Source[2]/TPOTSUF (surface SMAT_ID 11)"
    for order, (low, high) in (("near first", near_first), ("side first", side_first)):
        result = results[order]
        assert result.returncode == 0, result.stderr
        assert result.stderr.splitlines() == [
            "WARNING: %d nodes are held by fixed-value surfaces of different values (where the surfaces meet); "
            "each takes the value halfway between the lowest and the highest: the first, node 1, takes 75 between "
            "50 of %s and 100 of %s" % (NZ + 1, low, high)]
        given = {n: v for n, (kind, v) in node_numbering(tmp_path / order / "output").items() if kind == "given"}
        edge = {node_id(0, 0, k) for k in range(NZ + 1)}
        near = {node_id(0, j, k) for j in range(NY + 1) for k in range(NZ + 1)} - edge
        side = {node_id(i, 0, k) for i in range(NX + 1) for k in range(NZ + 1)} - edge
        assert given == {**{n: 75.0 for n in edge}, **{n: 100.0 for n in near}, **{n: 50.0 for n in side}}
    np.testing.assert_array_equal(read_binary_vector(tmp_path / "near first" / "solution"),
                                  read_binary_vector(tmp_path / "side first" / "solution"))


def balance(path):
    [row] = csv_rows(path)
    return {k: float(v) for k, v in row.items() if k != "sign_convention"}


def test_network_heat_on_a_fixed_node_leaves_there_and_the_balances_close(tmp_path):
    heat = {"type": "HEAT", "name": "Q0", "node": "amb", "heat": 50.0}
    plain = run_main(tmp_path / "plain", document(film=False, network=[AMBIENT, port_to("amb")]))
    heated = run_main(tmp_path / "heated", document(film=False, network=[AMBIENT, port_to("amb"), heat]))
    assert plain.returncode == 0 and plain.stderr == ""
    assert heated.returncode == 0
    assert heated.stderr.splitlines() == [
        "WARNING: thermal_network/elements[2] (HEAT 'Q0') puts 50 W into node 'amb', whose temperature a TEMP "
        "element fixes: the node takes the heat, which leaves the network there and changes no temperature"]
    # The fixed node stays at its temperature: nothing else moves either.
    np.testing.assert_array_equal(read_binary_vector(tmp_path / "heated" / "solution"),
                                  read_binary_vector(tmp_path / "plain" / "solution"))
    network = balance(tmp_path / "heated" / "thermal_network_balance.csv")
    port = balance(tmp_path / "plain" / "thermal_network_balance.csv")["total_heat_input"]
    assert port > 0.0
    assert network["total_heat_input"] == pytest.approx(port + 50.0, rel=ROUND_OFF)
    assert network["heat_into_fixed_temperature_nodes"] == pytest.approx(port + 50.0, rel=ROUND_OFF)
    assert abs(network["relative_residual"]) < ROUND_OFF
    g = balance(tmp_path / "heated" / "thermal_global_heat_balance.csv")
    assert g["network_fixed_temperature_outflow_heat"] == pytest.approx(port + 50.0, rel=ROUND_OFF)
    for name in ("fem_balance_relative_error", "network_balance_relative_error", "global_balance_relative_error"):
        assert abs(g[name]) < 1e-9, name
    coupled = balance(tmp_path / "heated" / "thermal_coupled_heat_balance.csv")
    assert abs(coupled["global_relative_residual"]) < 1e-9
    assert abs(coupled["network_relative_residual"]) < ROUND_OFF
