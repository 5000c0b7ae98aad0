"""The vibration chain on the modes of a cyclic sector, through `main` and
the module: the order analysis reads its outer velocity as the whole
circle, so on a quarter ring without EXPAND_TO_FULL_CIRCLE the run is
refused, naming the switch, before it removes anything; with the sector
copied around the circle the ring's n = 2 forcing comes out as order 2.
The copies are turned by SOURCE_ANGLE_DEG: one that is not the detected
sector's angle would not tile the circle once, and the run ends right after
the detection, naming both angles.

Under a forcing that excites both families of the sector's modes (the
periodic n = 4 and the anti-periodic n = 2 of a quarter), each mode's part
of the response is copied around the circle with its own cyclic sign: the
quarter gives the whole ring's orders, and the ring's closed form, whatever
EXPANSION_SIGN says. Modes that cannot close around the circle (cyclic sign
0, an anti-periodic mode of a 72 degree sector) are left out of the
response.

The outer velocity's summary of a sector describes the whole machine: its
maxima and rms are the whole ring's under the mixed forcing, wherever the
quarter starts; its integral and length are the ring's with FULL_CIRCLE 1
and the quarter arc's share with FULL_CIRCLE 0."""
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
    doc = sm.solve_document("sector.orm", {
        "STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01},
        "STRUCTURAL_CYCLIC_SECTOR_BC": dict({"ENABLED": 1, "AUTO_DETECT": 1}, **(cyclic or {})),
        "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 3, "SOLVER": "SPARSE"},
        "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": "forces.orm"},
        "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": 0.02},
        "MOTOR_NVH_OUTER_VELOCITY": {"ENABLED": 1},
        "MOTOR_NVH_CIRCUMFERENTIAL_FFT": dict({"ENABLED": 1, "NUM_ANGLE_SAMPLES": 144, "MAX_ORDER": 12}, **orders),
    })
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


MIXED_FREQUENCIES = (127, 691)  # near the ring's n = 2 and n = 4 bending modes
MIXED_ORDERS = (2, 4)
RHO, E, THICKNESS, ZETA = 7850.0, 210e9, 0.01, 0.02


def mixed_forcing_chain(directory, whole, orders, start=0.0, velocity=None):
    """The thin ring, whole (144 elements around) or its quarter (36, from
    the angle start) held tangentially on its cut faces, forced radially by
    0.01 N (cos 2 theta + cos 4 theta) on each outer node (half that on the
    quarter's two cut-face nodes, which it shares with its neighbours), the
    chain up to the radiation; `velocity` adds settings of the outer
    velocity."""
    directory.mkdir(exist_ok=True)
    sweep, around = (2 * math.pi, 144) if whole else (math.pi / 2, 36)
    g, elements = quadratic_annulus(R - H / 2, R + H / 2, 1, around, sweep)
    g.nodes = {nid: (x * math.cos(start) - y * math.sin(start), x * math.sin(start) + y * math.cos(start), z)
               for nid, (x, y, z) in g.nodes.items()}
    write_ormel(directory / "mesh.orm", g.nodes, elements)
    outer = sorted(nid for (i, j, k), nid in g.ids.items() if i == 2)
    ends = set() if whole else {g.ids[(2, 0, 0)], g.ids[(2, 2 * around, 0)]}
    lines = []
    for frequency in MIXED_FREQUENCIES:
        lines += ["STEP", "1 1 %d" % frequency, "STRE %d" % frequency]
        for nid in outer:
            x, y, _ = g.nodes[nid]
            t = math.atan2(y, x)
            share = 0.5 if nid in ends else 1.0
            f = share * 0.01 * sum(math.cos(n * t) for n in MIXED_ORDERS)
            lines.append("%d %.17e %.17e 0" % (nid, f * math.cos(t), f * math.sin(t)))
        lines.append("      -1")
    (directory / "forces.orm").write_text("\n".join(lines) + "\n")
    bc = {
        "STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": THICKNESS},
        "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 12 if whole else 4, "SOLVER": "SPARSE"},
        "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": "forces.orm"},
        "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": ZETA},
        "MOTOR_NVH_OUTER_VELOCITY": dict({"ENABLED": 1}, **(velocity or {})),
        "MOTOR_NVH_CIRCUMFERENTIAL_FFT": dict({"ENABLED": 1, "NUM_ANGLE_SAMPLES": 144, "MAX_ORDER": 12}, **orders),
        "MOTOR_NVH_ACOUSTIC_RADIATION": {"ENABLED": 1, "AXIAL_LENGTH": THICKNESS},
    }
    if not whole:
        bc["STRUCTURAL_CYCLIC_SECTOR_BC"] = {"ENABLED": 1, "AUTO_DETECT": 1}
    doc = sm.solve_document("mesh.orm", bc, {"E": E, "nu": 0.3, "rho": RHO})
    done = sm.run_main(directory, doc)
    return done


def order_spectra(directory):
    """{frequency: {order: complex value}} of the order analysis."""
    spectra = {}
    for r in sm.read_csv(directory / "motor_nvh_circumferential_orders.csv"):
        spectra.setdefault(float(r["frequency_hz"]), {})[int(r["order"])] = complex(float(r["value_real"]),
                                                                                  float(r["value_imag"]))
    return spectra


def dominant_orders(directory, name):
    return [(float(r["frequency_hz"]), int(r["dominant_order"])) for r in sm.read_csv(directory / name)]


@pytest.fixture(scope="module")
def whole_ring(tmp_path_factory):
    directory = tmp_path_factory.mktemp("whole_ring")
    mixed_forcing_chain(directory, True, {})
    return directory


@pytest.mark.parametrize("sign", [None, 1, -1])
def test_a_sector_under_mixed_forcing_gives_the_whole_rings_orders(tmp_path, whole_ring, sign):
    orders = {"EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": 90}
    if sign is not None:
        orders["EXPANSION_SIGN"] = sign
    done = mixed_forcing_chain(tmp_path, False, orders)
    signs = {int(r["mode_id"]): int(r["cyclic_sign"])
             for r in sm.read_csv(tmp_path / "modal_cyclic_full_expansion.csv")}
    assert signs[1] == -1 and signs[2] == 1  # n = 2 anti-periodic, n = 4 periodic around four quarters
    # The split the order analysis copies family by family.
    velocity = sm.read_csv(tmp_path / "motor_nvh_outer_velocity.csv")
    for r in velocity:
        for part in ("un_real", "un_imag", "vn_real", "vn_imag"):
            assert float(r[part]) == pytest.approx(float(r["periodic_" + part]) + float(r["antiperiodic_" + part]),
                                                   rel=1e-9, abs=1e-9 * abs(float(r["vn_abs"])) + 1e-30)
    set_aside = "EXPANSION_SIGN %s is set aside" % sign
    assert (set_aside in done.stderr) == (sign is not None)
    assert "carries no split" not in done.stderr

    ring, quarter = order_spectra(whole_ring), order_spectra(tmp_path)
    assert sorted(quarter) == sorted(ring) == list(MIXED_FREQUENCIES)
    frequencies = {int(r["mode_id"]): float(r["frequency_hz"])
                   for r in sm.read_csv(tmp_path / "modal_frequencies.csv")}
    for frequency in MIXED_FREQUENCIES:
        largest = max(abs(v) for v in ring[frequency].values())
        for order, value in ring[frequency].items():
            assert abs(quarter[frequency][order] - value) <= 1e-5 * largest, (frequency, order)
        # The thin ring by hand: mode n (radial cos n theta, tangential
        # sin(n theta)/n) of modal mass rho A R pi (1 + 1/n^2) under the
        # modal force 0.01 N x 288 nodes / 2 moves the outer surface at
        # v = omega P / (M |omega_n^2 - omega^2 + 2 i zeta omega omega_n|),
        # half of it in order n and half in -n; no other order moves.
        omega = 2 * math.pi * frequency
        for n, mode in ((2, 1), (4, 2)):
            omega_n = 2 * math.pi * frequencies[mode]
            mass = RHO * H * THICKNESS * R * math.pi * (1 + 1 / n ** 2)
            v = omega * 0.01 * 288 / 2 / (mass * abs(omega_n ** 2 - omega ** 2 + 2j * ZETA * omega * omega_n))
            for order in (n, -n):
                assert abs(quarter[frequency][order]) == pytest.approx(v / 2, rel=5e-3), (frequency, order)
        for order, value in quarter[frequency].items():
            if abs(order) not in MIXED_ORDERS:
                assert abs(value) <= 1e-6 * largest, (frequency, order)
    summary = "motor_nvh_circumferential_order_summary.csv"
    assert dominant_orders(tmp_path, summary) == dominant_orders(whole_ring, summary) == [(127, 2), (691, 4)]
    radiation = "motor_nvh_acoustic_radiation_summary.csv"
    assert dominant_orders(tmp_path, radiation) == dominant_orders(whole_ring, radiation)


def test_modes_that_do_not_close_around_the_circle_are_left_out_of_the_response(tmp_path):
    # Five copies of 72 degrees: the anti-periodic modes (n = 2.5, 7.5) do
    # not close and carry cyclic sign 0.
    quarter_ring_chain(tmp_path, {"EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": 72}, sweep_deg=72, order=5)
    done = run_main(tmp_path)
    assert done.returncode == 0, done.stderr
    signs = {int(r["mode_id"]): (int(r["cyclic_sign"]), float(r["frequency_hz"]))
             for r in sm.read_csv(tmp_path / "modal_cyclic_full_expansion.csv")}
    apart = sorted(m for m, (sign, _) in signs.items() if sign == 0)
    assert apart and len(apart) < len(signs)
    check = (tmp_path / "check").read_text()
    for mode in apart:
        assert ("MOTOR_NVH_FREQUENCY_RESPONSE: mode %d (%.6e Hz) has cyclic_sign 0 in modal_cyclic_full_expansion.csv: "
                "it changes sign from cut to cut and does not close around the circle, so it is no mode of the "
                "whole machine and is left out of the response" % (mode, signs[mode][1])) in check
    taking_part = {int(r["mode_id"]) for r in sm.read_csv(tmp_path / "motor_nvh_modal_participation.csv")}
    assert taking_part == set(signs) - set(apart)
    # The modal table keeps every mode solved.
    assert [int(r["mode_id"]) for r in sm.read_csv(tmp_path / "modal_frequencies.csv")] == sorted(signs)
    assert ("STRUCTURAL_CYCLIC_SECTOR_BC: the sector of 72.000000 deg stands for 5 copies around the circle, each "
            "copy the same (a shape negated from copy to copy does not close around an odd number of copies): it "
            "carries only the circumferential orders that are multiples of 5 (0, 5, 10, ...)") in check


def test_a_chain_started_at_the_response_takes_the_signs_the_modal_run_vouched_for(tmp_path):
    mixed_forcing_chain(tmp_path, False, {"EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": 90})
    handed_on = ["motor_nvh_response_reduced_vectors.csv", "motor_nvh_outer_velocity.csv",
                 "motor_nvh_circumferential_orders.csv"]
    first = {name: (tmp_path / name).read_bytes() for name in handed_on}
    doc = json.loads((tmp_path / "input.json").read_text())
    doc["1_Execution_Control"]["MAKE_SYSTEM_MATRICES"] = 0
    for block in ("STRUCTURAL_MODAL", "MOTOR_NVH_NODAL_FORCE"):
        doc["13_Boundary_Conditions"][block]["ENABLED"] = 0
    (tmp_path / "input.json").write_text(json.dumps(doc, indent=1))
    done = run_main(tmp_path)
    assert done.returncode == 0, done.stderr
    assert {name: (tmp_path / name).read_bytes() for name in handed_on} == first
    # Signs changed since the modal run wrote them vouch for nothing.
    table = tmp_path / "modal_cyclic_full_expansion.csv"
    table.write_text(table.read_text().replace(",-1,4,", ",1,4,"))
    done = run_main(tmp_path)
    assert done.returncode == 255
    assert done.stderr.strip().splitlines()[-1] == (
        "MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk cannot be used (turn on STRUCTURAL_MODAL to solve this "
        "model's modes): modal_cyclic_full_expansion.csv is not the file modal_fingerprint vouches for: its SHA-256 "
        "differs from the one recorded when it was written")


def summary(directory):
    return {float(r["frequency_hz"]): {k: float(v) for k, v in r.items()}
            for r in sm.read_csv(directory / "motor_nvh_outer_velocity_summary.csv")}


# (where the quarter starts, FULL_CIRCLE or None for the default 1); the
# quarter from -90 degrees ends where the outer nodes' angles wrap past 360.
@pytest.mark.parametrize("start,full_circle", [(0.0, None), (0.0, 0), (-90.0, None), (-90.0, 0), (90.0, None)])
def test_a_sectors_outer_velocity_summary_is_the_whole_rings(tmp_path, whole_ring, start, full_circle):
    velocity = {} if full_circle is None else {"FULL_CIRCLE": full_circle}
    orders = {"EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": 90}
    mixed_forcing_chain(tmp_path, False, orders, start=math.radians(start), velocity=velocity)
    ring, quarter = summary(whole_ring), summary(tmp_path)
    assert sorted(quarter) == sorted(ring) == list(MIXED_FREQUENCIES)
    outer_radius = R + H / 2
    for frequency in MIXED_FREQUENCIES:
        q, w = quarter[frequency], ring[frequency]
        # The whole ring's outer circle by its own node weights.
        assert w["total_weight"] == pytest.approx(2 * math.pi * outer_radius, rel=1e-12)
        for column in ("max_un_abs", "max_vn_abs", "rms_vn_abs"):
            assert q[column] == pytest.approx(w[column], rel=2e-5), (frequency, column)
        assert int(q["num_outer_nodes"]) == 73
        share = 1.0 if full_circle is None else 0.25
        assert q["total_weight"] == pytest.approx(share * 2 * math.pi * outer_radius, rel=1e-12)
        assert q["integral_vn2_ds"] == pytest.approx(share * w["integral_vn2_ds"], rel=4e-5)
        assert q["integral_vn2_ds"] == pytest.approx(q["rms_vn_abs"] ** 2 * q["total_weight"], rel=1e-12)
