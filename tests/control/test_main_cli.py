"""The command line `main` run as a process: its arguments, exit codes,
standard-error messages, the phase lines of the check log, the default ring
example's report files read back with VTK, and bulk-data decks through
preprocessing. Every run works on copies in a temporary directory."""
import csv
import json
import math
import os
import shutil
import sys
import subprocess
from pathlib import Path

import numpy as np
import pytest
import vtk

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402
from vtk_grid import array, cell_sizes, cell_types, read_grid, read_polydata  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
RING = SOURCE / "ThermalExample" / "ring"
FIXTURES = SOURCE / "tests" / "fixtures"

PHASES = [
    ("readInputData", "readInputData"),
    ("preprocessing", "preprocessing"),
    ("makingSystemMatrices", "makingSystemMatrices"),
    ("solvingEquations", "solvingEquations"),
    ("postprocessing", "postprocessing"),
]
SWITCHES = ["PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "POST_PROCESSING"]

# The ring: 6 radial x 48 circumferential x 4 axial hexahedra between the
# radii 0.05 and 0.08 m, 0.04 m high; surface quadrilaterals on both radii.
R_IN, R_OUT, HEIGHT, SEGMENTS = 0.05, 0.08, 0.04, 48


def run(args, cwd):
    return subprocess.run([MAIN, *args], cwd=cwd, capture_output=True, text=True, timeout=120)


@pytest.fixture
def example(tmp_path):
    """A copy of the example tree, so `main` without arguments finds it."""
    copy_example(tmp_path / "ThermalExample" / "ring", RING)
    return tmp_path


def ring_input():
    return json.loads((RING / "input_sample_3D_ring.json").read_text())


def phase_lines(check_text):
    """The stopwatch lines of the check log, in order: each phase's start
    line, its completion line and the elapsed-time line right after it
    (steps inside a phase may log times of their own)."""
    starts = {"start " + name for name, _ in PHASES}
    lines = check_text.splitlines()
    found = []
    for i, line in enumerate(lines):
        if line in starts or line.endswith(" has been completed"):
            found.append(line)
        elif line.startswith("elapsed time was: ") and i > 0 and lines[i - 1].endswith(" has been completed"):
            found.append(line)
    return found


def expected_phase_lines(ran):
    lines = []
    for name, done in (PHASES[i] for i in ran):
        lines += ["start " + name, done + " has been completed", "elapsed time was"]
    return lines


def normalise(lines):
    return ["elapsed time was" if l.startswith("elapsed time was: ") else l for l in lines]


def test_defaults_run_the_ring_example(example):
    result = run([], example)
    assert result.returncode == 0, result.stderr
    ring = example / "ThermalExample" / "ring"
    assert {p.name for p in ring.iterdir()} >= {"check", "output", "boundary_faces.csv", "boundary_faces.vtk", "mesh.vtk",
                       "post_geom.orm"}
    check = (ring / "check").read_text()
    assert check.startswith("Working directory changed to ThermalExample/ring\nstart program at ")
    assert "* File input_sample_3D_ring.json start. *" in check
    assert normalise(phase_lines(check)) == expected_phase_lines(range(5))
    # Two decimals, and the total never goes down.
    totals = [float(l.split(": ")[1].split()[0]) for l in phase_lines(check)
              if l.startswith("elapsed time was: ")]
    assert all(l.endswith(" seconds") and len(l.split(": ")[1].split()[0].split(".")[1]) == 2
               for l in phase_lines(check) if l.startswith("elapsed"))
    assert totals == sorted(totals)
    for line in ["preprocess: mesh file = ring.orm", "preprocess: mesh is valid",
                 "defineMesh completed.", "Boundary face files written: 384 faces",
                 "VTK mesh file written: mesh.vtk", "writeBoundaryFaces completed."]:
        assert line in check.splitlines()
    assert (ring / "output").exists()
    # Nothing lands outside the working directory.
    assert sorted(p.name for p in example.iterdir()) == ["ThermalExample"]
    # The example's .gitignore hides every file the run wrote.
    subprocess.run(["git", "init", "-q", str(ring)], check=True)
    status = subprocess.run(["git", "-C", str(ring), "status", "--porcelain", "--untracked-files=all"],
                            capture_output=True, text=True, check=True).stdout.split()
    kept = {l[1:] for l in (RING / ".gitignore").read_text().splitlines() if l.startswith("!")}
    assert set(status[1::2]) == kept


def test_default_example_files_open_in_vtk(example):
    assert run([], example).returncode == 0
    ring = example / "ThermalExample" / "ring"

    grid = read_grid(ring / "mesh.vtk")
    assert grid.GetNumberOfPoints() == 7 * 48 * 5  # the 48 segments close the ring
    types = cell_types(grid)
    assert (types == vtk.VTK_HEXAHEDRON).sum() == 6 * 48 * 4
    assert (types == vtk.VTK_QUAD).sum() == 2 * 48 * 4
    volume = cell_sizes(grid)[types == vtk.VTK_HEXAHEDRON]
    assert (volume > 0).all()
    # Each cell is a straight prism over a trapezoid between two rays.
    exact = 0.5 * SEGMENTS * math.sin(2 * math.pi / SEGMENTS) * (R_OUT**2 - R_IN**2) * HEIGHT
    assert volume.sum() == pytest.approx(exact, rel=1e-5)

    poly = read_polydata(ring / "boundary_faces.vtk")
    assert poly.GetNumberOfCells() == 384
    face_ids = array(poly.GetCellData(), "face_id")
    assert list(face_ids) == list(range(1, 385))

    with open(ring / "boundary_faces.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    assert len(rows) == 384
    assert [int(r["face_id"]) for r in rows] == list(range(1, 385))
    area = np.array([float(r["area"]) for r in rows])
    group = np.array([int(r["boundary_group_id"]) for r in rows])
    normal = np.array([[float(r[k]) for k in ("nx", "ny", "nz")] for r in rows])
    centre = np.array([[float(r[k]) for k in ("cx", "cy", "cz")] for r in rows])
    chord = lambda r: 2 * r * math.sin(math.pi / SEGMENTS)
    assert area[group == 11].sum() == pytest.approx(SEGMENTS * chord(R_IN) * HEIGHT, rel=1e-6)
    assert area[group == 12].sum() == pytest.approx(SEGMENTS * chord(R_OUT) * HEIGHT, rel=1e-6)
    assert np.allclose(np.linalg.norm(normal, axis=1), 1.0)
    assert np.allclose(normal[:, 2], 0.0)
    # Each face carries its four node ids, blank-separated.
    assert all(len(r["node_ids"].split(" ")) == 4 for r in rows)
    # VTK measures the same areas from the face polygons.
    vtk_area = cell_sizes(poly, "Area")
    assert np.allclose(vtk_area, area, rtol=1e-9)
    assert len(centre) == 384


def test_one_argument_is_the_input_inside_the_default_directory(example):
    ring = example / "ThermalExample" / "ring"
    document = ring_input()
    for s in SWITCHES:
        document["1_Execution_Control"][s] = 0
    (ring / "only_input.json").write_text(json.dumps(document))
    result = run(["only_input.json"], example)
    assert result.returncode == 0, result.stderr
    check = (ring / "check").read_text()
    assert "* File only_input.json start. *" in check
    # All switches 0: phase 1 alone.
    assert normalise(phase_lines(check)) == expected_phase_lines([0])


def test_two_arguments_logs_in_working_directory_files_beside_input(tmp_path):
    case = tmp_path / "case"
    copy_example(case, RING)
    work = tmp_path / "work"
    work.mkdir()
    (case / "whole.json").write_text(json.dumps(ring_input()))
    result = run(["../case/whole.json", "../work", "ignored"], tmp_path / "case")
    assert result.returncode == 0, result.stderr
    check = (work / "check").read_text()
    assert check.startswith("Working directory changed to ../work\n")
    assert normalise(phase_lines(check)) == expected_phase_lines([0, 1, 2, 3, 4])
    assert (work / "output").exists()
    assert not (case / "check").exists()
    # The input's directory is the run's file directory.
    for name in ("boundary_faces.csv", "solution", "thermal_result.vtk"):
        assert (case / name).exists() and not (work / name).exists()


def test_later_phases_without_preprocessing_fail(tmp_path):
    # The mesh lives in memory: a chain that skips preprocessing has none to
    # build a system on, even beside an earlier run's element matrices.
    tmp_path = tmp_path / "ring"
    copy_example(tmp_path, RING)
    document = ring_input()
    document["1_Execution_Control"] = dict.fromkeys(SWITCHES, 0) | {"PRE_PROCESSING": 1}
    (tmp_path / "pre.json").write_text(json.dumps(document))
    assert run(["pre.json", "."], tmp_path).returncode == 0
    document["1_Execution_Control"] = dict.fromkeys(SWITCHES, 1) | {"PRE_PROCESSING": 0}
    (tmp_path / "no_pre.json").write_text(json.dumps(document))
    result = run(["no_pre.json", "."], tmp_path)
    assert result.returncode == 255
    # Refused before the run's file plan removes anything.
    assert result.stderr.strip().splitlines()[-1] == (
        "MAKE_SYSTEM_MATRICES 1 needs PRE_PROCESSING 1: the system is numbered and assembled on the mesh that "
        "the run's preprocessing loads")
    assert not (tmp_path / "system_matrices").exists()
    assert (tmp_path / "element_h_matrices").exists()


# The modal checks print nothing when they pass.
SOLVER_GROUP_LINES = []


def test_solver_self_test_switch_ignores_further_arguments(tmp_path):
    result = run(["--solver-self-test", "more", "args"], tmp_path)
    lines = [line for line in result.stdout.splitlines() if not line.startswith("Iteration #")]
    assert lines[0] == NETWORK_CASES[0]  # the modal checks passed silently
    assert lines[-1] == "solver self test: OK"
    assert result.returncode == 0


NETWORK_CASES = [
    "thermal network test single_resistance: OK",
    "thermal network test two_series_resistances: OK",
    "thermal network test parallel_resistances: OK",
    "thermal network test missing_fixed_temperature: OK",
]
FEMH_CASES = [
    "thermal FEMH test fixed_node_robin_equivalence: OK",
    "thermal FEMH test fem_external_resistance_series: OK",
    "thermal FEMH test heat_balance: OK",
    "thermal FEMH test fixed_fem_temperature_rhs: OK",
]
CONDUCTION_CASES = [
    "thermal conduction analytic test linear_dirichlet: OK",
    "thermal conduction analytic test uniform_heat_dirichlet: OK",
]


@pytest.mark.parametrize("switch,cases,summary", [
    ("--solver-self-test", SOLVER_GROUP_LINES + NETWORK_CASES + FEMH_CASES + CONDUCTION_CASES,
     "solver self test: OK"),
    ("--thermal-network-self-test", NETWORK_CASES + FEMH_CASES + CONDUCTION_CASES,
     "thermal network self test: OK"),
    ("--thermal-femh-self-test", FEMH_CASES + CONDUCTION_CASES, "thermal FEMH self test: OK"),
])
def test_self_test_switches_pass_every_case(tmp_path, switch, cases, summary):
    result = run([switch], tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr
    # Conjugate-gradient iteration lines may stand between the case lines.
    lines = [line for line in result.stdout.splitlines() if not line.startswith("Iteration #")]
    assert lines == cases + [summary]
    # The coupled solves write their logs and diagnostics in a directory of
    # the tests' own, removed afterwards: nothing where it was started
    # (test_self_test_directory.py).
    assert list(tmp_path.iterdir()) == []


def test_switch_counts_only_as_whole_first_argument(example):
    result = run(["--solver-self-test=1"], example)
    assert "self test" not in result.stdout
    assert (example / "ThermalExample" / "ring" / "check").exists()


def test_missing_working_directory(tmp_path):
    result = run(["input.json", "no/such/dir"], tmp_path)
    assert result.returncode == 255
    assert result.stderr == "Failed to change working directory to no/such/dir\n"
    assert list(tmp_path.iterdir()) == []


def test_missing_required_key_is_reported_once(example):
    ring = example / "ThermalExample" / "ring"
    document = ring_input()
    del document["1_Execution_Control"]["PRE_PROCESSING"]
    (ring / "bad.json").write_text(json.dumps(document))
    result = run(["bad.json"], example)
    assert result.returncode == 255
    message = "No PRE_PROCESSING key found."
    assert result.stderr == message + "\n"
    assert (ring / "check").read_text().count(message) == 1
    check = (ring / "check").read_text()
    assert "start readInputData" in check and message in check
    assert "readInputData has been completed" not in check


def write_ring_variant(example, name, change):
    ring = example / "ThermalExample" / "ring"
    document = ring_input()
    change(document)
    (ring / name).write_text(json.dumps(document))
    return ring


def test_unknown_mesh_type_is_a_preprocessing_error(example):
    def ideas(d):
        d["10_1_Input_Files"]["INPUT_MESH_FILE"] = "IDEAS"
    ring = write_ring_variant(example, "ideas.json", ideas)
    result = run(["ideas.json"], example)
    assert result.returncode == 255
    reason = ("ERROR: INPUT_MESH_FILE IDEAS (file type 1) has no mesh reader; the mesh formats read "
              "are ORMEL, FEMAP and NASTRAN\n")
    assert result.stderr == reason
    # Refused with preprocessing's reason before the run removes or writes
    # anything: preprocessing never starts.
    check = (ring / "check").read_text()
    lines = check.splitlines()
    assert lines[-3] == "readInputData has been completed" and lines[-2].startswith("elapsed time was: ")
    assert check.endswith(reason) and "start preprocessing" not in check


@pytest.mark.parametrize("post,name", [("ORMEL", "post_geom.orm"), ("FEMAP", "post_geom.neu")])
def test_failed_preprocessing_leaves_no_post_mesh_file(example, post, name):
    # A surface group of an unknown type: the run fails after
    # the post mesh file was set up.
    def groups(d):
        d["10_2_Output_Files"]["POST_DATA_FILE"] = post
        d["thermal_network"] = {"elements": [],
                                "auto_surface_groups": [{"name": "bore", "type": "boundary"}]}
    ring = write_ring_variant(example, "groups.json", groups)
    (ring / name).write_text("from an earlier run\n")
    result = run(["groups.json"], example)
    assert result.returncode == 255
    reason = "thermal auto_surface_groups failed: unsupported auto surface group type 'boundary' for group 'bore'.\n"
    assert result.stderr == reason
    check = (ring / "check").read_text()
    assert check.endswith("writeBoundaryFaces completed.\n" + reason)
    assert not (ring / name).exists()


@pytest.mark.parametrize("post,name", [("ORMEL", "post_geom.orm"), ("FEMAP", "post_geom.neu")])
def test_post_mesh_written_after_the_mesh_is_prepared(example, post, name):
    def post_type(d):
        d["10_2_Output_Files"]["POST_DATA_FILE"] = post
    ring = write_ring_variant(example, "post.json", post_type)
    assert run(["post.json"], example).returncode == 0
    text = (ring / name).read_text()
    assert len(text) > 1000
    other = {"post_geom.orm", "post_geom.neu"} - {name}
    assert not (ring / other.pop()).exists()


# Bulk-data decks exported by gmsh with PSOLID / MAT4 / QVOL cards.
THERMAL_DECKS = sorted(p.name for p in FIXTURES.glob("*_thermal.bdf"))


def deck_counts(path):
    grids = elements = 0
    for line in path.read_text().splitlines():
        head = line.split(",")[0][:8].strip().rstrip("*")
        grids += head == "GRID"
        elements += head in ("CHEXA", "CTETRA", "CPENTA")
    return grids, elements


def bdf_document(deck, bdf_import, materials=None):
    document = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 0,
                                "SOLVE_EQUATION": 0, "POST_PROCESSING": 0},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": 1},
        "mesh": {"format": "nastran_bdf", "file": deck},
        "bdf_import": bdf_import,
        "10_2_Output_Files": {"POST_DATA_FILE": "FEMAP"},
    }
    if materials:
        document["16_Material_Properties"] = {"16_1_3D_Element_Properties": [
            {"MAT_ID": mid, "ThermalProperty": {"CONDUCTIVITY": k}} for mid, k in materials]}
    return document


def run_deck(tmp_path, deck_text, deck_name, document):
    (tmp_path / deck_name).write_text(deck_text)
    (tmp_path / "in.json").write_text(json.dumps(document))
    return run(["in.json", str(tmp_path)], tmp_path)


def csv_materials(tmp_path):
    with open(tmp_path / "boundary_faces.csv", newline="") as f:
        return {int(r["material_id"]) for r in csv.DictReader(f)}


@pytest.mark.parametrize("deck", THERMAL_DECKS)
def test_bulk_data_decks_run_through_preprocessing(tmp_path, deck):
    text = (FIXTURES / deck).read_text()
    grids, elements = deck_counts(FIXTURES / deck)
    # MAT4 conductivity under material 7, so the source shows in the faces' materials.
    text = text.replace("PSOLID,1,1,0", "PSOLID,1,7,0").replace("MAT4,1,", "MAT4,7,")
    text = text.replace("PSOLID  1       1       0", "PSOLID  1       7       0")
    text = text.replace("MAT4    1       ", "MAT4    7       ")
    result = run_deck(tmp_path, text, deck,
                      bdf_document(deck, {"material_source": "BDF_MAT4_ISOTROPIC"}))
    assert result.returncode == 0, result.stderr
    check = (tmp_path / "check").read_text()
    assert (f"BDF thermal import completed: grids={grids}, elements={elements}, "
            f"qvol_elements={elements}, warnings=0") in check.splitlines()
    assert normalise(phase_lines(check)) == expected_phase_lines([0, 1])
    assert csv_materials(tmp_path) == {7}
    grid = read_grid(tmp_path / "mesh.vtk")
    assert grid.GetNumberOfPoints() == grids and grid.GetNumberOfCells() == elements
    assert (cell_sizes(grid) > 0).all()
    assert (tmp_path / "post_geom.neu").stat().st_size > 0


@pytest.mark.parametrize("deck", THERMAL_DECKS)
def test_bulk_data_materials_from_json(tmp_path, deck):
    document = bdf_document(deck, {"material_source": "json", "property_to_material": {"1": 3}},
                            materials=[(3, 12.5)])
    result = run_deck(tmp_path, (FIXTURES / deck).read_text(), deck, document)
    assert result.returncode == 0, result.stderr
    assert csv_materials(tmp_path) == {3}


def test_bulk_data_json_fallback_for_properties_without_mat4(tmp_path):
    deck = "ring_hex_free_thermal.bdf"
    text = (FIXTURES / deck).read_text().replace("MAT4,1,25.0", "MAT4,1,0.0")
    document = bdf_document(deck, {"material_source": "bdf_mat4_isotropic",
                                   "bdf_material_fallback": "Json"}, materials=[(1, 25.0)])
    result = run_deck(tmp_path, text, deck, document)
    assert result.returncode == 0, result.stderr
    assert csv_materials(tmp_path) == {1}


@pytest.mark.parametrize("change,bdf_import,message", [
    (("MAT4,1,25.0", "MAT4,1,0.0"), {"material_source": "bdf_mat4_isotropic"},
     "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic requires "
     "MAT4.k > 0 for property 1 material 1: MAT4 1 (line 209) gives its field K as 0."),
    (("MAT4,1,25.0", "MAT4,1,,25.0"), {"material_source": "bdf_mat4_isotropic"},
     "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic requires "
     "MAT4.k > 0 for property 1 material 1: MAT4 1 (line 209) leaves its field K blank."),
    (("PSOLID,1,1,0", "PSOLID,1,7,0"), {"material_source": "bdf_mat4_isotropic"},
     "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic: the PSOLID of property 1 "
     "names material 7, which has no MAT4 card in the deck."),
    (("PSOLID,1,1,0", "$"), {"material_source": "bdf_mat4_isotropic"},
     "BDF material source failed: bdf_import.material_source=bdf_mat4_isotropic requires "
     "PSOLID for property 1."),
    (("", ""), {"material_source": "mat9"},
     "BDF thermal import failed: unsupported bdf_import.material_source='mat9'"),
])
def test_bulk_data_material_failures(tmp_path, change, bdf_import, message):
    deck = "ring_hex_free_thermal.bdf"
    text = (FIXTURES / deck).read_text()
    if change[0]:
        text = text.replace(*change)
    result = run_deck(tmp_path, text, deck, bdf_document(deck, bdf_import))
    assert result.returncode == 255
    assert result.stderr == message + "\n"
    check = (tmp_path / "check").read_text()
    assert check.endswith(message + "\n")
    assert not (tmp_path / "post_geom.neu").exists()


def test_solve_phase_alone_solves_the_system_files(tmp_path):
    """Phase 4 on its own reads the system files in the input's directory
    and writes the solution, with the tolerance of the run's input."""
    import scipy.io
    import scipy.sparse as sp
    import scipy.sparse.linalg as spla
    n = 40
    a = sp.diags([-np.ones(n - 1), 2.5 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1]).tocsc()
    b = np.linspace(1.0, 2.0, n)
    with open(tmp_path / "matrix.mm", "wb") as f:
        scipy.io.mmwrite(f, sp.tril(a).tocoo(), symmetry="symmetric")
    (tmp_path / "load_vector").write_bytes(np.int32(n).tobytes() + b.astype("<f8").tobytes())
    document = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 0, "MAKE_SYSTEM_MATRICES": 0,
                                "SOLVE_EQUATION": 1, "POST_PROCESSING": 0},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": 1},
        "5_Convergence_Conditions": {"ICCG_CONV": 1e-12, "MAX_ITERATIONS": 500},
    }
    (tmp_path / "in.json").write_text(json.dumps(document))
    result = run(["in.json", "."], tmp_path)
    assert result.returncode == 0, result.stderr
    check = (tmp_path / "check").read_text()
    assert normalise(phase_lines(check)) == expected_phase_lines([0, 3])
    solution = scipy.io.mmread(str(tmp_path / "solution.mm")).toarray()[:, 0]
    exact = spla.spsolve(a, b)
    assert np.linalg.norm(solution - exact) <= 1e-9 * np.linalg.norm(exact)


def test_report_files_that_cannot_be_replaced_end_the_run(example):
    ring = example / "ThermalExample" / "ring"
    (ring / "boundary_faces.csv").mkdir()  # no file the run writes again: it stays, whole
    (ring / "boundary_faces.csv" / "inside").write_text("x")
    result = run([], example)
    assert result.returncode == 255
    reason = ('ERROR: "boundary_faces.csv", a result of PRE_PROCESSING, is a directory: a run removes only the files '
              'it writes again, never a directory; move it away or give the output another name')
    assert result.stderr.endswith(reason + "\n")
    check = (ring / "check").read_text()
    assert reason + "\n" in check
    assert "start preprocessing" not in check
    assert (ring / "boundary_faces.csv" / "inside").read_text() == "x"

