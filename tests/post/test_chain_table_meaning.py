"""What a link needs to know about a table it reads comes from the table, or
from the settings recorded with it, in a whole run and in a later start
alike: the radiation turns orders of displacement into velocity by their
quantity column (against the velocity run); a response to the force
harmonics of TIME_FFT runs at the frequencies of their time column or is
refused naming the keys that put it elsewhere (against the harmonics of a
closed-form load); and a standing wave is reported at its positive order
however little the ring is damped."""
import json
import math
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
EXAMPLE = SOURCE / "examples" / "vibration_sound"
MAIN = os.environ["VELOSTRA_MAIN"]
sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402

LINKS = ["MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY",
         "MOTOR_NVH_CIRCUMFERENTIAL_FFT"]


def example_document():
    return json.loads((EXAMPLE / "input.json").read_text())


def run(directory, doc):
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)


def copy_example(directory):
    shutil.copytree(EXAMPLE, directory)
    return directory


def radiation(directory):
    return [(float(r["frequency_hz"]), float(r["total_index"]))
            for r in sm.read_csv(directory / "motor_nvh_acoustic_radiation_summary.csv")]


@pytest.fixture(scope="module")
def velocity_run(tmp_path_factory):
    directory = copy_example(tmp_path_factory.mktemp("velocity") / "run")
    done = run(directory, example_document())
    assert done.returncode == 0, done.stderr
    return radiation(directory)


def same_powers(got, expected):
    assert [f for f, _ in got] == [f for f, _ in expected]
    for (_, a), (_, b) in zip(got, expected):
        assert a == pytest.approx(b, rel=1e-12)


def test_orders_of_displacement_radiate_as_their_velocity_in_a_whole_run(tmp_path, velocity_run):
    doc = example_document()
    doc["13_Boundary_Conditions"]["MOTOR_NVH_CIRCUMFERENTIAL_FFT"]["QUANTITY"] = "UN"
    done = run(copy_example(tmp_path / "run"), doc)
    assert done.returncode == 0, done.stderr
    orders = sm.read_csv(tmp_path / "run" / "motor_nvh_circumferential_orders.csv")
    assert {r["quantity"] for r in orders} == {"un"}
    same_powers(radiation(tmp_path / "run"), velocity_run)
    assert ("MOTOR_NVH_ACOUSTIC_RADIATION: motor_nvh_circumferential_orders.csv holds orders of the normal "
            "displacement (quantity un): each is taken as the velocity i 2 pi f u at its frequency f") in (
        tmp_path / "run" / "check").read_text()


def test_orders_of_displacement_radiate_as_their_velocity_in_a_later_start(tmp_path, velocity_run):
    directory = copy_example(tmp_path / "run")
    doc = example_document()
    blocks = doc["13_Boundary_Conditions"]
    blocks["MOTOR_NVH_CIRCUMFERENTIAL_FFT"]["QUANTITY"] = "UN"
    blocks["MOTOR_NVH_ACOUSTIC_RADIATION"]["ENABLED"] = 0
    done = run(directory, doc)
    assert done.returncode == 0, done.stderr
    assert not (directory / "motor_nvh_acoustic_radiation_summary.csv").exists()
    # The radiation alone, on the displacement orders the first run left.
    blocks["MOTOR_NVH_ACOUSTIC_RADIATION"]["ENABLED"] = 1
    blocks["STRUCTURAL_MODAL"]["ENABLED"] = 0
    for link in LINKS:
        blocks[link]["ENABLED"] = 0
    doc["1_Execution_Control"].update(PRE_PROCESSING=0, MAKE_SYSTEM_MATRICES=0)
    done = run(directory, doc)
    assert done.returncode == 0, done.stderr
    same_powers(radiation(directory), velocity_run)


# Eight time blocks over one period of 1/120 s: a radial cos 3 theta load of
# 0.01 N at the fundamental and 0.005 N at its third harmonic, on a mean of
# 0.002 N (the time mean, harmonic 0).
PERIOD, BLOCKS, MEAN = 1.0 / 120.0, 8, 0.002


def harmonic_forces(directory):
    g_lines = (EXAMPLE / "forces.orm").read_text().splitlines()
    # The outer nodes and their directions, from the example's first block.
    outer = []
    for line in g_lines[3:]:
        if line.strip() == "-1":
            break
        outer.append(int(line.split()[0]))
    nodes = {}
    for line in (EXAMPLE / "ring.orm").read_text().splitlines():
        cells = line.split()
        if len(cells) == 4 and cells[0].isdigit() and int(cells[0]) in outer and int(cells[0]) not in nodes:
            nodes[int(cells[0])] = (float(cells[1]), float(cells[2]))
    lines = []
    for n in range(BLOCKS):
        t = n * PERIOD / BLOCKS
        w = 2 * math.pi / PERIOD
        amplitude = MEAN + 0.01 * math.cos(w * t) + 0.005 * math.cos(3 * w * t)
        lines += ["STEP", "%d 1 %.17e" % (n + 1, t), "STRE %d" % (n + 1)]
        for nid in outer:
            x, y = nodes[nid]
            a = math.atan2(y, x)
            fr = amplitude * math.cos(3 * a)
            lines.append("%d %.17e %.17e 0" % (nid, fr * math.cos(a), fr * math.sin(a)))
        lines.append("      -1")
    (directory / "forces.orm").write_text("\n".join(lines) + "\n")


SPECTRUM = "motor_nvh_nodal_force_fft_reduced_vectors.csv"


def harmonics_document(remove_dc=1, **response):
    doc = example_document()
    blocks = doc["13_Boundary_Conditions"]
    blocks["MOTOR_NVH_NODAL_FORCE"].update(TIME_FFT=1, FFT_REMOVE_DC=remove_dc)
    blocks["MOTOR_NVH_FREQUENCY_RESPONSE"].update(REDUCED_FORCE_FILE=SPECTRUM, **response)
    return doc


@pytest.fixture
def harmonics_run(tmp_path):
    def go(doc):
        directory = tmp_path / "run"
        if not directory.exists():
            copy_example(directory)
            harmonic_forces(directory)
        return directory, run(directory, doc)
    return go


def test_the_force_harmonics_respond_at_the_frequencies_of_their_time_column(harmonics_run):
    for settings in ({"FREQUENCY_SOURCE": "TIME"}, {"FREQUENCY_SCALE": 120.0}):
        directory, done = harmonics_run(harmonics_document(**settings))
        assert done.returncode == 0, done.stderr
        summary = sm.read_csv(directory / "motor_nvh_frequency_response_summary.csv")
        frequencies = [float(r["frequency_hz"]) for r in summary]
        assert frequencies == pytest.approx([120.0, 240.0, 360.0, 480.0], rel=1e-12)
        # The harmonics' amplitudes as the closed form builds them in.
        spectrum = sm.read_csv(directory / SPECTRUM)
        first = max(abs(complex(float(r["value_real"]), float(r["value_imag"])))
                    for r in spectrum if r["block_step_no"] == "1")
        third = max(abs(complex(float(r["value_real"]), float(r["value_imag"])))
                    for r in spectrum if r["block_step_no"] == "3")
        assert (first, third) == (pytest.approx(0.01, rel=1e-9), pytest.approx(0.005, rel=1e-9))


@pytest.mark.parametrize("settings,frequency,source", [
    ({}, 1.0, "BLOCK_STEP_NO (1) x FREQUENCY_SCALE 1 + FREQUENCY_OFFSET 0"),
    ({"FREQUENCY_SOURCE": "STEP_NO"}, 2.0, "STEP_NO (2) x FREQUENCY_SCALE 1 + FREQUENCY_OFFSET 0"),
    ({"FREQUENCY_SOURCE": "TIME", "FREQUENCY_OFFSET": 5.0}, 125.0,
     "TIME (120) x FREQUENCY_SCALE 1 + FREQUENCY_OFFSET 5"),
])
def test_frequencies_other_than_the_harmonics_own_are_refused_naming_the_keys(harmonics_run, settings, frequency,
                                                                                source):
    directory, done = harmonics_run(harmonics_document(**settings))
    reason = ("MOTOR_NVH_FREQUENCY_RESPONSE: REDUCED_FORCE_FILE \"%s\" holds the force harmonics of TIME_FFT, "
              "harmonic 1 at 120 Hz (its time column), but FREQUENCY_SOURCE %s puts it at %.15g Hz; set "
              "FREQUENCY_SOURCE \"TIME\" with FREQUENCY_SCALE 1 and FREQUENCY_OFFSET 0 so that each harmonic "
              "responds at its own frequency" % (SPECTRUM, source, frequency))
    assert done.returncode != 0
    assert reason in done.stderr
    assert reason in (directory / "check").read_text()
    assert not (directory / "motor_nvh_acoustic_radiation_summary.csv").exists()


def test_the_mean_load_is_refused_naming_fft_remove_dc(harmonics_run):
    directory, done = harmonics_run(harmonics_document(remove_dc=0, FREQUENCY_SOURCE="TIME"))
    reason = ("MOTOR_NVH_FREQUENCY_RESPONSE: REDUCED_FORCE_FILE \"%s\" holds harmonic 0 of TIME_FFT (step 1 (sub "
              "step 1, block step 0)), the mean load at 0 Hz: it is no vibration for a mode to respond to; set "
              "FFT_REMOVE_DC 1 of MOTOR_NVH_NODAL_FORCE so that the force harmonics start at harmonic 1" % SPECTRUM)
    assert done.returncode != 0
    assert reason in done.stderr
    assert "FREQUENCY_SCALE" not in done.stderr


def standing_wave_forces(directory, frequencies):
    """A radial 0.01 cos 2 theta N force on the example ring's outer nodes, one
    block per frequency (read from its block step number)."""
    lines = (EXAMPLE / "forces.orm").read_text().splitlines()
    outer = [int(line.split()[0]) for line in lines[3:lines.index("      -1")]]
    nodes = {}
    for line in (EXAMPLE / "ring.orm").read_text().splitlines()[1:]:
        cells = line.split()
        if len(cells) == 4 and int(cells[0]) in outer:
            nodes.setdefault(int(cells[0]), (float(cells[1]), float(cells[2])))
    text = []
    for step, f in enumerate(frequencies, start=1):
        text += ["STEP", "%d 1 %d" % (step, f), "STRE %d" % f]
        for nid in outer:
            x, y = nodes[nid]
            a = math.atan2(y, x)
            fr = 0.01 * math.cos(2 * a)
            text.append("%d %.17e %.17e 0" % (nid, fr * math.cos(a), fr * math.sin(a)))
        text.append("      -1")
    (directory / "forces.orm").write_text("\n".join(text) + "\n")


@pytest.mark.parametrize("zeta", [0.005, 0.001, 1e-5])
def test_a_standing_wave_is_reported_at_its_positive_order_at_any_damping(tmp_path, zeta):
    directory = copy_example(tmp_path / "run")
    # 294 Hz, and 128 Hz by the n = 2 pair's resonance (127.6 Hz).
    standing_wave_forces(directory, [128, 294])
    doc = example_document()
    blocks = doc["13_Boundary_Conditions"]
    blocks["MOTOR_NVH_FREQUENCY_RESPONSE"]["DAMPING_RATIO"] = zeta
    blocks["MOTOR_NVH_CIRCUMFERENTIAL_FFT"]["NUM_ANGLE_SAMPLES"] = 288
    done = run(directory, doc)
    assert done.returncode == 0, done.stderr
    orders = sm.read_csv(directory / "motor_nvh_circumferential_orders.csv")
    for f in (128.0, 294.0):
        at = {int(r["order"]): float(r["value_abs"]) for r in orders if float(r["frequency_hz"]) == f}
        # A standing wave: its two halves hold nearly all of it.
        assert at[2] == pytest.approx(at[-2], rel=1e-4)
        assert all(v < 1e-3 * at[2] for k, v in at.items() if abs(k) != 2)
    for name in ("motor_nvh_acoustic_radiation_summary.csv", "motor_nvh_circumferential_order_summary.csv",
                 "motor_nvh_acoustic_radiation_peaks.csv"):
        assert {r["dominant_order"] for r in sm.read_csv(directory / name)} == {"2"}, name
