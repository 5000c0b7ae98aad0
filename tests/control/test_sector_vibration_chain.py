"""The vibration chain on the modes of a cyclic sector, through `main` and
the module: the order analysis reads its outer velocity as the whole
circle, so on a quarter ring without EXPAND_TO_FULL_CIRCLE the run is
refused, naming the switch, before it removes anything; with the sector
copied around the circle the ring's n = 2 forcing comes out as order 2.
The copies are turned by SOURCE_ANGLE_DEG: one that is not the detected
sector's angle would not tile the circle once, and the run ends right after
the detection, naming both angles."""
import json
import math
import os
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "examples"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
from ormel_mesh import quadratic_annulus, write_ormel  # noqa: E402
import structural_models as sm  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
R, H = 0.1, 0.002
FREQUENCY = 127  # near the ring's n = 2 bending mode
REASON = ("MOTOR_NVH_CIRCUMFERENTIAL_FFT needs EXPAND_TO_FULL_CIRCLE 1 (and SOURCE_ANGLE_DEG the sector's angle) "
          "on the modes of a cyclic sector (STRUCTURAL_CYCLIC_SECTOR_BC on): without it the order analysis takes "
          "the sector for the whole circle")


def quarter_ring_chain(directory, orders, cyclic=None, sweep_deg=90, order=2):
    """A quarter (or a sector of sweep_deg) of a thin ring held tangentially
    on its cut faces, a radial force cos(order theta) on its outer edge, the
    chain up to the orders."""
    g, elements = quadratic_annulus(R - H / 2, R + H / 2, 1, 36, math.radians(sweep_deg))
    write_ormel(directory / "sector.orm", g.nodes, elements)
    lines = ["STEP", "1 1 %d" % FREQUENCY, "STRE %d" % FREQUENCY]
    for nid in sorted(nid for (i, j, k), nid in g.ids.items() if i == 2):
        x, y, _ = g.nodes[nid]
        t = math.atan2(y, x)
        lines.append("%d %.17e %.17e 0" % (nid, 0.01 * math.cos(order * t) * math.cos(t),
                                          0.01 * math.cos(order * t) * math.sin(t)))
    (directory / "forces.orm").write_text("\n".join(lines + ["      -1"]) + "\n")
    doc = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 0},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": "STRUCTURAL"},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "ORMEL", "MESH_FILE": "sector.orm"},
        "13_Boundary_Conditions": {
            "STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01},
            "STRUCTURAL_CYCLIC_SECTOR_BC": dict({"ENABLED": 1, "AUTO_DETECT": 1}, **(cyclic or {})),
            "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 3, "SOLVER": "SPARSE"},
            "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": "forces.orm"},
            "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": 0.02},
            "MOTOR_NVH_OUTER_VELOCITY": {"ENABLED": 1},
            "MOTOR_NVH_CIRCUMFERENTIAL_FFT": dict({"ENABLED": 1, "NUM_ANGLE_SAMPLES": 144, "MAX_ORDER": 12},
                                                  **orders),
        },
        "16_Material_Properties": {"16_1_3D_Element_Properties": [
            {"MAT_ID": 1, "ElasticProperty": {"E": 210e9, "nu": 0.3, "rho": 7850.0}}]},
    }
    (directory / "input.json").write_text(json.dumps(doc, indent=1))


def contents(directory):
    """Every regular file but the logs and the run lock, with its bytes."""
    return {p.name: p.read_bytes() for p in directory.iterdir()
            if p.is_file() and p.name not in ("check", "output", ".velostra.lock")}


def run_main(directory):
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)


def test_orders_of_an_unexpanded_sector_are_refused_before_anything_is_removed(tmp_path):
    quarter_ring_chain(tmp_path, {})
    # Files of an earlier run stay as they were.
    for name in ("modal_frequencies.csv", "motor_nvh_circumferential_orders.csv", "mesh.vtk"):
        (tmp_path / name).write_text("old\n")
    before = contents(tmp_path)
    done = run_main(tmp_path)
    assert done.returncode == 255, done.stderr
    assert done.stderr.strip().splitlines()[-1].endswith(REASON)
    assert REASON in (tmp_path / "check").read_text()
    assert contents(tmp_path) == before
    code = "import json, Velostra; print(json.dumps(Velostra.run_file(%r)))" % str(tmp_path / "input.json")
    record = json.loads(subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300,
                                       env=os.environ).stdout.strip().splitlines()[-1])
    assert record["success"] is False
    assert record["message"] == REASON
    assert contents(tmp_path) == before


def test_an_expanded_sector_gives_the_order_of_its_forcing(tmp_path):
    # cos(2 theta) changes sign from one quarter to the next.
    quarter_ring_chain(tmp_path, {"EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": 90, "EXPANSION_SIGN": -1})
    done = run_main(tmp_path)
    assert done.returncode == 0, done.stderr
    rows = sm.read_csv(tmp_path / "motor_nvh_circumferential_order_summary.csv")
    assert [(float(r["frequency_hz"]), abs(int(r["dominant_order"]))) for r in rows] == [(FREQUENCY, 2)]


def mismatch(source, copies=4, sector=90):
    return ("MOTOR_NVH_CIRCUMFERENTIAL_FFT: SOURCE_ANGLE_DEG %s differs from the angle of the detected cyclic sector, "
            "%s deg (STRUCTURAL_CYCLIC_SECTOR_BC): with EXPAND_TO_FULL_CIRCLE 1 the sector's copies, turned by "
            "SOURCE_ANGLE_DEG, would not tile the circle once as its %d copies turned by %s deg do"
            % (source, sector, copies, sector))


# Four copies of the quarter close the circle: SOURCE_ANGLE_DEG may differ
# from 90 only so far that the fourth copy ends within the detection's
# ANGLE_TOLERANCE_DEG (0.1 unless given) of 360.
@pytest.mark.parametrize("orders,cyclic,reason", [
    ({"SOURCE_ANGLE_DEG": 90}, {}, None),
    ({"SOURCE_ANGLE_DEG": 90.02}, {}, None),  # 4 x 0.02 = 0.08 deg
    ({"SOURCE_ANGLE_DEG": 90.05}, {}, mismatch("90.05")),  # 4 x 0.05 = 0.2 deg
    ({"SOURCE_ANGLE_DEG": 90.05}, {"ANGLE_TOLERANCE_DEG": 0.25}, None),
    ({"SOURCE_ANGLE_DEG": 45}, {}, mismatch(45)),  # eight copies: each place twice
    ({"SOURCE_ANGLE_DEG": 120}, {}, mismatch(120)),  # three copies leave a quarter out
    ({}, {}, mismatch(180)),  # the key's default
])
def test_orders_of_a_sector_copied_by_another_angle_are_refused(tmp_path, orders, cyclic, reason):
    quarter_ring_chain(tmp_path, dict({"EXPAND_TO_FULL_CIRCLE": 1, "EXPANSION_SIGN": -1}, **orders), cyclic)
    done = run_main(tmp_path)
    if reason is None:
        assert done.returncode == 0, done.stderr
        rows = sm.read_csv(tmp_path / "motor_nvh_circumferential_order_summary.csv")
        assert [(float(r["frequency_hz"]), abs(int(r["dominant_order"]))) for r in rows] == [(FREQUENCY, 2)]
        return
    assert done.returncode == 255, done.stderr
    assert done.stderr.strip().splitlines()[-1].endswith(reason)
    check = (tmp_path / "check").read_text()
    assert reason in check
    assert "detected theta_min=" in check  # refused after the detection, before the system build and the solve
    for name in ("system_matrices", "modal_frequencies.csv", "motor_nvh_circumferential_orders.csv"):
        assert not (tmp_path / name).exists()
    code = "import json, Velostra; print(json.dumps(Velostra.run_file(%r)))" % str(tmp_path / "input.json")
    record = json.loads(subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300,
                                       env=os.environ).stdout.strip().splitlines()[-1])
    assert record["success"] is False
    assert record["message"] == reason
