"""Files between runs, through `main` and the module: a run that cannot read
its input removes nothing; a failed run leaves no earlier result of a step it
switched on, the vibration chain's included; a solution or a mode set is used
only by a run of the model and numbering it was made for; a run may start
where an earlier one stopped (post-processing alone, the vibration chain at
the frequency response) and is refused before it removes anything when a
switch it needs is off."""
import csv
import hashlib
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import Velostra

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.environ["VELOSTRA_SOURCE_DIR"], "tests"))
from system_files import vouched_files  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
RING = SOURCE / "ThermalExample" / "ring"
RING_INPUT = "input_sample_3D_ring.json"
VIBRATION = SOURCE / "examples" / "vibration_sound"
NETWORK = SOURCE / "examples" / "thermal_network_port"
SWITCHES = ["PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "POST_PROCESSING"]

# Written by the ring's post-processing, compared byte for byte between runs.
RING_POST = ["thermal_result.vtk", "thermal.orm", "output_thermal_file", "boundary_heat_flux.csv",
             "thermal_fem_boundary_heat.csv", "thermal_global_heat_balance.csv"]
# Every result of the vibration example's chain (the logs aside).
CHAIN = ["modal_frequencies.csv", "modal_modes.csv", "modal_modes.vtk", "modal_modes.neu",
         "modal_modes_cyclic_full.vtk", "modal_cyclic_full_expansion.csv", "modal_fingerprint",
         "motor_nvh_nodal_force_summary.csv", "motor_nvh_nodal_force_nodes.csv",
         "motor_nvh_nodal_force_reduced_vectors.csv", "motor_nvh_frequency_response_summary.csv",
         "motor_nvh_modal_participation.csv", "motor_nvh_response_reduced_vectors.csv",
         "motor_nvh_outer_velocity.csv", "motor_nvh_outer_velocity_summary.csv",
         "motor_nvh_circumferential_orders.csv", "motor_nvh_circumferential_order_summary.csv",
         "motor_nvh_outer_velocity_expanded.csv", "motor_nvh_acoustic_radiation_summary.csv",
         "motor_nvh_acoustic_order_contributions.csv", "motor_nvh_acoustic_radiation_peaks.csv",
         "motor_nvh_acoustic_radiation_warning.txt"]
# The full-circle view of the modes: the example's ring is no sector, so
# its chain writes neither; an earlier sector run may have left them.
EXPANSION = ["modal_modes_cyclic_full.vtk", "modal_cyclic_full_expansion.csv"]
# What the frequency response and the links after it write.
AFTER_MODES = [name for name in CHAIN if name.startswith("motor_nvh_") and "nodal_force" not in name]


def copy_case(source, directory, names):
    directory.mkdir(parents=True, exist_ok=True)
    for name in names:
        shutil.copy(source / name, directory / name)
    return directory


def ring(directory):
    return copy_case(RING, directory, ["ring.orm", RING_INPUT])


def vibration(directory):
    return copy_case(VIBRATION, directory, ["ring.orm", "forces.orm", "input.json"])


def edit(path, change):
    document = json.loads(path.read_text())
    change(document)
    path.write_text(json.dumps(document, indent=1))


def switches(*values):
    return lambda d: d["1_Execution_Control"].update(dict(zip(SWITCHES, values)))


def run_main(directory, name):
    return subprocess.run([MAIN, name, str(directory)], capture_output=True, text=True, timeout=300)


def module_run(path):
    """The module's record, from a process of its own (runs share the process's state)."""
    code = f"import json, Velostra; print(json.dumps(Velostra.run_file({str(path)!r})))"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300,
                          env=os.environ)
    return json.loads(done.stdout.strip().splitlines()[-1])


def contents(directory):
    """Every regular file but the logs, with its bytes."""
    return {p.name: p.read_bytes() for p in directory.iterdir()
            if p.is_file() and p.name not in ("check", "output")}


def refused(directory, name, reason):
    """main and the module end the run with reason, last on stderr, in check
    and as the record's message, and leave every file as it was."""
    before = contents(directory)
    done = run_main(directory, name)
    assert done.returncode == 255, done.stderr
    assert done.stderr.strip().splitlines()[-1].endswith(reason), done.stderr
    assert reason in (directory / "check").read_text()
    assert contents(directory) == before
    record = module_run(directory / name)
    assert record["success"] is False
    assert record["message"] == reason
    assert record["output_files"] == {}
    assert contents(directory) == before


def test_a_misspelt_input_name_removes_nothing(tmp_path):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    before = contents(directory)
    assert len(before) > 20
    done = run_main(directory, "inptu.json")
    assert done.returncode == 255
    assert done.stderr.strip().splitlines()[-1] == \
        'ERROR: the input document "inptu.json" cannot be opened: No such file or directory'
    assert 'cannot be opened: No such file or directory' in (directory / "check").read_text()
    assert contents(directory) == before


def test_a_failed_run_leaves_no_earlier_result_of_the_vibration_chain(tmp_path):
    directory = vibration(tmp_path / "run")
    (directory / "empty.orm").write_text("no mesh here\n")
    assert run_main(directory, "input.json").returncode == 0
    assert [n for n in CHAIN if not (directory / n).exists()] == EXPANSION
    for label, change in [
        # A mesh file that opens but holds no mesh fails after the plan
        # removed the earlier results (a missing one is refused before it,
        # and they stay: test_run_order.py).
        ("a file holding no mesh", lambda d: d["10_1_Input_Files"].update({"MESH_FILE": "empty.orm"})),
        ("no stiffness", lambda d: d["16_Material_Properties"]["16_1_3D_Element_Properties"][0][
            "ElasticProperty"].update({"E": 0.0})),
    ]:
        shutil.copy(VIBRATION / "input.json", directory / "input.json")
        assert run_main(directory, "input.json").returncode == 0
        for name in EXPANSION:
            (directory / name).write_text("old\n")
        edit(directory / "input.json", change)
        done = run_main(directory, "input.json")
        assert done.returncode == 255, label
        left = sorted(n for n in contents(directory) if n.startswith(("modal_", "motor_nvh_")))
        assert left == [], label
    assert module_run(directory / "input.json")["success"] is False


def test_the_preconditioner_log_is_a_result_of_the_linear_solve(tmp_path):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    assert (directory / "checkCoeff.dat").read_text().startswith("alpha(1) = ")
    (directory / "empty.orm").write_text("no mesh here\n")
    edit(directory / RING_INPUT, lambda d: d["10_1_Input_Files"].update({"MESH_FILE": "empty.orm"}))
    assert run_main(directory, RING_INPUT).returncode == 255
    assert not (directory / "checkCoeff.dat").exists()


def test_a_directory_at_an_earlier_results_name_is_refused_before_anything_is_removed(tmp_path):
    """A run removes only files it writes again: a directory standing at the
    name of one of its results is no such file, so the run is refused naming
    it before it removes anything, and every earlier result stays."""
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    blocked = "thermal.orm"
    os.remove(directory / blocked)
    (directory / blocked).mkdir()
    (directory / blocked / "kept").write_text("a user's file\n")
    earlier = {name: data for name, data in contents(directory).items() if name != ".velostra.lock"}
    done = run_main(directory, RING_INPUT)
    assert done.returncode == 255
    reason = ('ERROR: "thermal.orm", a result of POST_PROCESSING, is a directory: a run removes only the files it '
              'writes again, never a directory; move it away or give the output another name')
    assert done.stderr.strip().splitlines() == [reason]
    assert (directory / "check").read_text().count(reason) == 1
    assert {name: data for name, data in contents(directory).items() if name in earlier} == earlier
    assert (directory / blocked / "kept").read_text() == "a user's file\n"
    record = module_run(directory / RING_INPUT)
    assert (record["success"], record["message"], record["output_files"]) == (False, reason, {})


def test_a_run_refused_at_its_mesh_leaves_no_earlier_element_loads(tmp_path):
    """The element loads a structural preprocessing writes beside its element
    matrices are its result too: a run that preprocesses and fails leaves none
    of an earlier run's."""
    source = SOURCE / "examples" / "structural_plane_disk"
    directory = copy_case(source, tmp_path / "run", ["disk.orm", "input.json"])
    assert run_main(directory, "input.json").returncode == 0
    assert (directory / "element_rhs_structural").exists()
    (directory / "empty.orm").write_text("no mesh here\n")
    edit(directory / "input.json", lambda d: d["10_1_Input_Files"].update({"MESH_FILE": "empty.orm"}))
    assert run_main(directory, "input.json").returncode == 255
    assert sorted(set(contents(directory)) - {".velostra.lock"}) == ["disk.orm", "empty.orm", "input.json"]
    assert (directory / "disk.orm").read_bytes() == (source / "disk.orm").read_bytes()


def model_lines(path):
    return path.read_text().splitlines()[:3]


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def test_each_hand_over_carries_the_fingerprint_of_its_model(tmp_path):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    system = model_lines(directory / "system_fingerprint")
    assert [line.split()[0] for line in system] == ["mesh", "model", "numbering"]
    assert all(len(line.split()[1]) == 16 for line in system)
    assert model_lines(directory / "solution_fingerprint") == system
    # Each vouches for the files of its step by their SHA-256.
    for fingerprint, names in [("system_fingerprint", ["RHS.mm", "load_vector", "system_matrices"]),
                               ("solution_fingerprint", ["solution", "solution.mm"])]:
        assert vouched_files(directory / fingerprint) == {name: sha256(directory / name) for name in names}
    # The solver settings and the output format are no part of the model.
    edit(directory / RING_INPUT, lambda d: d.update({"5_Convergence_Conditions": {"ICCG_CONV": 1e-9}}))
    assert run_main(directory, RING_INPUT).returncode == 0
    assert model_lines(directory / "system_fingerprint") == system


def test_postprocessing_an_earlier_solution_of_the_same_model(tmp_path):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    full = {name: (directory / name).read_bytes() for name in RING_POST}
    edit(directory / RING_INPUT, switches(1, 0, 0, 1))
    for name in RING_POST:
        os.remove(directory / name)
    done = run_main(directory, RING_INPUT)
    assert done.returncode == 0, done.stderr
    assert {name: (directory / name).read_bytes() for name in RING_POST} == full
    record = module_run(directory / RING_INPUT)
    assert record["success"] is True, record["message"]
    assert "thermal_global_heat_balance.csv" in record["output_files"]
    assert {name: (directory / name).read_bytes() for name in RING_POST} == full


SOLUTION_OF_ANOTHER_MODEL = ("POST_PROCESSING: solution cannot be used (turn on SOLVE_EQUATION to solve this "
                             "model): it was made for another model: ")


@pytest.mark.parametrize("run_switches", [(1, 1, 0, 1), (1, 0, 0, 1)])
def test_a_solution_of_another_model_is_refused(tmp_path, run_switches):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0

    def conductivity(d):
        d["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"] *= 2

    edit(directory / RING_INPUT, lambda d: (conductivity(d), switches(*run_switches)(d)))
    refused(directory, RING_INPUT,
            SOLUTION_OF_ANOTHER_MODEL + "the input's model (conditions, materials, sources) differs")
    # A mesh of other coordinates, the same input.
    shutil.copy(RING / RING_INPUT, directory / RING_INPUT)
    edit(directory / RING_INPUT, switches(*run_switches))
    mesh = (directory / "ring.orm").read_text()
    (directory / "ring.orm").write_text(mesh.replace("5.000000e-02", "5.010000e-02", 1))
    assert (directory / "ring.orm").read_text() != mesh
    refused(directory, RING_INPUT, SOLUTION_OF_ANOTHER_MODEL + "the mesh file differs")


def test_a_solution_without_or_with_another_numbering_is_refused(tmp_path):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    edit(directory / RING_INPUT, switches(1, 0, 0, 1))
    fingerprint = (directory / "solution_fingerprint").read_text()
    os.remove(directory / "solution_fingerprint")
    refused(directory, RING_INPUT,
            "POST_PROCESSING: solution cannot be used (turn on SOLVE_EQUATION to solve this model): "
            "no solution_fingerprint says which model it was made for")
    # Numbered otherwise (as by another version): found once the run numbers.
    lines = fingerprint.splitlines()
    lines[2] = "numbering 0123456789abcdef"
    (directory / "solution_fingerprint").write_text("\n".join(lines) + "\n")
    done = run_main(directory, RING_INPUT)
    assert done.returncode == 255
    assert done.stderr.strip().splitlines()[-1] == \
        SOLUTION_OF_ANOTHER_MODEL + "the numbering of the unknowns differs"
    assert not (directory / "thermal_result.vtk").exists()


@pytest.mark.parametrize("run_switches, reason", [
    ((0, 0, 0, 1), "POST_PROCESSING 1 needs PRE_PROCESSING 1: the solution is post-processed on the mesh that "
                   "the run's preprocessing loads"),
    ((0, 1, 1, 1), "MAKE_SYSTEM_MATRICES 1 needs PRE_PROCESSING 1: the system is numbered and assembled on the "
                   "mesh that the run's preprocessing loads"),
])
def test_a_later_start_without_the_mesh_is_refused_before_anything_is_removed(tmp_path, run_switches, reason):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    edit(directory / RING_INPUT, switches(*run_switches))
    refused(directory, RING_INPUT, reason)


def test_postprocessing_a_network_solution_needs_the_system_build(tmp_path):
    directory = copy_case(NETWORK, tmp_path / "run", ["bar.orm", "input.json"])
    assert run_main(directory, "input.json").returncode == 0
    edit(directory / "input.json", switches(1, 0, 0, 1))
    refused(directory, "input.json",
            "POST_PROCESSING 1 of an earlier solution needs MAKE_SYSTEM_MATRICES 1 in a thermal run with a "
            "thermal network, gap couplings or interface resistances: the system build sets up their unknowns "
            "and couplings")
    edit(directory / "input.json", switches(1, 1, 0, 1))
    done = run_main(directory, "input.json")
    assert done.returncode == 0, done.stderr


def chain_from_the_response(d):
    switches(1, 0, 1, 0)(d)
    d["13_Boundary_Conditions"]["STRUCTURAL_MODAL"]["ENABLED"] = 0
    d["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["ENABLED"] = 0


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def written_again_after(directory, names, change):
    """Runs the example whole, then again after change with names removed:
    the later run must write them again byte for byte. Returns their bytes."""
    assert run_main(directory, "input.json").returncode == 0
    full = {name: (directory / name).read_bytes() for name in names}
    edit(directory / "input.json", change)
    for name in names:
        os.remove(directory / name)
    done = run_main(directory, "input.json")
    assert done.returncode == 0, done.stderr
    assert {name: (directory / name).read_bytes() for name in names} == full
    return full


def test_the_vibration_chain_starts_at_the_frequency_response_on_the_modes_on_disk(tmp_path):
    directory = vibration(tmp_path / "run")
    full = written_again_after(directory, AFTER_MODES, chain_from_the_response)
    assert not (directory / "system_matrices").exists() or "makingSystemMatrices" not in \
        (directory / "check").read_text()
    # Another damping is no other model: the response changes with it.
    edit(directory / "input.json",
         lambda d: d["13_Boundary_Conditions"]["MOTOR_NVH_FREQUENCY_RESPONSE"].update({"DAMPING_RATIO": 0.04}))
    assert module_run(directory / "input.json")["success"] is True
    summary = rows(directory / "motor_nvh_frequency_response_summary.csv")
    assert summary and (directory / "motor_nvh_frequency_response_summary.csv").read_bytes() != \
        full["motor_nvh_frequency_response_summary.csv"]


def test_modes_of_another_model_are_refused(tmp_path):
    directory = vibration(tmp_path / "run")
    assert run_main(directory, "input.json").returncode == 0

    def stiffer(d):
        chain_from_the_response(d)
        d["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ElasticProperty"]["E"] = 2.1e12

    edit(directory / "input.json", stiffer)
    refused(directory, "input.json",
            "MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk cannot be used (turn on STRUCTURAL_MODAL to solve "
            "this model's modes): it was made for another model: the input's model (conditions, materials, "
            "sources) differs")


VOUCHED = " is not the file {} vouches for: its SHA-256 differs from the one recorded when it was written"
SYSTEM_OF_ANOTHER_MODEL = ("SOLVE_EQUATION: system_matrices cannot be used (turn on MAKE_SYSTEM_MATRICES to build "
                           "this model's system): ")


def warmer_film(path):
    """The ring's document with the film's T_INF at 50 instead of 20."""
    text = path.read_text()
    assert text.count('"T_INF": 20.0') == 1
    path.write_text(text.replace('"T_INF": 20.0', '"T_INF": 50.0'))


@pytest.mark.parametrize("run_switches, swapped, removed, reason", [
    ((1, 0, 0, 1), "solution", [],
     "POST_PROCESSING: solution cannot be used (turn on SOLVE_EQUATION to solve this model): solution" +
     VOUCHED.format("solution_fingerprint")),
    ((1, 0, 0, 1), "solution.mm", ["solution"],
     "POST_PROCESSING: solution cannot be used (turn on SOLVE_EQUATION to solve this model): solution.mm" +
     VOUCHED.format("solution_fingerprint")),
    ((0, 0, 1, 0), "load_vector", [], SYSTEM_OF_ANOTHER_MODEL + "load_vector" + VOUCHED.format("system_fingerprint")),
    ((1, 0, 1, 1), "load_vector", [], SYSTEM_OF_ANOTHER_MODEL + "load_vector" + VOUCHED.format("system_fingerprint")),
])
def test_a_hand_over_file_swapped_in_from_another_run_is_refused(tmp_path, run_switches, swapped, removed, reason):
    other = ring(tmp_path / "other")
    warmer_film(other / RING_INPUT)
    assert run_main(other, RING_INPUT).returncode == 0
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    edit(directory / RING_INPUT, switches(*run_switches))
    assert (other / swapped).read_bytes() != (directory / swapped).read_bytes()
    shutil.copy(other / swapped, directory / swapped)
    for name in removed:
        os.remove(directory / name)
    refused(directory, RING_INPUT, reason)


def test_the_text_matrix_is_no_hand_over(tmp_path):
    """matrix.mm is for other programs: a solve that would read it in place
    of a missing system_matrices finds nothing that vouches for it."""
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    edit(directory / RING_INPUT, switches(0, 0, 1, 0))
    os.remove(directory / "system_matrices")
    refused(directory, RING_INPUT,
            SYSTEM_OF_ANOTHER_MODEL + "system_fingerprint holds no SHA-256 of matrix.mm, so nothing vouches for its bytes")


@pytest.mark.parametrize("swapped", ["modal_frequencies.csv", "modal_modes.csv"])
def test_modes_swapped_in_from_another_run_are_refused(tmp_path, swapped):
    other = vibration(tmp_path / "other")
    edit(other / "input.json", lambda d: d["16_Material_Properties"]["16_1_3D_Element_Properties"][0][
        "ElasticProperty"].update({"rho": 2 * 7850.0}))
    assert run_main(other, "input.json").returncode == 0
    directory = vibration(tmp_path / "run")
    assert run_main(directory, "input.json").returncode == 0
    assert vouched_files(directory / "modal_fingerprint") == {
        name: sha256(directory / name) for name in ["modal_frequencies.csv", "modal_modes.csv"]}
    assert set(vouched_files(directory / "system_fingerprint")) == {
        "RHS.mm", "load_vector", "mass_matrix", "system_matrices"}
    edit(directory / "input.json", chain_from_the_response)
    assert (other / swapped).read_bytes() != (directory / swapped).read_bytes()
    shutil.copy(other / swapped, directory / swapped)
    refused(directory, "input.json",
            "MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk cannot be used (turn on STRUCTURAL_MODAL to solve this "
            "model's modes): " + swapped + VOUCHED.format("modal_fingerprint"))


def test_the_solve_alone_solves_the_system_on_disk_of_its_own_model_only(tmp_path):
    directory = ring(tmp_path / "run")
    assert run_main(directory, RING_INPUT).returncode == 0
    solved = (directory / "solution").read_bytes()
    edit(directory / RING_INPUT, switches(0, 0, 1, 0))
    os.remove(directory / "solution")
    done = run_main(directory, RING_INPUT)
    assert done.returncode == 0, done.stderr
    assert (directory / "solution").read_bytes() == solved
    # Changed since the system was built: refused, naming what changed, with
    # or without preprocessing.
    for run_switches in [(0, 0, 1, 0), (1, 0, 1, 0)]:
        shutil.copy(RING / RING_INPUT, directory / RING_INPUT)
        warmer_film(directory / RING_INPUT)
        edit(directory / RING_INPUT, switches(*run_switches))
        refused(directory, RING_INPUT,
                SYSTEM_OF_ANOTHER_MODEL + "it was made for another model: the input's model (conditions, materials, "
                "sources) differs")
    shutil.copy(RING / RING_INPUT, directory / RING_INPUT)
    edit(directory / RING_INPUT, switches(0, 0, 1, 0))
    mesh = (directory / "ring.orm").read_text()
    (directory / "ring.orm").write_text(mesh.replace("5.000000e-02", "5.010000e-02", 1))
    refused(directory, RING_INPUT, SYSTEM_OF_ANOTHER_MODEL + "it was made for another model: the mesh file differs")


def test_the_chain_from_the_response_with_the_force_link_on_maps_the_forces_as_the_full_run(tmp_path):
    """The forces are summed onto the unknowns numbered as post-processing
    numbers them: the reduced vectors, the response and every later link
    come out as in the run that built the system."""
    directory = vibration(tmp_path / "run")
    chain = [name for name in CHAIN if name.startswith("motor_nvh_")]

    def from_the_response_with_forces(d):
        chain_from_the_response(d)
        d["13_Boundary_Conditions"]["MOTOR_NVH_NODAL_FORCE"]["ENABLED"] = 1

    full = written_again_after(directory, chain, from_the_response_with_forces)
    assert len(rows(directory / "motor_nvh_nodal_force_reduced_vectors.csv")) > 0
    for name in chain:
        os.remove(directory / name)
    record = module_run(directory / "input.json")
    assert record["success"] is True, record["message"]
    assert {name: (directory / name).read_bytes() for name in chain} == full
