"""Every network report parses in Python's csv module with one cell per
header name, also when names hold commas, quotes and line breaks."""
import csv
import os
import subprocess


def test_network_reports_parse_with_awkward_names(tmp_path):
    env = dict(os.environ, VELOSTRA_NETWORK_CSV_DIR=str(tmp_path))
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=NetworkResultFilesExport.*"],
                   env=env, check=True, capture_output=True)
    expected_rows = {"thermal_network_nodes.csv": 2, "thermal_network_element_flows.csv": 1,
                     "thermal_femh_ports.csv": 1, "thermal_network_balance.csv": 1,
                     "thermal_matrix_diagnostics.csv": 1}
    tables = {}
    for name, count in expected_rows.items():
        with open(tmp_path / name, newline="") as f:
            rows = list(csv.reader(f))
        header, body = rows[0], rows[1:]
        assert len(body) == count, name
        assert all(len(row) == len(header) for row in body), name
        tables[name] = [dict(zip(header, row)) for row in body]
    assert tables["thermal_network_nodes.csv"][0]["node_name"] == 'node, "a"'
    flow = tables["thermal_network_element_flows.csv"][0]
    assert flow["element_name"] == "r,1\nsecond line"
    assert flow["node1"] == 'node, "a"' and flow["type"] == "RTH"
    port = tables["thermal_femh_ports.csv"][0]
    assert port["port_name"] == 'port, "x"' and port["surface_group_name"] == 'wall,"w"'
    assert port["circuit_node_name"] == "amb"
    assert float(port["total_heat_flow_fem_to_circuit"]) == 60.0
    assert tables["thermal_matrix_diagnostics.csv"][0]["matrix_name"] == 'stage, "one"'
