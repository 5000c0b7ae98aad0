"""One-shot runs of the Velostra module on copies of the ring example: the
result dictionary and its member order, the failure records, the input
document written for a dict run, and runs started from several threads."""
import json
import math
import os
import shutil
import threading
import time
from pathlib import Path

import pytest

import Velostra

RING = Path(os.environ["VELOSTRA_SOURCE_DIR"]) / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
OUTPUT_FILE_TABLE = [
    "solution", "solution.mm", "matrix.mm", "RHS.mm",
    "thermal_global_heat_balance.csv", "thermal_fem_volume_heat.csv",
    "thermal_bdf_import_summary.csv", "thermal_component_heat_balance.csv",
    "thermal_cooling_path_summary.csv", "thermal_interface_resistance_summary.csv",
    "thermal_interface_resistance_flows.csv",
    "thermal_interface_resistance_flow_summary.csv",
    "thermal_gap_coupling_summary.csv", "thermal_gap_h_model_summary.csv",
]
COMPLETED = ["success", "run_directory", "analysis_type", "output_files", "message",
             "input_json_path"]
ERROR_CODE = ["success", "run_directory", "analysis_type", "output_files", "message",
              "error_code", "input_json_path"]


def ring_copy(directory):
    directory.mkdir(parents=True, exist_ok=True)
    for name in (INPUT, "ring.orm"):
        shutil.copy(RING / name, directory / name)
    return directory


def ring_document():
    with open(RING / INPUT) as f:
        return json.load(f)


@pytest.fixture
def run_dir(tmp_path):
    return ring_copy(tmp_path / "run")


@pytest.fixture(autouse=True)
def cwd_is_restored(tmp_path, monkeypatch):
    """Every test runs from a directory of its own and must leave it current."""
    home = tmp_path / "home"
    home.mkdir()
    monkeypatch.chdir(home)
    yield home
    assert os.getcwd() == str(home)


def check_output_files(result, started):
    """Listed files: table names in table order, each a file in the run
    directory written by this run."""
    files = result["output_files"]
    names = list(files)
    assert names == [n for n in OUTPUT_FILE_TABLE if n in files]
    for name, path in files.items():
        assert path == os.path.join(result["run_directory"], name)
        assert os.path.isfile(path) and os.stat(path).st_mtime_ns >= started


def make_stale(directory, names):
    """Result files as an earlier run left them an hour ago."""
    old = time.time() - 3600
    for name in names:
        (directory / name).write_text("stale\n")
        os.utime(directory / name, (old, old))


RING_FILES = ["solution", "solution.mm", "matrix.mm", "RHS.mm",
              "thermal_global_heat_balance.csv", "thermal_fem_volume_heat.csv"]


def test_thermal_run_from_a_dict(run_dir):
    # Left by an earlier run: one the ring run rewrites, one it does not write.
    make_stale(run_dir, ["solution", "thermal_component_heat_balance.csv"])
    started = time.time_ns() - 10_000_000  # file stamps are coarser than the clock
    result = Velostra.run(ring_document(), str(run_dir))
    assert list(result) == COMPLETED
    assert result["success"] is True
    assert result["message"] == "ok"
    assert result["analysis_type"] == "thermal"
    assert result["run_directory"] == str(run_dir)
    assert result["input_json_path"] == str(run_dir / "_velostra_input.json")
    assert result["output_files"] == {name: str(run_dir / name) for name in RING_FILES}
    check_output_files(result, started)
    # A report of an earlier run that this run does not write is removed, so
    # it cannot pass for this run's.
    assert not (run_dir / "thermal_component_heat_balance.csv").exists()
    check = (run_dir / "check").read_text()
    assert check.startswith("start Velostra run at ")
    assert "postprocessing has been completed\n" in check

    # The heat generated in the meshed ring: 2e5 W/m^3 over the 48-sided
    # polygonal annulus between r = 0.05 and 0.08, 0.04 high (the mesh file
    # holds its coordinates to about eight digits).
    balance = Velostra.get_global_heat_balance(str(run_dir))
    meshed_volume = 24 * math.sin(2 * math.pi / 48) * (0.08**2 - 0.05**2) * 0.04
    assert float(balance["fem_qvol_heat"]) == pytest.approx(2e5 * meshed_volume, rel=1e-6)
    # Film outflow of the discrete problem (ThermalExample/ring/reference_solution.py).
    assert float(balance["robin_outflow_heat"]) == pytest.approx(22.6184, abs=1e-4)


def test_thermal_run_from_a_file_and_its_aliases(run_dir):
    by_file = Velostra.run_file(str(run_dir / INPUT))
    assert list(by_file) == COMPLETED
    assert by_file["success"] is True and by_file["analysis_type"] == "thermal"
    assert by_file["input_json_path"] == str(run_dir / INPUT)
    assert by_file["run_directory"] == str(run_dir)
    assert Velostra.run_file(str(run_dir / INPUT), None) == by_file
    assert Velostra.run_file(INPUT, str(run_dir)) == by_file  # relative to the run directory
    for alias in (Velostra.thermal.run_file, Velostra.structural.run_file, Velostra.modal.run_file):
        assert alias(str(run_dir / INPUT)) == by_file

    by_dict = Velostra.run(ring_document(), str(run_dir))
    for alias in (Velostra.thermal.run, Velostra.thermal.run_bdf,
                  Velostra.structural.run_static, Velostra.modal.run):
        assert alias(ring_document(), str(run_dir)) == by_dict


def test_run_file_with_a_relative_path_takes_its_directory(run_dir, cwd_is_restored):
    os.chdir(run_dir.parent)
    result = Velostra.run_file(f"run/{INPUT}")
    assert result["success"] is True
    assert result["run_directory"] == str(run_dir)
    assert result["input_json_path"] == str(run_dir / INPUT)
    assert os.getcwd() == str(run_dir.parent)
    os.chdir(run_dir)
    result = Velostra.run_file(INPUT)  # no directory part: the current directory
    assert result["run_directory"] == str(run_dir)
    assert os.getcwd() == str(run_dir)
    os.chdir(cwd_is_restored)


def without(document, block, key):
    del document[block][key]
    return document


def with_mesh(document, mesh):
    document["10_1_Input_Files"]["MESH_FILE"] = mesh
    return document


def test_failed_runs_report_their_records(run_dir, tmp_path, capfd):
    stale = ["solution", "matrix.mm"]
    make_stale(run_dir, stale)
    capfd.readouterr()

    bad_key = Velostra.run(without(ring_document(), "1_Execution_Control", "PRE_PROCESSING"),
                           str(run_dir))
    assert list(bad_key) == COMPLETED
    assert bad_key["success"] is False
    assert bad_key["message"] == "No PRE_PROCESSING key found."
    assert bad_key["output_files"] == {}

    capfd.readouterr()
    no_mesh = Velostra.run(with_mesh(ring_document(), "missing.orm"), str(run_dir))
    assert list(no_mesh) == ERROR_CODE
    assert no_mesh["success"] is False
    reason = ('ERROR: the mesh file "missing.orm" cannot be opened: No such file or directory '
              f"(looked for {run_dir}/missing.orm)")
    assert no_mesh["message"] == reason
    assert no_mesh["error_code"] == 3
    assert no_mesh["analysis_type"] == "thermal"
    assert no_mesh["output_files"] == {}
    assert capfd.readouterr().err.endswith(reason + "\n")

    assert Velostra.run_file(str(run_dir / "missing.json")) == {
        "success": False, "message": "input_json_path does not exist.",
        "input_json_path": str(run_dir / "missing.json"), "run_directory": str(run_dir)}
    assert list(Velostra.run_file(""))[:2] == ["success", "message"]
    assert Velostra.run_file("")["message"] == "input_json_path does not exist."

    for missing in (tmp_path / "nowhere", run_dir / INPUT):  # absent, or a regular file
        expected = {"success": False, "message": "run_directory does not exist.", "error_code": 1,
                    "run_directory": str(missing)}
        assert Velostra.run(ring_document(), str(missing)) == expected
        assert Velostra.run_file(str(run_dir / INPUT), str(missing)) == expected
    assert not (tmp_path / "nowhere").exists()

    # A directory that cannot take the input file.
    locked = ring_copy(tmp_path / "locked")
    (locked / "_velostra_input.json").mkdir()
    assert Velostra.run(ring_document(), str(locked)) == {
        "success": False, "message": "failed to write temporary input JSON.",
        "input_json_path": str(locked / "_velostra_input.json"), "run_directory": str(locked)}


def test_a_run_that_fails_in_phase_one_starts_from_defaults(run_dir):
    # The second run reads its own document, not what the first left behind.
    assert Velostra.run(with_mesh(ring_document(), "missing.orm"), str(run_dir))["error_code"] == 3
    assert Velostra.run(ring_document(), str(run_dir))["success"] is True


def test_input_document_reads_back_in_order_with_every_float(run_dir):
    values = [1e-20, 1.234567890123e-12, 0.1, 1 / 3, 2.0, -0.0, 5e-324,
              2.2250738585072014e-308, 1.7976931348623157e308, 123456789.123456789,
              -9.87654321e-300]
    document = ring_document()
    document["probe"] = {"z": values, "a": {"y": 1e-20, "b": 7, "x": True, "n": None}}
    Velostra.run(document, str(run_dir))

    with open(run_dir / "_velostra_input.json") as f:
        pairs = json.load(f, object_pairs_hook=lambda p: p)
    assert [k for k, _ in pairs] == list(document)
    probe = dict(pairs)["probe"]
    assert probe == [("z", values), ("a", [("y", 1e-20), ("b", 7), ("x", True), ("n", None)])]
    written = probe[0][1]
    assert all(type(w) is float and w == v and str(w) == str(v) for w, v in zip(written, values))
    with open(run_dir / "_velostra_input.json") as f:
        assert json.load(f) == document


def test_conversion_errors_and_argument_types_start_no_run(run_dir):
    before = sorted(os.listdir(run_dir))
    with pytest.raises(RuntimeError, match="^unsupported Python object in JSON conversion$"):
        Velostra.run({"a": {1, 2}}, str(run_dir))
    with pytest.raises(RuntimeError, match="^Unable to cast Python instance of type "):
        Velostra.run_file(str(run_dir / INPUT), 5)
    with pytest.raises(TypeError):
        Velostra.run(ring_document(), None)
    with pytest.raises(TypeError):
        Velostra.run(ring_document())
    assert sorted(os.listdir(run_dir)) == before


def test_version_self_tests_and_registration():
    assert Velostra.__doc__ == "Python API for Velostra"
    assert Velostra.version() == {
        "module": "Velostra", "artifact": "Velostra.pyd", "api_version": "0.1.1",
        "api_phase": "Phase 1 one-shot API with Phase 2 session skeleton", "engine": "Velostra"}
    assert list(Velostra.version()) == ["module", "artifact", "api_version", "api_phase", "engine"]
    record = Velostra.run_self_test()
    assert list(record) == ["success", "name", "message"]
    assert record["name"] == "all"
    assert record["message"] == ("ok" if record["success"] else "failed")
    assert Velostra.run_self_test("")["name"] == "all"
    for name in ("solver", "thermal-network", "thermal_network", "thermal-femh", "thermal_femh"):
        assert Velostra.run_self_test(name)["name"] == name
    assert Velostra.run_self_test("Solver") == {
        "success": False, "message": "unknown self-test name.", "name": "Solver"}
    assert list(Velostra.run_self_test("Solver")) == ["success", "message", "name"]
    assert Velostra.thermal.__doc__ == "Thermal-analysis convenience namespace."
    assert Velostra.structural.__doc__ == "Structural-analysis convenience namespace."
    assert Velostra.modal.__doc__ == "Modal/NVH convenience namespace."


def test_runs_from_several_threads_take_turns(tmp_path):
    """Each run uses the process's configuration, logs and working directory;
    overlapping runs would mix them. Every run must succeed and leave its own
    complete phase log in its own directory."""
    count = 4
    dirs = [ring_copy(tmp_path / f"thread{i}") for i in range(count)]
    document = ring_document()
    barrier = threading.Barrier(count)
    results = [None] * count
    errors = []

    def work(i):
        try:
            barrier.wait()
            results[i] = [Velostra.run(document, str(dirs[i])),
                          Velostra.run_file(str(dirs[i] / INPUT)),
                          Velostra.run(document, str(dirs[i]))]
        except BaseException as error:  # reported by the main thread
            errors.append(error)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    for directory, pair in zip(dirs, results):
        for result in pair:
            assert result["success"] is True, result
            assert result["run_directory"] == str(directory)
        check = (directory / "check").read_text()
        assert check.count("start Velostra run at ") == 1
        assert check.count("start readInputData\n") == 1
        assert check.rstrip().split("\n")[-2] == "postprocessing has been completed"
