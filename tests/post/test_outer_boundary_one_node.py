"""The outer boundary is the outer circle about the outer velocity's
CENTER. A quarter ring about (0.3, -0.2), detected about that AXIS_POINT
but with CENTER left at (0, 0), has one node farthest from the origin: a
boundary of no length. Its outputs are kept (weight 0, integral and rms 0)
with a warning naming CENTER and the sector's AXIS_POINT; the radiation
does not turn it into sound power but is refused, naming CENTER. With
CENTER on the axis the whole arc is the boundary and the chain runs."""
import json
import math
import os
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "examples"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from ormel_mesh import quadratic_annulus, write_ormel  # noqa: E402
import structural_models as sm  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
R, H, AXIS = 0.1, 0.002, (0.3, -0.2)
FREQUENCY = 127


def chain(directory, center, radiation, radiation_outer=None, source_angle=90):
    g, elements = quadratic_annulus(R - H / 2, R + H / 2, 1, 36, math.pi / 2)
    nodes = {nid: (x + AXIS[0], y + AXIS[1], z) for nid, (x, y, z) in g.nodes.items()}
    write_ormel(directory / "sector.orm", nodes, elements)
    lines = ["STEP", "1 1 %d" % FREQUENCY, "STRE %d" % FREQUENCY]
    for nid in sorted(nid for (i, j, k), nid in g.ids.items() if i == 2):
        x, y, _ = g.nodes[nid]
        t = math.atan2(y, x)
        lines.append("%d %.17e %.17e 0" % (nid, 0.01 * math.cos(2 * t) * math.cos(t), 0.01 * math.cos(2 * t) * math.sin(t)))
    (directory / "forces.orm").write_text("\n".join(lines + ["      -1"]) + "\n")
    outer = {"ENABLED": 1}
    if center is not None:
        outer["CENTER"] = list(center)
    blocks = {
        "STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01},
        "STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AXIS_POINT": list(AXIS)},
        "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 3, "SOLVER": "SPARSE"},
        "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": "forces.orm"},
        "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": 0.02},
        "MOTOR_NVH_OUTER_VELOCITY": outer,
    }
    if radiation:
        blocks["MOTOR_NVH_CIRCUMFERENTIAL_FFT"] = {"ENABLED": 1, "EXPAND_TO_FULL_CIRCLE": 1,
                                                   "SOURCE_ANGLE_DEG": source_angle, "NUM_ANGLE_SAMPLES": 144,
                                                   "MAX_ORDER": 12}
        blocks["MOTOR_NVH_ACOUSTIC_RADIATION"] = {"ENABLED": 1}
        if radiation_outer is not None:
            blocks["MOTOR_NVH_ACOUSTIC_RADIATION"]["OUTER_VELOCITY_FILE"] = radiation_outer
    (directory / "input.json").write_text(json.dumps(sm.solve_document("sector.orm", blocks), indent=1))
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300), g


def farthest_from_origin(g):
    return max(g.nodes, key=lambda n: math.hypot(g.nodes[n][0] + AXIS[0], g.nodes[n][1] + AXIS[1]))


def test_one_outer_node_keeps_its_outputs_with_a_warning_naming_center(tmp_path):
    done, g = chain(tmp_path, None, radiation=False)
    assert done.returncode == 0, done.stderr
    node = farthest_from_origin(g)
    x, y, _ = g.nodes[node]
    warning = ("MOTOR_NVH_OUTER_VELOCITY: the outer boundary about CENTER (0, 0) is one node, node %d at radius %.15g: "
               "it has no length, so its total_weight, integral_vn2_ds and rms_vn_abs are 0; give CENTER the point "
               "of the machine's axis (the cyclic sector was detected about AXIS_POINT (0.3, -0.2))"
               % (node, math.hypot(x + AXIS[0], y + AXIS[1])))
    assert warning in done.stderr
    assert warning in (tmp_path / "check").read_text()
    rows = sm.read_csv(tmp_path / "motor_nvh_outer_velocity_summary.csv")
    assert [(int(r["num_outer_nodes"]), float(r["total_weight"]), float(r["integral_vn2_ds"]), float(r["rms_vn_abs"]))
            for r in rows] == [(1, 0.0, 0.0, 0.0)]
    assert float(rows[0]["max_vn_abs"]) > 0.0
    assert [int(r["node_id"]) for r in sm.read_csv(tmp_path / "motor_nvh_outer_velocity.csv")] == [node]


# The radiation takes its radius from the outer velocity or from the
# expanded one: the copies of one place around the circle are no more a
# boundary of length than the place itself.
@pytest.mark.parametrize("center,outer", [(None, "motor_nvh_outer_velocity.csv"), (AXIS, None),
                                          (None, "motor_nvh_outer_velocity_expanded.csv")])
def test_the_radiation_refuses_a_boundary_of_no_length(tmp_path, center, outer):
    done, g = chain(tmp_path, center, radiation=True, radiation_outer=outer)
    if center is not None:
        # About the axis the boundary is the quarter's arc: 73 nodes of 36 quadratic edges.
        assert done.returncode == 0, done.stderr
        rows = sm.read_csv(tmp_path / "motor_nvh_outer_velocity_summary.csv")
        assert int(rows[0]["num_outer_nodes"]) == 73
        assert float(rows[0]["total_weight"]) == pytest.approx(2 * math.pi * (R + H / 2), rel=1e-9)
        assert float(sm.read_csv(tmp_path / "motor_nvh_acoustic_radiation_summary.csv")[0]["total_index"]) > 0.0
        assert "has no length" not in done.stderr
        return
    assert done.returncode == 255, done.stderr
    x, y, _ = g.nodes[farthest_from_origin(g)]
    reason = ("MOTOR_NVH_ACOUSTIC_RADIATION: the outer boundary in %s is one place, "
              "(%.9g, %.9g), about CENTER (0, 0) of MOTOR_NVH_OUTER_VELOCITY: a boundary of no length radiates no "
              "sound power its velocity could give; give CENTER the point of the machine's axis"
              % (outer, x + AXIS[0], y + AXIS[1]))
    assert done.stderr.strip().splitlines()[-1].endswith(reason)
    assert reason in (tmp_path / "check").read_text()
    assert not (tmp_path / "motor_nvh_acoustic_radiation_summary.csv").exists()
