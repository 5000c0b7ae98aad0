"""The gap couples the places of its two surfaces that face each other
along the radius about the z axis, and nothing else.

A slotted stator: the rotor (r 0.03 to 0.05, bore held at 100) against a
stator ring (r 0.051 to 0.07, outside held at 20) whose bore has six slot
mouths of 20 degrees, which are no part of the target surface. The rotor's
places facing a slot mouth meet no stator face on their radius and are not
coupled, so the gap heat converges as both meshes are refined, to the same
heat as with a rotor meshed node for node with the stator. Two blocks
stacked along the axis face each other nowhere on the radius: refused. The
same rings moved off the z axis: warned."""
import json
import math
import re
import sys
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "thermal_network"))
import structured_meshes as meshes  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from ormel_text import box, read_ormel, write_ormel  # noqa: E402
from thermal_documents import add_gap, thermal_document  # noqa: E402

R1, R2, R3, R4, K, H, HEIGHT = 0.03, 0.05, 0.051, 0.07, 50.0, 2000.0, 0.01
ROTOR, STATOR = (21, 22, 23), (24, 25, 26)
SLOT_MOUTH = 27  # stator bore faces in a slot mouth: no gap surface
SLOTS, MOUTH = 6, math.radians(20.0)  # mouths from 20 to 40 degrees of each 60


def document(source, target):
    doc = thermal_document(
        "mesh.orm", K,
        [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": ROTOR[0], "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
         {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": STATOR[1], "POT_OR_CHARGE": 1, "TIME_ID": 2, "UNIT_TYPE": 0}}],
        [(1, 100.0), (2, 20.0)], tolerance=1e-13, max_iterations=50000)
    return add_gap(doc, source, target, H, K)


def in_mouth(angle):
    return MOUTH < angle % (2 * math.pi / SLOTS) < 2 * MOUTH


def slotted_rings(path, rotor_around, stator_around, radial):
    """Eight-node hexahedra, one cell along the axis; the stator bore faces
    of the slot mouths regrouped."""
    meshes.write_rings(path, "hexahedra", [(R1, R2, (radial, rotor_around, 1), ROTOR, 1),
                                           (R3, R4, (radial, stator_around, 1), STATOR, 2)],
                       order=1, height=HEIGHT)
    nodes, elements = read_ormel(path)
    regrouped = []
    for code, prop, cell in elements:
        if prop == STATOR[0]:
            x, y, _ = np.mean([nodes[n] for n in cell], axis=0)
            if in_mouth(math.atan2(y, x)):
                prop = SLOT_MOUTH
        regrouped.append((code, prop, cell))
    write_ormel(path, [(n, *nodes[n]) for n in sorted(nodes)], regrouped, coordinate="%.17e")


def gap_heat(directory, source, target):
    """The heat from the rotor to the stator, and the warnings."""
    result = run_document(directory, document(source, target), timeout=600)
    [flow] = csv_rows(directory / "thermal_gap_coupling_flow_summary.csv")
    heat = float(flow["total_heat_source_to_target"])
    return (heat if source == ROTOR[1] else -heat), [l for l in result.stderr.splitlines() if l.startswith("WARNING")]


def facing_share(around):
    """The share of the faceted rotor outside (around flat faces) whose
    radius falls in a slot mouth: along a chord from angle a to b the place
    at angle t lies R cos(w) tan(t - m) from its middle (m, w the chord's
    middle angle and half width)."""
    w = math.pi / around
    inside = 0.0
    for k in range(around):
        a, b = 2 * w * k, 2 * w * (k + 1)
        m = (a + b) / 2
        for s in range(SLOTS):
            lo, hi = max(a, 2 * math.pi * s / SLOTS + MOUTH), min(b, 2 * math.pi * s / SLOTS + 2 * MOUTH)
            if hi > lo:
                inside += R2 * math.cos(w) * (math.tan(hi - m) - math.tan(lo - m))
    return inside / (around * 2 * R2 * math.sin(w))


def test_the_heat_of_a_slotted_stator_converges_under_refinement(tmp_path):
    heats, matched, swapped = [], [], []
    for level in (1, 2, 3):
        scale = 2 ** (level - 1)
        apart, alike = tmp_path / ("apart%d" % level), tmp_path / ("alike%d" % level)
        for directory, around in ((apart, 30 * scale), (alike, 36 * scale)):
            directory.mkdir()
            slotted_rings(directory / "mesh.orm", around, 36 * scale, scale)
        heat, warnings = gap_heat(apart, ROTOR[1], STATOR[0])
        heats.append(heat)
        matched.append(gap_heat(alike, ROTOR[1], STATOR[0])[0])
        # The stator's teeth as the source: every place of them faces the
        # rotor, nothing is warned about.
        heat, swap_warnings = gap_heat(apart, STATOR[0], ROTOR[1])
        assert swap_warnings == []
        swapped.append(heat)
        # The rotor's places facing the mouths are named by their area.
        [warning] = warnings
        pattern = (r"WARNING: thermal gap coupling 'gap': an area of (\S+) of its source surface 'rotor_outer' "
                   r"\((\S+) % of its (\S+)\) faces no face of its target surface 'stator_bore' along its radius "
                   r"about the z axis and is not coupled\.")
        area, share, whole = map(float, re.fullmatch(pattern, warning).groups())
        assert share == pytest.approx(100 * facing_share(30 * scale), abs=1e-3)
        assert area == pytest.approx(whole * facing_share(30 * scale), rel=1e-5)
    # Each refinement at least halves the change: the heat converges (a
    # line source at the mouths' edges would drift on).
    for series in (heats, swapped):
        first, second = abs(series[1] - series[0]), abs(series[2] - series[1])
        assert second < first / 2, series
    # Meshed apart or node for node, the same heat; with the stator as the
    # source the film acts on the bore's own area, 2 % larger.
    for apart, alike in zip(heats[1:], matched[1:]):
        assert apart == pytest.approx(alike, rel=1e-3)
    assert swapped[-1] == pytest.approx(heats[-1], rel=0.02)


def test_two_blocks_stacked_along_the_axis_are_refused(tmp_path):
    """The lower block's top against the upper block's bottom, 1 mm above:
    a radius about the z axis meets no place of the other."""
    _, lower, lower_cells = box((2, 2, 2), (0.1, 0.1, 0.1))
    upper = [(n + 1000, x, y, z + 0.101) for n, x, y, z in lower]
    nodes = [(n, x + 0.5, y - 0.05, z) for n, x, y, z in lower + upper]
    place = {n: (x, y, z) for n, x, y, z in nodes}
    cells = lower_cells + [(308, 2, [n + 1000 for n in c]) for _, _, c in lower_cells]
    faces = []
    for _, prop, c in cells:
        for quad, level in ((c[4:], max if prop == 1 else None), (c[:4], min if prop == 2 else None)):
            if level is None:
                continue
            z = [place[n][2] for n in quad]
            edge = 0.1 if prop == 1 else 0.101
            if all(abs(v - edge) < 1e-12 for v in z):
                faces.append((204, 31 if prop == 1 else 32, quad))
    held = []
    for _, prop, c in cells:
        quad = c[:4] if prop == 1 else c[4:]
        edge = 0.0 if prop == 1 else 0.201
        if all(abs(place[n][2] - edge) < 1e-12 for n in quad):
            held.append((204, 33 if prop == 1 else 34, quad))
    write_ormel(tmp_path / "mesh.orm", nodes, cells + faces + held, coordinate="%.17e")
    doc = thermal_document(
        "mesh.orm", K,
        [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": 33, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
         {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": 34, "POT_OR_CHARGE": 1, "TIME_ID": 2, "UNIT_TYPE": 0}}],
        [(1, 100.0), (2, 20.0)])
    add_gap(doc, 31, 32, H, K)
    result = run_document(tmp_path, doc, succeeds=False)
    assert result.returncode == 255
    message = ("Thermal gap coupling 'gap' couples nothing: no point of its source surface 'rotor_outer' faces its "
               "target surface 'stator_bore' along its radius about the z axis (a gap couples surfaces that face "
               "each other across the radius, as a rotor faces its stator bore).\n")
    assert message in result.stderr
    assert message in (tmp_path / "check").read_text()


def rings_off_the_axis(path):
    meshes.write_rings(path, "hexahedra", [(R1, R2, (2, 96, 1), ROTOR, 1), (R3, R4, (2, 120, 1), STATOR, 2)],
                       order=2, height=HEIGHT)
    nodes, elements = read_ormel(path)
    write_ormel(path, [(n, x + 0.2, y, z) for n, (x, y, z) in sorted(nodes.items())], elements, coordinate="%.17e")


def far_warning(stderr, limit_name):
    """The numbers of the one warning about places far along the radius."""
    pattern = (r"WARNING: thermal gap coupling 'gap': an area of (\S+) of its source surface 'rotor_outer' \((\S+) % "
               r"of the area coupled\) lies up to (\S+) from its target surface 'stator_bore' along its radius about "
               r"the z axis, more than (\S+) \(twice " + limit_name + r"\): the gap pairs places at equal angle and "
               r"height about the z axis; put the machine's axis on the z axis\.")
    [warning] = [line for line in stderr.splitlines() if re.fullmatch(pattern, line)]
    return map(float, re.fullmatch(pattern, warning).groups())


def test_rings_off_the_z_axis_are_warned(tmp_path):
    """The rings of a 1 mm gap moved 0.2 m along x: the radius about the z
    axis crosses the gap slantwise, from 1 mm where it is normal to the
    surfaces to nearly 10 mm where it grazes them. The warning gives the
    area beyond twice the median width and names the axis; the median and
    that share agree with the two circles' own geometry."""
    rings_off_the_axis(tmp_path / "mesh.orm")
    result = run_document(tmp_path, document(ROTOR[1], STATOR[0]), timeout=600)
    # (Where the radius grazes the rotor its faces fold over in angle and a
    # little area couples nothing; that is warned about on its own.)
    area, share, largest, limit = far_warning(result.stderr, "the median distance")
    # Along the ray from the z axis through a rotor place p (at r from the
    # axis), the stator bore (centre c, radius R3) lies where |s u - c| =
    # R3: at two places, of which the nearer to p is the one coupled.
    phi = np.linspace(0, 2 * np.pi, 200001)[:-1]
    p = np.stack([0.2 + R2 * np.cos(phi), R2 * np.sin(phi)], axis=1)
    r = np.hypot(p[:, 0], p[:, 1])
    along = p[:, 0] / r * 0.2
    root = np.sqrt(along ** 2 - (0.2 ** 2 - R3 ** 2))
    width = np.minimum(np.abs(along - root - r), np.abs(along + root - r))
    median = np.median(width)
    assert limit / 2 == pytest.approx(median, rel=0.02)
    assert share / 100 == pytest.approx(np.mean(width > limit), abs=0.01)
    assert limit < largest < width.max() * 1.001
    [summary] = csv_rows(tmp_path / "thermal_gap_coupling_summary.csv")
    assert largest == pytest.approx(float(summary["max_node_match_distance"]), rel=1e-5)
    assert area == pytest.approx(share / 100 * float(summary["assembled_area_sum"]), rel=1e-4)


def test_rings_off_the_z_axis_are_judged_by_the_pairings_gap_limit_where_it_gives_one(tmp_path):
    rings_off_the_axis(tmp_path / "mesh.orm")
    doc = document(ROTOR[1], STATOR[0])
    doc["thermal_network"]["gap_pairing_diagnostics"][0]["max_gap_distance"] = 0.004
    result = run_document(tmp_path, doc, timeout=600)
    area, share, largest, limit = far_warning(result.stderr, "max_gap_distance")
    assert limit == 0.008
    assert limit < largest and 0 < area
