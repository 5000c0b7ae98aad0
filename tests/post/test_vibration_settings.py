"""Vibration settings without physical meaning, through `main` on the plane
ring chain of test_motor_nvh_chain_from_input. A negative damping ratio,
a frequency scale, reference power, air density or sound speed that is not
positive, a sector angle that is not positive, a negative radius, axial length
or outer-band width is refused
where it is read, naming its key path (the spelling given), before the run
removes anything; Rayleigh coefficients that give a mode a negative ratio
are refused naming the mode and its ratio, while negative coefficients that
leave every ratio positive run. Settings the links raise to their least
value run with it and a warning naming the key and the value used. The
outer circle with no tolerance keeps every node on it, whose radii differ in
their last bits."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "assembly"))
import structural_models as sm  # noqa: E402
from test_modal_runs_from_input import H, R, full_ring, ring_frequency  # noqa: E402
from test_motor_nvh_chain_from_input import CHAIN_FILES, NT, chain_document, write_ring_and_forces  # noqa: E402

BC = "13_Boundary_Conditions"
RESPONSE, OUTER, ORDERS, RADIATION, MODAL, FORCE = (
    "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
    "MOTOR_NVH_ACOUSTIC_RADIATION", "STRUCTURAL_MODAL", "MOTOR_NVH_NODAL_FORCE")


def chain(**blocks):
    """The chain's document with the keys of `blocks` ({block: {key: value}}) set."""
    doc = chain_document("forces.orm")
    for block, keys in blocks.items():
        doc[BC][block].update(keys)
    return doc


NEGATIVE = "is below 0; "
NOT_POSITIVE = "is not above 0; "
REFUSED = [
    (RESPONSE, "DAMPING_RATIO", -0.01, NEGATIVE + "a damping ratio is not negative"),
    (RESPONSE, "ZETA", -1e-3, NEGATIVE + "a damping ratio is not negative"),
    (RESPONSE, "FREQUENCY_SCALE", 0, NOT_POSITIVE + "the factor from the force file's column to Hz is positive"),
    (RESPONSE, "FREQUENCY_SCALE", -1, NOT_POSITIVE + "the factor from the force file's column to Hz is positive"),
    (OUTER, "RADIUS_TOLERANCE_REL", -0.001, NEGATIVE + "a width of the outer band is not negative"),
    (OUTER, "RADIUS_TOLERANCE_ABS", -1e-6, NEGATIVE + "a width of the outer band is not negative"),
    (ORDERS, "SOURCE_ANGLE_DEG", 0, NOT_POSITIVE + "the angle of the modelled sector is positive"),
    (ORDERS, "TARGET_ANGLE_DEG", -360, NOT_POSITIVE + "the angle the sector is expanded to is positive"),
    (FORCE, "FFT_FREQUENCY_SCALE", 0, NOT_POSITIVE + "the factor on the frequency of each harmonic is positive"),
    (FORCE, "FORCE_ORDER_SOURCE_ANGLE_DEG", -45, NOT_POSITIVE + "the angle of the modelled sector is positive"),
    (FORCE, "FORCE_ORDER_TARGET_ANGLE_DEG", 0, NOT_POSITIVE + "the angle the sector is expanded to is positive"),
    (RADIATION, "RADIUS", -0.1, NEGATIVE + "a radius is not negative (0 takes it from the outer velocity table)"),
    (RADIATION, "OUTER_RADIUS", -0.1,
     NEGATIVE + "a radius is not negative (0 takes it from the outer velocity table)"),
    (RADIATION, "AXIAL_LENGTH", -0.05, NEGATIVE + "a length is not negative (0 takes the plane model's thickness)"),
    (RADIATION, "LENGTH", -0.05, NEGATIVE + "a length is not negative (0 takes the plane model's thickness)"),
    (RADIATION, "AIR_DENSITY", 0, NOT_POSITIVE + "the density of the air is positive"),
    (RADIATION, "SOUND_SPEED", -343, NOT_POSITIVE + "the speed of sound is positive"),
    (RADIATION, "REFERENCE_POWER", 0, NOT_POSITIVE + "the reference power of a level in decibels is positive"),
    (RADIATION, "REFERENCE_POWER", -1e-12,
     NOT_POSITIVE + "the reference power of a level in decibels is positive"),
]


@pytest.mark.parametrize("block, key, value, why", REFUSED, ids=["%s %g" % c[1:3] for c in REFUSED])
def test_a_setting_without_physical_meaning_is_refused_naming_its_key(tmp_path, block, key, value, why):
    write_ring_and_forces(tmp_path, [100])
    for name in CHAIN_FILES:
        (tmp_path / name).write_text("stale\n")
    reason = "ERROR: %s/%s/%s: %s %s" % (BC, block, key, "%.15g" % value, why)
    result = sm.run_main(tmp_path, chain(**{block: {key: value}}), expect_success=False)
    assert result.returncode == 255
    assert result.stderr.splitlines() == [reason]
    assert reason in (tmp_path / "check").read_text().splitlines()
    assert all((tmp_path / name).read_text() == "stale\n" for name in CHAIN_FILES)


def rows(directory, name):
    return sm.read_csv(directory / name)


def orders_of(directory):
    return sorted({int(r["order"]) for r in rows(directory, "motor_nvh_circumferential_orders.csv")})


FREQUENCIES = [100, 200]
RAISED = [
    (ORDERS, "NUM_ANGLE_SAMPLES", 2, 4, "the angle grid has 4 points at least",
     lambda d: {int(r["num_angle_samples"]) for r in rows(d, "motor_nvh_circumferential_order_summary.csv")} == {4}
     and orders_of(d) == [-1, 0, 1, 2]),
    (ORDERS, "MAX_ORDER", -3, 0, "only order 0 is analysed", lambda d: orders_of(d) == [0]),
    (RESPONSE, "TOP_MODES", 0, 1, "one mode, the leading one, is listed per frequency",
     lambda d: [float(r["frequency_hz"]) for r in rows(d, "motor_nvh_modal_participation.csv")] == FREQUENCIES),
    (MODAL, "NUM_MODES", 0, 1, "one mode is computed at least", lambda d: len(rows(d, "modal_frequencies.csv")) == 1),
]


@pytest.mark.parametrize("block, key, given, used, meaning, holds", RAISED, ids=[c[1] for c in RAISED])
def test_a_setting_raised_to_its_least_value_runs_with_a_warning(tmp_path, block, key, given, used, meaning, holds):
    write_ring_and_forces(tmp_path, FREQUENCIES)
    result = sm.run_main(tmp_path, chain(**{block: {key: given}}))
    assert result.stderr.splitlines() == [
        "WARNING: %s/%s/%s is %d, below %d: %d is used (%s)" % (BC, block, key, given, used, used, meaning)]
    assert holds(tmp_path)


def test_force_order_settings_raised_to_their_least_value_are_warned_about(tmp_path):
    write_ring_and_forces(tmp_path, FREQUENCIES)
    doc = chain(**{FORCE: {"FORCE_ORDER_NUM_ANGLE_SAMPLES": 5, "FORCE_ORDER_MAX_ORDER": -1}})
    doc["1_Execution_Control"]["SOLVE_EQUATION"] = 0  # read only
    result = sm.run_main(tmp_path, doc)
    assert result.stderr.splitlines() == [
        "WARNING: %s/%s/FORCE_ORDER_NUM_ANGLE_SAMPLES is 5, below 8: 8 is used (the angle grid has 8 points at "
        "least)" % (BC, FORCE),
        "WARNING: %s/%s/FORCE_ORDER_MAX_ORDER is -1, below 0: 0 is used (only order 0 is analysed)" % (BC, FORCE)]


ABOVE_HALF = "is {0}, above half of the {1} angles of the grid ({2}): {3} is used (a grid of {1} angles resolves " \
             "orders up to {3})"
MAPPED = [
    (ORDERS, {"NUM_ANGLE_SAMPLES": 16, "MAX_ORDER": 20}, "MAX_ORDER",
     ABOVE_HALF.format(20, 16, "NUM_ANGLE_SAMPLES", 8), lambda d: max(orders_of(d)) == 8),
    (ORDERS, {"EXPANSION_SIGN": 0}, "EXPANSION_SIGN", "is 0, not 1 or -1: 1 is used (periodic copies)",
     lambda d: orders_of(d)),
    (RADIATION, {"NUM_PEAKS": -4}, "NUM_PEAKS", "is -4, below 0: 0 is used (no peak is listed)",
     lambda d: rows(d, "motor_nvh_acoustic_radiation_peaks.csv") == []),
    (RADIATION, {"MAX_ORDER": -1}, "MAX_ORDER",
     "is -1, below 0: no bound is used (every order of ORDER_SPECTRUM_FILE radiates)",
     lambda d: {int(r["order"]) for r in rows(d, "motor_nvh_acoustic_order_contributions.csv")} ==
     set(orders_of(d))),
    (RADIATION, {"PHASOR_CONVENTION": 3}, "PHASOR_CONVENTION", "is 3, not 0 or 1: 1 is used (RMS amplitudes)",
     lambda d: rows(d, "motor_nvh_acoustic_radiation_summary.csv")),
    (RESPONSE, {"DAMPING_TYPE": 5}, "DAMPING_TYPE",
     "is 5, not 0 or 1: 0 is used (a constant ratio, DAMPING_RATIO, for every mode)",
     lambda d: {float(r["zeta"]) for r in rows(d, "motor_nvh_modal_participation.csv")} == {0.02}),
    (RESPONSE, {"FREQUENCY_SOURCE": 7}, "FREQUENCY_SOURCE",
     "is 7, not 0, 1 or 2: 2 is used (the block step number gives the frequency)",
     lambda d: [float(r["frequency_hz"]) for r in rows(d, "motor_nvh_frequency_response_summary.csv")] ==
     FREQUENCIES),
]


@pytest.mark.parametrize("block, keys, key, warning, holds", MAPPED, ids=["%s %s" % (c[0], c[2]) for c in MAPPED])
def test_a_setting_the_link_maps_to_another_value_runs_with_a_warning(tmp_path, block, keys, key, warning, holds):
    """A bound beyond what the data resolves, or an integer setting of a few
    meanings given another number, runs with the value the link uses and a
    warning naming the key, the value given and the value used."""
    write_ring_and_forces(tmp_path, FREQUENCIES)
    result = sm.run_main(tmp_path, chain(**{block: keys}))
    assert result.stderr.splitlines() == ["WARNING: %s/%s/%s %s" % (BC, block, key, warning)]
    assert holds(tmp_path)


def test_force_order_settings_the_link_maps_are_warned_about(tmp_path):
    write_ring_and_forces(tmp_path, FREQUENCIES)
    doc = chain(**{FORCE: {"FORCE_ORDER_NUM_ANGLE_SAMPLES": 16, "FORCE_ORDER_MAX_ORDER": 20, "FFT_WINDOW": 2,
                           "FORCE_ORDER_EXPANSION_SIGN": -3, "FFT_MAX_HARMONIC": -2}})
    doc["1_Execution_Control"]["SOLVE_EQUATION"] = 0  # read only
    result = sm.run_main(tmp_path, doc)
    at = "WARNING: %s/%s/" % (BC, FORCE)
    assert result.stderr.splitlines() == [
        at + "FORCE_ORDER_MAX_ORDER " + ABOVE_HALF.format(20, 16, "FORCE_ORDER_NUM_ANGLE_SAMPLES", 8),
        at + "FFT_MAX_HARMONIC is -2, below 0: 0 is used (every harmonic the samples resolve)",
        at + "FFT_WINDOW is 2, not 0 or 1: 0 is used (a rectangular window)",
        at + "FORCE_ORDER_EXPANSION_SIGN is -3, not 1 or -1: -1 is used (anti-periodic copies)"]


def test_more_harmonics_than_the_samples_give_are_warned_about(tmp_path):
    write_ring_and_forces(tmp_path, [100, 200, 300, 400])
    doc = chain(**{FORCE: {"TIME_FFT": 1, "FFT_MAX_HARMONIC": 5, "FORCE_MAPPING_ONLY": 1}})
    result = sm.run_main(tmp_path, doc)
    # The chain's links, switched on, are passed over and said so first.
    passed_over, harmonics = result.stderr.splitlines()
    assert passed_over.endswith("whose FORCE_MAPPING_ONLY is on (FORCE_MAPPING_ONLY ends the solve phase after the "
                                "force mappings)")
    assert harmonics == \
        "WARNING: %s/%s/FFT_MAX_HARMONIC is 5, above the last harmonic 4 samples give (one-sided): 2 is used" \
        % (BC, FORCE)
    spectrum = rows(tmp_path, "motor_nvh_nodal_force_fft_reduced_vectors.csv")
    assert spectrum


def rayleigh_fit(w1, z1, w2, z2):
    """alpha, beta with alpha / (2 w) + beta w / 2 = z at w1 and w2."""
    beta = 2 * (z2 * w2 - z1 * w1) / (w2 ** 2 - w1 ** 2)
    return 2 * z1 * w1 - beta * w1 ** 2, beta


def test_rayleigh_damping_runs_while_every_ratio_is_positive_and_is_refused_naming_a_negative_one(tmp_path):
    write_ring_and_forces(tmp_path, FREQUENCIES)
    w2, w5 = (2 * math.pi * ring_frequency(n) for n in (2, 5))
    # A fit that rises steeply: alpha < 0, yet every mode from n = 2 up stays damped.
    alpha, beta = rayleigh_fit(w2, 0.002, w5, 0.05)
    assert alpha < 0 < beta
    rayleigh = {"DAMPING_TYPE": "RAYLEIGH", "RAYLEIGH_ALPHA": alpha, "RAYLEIGH_BETA": beta, "TOP_MODES": 20}
    sm.run_main(tmp_path, chain(**{RESPONSE: rayleigh}))
    modes = {int(r["mode_id"]): (float(r["omega_rad_s"]), float(r["frequency_hz"]))
             for r in rows(tmp_path, "modal_frequencies.csv")}
    participation = rows(tmp_path, "motor_nvh_modal_participation.csv")
    assert {int(r["mode_id"]) for r in participation} == set(modes)
    for r in participation:
        w = modes[int(r["mode_id"])][0]
        assert float(r["zeta"]) == pytest.approx(alpha / (2 * w) + beta * w / 2, rel=1e-12)
        assert float(r["zeta"]) > 0

    # Fitted at n = 3 and n = 5 instead: the n = 2 modes below get a negative ratio.
    alpha, beta = -40.0, 2e-5
    lowest = min(modes, key=lambda m: modes[m][0])
    w, f = modes[lowest]
    zeta = alpha / (2.0 * w) + 0.5 * beta * w
    assert zeta < 0
    result = sm.run_main(tmp_path, chain(**{RESPONSE: dict(rayleigh, RAYLEIGH_ALPHA=alpha, RAYLEIGH_BETA=beta)}),
                         expect_success=False)
    assert result.returncode == 255
    assert result.stderr.splitlines() == [
        "%s: %s/%s/RAYLEIGH_ALPHA -40 and RAYLEIGH_BETA 2e-05 give mode %d (%s Hz) the damping ratio %s; a damping "
        "ratio is not negative" % (RESPONSE, BC, RESPONSE, lowest, "%.6g" % f, "%.6g" % zeta)]
    assert not (tmp_path / "motor_nvh_frequency_response_summary.csv").exists()


def test_the_outer_circle_without_tolerance_keeps_every_node_on_it(tmp_path):
    g, _ = full_ring(NT, 2)
    outer = [p for p in g.nodes.values() if math.hypot(p[0], p[1]) > R + H / 4]
    radii = np.array([math.hypot(x, y) for x, y, _ in outer])
    assert len(set(radii)) > 1  # one circle, radii apart in their last bits
    assert np.ptp(radii) < 1e-15 * R * 10
    write_ring_and_forces(tmp_path, FREQUENCIES)
    sm.run_main(tmp_path, chain(**{OUTER: {"RADIUS_TOLERANCE_REL": 0, "RADIUS_TOLERANCE_ABS": 0}}))
    summary = rows(tmp_path, "motor_nvh_outer_velocity_summary.csv")
    assert [int(r["num_outer_nodes"]) for r in summary] == [len(outer)] * len(FREQUENCIES)
    assert float(summary[0]["total_weight"]) == pytest.approx(2 * math.pi * (R + H / 2), rel=1e-12)
