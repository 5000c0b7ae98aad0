"""A chain started at the order analysis on the outer velocity of a cyclic
sector's modes copies it around the circle by the sector those modes stood
for, recorded with the tables in vibration_fingerprint: SOURCE_ANGLE_DEG is
checked against it as in the whole run, with or without preprocessing, and
the sector's own angle gives the whole run's sound power."""
import json
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from test_outer_boundary_one_node import AXIS, MAIN, chain  # noqa: E402

EARLIER = ["STRUCTURAL_MODAL", "MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY"]


def radiation(directory):
    return [(float(r["frequency_hz"]), float(r["total_index"]))
            for r in sm.read_csv(directory / "motor_nvh_acoustic_radiation_summary.csv")]


@pytest.fixture(scope="module")
def whole(tmp_path_factory):
    directory = tmp_path_factory.mktemp("sector")
    done, _ = chain(directory, AXIS, radiation=True)
    assert done.returncode == 0, done.stderr
    return directory, radiation(directory)


def later_start(directory, angle, preprocessing):
    doc = json.loads((directory / "input.json").read_text())
    blocks = doc["13_Boundary_Conditions"]
    for link in EARLIER:
        blocks[link]["ENABLED"] = 0
    blocks["MOTOR_NVH_CIRCUMFERENTIAL_FFT"]["SOURCE_ANGLE_DEG"] = angle
    doc["1_Execution_Control"].update(PRE_PROCESSING=preprocessing, MAKE_SYSTEM_MATRICES=0)
    return sm.run_main(directory, doc, expect_success=False)


def test_the_tables_record_the_sector_that_shaped_them(whole):
    directory, _ = whole
    lines = (directory / "vibration_fingerprint").read_text().splitlines()
    recorded = [line.split(" ", 2)[2] for line in lines if line.startswith("setting cyclic_sector ")]
    assert len(recorded) == 1
    sector, axis = recorded[0].split(";")
    assert sector.startswith("SECTOR_DEG=") and float(sector[len("SECTOR_DEG="):]) == pytest.approx(90, abs=1e-9)
    assert axis == "AXIS_POINT=0.3,-0.2"


@pytest.mark.parametrize("preprocessing", [0, 1])
@pytest.mark.parametrize("angle", [45, 180, 30])
def test_a_later_start_refuses_an_angle_other_than_the_recorded_sector(whole, angle, preprocessing):
    directory, _ = whole
    done = later_start(directory, angle, preprocessing)
    assert done.returncode != 0
    last = done.stderr.strip().splitlines()[-1]
    assert ("MOTOR_NVH_CIRCUMFERENTIAL_FFT: SOURCE_ANGLE_DEG %d differs from the angle of the cyclic sector about "
            "AXIS_POINT (0.3,-0.2) whose modes made the tables on disk (recorded in vibration_fingerprint), " % angle
            ) in last
    assert ("with EXPAND_TO_FULL_CIRCLE 1 the sector's copies, turned by SOURCE_ANGLE_DEG, would not tile the circle "
            "once as its 4 copies turned by ") in last
    # Refused before it removed anything: the whole run's results stay.
    assert (directory / "motor_nvh_acoustic_radiation_summary.csv").exists()


def test_a_later_start_at_the_sector_angle_gives_the_whole_runs_sound_power(whole):
    directory, powers = whole
    done = later_start(directory, 90, 0)
    assert done.returncode == 0, done.stderr
    got = radiation(directory)
    assert [f for f, _ in got] == [f for f, _ in powers]
    for (_, a), (_, b) in zip(got, powers):
        assert a == pytest.approx(b, rel=1e-12)
