"""A detected cyclic sector stands for one of S equal sectors: its S copies
must tile the circle exactly once (S x angle = 360 deg within the
detection's ANGLE_TOLERANCE_DEG). A 70 degree sector (360/70 = 5.14) is
refused right after the detection, naming the angle, 360/angle and the
switch, so no full-circle expansion and no vibration chain is written from
it; a 72 degree sector runs, its five copies filling the circle with one ray
of nodes every degree and its cos(5 theta) forcing coming out as order 5."""
import json
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
import structural_models as sm  # noqa: E402
import test_sector_vibration_chain as chain  # noqa: E402
from vtk_grid import points, read_grid  # noqa: E402


def refusal(sector, tolerance=0.1):
    copies = int(360.0 / sector + 0.5)
    off = sector - 360.0 / copies
    side = "beyond" if off > 0 else "short of"
    return ("STRUCTURAL_CYCLIC_SECTOR_BC is on, but the detected sector (theta from 0.000000 deg to %.6f deg, "
            "sector=%.6f deg) does not divide the circle: its cut at theta_max lies %.9g deg %s theta_min + 360/%d = "
            "%.6f deg, where %d copies of it would tile the circle, so they would end %.9g deg %s 360 deg, beyond "
            "ANGLE_TOLERANCE_DEG (%g deg); its copies would overlap or leave a gap and its cut faces are no cyclic "
            "symmetry of a machine: place that cut at %.6f deg, model a sector of 360/N deg or turn the switch off"
            % (sector, sector, abs(off), side, copies, 360.0 / copies, copies, abs(copies * off), side, tolerance,
               360.0 / copies))


# (sector angle, cyclic settings, the refusal or None). Five copies of
# 72.01 deg end 0.05 deg past 360, within the default 0.1 deg; of 72.05
# deg 0.25 deg past it.
CASES = [
    (70.0, {}, refusal(70.0)),
    (72.0, {}, None),
    (72.01, {}, None),
    (72.05, {}, refusal(72.05)),
    (72.05, {"ANGLE_TOLERANCE_DEG": 0.3}, None),
    (200.0, {}, refusal(200.0)),  # two copies would overlap by 40 deg
    # A cut 1e-6 rad off: twelve copies end 12e-6 rad past 360 deg, beyond 1e-4 deg.
    (30.0 + 1e-6 * 180.0 / 3.141592653589793, {"ANGLE_TOLERANCE_DEG": 1e-4},
     refusal(30.0 + 1e-6 * 180.0 / 3.141592653589793, 1e-4)),
]


@pytest.mark.parametrize("sector,cyclic,reason", CASES)
def test_a_sector_that_does_not_divide_the_circle_is_refused(tmp_path, sector, cyclic, reason):
    orders = {"EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": sector}
    chain.quarter_ring_chain(tmp_path, orders, cyclic, sweep_deg=sector, order=5)
    # An earlier run's expansion must not pass for this one's.
    stale = ["modal_cyclic_full_expansion.csv", "modal_modes_cyclic_full.vtk",
             "motor_nvh_circumferential_order_summary.csv"]
    for name in stale:
        (tmp_path / name).write_text("old\n")
    done = chain.run_main(tmp_path)
    check = (tmp_path / "check").read_text()
    if reason is None:
        assert done.returncode == 0, done.stderr
        rows = sm.read_csv(tmp_path / "modal_cyclic_full_expansion.csv")
        assert {int(r["sector_count"]) for r in rows} == {5}
        if sector == 72.0:
            # Five copies of 72 half-steps of nodes: a ray every degree.
            xyz = points(read_grid(tmp_path / "modal_modes_cyclic_full.vtk"))
            rays = np.unique(np.round(np.degrees(np.arctan2(xyz[:, 1], xyz[:, 0])) % 360.0, 6) % 360.0)
            assert len(rays) == 5 * 72
            assert np.ptp(np.diff(rays)) < 1e-5
        orders = sm.read_csv(tmp_path / "motor_nvh_circumferential_order_summary.csv")
        assert [(float(r["frequency_hz"]), abs(int(r["dominant_order"]))) for r in orders] == [(chain.FREQUENCY, 5)]
        return
    assert done.returncode == 255, done.stderr
    assert done.stderr.strip().splitlines()[-1].endswith(reason)
    if sector < 31:
        # The cut is named with how far it lies off, not as a wrong angle.
        assert ("its cut at theta_max lies 5.72957795e-05 deg beyond theta_min + 360/12 = 30.000000 deg, where 12 "
                "copies of it would tile the circle, so they would end 0.000687549354 deg beyond 360 deg") in reason
    assert reason in check
    assert "detected theta_min=" in check  # refused after the detection, before the system build
    for name in stale + ["system_matrices", "modal_frequencies.csv"]:
        assert not (tmp_path / name).exists(), name
    code = "import json, Velostra; print(json.dumps(Velostra.run_file(%r)))" % str(tmp_path / "input.json")
    record = json.loads(subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300,
                                       env=os.environ).stdout.strip().splitlines()[-1])
    assert record["success"] is False
    assert record["message"] == reason
