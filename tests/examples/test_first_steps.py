"""What the examples' notes and the input reference tell a new user, done as
they say: the VTK snippet reads the nodal temperatures, the skeleton with
its sources runs the ring, a force file's block numbers become frequencies
through FREQUENCY_SCALE and FREQUENCY_OFFSET, run_file takes a relative
input path in its run directory, and 4-node quadrilaterals are stiff in
bending where second order is not."""
import csv
import json
import math
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example, own_files  # noqa: E402

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
MAIN = os.environ["VELOSTRA_MAIN"]
RING_INPUT = "input_sample_3D_ring.json"


def run_main(directory, name):
    return subprocess.run([MAIN, name, str(directory)], cwd=directory, capture_output=True, text=True, timeout=300)


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def annulus_film_heat():
    """Heat through the ring's film, by the closed form of the example's README:
    a hollow cylinder r 50 to 80 mm, 40 mm high, k 25, q 2e5 W/m³, bore at 40,
    film h 50 to 20 at the outside."""
    a, b, height, k, q, h, t_bore, t_inf = 0.05, 0.08, 0.04, 25.0, 2e5, 50.0, 40.0, 20.0
    # T(r) = -q r²/(4k) + C ln r + D; T(a) = t_bore; -k T'(b) = h (T(b) - t_inf).
    def temperature(c):
        d = t_bore + q * a * a / (4 * k) - c * math.log(a)
        return -q * b * b / (4 * k) + c * math.log(b) + d
    def film_minus_conduction(c):
        return h * (temperature(c) - t_inf) + k * (-q * b / (2 * k) + c / b)
    c0, c1 = 0.0, 1.0
    f0, f1 = film_minus_conduction(c0), film_minus_conduction(c1)
    c = c0 - f0 * (c1 - c0) / (f1 - f0)  # linear in c
    return h * (temperature(c) - t_inf) * 2 * math.pi * b * height


def test_the_vtk_snippet_reads_the_nodal_temperatures(tmp_path):
    root = tmp_path / "repo"
    copy_example(root / "ThermalExample" / "ring", SOURCE / "ThermalExample" / "ring")
    assert run_main(root / "ThermalExample" / "ring", RING_INPUT).returncode == 0
    text = (SOURCE / "examples" / "README.md").read_text(encoding="utf-8")
    block = re.search(r"\n((?:      .*\n|\n)+)", text[text.index("The nodal temperatures"):]).group(1)
    snippet = "\n".join(line[6:] for line in block.splitlines())
    assert "vtkUnstructuredGridReader" in snippet
    result = subprocess.run(["/usr/bin/python3", "-c", snippet], cwd=root, capture_output=True, text=True,
                            timeout=120)
    assert result.returncode == 0, result.stderr
    count, least, greatest = result.stdout.split()
    mesh = (root / "ThermalExample" / "ring" / "ring.orm").read_text().splitlines()
    nodes = next(i for i, line in enumerate(mesh) if line.strip() == "-1") - 1  # the GRID section's lines
    assert int(count) == nodes
    assert float(least) == pytest.approx(40.0, abs=1e-9)  # the bore is held at 40 °C
    assert 40.0 < float(greatest) < 100.0


def test_the_skeleton_with_its_sources_runs_the_ring(tmp_path):
    text = (SOURCE / "docs" / "input_reference.md").read_text(encoding="utf-8")
    part = text[text.index("## Document skeleton"):]
    blocks = re.findall(r"```json\n(.*?)```", part, re.S)[:2]
    document = json.loads(blocks[0])
    document.update(json.loads("{" + blocks[1] + "}"))
    shutil.copy(SOURCE / "ThermalExample" / "ring" / "ring.orm", tmp_path / "ring.orm")
    (tmp_path / "in.json").write_text(json.dumps(document))
    result = run_main(tmp_path, "in.json")
    assert result.returncode == 0, result.stderr
    balance = rows(tmp_path / "thermal_global_heat_balance.csv")[0]
    assert float(balance["robin_outflow_heat"]) == pytest.approx(annulus_film_heat(), rel=5e-3)


def scaled_force_file(source, destination, frequency_of_step):
    """The force file with each block step number f replaced by the n with
    frequency_of_step(n) = f."""
    lines = []
    for line in source.read_text().splitlines():
        match = re.fullmatch(r"STRE (\d+)", line)
        if match:
            line = "STRE %d" % frequency_of_step(int(match.group(1)))
        lines.append(line)
    destination.write_text("\n".join(lines) + "\n")


def test_a_force_blocks_frequency_is_its_step_times_the_scale_plus_the_offset(tmp_path):
    example = SOURCE / "examples" / "vibration_sound"
    given, scaled = tmp_path / "given", tmp_path / "scaled"
    for folder in (given, scaled):
        shutil.copytree(example, folder, ignore=lambda d, names: [n for n in names if n not in own_files(example)])
    # 200, 361 and 600 Hz as steps 300, 622 and 1100 at 0.5 Hz a step from 50 Hz.
    scaled_force_file(example / "forces.orm", scaled / "forces.orm", lambda f: 2 * (f - 50))
    document = json.loads((example / "input.json").read_text())
    response = document["13_Boundary_Conditions"]["MOTOR_NVH_FREQUENCY_RESPONSE"]
    response.update({"FREQUENCY_SCALE": 0.5, "FREQUENCY_OFFSET": 50})
    (scaled / "input.json").write_text(json.dumps(document))
    for folder in (given, scaled):
        result = run_main(folder, "input.json")
        assert result.returncode == 0, result.stderr
    name = "motor_nvh_acoustic_radiation_summary.csv"
    first, second = rows(given / name), rows(scaled / name)
    assert [float(r["frequency_hz"]) for r in second] == pytest.approx([200.0, 361.0, 600.0])
    assert [float(r["total_index"]) for r in second] == pytest.approx([float(r["total_index"]) for r in first],
                                                                       rel=1e-9)


def test_run_file_takes_a_relative_input_path_in_its_run_directory(tmp_path, monkeypatch):
    import Velostra
    run = tmp_path / "run"
    copy_example(run, SOURCE / "ThermalExample" / "ring")
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    monkeypatch.chdir(elsewhere)
    record = Velostra.run_file(RING_INPUT, str(run))
    assert record["success"] is True, record["message"]
    assert Path(record["input_json_path"]) == run / RING_INPUT
    assert (run / "thermal_result.vtk").is_file()
    assert not any(elsewhere.iterdir())


def thin_ring_f2(radius=0.1, h=0.002, young=210e9, density=7850.0):
    """The n = 2 in-plane bending frequency of a thin free ring."""
    n = 2
    return n * (n * n - 1) / math.sqrt(n * n + 1) * math.sqrt(young * h * h / 12 / (density * radius ** 4)) / (
        2 * math.pi)


def test_four_node_quadrilaterals_are_stiff_in_bending_and_second_order_mends_it(tmp_path):
    """The modal ring as 2 x 240 4-node quadrilaterals: its n = 2 mode lies
    30 % high; with ELEMENT_ORDER 2 it meets the thin-ring value."""
    sys.path.insert(0, str(SOURCE / "examples"))
    from ormel_mesh import Grid, write_ormel
    radius, h, across, around = 0.1, 0.002, 2, 240

    def place(i, j, k):
        r, t = radius - h / 2 + h * i / across, 2 * math.pi * j / around
        return (r * math.cos(t), r * math.sin(t), 0.0)

    grid = Grid(place, wrap_j=around)
    quads = [(204, 1, [grid.node(i, j), grid.node(i + 1, j), grid.node(i + 1, j + 1), grid.node(i, j + 1)])
             for j in range(around) for i in range(across)]
    document = json.loads((SOURCE / "examples" / "modal_ring" / "input.json").read_text())
    document["10_1_Input_Files"]["MESH_FILE"] = "ring4.orm"
    found = {}
    for order in (1, 2):
        folder = tmp_path / str(order)
        folder.mkdir()
        write_ormel(folder / "ring4.orm", grid.nodes, quads)
        document["6_Gaussian_Integral_Point"] = {"ELEMENT_ORDER": order}
        (folder / "input.json").write_text(json.dumps(document))
        result = run_main(folder, "input.json")
        assert result.returncode == 0, result.stderr
        found[order] = float(rows(folder / "modal_frequencies.csv")[0]["frequency_hz"])
    assert found[1] == pytest.approx(165.50, abs=0.01)
    assert found[1] / thin_ring_f2() == pytest.approx(1.30, abs=0.01)
    assert found[2] == pytest.approx(thin_ring_f2(), rel=1e-3)
