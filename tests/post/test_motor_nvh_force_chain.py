"""The nodal force link's spectrum and circumferential orders against numpy
and scipy, and its CSV files read by Python's csv module. The link runs in a
C++ test (MotorNvhExport) on a ring of nodes with numbered unknowns."""
import csv
import os
import subprocess

import numpy as np
import pytest
from scipy.signal import get_window


def run_link(directory, forces, settings, teeth=None):
    """forces: array (N, K, 3) of node forces per time step; times n * 1e-3.
    teeth: text of a tooth force table for tooth 1, the ring's segments."""
    if teeth is not None:
        (directory / "teeth.csv").write_text(teeth)
    lines = []
    for n, step in enumerate(forces):
        lines += ["STEP", "%d 1 %.17e" % (n + 1, n * 1e-3), "STRE %d" % (n + 1)]
        lines += ["%d %.17e %.17e %.17e" % (i + 1, *f) for i, f in enumerate(step)]
        lines.append("      -1")
    (directory / "forces.orm").write_text("\n".join(lines) + "\n")
    settings = dict(settings, NODES=forces.shape[1])
    (directory / "settings.txt").write_text("".join("%s %r\n" % kv for kv in settings.items()))
    env = dict(os.environ, VELOSTRA_NVH_EXPORT_DIR=str(directory))
    return subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=MotorNvhExport.*"],
                          env=env, check=True, capture_output=True, text=True, timeout=60)


def read_rows(path):
    """Rows as dictionaries; every row must have one cell per header name."""
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    for row in rows[1:]:
        assert len(row) == len(header), (path, row)
    return [dict(zip(header, row)) for row in rows[1:]]


def expected_spectrum(x, window, one_sided, remove_dc):
    """Harmonics k0..H of each column of x (N samples by DOF), scaled as the
    link scales them, from numpy's FFT and scipy's symmetric window."""
    n = x.shape[0]
    if remove_dc:
        x = x - x.mean(axis=0)
    w = get_window("hann", n, fftbins=False) if window else np.ones(n)
    cg = w.mean() if w.sum() > 0 else 1.0
    s = 1.0 / (n * cg)
    spectrum = np.fft.fft(w[:, None] * x, axis=0)
    top = n // 2 if one_sided else n - 1
    result = {}
    for k in range(1 if remove_dc else 0, top + 1):
        factor = 2 * s if one_sided and k >= 1 and not (n % 2 == 0 and k == n // 2) else s
        result[k] = factor * spectrum[k]
    return result


@pytest.mark.parametrize("samples,window,one_sided,remove_dc", [
    (10, 1, 1, 0), (10, 1, 1, 1), (9, 0, 0, 0), (16, 1, 0, 1), (7, 1, 1, 0)])
def test_spectrum_agrees_with_numpy_fft(tmp_path, samples, window, one_sided, remove_dc):
    rng = np.random.default_rng(samples * 7 + window)
    forces = rng.normal(size=(samples, 5, 3))
    run_link(tmp_path, forces, {"TIME_FFT": 1, "FFT_WINDOW": window, "FFT_ONE_SIDED": one_sided,
                                "FFT_REMOVE_DC": remove_dc})
    # Unknown 2i-1 is node i's x, 2i its y; z has no unknown.
    x = np.empty((samples, 10))
    x[:, 0::2] = forces[:, :, 0]
    x[:, 1::2] = forces[:, :, 1]
    expected = expected_spectrum(x, window, one_sided, remove_dc)
    rows = read_rows(tmp_path / "motor_nvh_nodal_force_fft_reduced_vectors.csv")
    assert len(rows) == len(expected) * 10
    for row in rows:
        k = int(row["block_step_no"])
        assert int(row["step_no"]) == k + 1
        assert float(row["time"]) == pytest.approx(k * 1000.0 / samples, rel=1e-12)
        value = complex(float(row["value_real"]), float(row["value_imag"]))
        assert abs(value - expected[k][int(row["dof_id"]) - 1]) < 1e-12


def test_hann_coherent_gain_is_scipys_window_mean(tmp_path):
    # A unit cosine at harmonic 3 comes out as 1 only when the link divides
    # by the same mean weight as scipy's symmetric Hann window.
    n = 32
    t = np.arange(n)
    forces = np.zeros((n, 1, 3))
    forces[:, 0, 0] = np.cos(2 * np.pi * 3 * t / n + 0.4)
    run_link(tmp_path, forces, {"TIME_FFT": 1, "FFT_WINDOW": 1})
    w = get_window("hann", n, fftbins=False)
    assert w.mean() == pytest.approx((n - 1) / (2 * n), abs=1e-15)
    rows = {int(r["block_step_no"]): complex(float(r["value_real"]), float(r["value_imag"]))
            for r in read_rows(tmp_path / "motor_nvh_nodal_force_fft_reduced_vectors.csv")
            if r["dof_id"] == "1"}
    raw = np.fft.fft(w * forces[:, 0, 0])[3] * 2 / w.sum()
    assert abs(rows[3] - raw) < 1e-12
    # Hann leaks into the neighbours only; the harmonic itself keeps most of it.
    assert abs(rows[3] - np.exp(0.4j)) < 0.05


def whole_link_run(directory, q=16):
    """The link with every file it writes: time FFT, force orders and a tooth
    force table. Returns the forces, (8, q, 3)."""
    rng = np.random.default_rng(5)
    forces = rng.normal(size=(8, q, 3))
    run_link(directory, forces, {"FORCE_CIRCUMFERENTIAL_ORDER": 1, "FFT_FUNDAMENTAL_FREQUENCY": 50.0,
                                 "FFT_SAMPLES_PER_PERIOD": 8, "FORCE_ORDER_NUM_ANGLE_SAMPLES": q,
                                 "FFT_WINDOW": 1, "TIME_FFT": 1},
             teeth="frequency,tooth,fr_re,fr_im,ft_re,ft_im\n100,1,1,0.5,-2,0\n200,1,0,0,1,1\n")
    return forces


def test_orders_agree_with_numpy_and_every_file_parses(tmp_path):
    q = 16
    forces = whole_link_run(tmp_path, q)
    theta = 2 * np.pi * np.arange(q) / q
    spectra = expected_spectrum(forces[:, :, :2].reshape(8, 2 * q), 1, 1, 0)
    orders = read_rows(tmp_path / "motor_nvh_force_circumferential_orders.csv")
    summary = read_rows(tmp_path / "motor_nvh_force_circumferential_order_summary.csv")
    grid = read_rows(tmp_path / "motor_nvh_force_circumferential_grid.csv")
    assert len(summary) == 3 * len(spectra)
    assert len(grid) == q * len(spectra)
    checked = 0
    for k, spectrum in spectra.items():
        fx, fy = spectrum[0::2], spectrum[1::2]
        fr = np.cos(theta) * fx + np.sin(theta) * fy
        ft = np.cos(theta) * fy - np.sin(theta) * fx
        r, t = np.fft.fft(fr) / q, np.fft.fft(ft) / q
        expected = {"FR": r, "FT": t, "FXY": np.sqrt(abs(r) ** 2 + abs(t) ** 2)}
        for row in orders:
            if abs(float(row["frequency_hz"]) - 50.0 * k) > 1e-9:
                continue
            m = int(row["order"])
            assert m <= q // 2
            value = complex(float(row["value_real"]), float(row["value_imag"]))
            assert abs(value - expected[row["component"]][m]) < 1e-12
            checked += 1
    assert checked == len(orders) == len(spectra) * 3 * (q // 2 + 1)
    for name in ["motor_nvh_nodal_force_summary.csv", "motor_nvh_nodal_force_nodes.csv",
                 "motor_nvh_nodal_force_reduced_vectors.csv", "motor_nvh_nodal_force_fft_reduced_vectors.csv",
                 "tooth_force_mapping_nodes.csv", "tooth_force_mapping_summary.csv",
                 "tooth_force_reduced_vectors.csv"]:
        assert read_rows(tmp_path / name)
    # The tooth's loads add up to the tooth force in every record.
    for row in read_rows(tmp_path / "tooth_force_mapping_summary.csv"):
        assert row["distribution"] == "uniform_on_boundary"
        for axis in ("fx", "fy"):
            for part in ("real", "imag"):
                assert float(row["mapped_%s_%s" % (axis, part)]) == pytest.approx(
                    float(row["input_%s_%s" % (axis, part)]), abs=1e-12)


# The link's files with the orders on (the time spectrum is off here).
STEP_FILES = ["motor_nvh_nodal_force_summary.csv", "motor_nvh_nodal_force_nodes.csv",
              "motor_nvh_nodal_force_reduced_vectors.csv", "motor_nvh_force_circumferential_orders.csv", "motor_nvh_force_circumferential_order_summary.csv",
              "motor_nvh_force_circumferential_grid.csv"]


@pytest.mark.parametrize("settings,message", [
    ({"FORCE_CIRCUMFERENTIAL_ORDER": 1, "FFT_FUNDAMENTAL_FREQUENCY": 50.0, "FFT_SAMPLES_PER_PERIOD": 4,
      "FORCE_ORDER_EXPAND_TO_FULL_CIRCLE": 1, "FORCE_ORDER_SOURCE_ANGLE_DEG": 0.0},
     "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because FORCE_ORDER_SOURCE_ANGLE_DEG = 0 "
     "is not a positive angle.\n"),
    # Five copies of 70 degrees do not fill the circle once.
    ({"FORCE_CIRCUMFERENTIAL_ORDER": 1, "FFT_FUNDAMENTAL_FREQUENCY": 50.0, "FFT_SAMPLES_PER_PERIOD": 4,
      "FORCE_ORDER_EXPAND_TO_FULL_CIRCLE": 1, "FORCE_ORDER_SOURCE_ANGLE_DEG": 70.0},
     "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because 5 copies of a sector of FORCE_ORDER_SOURCE_ANGLE_DEG = "
     "70 degrees fill 350 degrees, not the 360 of FORCE_ORDER_TARGET_ANGLE_DEG: they would overlap or leave a "
     "gap.\n"),
    ({"FORCE_CIRCUMFERENTIAL_ORDER": 1},
     "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because explicit FFT_FUNDAMENTAL_FREQUENCY and "
     "FFT_SAMPLES_PER_PERIOD are required.\n"),
])
def test_orders_that_cannot_be_formed_fail_the_step_with_a_message(tmp_path, settings, message):
    forces = np.ones((4, 3, 3))
    for name in STEP_FILES:
        (tmp_path / name).write_text("earlier run\n")
    result = run_link(tmp_path, forces, dict(settings, FAILS=1))
    assert result.stderr == message
    assert message in (tmp_path / "check").read_text()
    for name in STEP_FILES:
        assert not (tmp_path / name).exists(), name
