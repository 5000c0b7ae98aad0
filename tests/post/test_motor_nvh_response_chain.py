"""The response side of the vibration chain against independent results: the
modal frequency response of a 3-mass spring chain against scipy's direct
solve of (K - w^2 M + i w C) u = F with all modes kept, and the ring chain
(response, outer velocity, orders, radiation) read back through Python's csv,
with the radiation recomputed from the order rows and a model moved off the
origin giving the same spectra. The links run in a C++ test
(MotorNvhExport.ResponseChain) on meshes with numbered unknowns."""
import math
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
from scipy.linalg import eigh, solve

sys.path.insert(0, str(Path(__file__).resolve().parent))
from structural_models import read_csv as read_rows  # noqa: E402


def run_links(directory, settings):
    (directory / "settings.txt").write_text("".join("%s %r\n" % kv for kv in settings.items()))
    env = dict(os.environ, VELOSTRA_NVH_RESPONSE_DIR=str(directory))
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=MotorNvhExport.ResponseChain"],
                   env=env, check=True, capture_output=True, timeout=60)


def write_modes(directory, lam, shapes, masses, node_components):
    """shapes: (dofs, modes); node_components: per dof its (node id, column)."""
    lines = ["mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,solver"]
    for j, value in enumerate(lam):
        w = math.sqrt(value)
        lines.append("%d,%.17e,%.17e,%.17e,%.17e,0,mass,dense" % (j + 1, value, w, w / (2 * math.pi), masses[j]))
    (directory / "modal_frequencies.csv").write_text("\n".join(lines) + "\n")
    by_node = {}
    for dof, (node, column) in enumerate(node_components):
        by_node.setdefault(node, {})[column] = dof
    lines = ["mode_id,node_id,ux,uy,uz"]
    for j in range(len(lam)):
        for node, columns in sorted(by_node.items()):
            values = [shapes[columns[c], j] if c in columns else 0.0 for c in range(3)]
            lines.append("%d,%d,%.17e,%.17e,%.17e" % (j + 1, node, *values))
    (directory / "modal_modes.csv").write_text("\n".join(lines) + "\n")


def write_forces(directory, frequencies, force):
    lines = ["step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag"]
    for n, f in enumerate(frequencies):
        for dof, value in enumerate(force(f)):
            lines.append("%d,1,%d,0,%d,%.17e,%.17e" % (n + 1, f, dof + 1, value.real, value.imag))
    (directory / "motor_nvh_nodal_force_reduced_vectors.csv").write_text("\n".join(lines) + "\n")


def response_vectors(path):
    result = {}
    for row in read_rows(path):
        f = float(row["frequency_hz"])
        u = complex(float(row["displacement_real"]), float(row["displacement_imag"]))
        v = complex(float(row["velocity_real"]), float(row["velocity_imag"]))
        result.setdefault(f, []).append((int(row["dof_id"]), u, v))
    return result


M3 = np.diag([1.0, 2.0, 1.5])
K3 = np.array([[3e4, -2e4, 0.0], [-2e4, 3.5e4, -1.5e4], [0.0, -1.5e4, 1.5e4]])
F3 = np.array([1.0, -0.5 + 0.3j, 2.0])
FREQUENCIES = [1, 5, 10, 15, 17, 23, 30, 60]


@pytest.mark.parametrize("damping,scale", [
    ({"DAMPING_TYPE": 1, "RAYLEIGH_ALPHA": 2.0, "RAYLEIGH_BETA": 1e-4}, [1.0, 1.0, 1.0]),
    ({"DAMPING_TYPE": 1, "RAYLEIGH_ALPHA": 0.5, "RAYLEIGH_BETA": 3e-4}, [2.0, 0.5, -3.0]),
    ({"DAMPING_TYPE": 0, "DAMPING_RATIO": 0.03}, [1.5, 1.0, 0.25]),
])
def test_three_mass_chain_equals_the_direct_solve(tmp_path, damping, scale):
    lam, phi = eigh(K3, M3)
    # Shapes scaled away from unit modal mass carry their generalized mass.
    phi = phi * np.array(scale)
    masses = np.einsum("ij,ik,kj->j", phi, M3, phi)
    write_modes(tmp_path, lam, phi, masses, [(1, 0), (2, 0), (3, 0)])
    write_forces(tmp_path, FREQUENCIES, lambda f: F3)
    run_links(tmp_path, dict(damping, CHAIN=1))
    omega_n = np.sqrt(lam)
    if damping["DAMPING_TYPE"] == 1:
        C = damping["RAYLEIGH_ALPHA"] * M3 + damping["RAYLEIGH_BETA"] * K3
        zeta = damping["RAYLEIGH_ALPHA"] / (2 * omega_n) + damping["RAYLEIGH_BETA"] * omega_n / 2
    else:
        # Constant modal damping as a full matrix: M Phi diag(2 zeta w / m) Phi^T M.
        zeta = np.full(3, damping["DAMPING_RATIO"])
        C = M3 @ phi @ np.diag(2 * zeta * omega_n / masses) @ phi.T @ M3
    responses = response_vectors(tmp_path / "motor_nvh_response_reduced_vectors.csv")
    assert sorted(responses) == FREQUENCIES
    for f, rows in responses.items():
        w = 2 * math.pi * f
        expected = solve(K3 - w * w * M3 + 1j * w * C, F3)
        u = np.array([r[1] for r in rows])
        v = np.array([r[2] for r in rows])
        assert [r[0] for r in rows] == [1, 2, 3]
        assert np.allclose(u, expected, rtol=1e-10, atol=1e-10 * np.abs(expected).max())
        assert np.allclose(v, 1j * w * u, rtol=1e-13, atol=0)
    participation = read_rows(tmp_path / "motor_nvh_modal_participation.csv")
    assert sorted({round(float(r["zeta"]), 12) for r in participation}) == sorted(set(np.round(zeta, 12)))
    summary = read_rows(tmp_path / "motor_nvh_frequency_response_summary.csv")
    assert [float(r["frequency_hz"]) for r in summary] == FREQUENCIES


def ring_chain(directory, center):
    """A ring of 24 nodes, radius 0.1 about center, driven by a radial force
    cos(3 theta) through three modes: radial cos(2t), cos(3t), sin(3t)."""
    nodes, radius = 24, 0.1
    theta = 2 * math.pi * np.arange(nodes) / nodes
    shapes, lam = [], []
    for n, trig, f in ((2, np.cos, 400.0), (3, np.cos, 900.0), (3, np.sin, 900.0)):
        radial = trig(n * theta)
        shape = np.empty(2 * nodes)
        shape[0::2], shape[1::2] = radial * np.cos(theta), radial * np.sin(theta)
        shapes.append(shape)
        lam.append((2 * math.pi * f) ** 2)
    phi = np.array(shapes).T
    write_modes(directory, lam, phi, [1.0] * 3, [(i // 2 + 1, i % 2) for i in range(2 * nodes)])
    radial_force = np.cos(3 * theta)
    force = np.empty(2 * nodes)
    force[0::2], force[1::2] = radial_force * np.cos(theta), radial_force * np.sin(theta)
    write_forces(directory, [300, 600, 900, 1200], lambda f: force.astype(complex))
    run_links(directory, {"NODES": nodes, "RADIUS": radius, "CX": center[0], "CY": center[1],
                          "NUM_ANGLE_SAMPLES": nodes, "AXIAL_LENGTH": 0.05})


def test_ring_chain_files_parse_and_radiation_follows_the_orders(tmp_path):
    ring_chain(tmp_path, (0.0, 0.0))
    names = ["motor_nvh_frequency_response_summary.csv", "motor_nvh_modal_participation.csv",
             "motor_nvh_response_reduced_vectors.csv", "motor_nvh_outer_velocity.csv",
             "motor_nvh_outer_velocity_summary.csv", "motor_nvh_circumferential_orders.csv",
             "motor_nvh_circumferential_order_summary.csv", "motor_nvh_outer_velocity_expanded.csv",
             "motor_nvh_acoustic_radiation_summary.csv", "motor_nvh_acoustic_order_contributions.csv",
             "motor_nvh_acoustic_radiation_peaks.csv"]
    for name in names:
        assert read_rows(tmp_path / name), name
    orders = read_rows(tmp_path / "motor_nvh_circumferential_orders.csv")
    at900 = {int(r["order"]): float(r["value_abs"]) for r in orders if float(r["frequency_hz"]) == 900.0}
    assert sorted(at900) == list(range(-11, 13))
    # A standing wave: orders +3 and -3 each hold half of the amplitude.
    peak = max(at900.values())
    assert at900[3] == pytest.approx(peak) and at900[-3] == pytest.approx(peak)
    assert all(v < 1e-9 * peak for k, v in at900.items() if abs(k) != 3)
    outer = read_rows(tmp_path / "motor_nvh_outer_velocity_summary.csv")
    rms = float(next(r for r in outer if float(r["frequency_hz"]) == 900.0)["rms_vn_abs"])
    assert 2 * peak ** 2 == pytest.approx(rms ** 2, rel=1e-9)  # Parseval over both directions
    rho, c, R, L, phasor = 1.2041, 343.0, 0.1, 0.05, 0.5
    for row in read_rows(tmp_path / "motor_nvh_acoustic_order_contributions.csv"):
        f, n, v = float(row["frequency_hz"]), int(row["order"]), float(row["velocity_order_abs"])
        kR = 2 * math.pi * R * f / c
        sigma = min(kR * kR, 1.0) if n == 0 else min((kR / (abs(n) + kR)) ** (2 * abs(n)), 1.0)
        assert float(row["power_index"]) == pytest.approx(rho * c * 2 * math.pi * R * L * phasor * sigma * v * v,
                                                          rel=1e-12, abs=1e-300)


def test_a_model_moved_off_the_origin_gives_the_same_spectra(tmp_path):
    spectra = []
    for k, center in enumerate([(0.0, 0.0), (5.0, -3.0)]):
        directory = tmp_path / str(k)
        directory.mkdir()
        ring_chain(directory, center)
        orders = [(r["frequency_hz"], r["order"], float(r["value_real"]), float(r["value_imag"]))
                  for r in read_rows(directory / "motor_nvh_circumferential_orders.csv")]
        # A standing wave's +3 and -3 are equal: which one is named dominant
        # is up to rounding.
        radiation = [[abs(float(x)) if name == "dominant_order" else float(x) for name, x in r.items()]
                     for r in read_rows(directory / "motor_nvh_acoustic_radiation_summary.csv")]
        kr = [float(r["kR"]) for r in read_rows(directory / "motor_nvh_acoustic_order_contributions.csv")]
        spectra.append((orders, radiation, kr))
    (o0, r0, k0), (o1, r1, k1) = spectra
    assert [o[:2] for o in o0] == [o[:2] for o in o1]
    assert np.allclose([o[2:] for o in o0], [o[2:] for o in o1], atol=1e-12)
    assert np.allclose(r0, r1, rtol=1e-9, atol=1e-9)
    assert np.allclose(k0, k1, rtol=1e-12)
