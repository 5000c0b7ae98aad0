"""Every worked example of examples/ and the default thermal example, run as
examples/README.md says (`main input.json <folder>`) in a temporary copy of
its own files: each ends with exit 0 and nothing on standard error, and its
key figure agrees with the closed form or hand value the README names, within
a tolerance set by the example's mesh. The mesh scripts rewrite the committed
meshes unchanged; the gmsh example makes its mesh with gmsh's Python module
before its run, as a user would."""
import csv
import math
import os
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
import vtk

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
MAIN = os.environ["VELOSTRA_MAIN"]
sys.path.insert(0, str(SOURCE / "tests"))
from example_copy import copy_example, own_files  # noqa: E402
from vtk_grid import array, cell_sizes, cell_types, points, read_grid, read_polydata  # noqa: E402

EXAMPLES = ["electrostatic_coax", "structural_lame_ring", "structural_plane_disk", "modal_ring",
            "modal_ring_sector", "contact_block", "thermal_network_port", "thermal_gap_interface",
            "vibration_sound", "gmsh_route"]
E, NU, RHO = 210e9, 0.3, 7850.0
EPS0 = 8.854187817e-12


def copy_examples(destination):
    destination.mkdir()
    shutil.copy(SOURCE / "examples" / "ormel_mesh.py", destination)
    for name in EXAMPLES:
        copy_example(destination / name, SOURCE / "examples" / name)


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    return run_examples(tmp_path_factory.mktemp("examples"))


def run_examples(root):
    """{name: (folder, completed process)} of every example, run from the copy's parent (root) as the README does."""
    copy_examples(root / "examples")
    copy_example(root / "ThermalExample", SOURCE / "ThermalExample")
    subprocess.run([sys.executable, "make_mesh.py"], cwd=root / "examples" / "gmsh_route", check=True,
                   capture_output=True, timeout=120)
    done = {}
    for name in EXAMPLES:
        done[name] = (root / "examples" / name,
                      subprocess.run([MAIN, "input.json", "examples/" + name], cwd=root, capture_output=True,
                                     text=True, timeout=120))
    done["thermal_ring"] = (root / "ThermalExample" / "ring",
                            subprocess.run([MAIN], cwd=root, capture_output=True, text=True, timeout=120))
    return done


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def radial_displacement(folder, radius):
    grid = read_grid(folder / "structural_displacement.vtk")
    xyz = points(grid)
    u = array(grid.GetPointData(), "displacement")
    r = np.hypot(xyz[:, 0], xyz[:, 1])
    on = np.abs(r - radius) < 1e-9
    assert on.any()
    return (u[on, 0] * xyz[on, 0] + u[on, 1] * xyz[on, 1]) / r[on]


def frequencies(folder):
    return [float(r["frequency_hz"]) for r in rows(folder / "modal_frequencies.csv")]


def thin_ring_frequency(n, radius=0.1, h=0.002, depth=0.01):
    inertia, area = depth * h ** 3 / 12, depth * h
    return n * (n * n - 1) / math.sqrt(n * n + 1) * math.sqrt(E * inertia / (RHO * area * radius ** 4)) / (2 * math.pi)


@pytest.mark.parametrize("name", EXAMPLES + ["thermal_ring"])
def test_example_runs_with_exit_zero_and_nothing_on_stderr(runs, name):
    folder, result = runs[name]
    assert result.returncode == 0, result.stderr + (folder / "check").read_text()
    assert result.stderr == ""


# (folder, script) of each mesh script; the ring's shares examples/ormel_mesh.py too.
MESH_SCRIPTS = {name: ("examples/" + name, "make_mesh.py") for name in EXAMPLES if name != "gmsh_route"}
MESH_SCRIPTS["thermal_ring"] = ("ThermalExample/ring", "make_ring.py")


@pytest.mark.parametrize("name", MESH_SCRIPTS)
def test_mesh_script_rewrites_the_committed_mesh(tmp_path, name):
    copy_examples(tmp_path / "examples")
    copy_example(tmp_path / "ThermalExample", SOURCE / "ThermalExample")
    folder, script = MESH_SCRIPTS[name]
    folder = tmp_path / folder
    before = {p.name: p.read_bytes() for p in folder.iterdir() if p.suffix == ".orm"}
    assert before
    for p in before:
        (folder / p).unlink()
    subprocess.run([sys.executable, script], cwd=folder, check=True, capture_output=True, timeout=120)
    assert {p: (folder / p).read_bytes() for p in before} == before


def test_thermal_ring_film_heat_against_the_annulus_closed_form(runs):
    # k T'' + k T'/r + q = 0 on a < r < b, T(a) = Ta, -k T'(b) = h (T(b) - Tinf).
    a, b, height, k, q, h, ta, tinf = 0.05, 0.08, 0.04, 25.0, 2.0e5, 50.0, 40.0, 20.0
    # T = Ta - q (r^2 - a^2) / 4k + C ln(r / a); the film condition fixes C.
    c = (q * b / 2 - h * (ta - q * (b * b - a * a) / (4 * k) - tinf)) / (k / b + h * math.log(b / a))
    tb = ta - q * (b * b - a * a) / (4 * k) + c * math.log(b / a)
    film = h * (tb - tinf) * 2 * math.pi * b * height
    [balance] = rows(runs["thermal_ring"][0] / "thermal_global_heat_balance.csv")
    # 48 flat facets around and 6 linear layers across: about 0.2 % in the film heat.
    assert float(balance["robin_outflow_heat"]) == pytest.approx(film, rel=5e-3)


def test_coax_stored_energy_is_half_c_v_squared(runs):
    folder = runs["electrostatic_coax"][0]
    grid = read_grid(folder / "electric_result.vtk")
    volume = cell_sizes(grid)
    hexes = cell_types(grid) == vtk.VTK_HEXAHEDRON
    density = array(grid.GetCellData(), "element_energy")
    stored = float((density[hexes] * volume[hexes]).sum())
    capacitance = 2 * math.pi * 2.25 * EPS0 * 0.05 / math.log(0.02 / 0.005)
    # The 48-sided polygons stand in for the circles: an error of about (pi/48)^2.
    assert stored == pytest.approx(0.5 * capacitance * 1000.0 ** 2, rel=1e-2)


def test_lame_ring_bore_displacement(runs):
    folder = runs["structural_lame_ring"][0]
    ri, ro, p = 0.05, 0.08, 10e6
    a = p * ri ** 2 / (ro ** 2 - ri ** 2)
    # Free ends: sigma_z = 0, the plane-stress Lame solution is exact in 3D.
    for r in (ri, ro):
        expected = ((1 - NU) * a * r + (1 + NU) * a * ro ** 2 / r) / E
        # Quadratic elements, 4 across the wall: a few 1e-5.
        u = radial_displacement(folder, r)
        assert np.ptp(u) < 2e-4 * expected  # the same at every angle and height
        assert u.mean() == pytest.approx(expected, rel=2e-4)
    grid = read_grid(folder / "structural_displacement.vtk")
    assert grid.GetCellData().GetArray("von_mises").GetRange() == (0.0, 0.0)


def test_rotating_disk_radial_displacement(runs):
    folder = runs["structural_plane_disk"][0]
    a, b, omega = 0.05, 0.08, 1000.0
    c = (3 + NU) / 8 * RHO * omega ** 2
    for r in (a, b):
        expected = (1 - NU) / E * c * (a ** 2 + b ** 2) * r + (1 + NU) / E * c * a ** 2 * b ** 2 / r \
            - (1 - NU ** 2) / (8 * E) * RHO * omega ** 2 * r ** 3
        assert radial_displacement(folder, r).mean() == pytest.approx(expected, rel=1e-4)


def test_free_ring_bending_modes(runs):
    f = frequencies(runs["modal_ring"][0])
    # Each bending shape comes as a pair (sine and cosine); quadratic elements, 144 around.
    assert f == pytest.approx([thin_ring_frequency(2)] * 2 + [thin_ring_frequency(3)] * 2, rel=1e-3)


def test_quarter_sector_keeps_the_ring_modes_it_can_carry(runs):
    f = frequencies(runs["modal_ring_sector"][0])
    # No tangential motion at 0 and 90 deg: one shape of each n = 2, 4, ... pair.
    assert f == pytest.approx([thin_ring_frequency(2), thin_ring_frequency(4)], rel=1e-3)


def test_contact_forces_carry_the_load(runs):
    states = rows(runs["contact_block"][0] / "contact_state.csv")
    assert len(states) == 9 and all(s["active"] == "1" for s in states)
    load, k = 1.0e4, 1e10
    assert sum(float(s["fz"]) for s in states) == pytest.approx(load, rel=1e-9)
    # Each slave spring carries k times its penetration.
    assert np.mean([float(s["penetration"]) for s in states]) == pytest.approx(load / (k * len(states)), rel=1e-9)


def test_port_and_resistance_in_series(runs):
    folder = runs["thermal_network_port"][0]
    area, length, k, h, r = 0.02 * 0.02, 0.05, 20.0, 500.0, 5.0
    q = (100.0 - 20.0) / (length / (k * area) + 1 / (h * area) + r)
    [balance] = rows(folder / "thermal_global_heat_balance.csv")
    # A linear profile: exact on linear elements, to solver tolerance.
    assert float(balance["femh_outflow_heat"]) == pytest.approx(q, rel=1e-9)
    nodes = {n["node_name"]: float(n["temperature"]) for n in rows(folder / "thermal_network_nodes.csv")}
    assert nodes["wall"] == pytest.approx(20.0 + q * r, rel=1e-9)
    # The same heat comes in at the fixed end and leaves through the port's faces.
    groups = {int(g["boundary_group_id"]): float(g["total_heat_out"])
              for g in rows(folder / "boundary_heat_flux_by_group.csv")}
    assert groups[11] == pytest.approx(-q, rel=1e-9)
    assert groups[12] == pytest.approx(q, rel=1e-9)


def test_heat_crosses_interface_and_gap_by_the_series_law(runs):
    folder = runs["thermal_gap_interface"][0]
    sweep, length = math.pi / 4, 0.04

    def wall(ri, ro, k):
        return math.log(ro / ri) / (sweep * k * length)

    resistance = (wall(0.010, 0.020, 40.0) + 2e-4 / (sweep * 0.020 * length) + wall(0.020, 0.040, 25.0)
                  + 1 / (100.0 * sweep * 0.040 * length) + wall(0.041, 0.060, 25.0) + 1 / (200.0 * sweep * 0.060 * length))
    q = (100.0 - 20.0) / resistance
    [gap] = rows(folder / "thermal_gap_coupling_flow_summary.csv")
    [fit] = rows(folder / "thermal_interface_resistance_flow_summary.csv")
    # 8 flat facets over 45 deg and 3 linear layers per part: a few 1e-4.
    assert float(gap["total_heat_source_to_target"]) == pytest.approx(q, rel=2e-3)
    assert float(fit["total_heat_side_a_to_side_b"]) == pytest.approx(q, rel=2e-3)


def test_ring_resonance_radiates_the_hand_value(runs):
    folder = runs["vibration_sound"][0]
    n, radius, h, depth, zeta = 3, 0.1, 0.002, 0.01, 0.02
    omega_n = 2 * math.pi * thin_ring_frequency(n)
    # Inextensional n = 3 shape: radial cos(3t), tangential sin(3t)/3.
    modal_mass = RHO * h * depth * radius * math.pi * (1 + 1 / n ** 2)
    modal_force = 0.01 * 288 / 2  # 288 outer nodes, 0.01 cos(3t) N each
    outer = radius + h / 2
    spectrum = {(float(r["frequency_hz"]), int(r["order"])): r
                for r in rows(folder / "motor_nvh_acoustic_order_contributions.csv")}
    summary = {float(r["frequency_hz"]): r for r in rows(folder / "motor_nvh_acoustic_radiation_summary.csv")}
    for f in (200.0, 361.0, 600.0):
        omega = 2 * math.pi * f
        velocity = omega * modal_force / (modal_mass * abs(omega_n ** 2 - omega ** 2 + 2j * zeta * omega * omega_n))
        # v cos(3t) is two orders, +3 and -3, of amplitude v/2 each.
        assert float(spectrum[f, 3]["velocity_order_abs"]) == pytest.approx(velocity / 2, rel=2e-3)
        kr = omega * outer / 343.0
        sigma = (kr / (n + kr)) ** (2 * n)
        power = 2 * (velocity / 2) ** 2 * 1.2041 * 343.0 * 2 * math.pi * outer * 0.01 * 0.5 * sigma
        assert float(summary[f]["total_index"]) == pytest.approx(power, rel=4e-3)
        assert abs(int(summary[f]["dominant_order"])) == 3


def test_gmsh_bar_film_heat(runs):
    folder = runs["gmsh_route"][0]
    area, length, k, h = 0.02 * 0.02, 0.05, 20.0, 500.0
    q = (100.0 - 20.0) / (length / (k * area) + 1 / (h * area))
    [balance] = rows(folder / "thermal_global_heat_balance.csv")
    # A linear profile is exact on any tetrahedral mesh.
    assert float(balance["robin_outflow_heat"]) == pytest.approx(q, rel=1e-9)
    assert -float(balance["dirichlet_outflow_heat"]) == pytest.approx(q, rel=1e-9)


def documented_names():
    """Every `name` the output reference writes in backticks (file names among them)."""
    import re
    text = (SOURCE / "docs" / "output_reference.md").read_text(encoding="utf-8")
    return set(re.findall(r"`([^`\s]+)`", text))


@pytest.mark.parametrize("name", EXAMPLES + ["thermal_ring"])
def test_every_file_a_run_leaves_is_named_in_the_output_reference(runs, name):
    import fnmatch
    folder, _ = runs[name]
    # What the example ships, not whatever a documented run in the source
    # tree left beside it.
    own = own_files(SOURCE / ("ThermalExample/ring" if name == "thermal_ring" else "examples/" + name))
    names = documented_names()
    left = sorted(p.name for p in folder.iterdir() if p.is_file() and p.name not in own)
    assert ".velostra.lock" in left
    for file in left:
        assert any(fnmatch.fnmatchcase(file, n) for n in names), f"{name}: {file} is not in the output reference"


def test_boundary_faces_are_the_surface_elements_with_blank_separated_nodes(runs):
    folder, _ = runs["thermal_ring"]
    mesh = read_grid(folder / "mesh.vtk")
    ids = array(mesh.GetPointData(), "node_id")
    types = cell_types(mesh)
    cells = [[int(ids[mesh.GetCell(c).GetPointId(k)]) for k in range(mesh.GetCell(c).GetNumberOfPoints())]
             for c in range(mesh.GetNumberOfCells())]
    quads = sorted(tuple(sorted(c)) for c, t in zip(cells, types) if t == 9)
    # The outer faces of the hexahedra, found independently: faces met once.
    seen = {}
    for cell, t in zip(cells, types):
        if t != 12:
            continue
        for f in ((0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)):
            key = tuple(sorted(cell[i] for i in f))
            seen[key] = seen.get(key, 0) + 1
    outer = {key for key, count in seen.items() if count == 1}
    faces = rows(folder / "boundary_faces.csv")
    listed = sorted(tuple(sorted(int(v) for v in r["node_ids"].split(" "))) for r in faces)
    assert listed == quads
    assert set(listed) <= outer and len(listed) < len(outer)
    assert (len(listed), len(outer)) == (384, 960)
    polydata = read_polydata(folder / "boundary_faces.vtk")
    assert polydata.GetNumberOfCells() == len(faces)
    assert list(array(polydata.GetCellData(), "face_id")) == [int(r["face_id"]) for r in faces]


@pytest.mark.parametrize("name", ["structural_lame_ring", "structural_plane_disk", "contact_block"])
def test_load_balance_counts_every_held_component_in_fx(runs, name):
    import json
    folder, _ = runs[name]
    doc = json.loads((folder / "input.json").read_text())
    held = {}
    for c in doc["13_Boundary_Conditions"]["STRUCTURAL_DISPLACEMENT_BC"]:
        held[c["NODE_ID"]] = sum(1 for axis in ("FIX_UX", "FIX_UY", "FIX_UZ") if c.get(axis, 0))
    with open(folder / "structural_load_balance.csv", newline="") as f:
        last = list(csv.reader(f))[-1]
    assert last[0] == "fixed_dof_count"
    assert (int(last[1]), int(last[2]), int(last[3])) == (sum(held.values()), 0, 0)
