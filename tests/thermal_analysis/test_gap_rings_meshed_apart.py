"""A gap between two full rings meshed apart, run through `main`: the rotor
(r 0.03 to 0.05 m) heated through its volume, the stator (r 0.051 to 0.07 m)
held at 20 on its outer radius, so that all the rotor's heat crosses the gap.
Whatever the two meshes' divisions around (24/32, 48/64, 32/24, or 32/32 with
the stator turned half a cell), the gap temperature difference is
Q / (h A), with A the rotor's faceted outer surface: every rotor face is
coupled once with its own area. On rings that match node for node every
rotor face is coupled to the stator face it faces by h times its consistent
face matrix: h A/9 to a node's own stator node, h A/18 to the stator nodes
of its face's edges, h A/36 to the one across its diagonal."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from ormel_text import hexahedron, write_ormel  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from thermal_documents import add_gap, thermal_document  # noqa: E402

R1, R2, R3, R4, LENGTH = 0.03, 0.05, 0.051, 0.07, 0.02
NR, NZ = 2, 2
K, H_GAP, Q_VOL, T_OUT = 400.0, 200.0, 1.25e5, 20.0
ROTOR_OUTER, STATOR_BORE, STATOR_OUTER = 12, 13, 14
STATOR_FIRST = 100001


def ring(inner, outer, around, turn, first, material, groups):
    """Nodes, hexahedra and the quadrilaterals on both radii (groups[0] inner,
    groups[1] outer) of a full ring of `around` cells, turned by `turn` cells."""
    def nid(i, j, k):
        return first + i + (NR + 1) * (j % around + around * k)
    nodes = []
    for k in range(NZ + 1):
        for j in range(around):
            for i in range(NR + 1):
                r, t = inner + (outer - inner) * i / NR, 2 * math.pi * (j + turn) / around
                nodes.append((nid(i, j, k), r * math.cos(t), r * math.sin(t), LENGTH * k / NZ))
    cells, faces = [], []
    for k in range(NZ):
        for j in range(around):
            for i in range(NR):
                cells.append((308, material, hexahedron(nid, i, j, k)))
            for i, group in ((0, groups[0]), (NR, groups[1])):
                faces.append((204, group, [nid(i, j, k), nid(i, j + 1, k), nid(i, j + 1, k + 1), nid(i, j, k + 1)]))
    return nodes, cells, faces


def run(directory, rotor_around, stator_around, turn, limits=None, rotor_group=ROTOR_OUTER, succeeds=True):
    """limits: members added to the pairing; rotor_group: the boundary group
    the source surface names."""
    directory.mkdir(parents=True)
    rotor = ring(R1, R2, rotor_around, 0.0, 1, 1, (11, ROTOR_OUTER))
    stator = ring(R3, R4, stator_around, turn, STATOR_FIRST, 2, (STATOR_BORE, STATOR_OUTER))
    write_ormel(directory / "rings.orm", rotor[0] + stator[0], rotor[1] + stator[1] + rotor[2] + stator[2],
                coordinate="%.17e")
    doc = thermal_document(
        "rings.orm", K,
        [{"TPOTVOL": {"SERIES_ID": 1, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}},
         {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": STATOR_OUTER, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}}],
        [(1, T_OUT), (2, Q_VOL)], tolerance=1e-13)
    add_gap(doc, rotor_group, STATOR_BORE, H_GAP, K, limits)
    return run_document(directory, doc, succeeds=succeeds)


def mean_temperature(directory, node_ids):
    numbering = node_numbering(directory / "output")
    solution = read_binary_vector(directory / "solution")
    values = []
    for node in node_ids:
        kind, value = numbering[node]
        values.append(solution[value - 1] if kind == "free" else value)
    return float(np.mean(values))


def surface_nodes(first, around, i):
    return [first + i + (NR + 1) * (j + around * k) for k in range(NZ + 1) for j in range(around)]


def faceted_outer_area(around):
    return around * 2 * R2 * math.sin(math.pi / around) * LENGTH


def rotor_heat(around):
    return Q_VOL * around / 2 * math.sin(2 * math.pi / around) * (R2 ** 2 - R1 ** 2) * LENGTH


LAYOUTS = [(24, 32, 0.0), (48, 64, 0.0), (32, 24, 0.0), (32, 32, 0.5), (32, 32, 0.0)]


@pytest.mark.parametrize("rotor_around,stator_around,turn", LAYOUTS)
def test_the_gap_carries_the_rotor_heat_over_the_rotor_surface(tmp_path, rotor_around, stator_around, turn):
    directory = tmp_path / "run"
    result = run(directory, rotor_around, stator_around, turn)
    assert "WARNING" not in result.stderr
    # The rotor is held through the gap alone: that is an anchor.
    assert "anchor" not in (directory / "check").read_text()
    q = rotor_heat(rotor_around)
    [flow] = csv_rows(directory / "thermal_gap_coupling_flow_summary.csv")
    assert float(flow["total_heat_source_to_target"]) == pytest.approx(q, rel=1e-6)
    [summary] = csv_rows(directory / "thermal_gap_coupling_summary.csv")
    area = faceted_outer_area(rotor_around)
    assert int(summary["assembled_face_pair_count"]) == rotor_around * NZ
    assert float(summary["assembled_area_sum"]) == pytest.approx(area, rel=1e-12)
    delta = (mean_temperature(directory, surface_nodes(1, rotor_around, NR))
             - mean_temperature(directory, surface_nodes(STATOR_FIRST, stator_around, 0)))
    assert delta == pytest.approx(q / (H_GAP * area), rel=0.02)


def test_rings_that_match_node_for_node_are_joined_by_the_face_matrix(tmp_path):
    directory = tmp_path / "run"
    run(directory, 32, 32, 0.0)
    rows = [r for r in csv_rows(directory / "thermal_gap_coupling_assembly.csv") if r["assembled_pair"] == "1"]
    assert len(rows) == 32 * NZ * 16

    def place(node, first):
        """(around, along) lattice place of a node on a ring's surface."""
        j = (node - first) // (NR + 1)
        return j % 32, j // 32

    pairs = {r["pair_id"]: r for r in csv_rows(directory / "thermal_gap_face_pairs.csv")}
    for r in rows:
        (ja, ka), (jb, kb) = place(int(r["source_node_id"]), 1), place(int(r["target_node_id"]), STATOR_FIRST)
        steps = min((ja - jb) % 32, (jb - ja) % 32) + abs(ka - kb)
        area = float(r["effective_pair_area"])
        assert area == pytest.approx(float(pairs[r["pair_id"]]["source_area"]), rel=1e-13)
        expected = H_GAP * area * {0: 1 / 9, 1: 1 / 18, 2: 1 / 36}[steps]
        assert float(r["node_pair_conductance"]) == pytest.approx(expected, rel=1e-12)
        assert float(r["pair_conductance"]) == pytest.approx(H_GAP * area, rel=1e-14)


def test_a_coupling_that_stamps_part_of_its_source_surface_warns_with_both_areas(tmp_path):
    # Rotor faces 15 degrees wide against stator faces 11.25 degrees wide:
    # the centroids of two rotor faces in three lie 1.875 degrees from a
    # stator face, of the third 5.625 degrees; the limit keeps the two.
    directory = tmp_path / "run"
    result = run(directory, 24, 32, 0.0, limits={"max_theta_distance": math.radians(3.0)})
    [summary] = csv_rows(directory / "thermal_gap_coupling_summary.csv")
    area = faceted_outer_area(24)
    stamped = float(summary["assembled_area_sum"])
    assert stamped == pytest.approx(area * 2 / 3, rel=1e-12)
    warning = ("WARNING: thermal gap coupling 'gap' stamped an area of %.6g while its source surface 'rotor_outer' "
               "has %.6g (32 of 48 source faces stamped).\n" % (stamped, area))
    assert warning in result.stderr
    assert warning in (directory / "check").read_text()


@pytest.mark.parametrize("limits,rotor_group,reason", [
    # Centroids half a cell (5.6 degrees) apart against a limit of 1 degree.
    ({"max_theta_distance": math.radians(1.0)}, ROTOR_OUTER,
     "none of the 64 faces of its source surface 'rotor_outer' has a face of its target surface 'stator_bore' "
     "(64 faces) within the limits of pairing 'air gap'."),
    ({}, 99, "its source surface 'rotor_outer' has no faces."),
])
def test_a_coupling_without_an_accepted_face_pair_ends_the_run(tmp_path, limits, rotor_group, reason):
    directory = tmp_path / "run"
    result = run(directory, 32, 32, 0.5, limits=limits, rotor_group=rotor_group, succeeds=False)
    assert result.returncode == 255
    message = "Thermal gap coupling 'gap' has no accepted face pair: " + reason + "\n"
    assert message in result.stderr
    assert message in (directory / "check").read_text()
