"""An air gap whose faces touch nodes held at a fixed temperature: the held
temperature is known, so the gap's terms against it enter the right-hand
side and its heat the reports. The rings of test_gap_projection_rings (rotor
r 0.03 to 0.05, stator r 0.051 to 0.07, k = 50, h = 2000 from the rotor's
outside to the stator bore, height 0.01, 48 cells around the rotor and 60
around the stator), with the rotor bore at 100 and other stator surfaces at 20:

- the whole stator bore held at 20: Q = 2 pi L 80 / (ln(r2/r1)/k + 1/(h r2));
- the rotor's outside held at 100 too: Q = 2 pi L 80 / (1/(h r2) + ln(r4/r3)/k);
- the stator's outside and end faces held, which the bore's rims touch: no
  closed form, but the heat that comes in leaves, the gap carries all of it,
  a mesh whose nodes meet across the gap gives the same heat, and it lies
  between the heat with only the outside held and with the bore held."""
import math
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "thermal_network"))
import structured_meshes as meshes  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from thermal_documents import add_gap, thermal_document  # noqa: E402

R1, R2, R3, R4, K, H, HEIGHT = 0.03, 0.05, 0.051, 0.07, 50.0, 2000.0, 0.01
HOT, COLD = 100.0, 20.0
ROTOR, STATOR = (21, 22, 23), (24, 25, 26)  # bore, outside, end faces
WALL_R = math.log(R2 / R1) / K
WALL_S = math.log(R4 / R3) / K
FILM = 1 / (H * R2)


def run_rings(directory, held_hot, held_cold, order=2, around=(48, 60)):
    """Heat of the gap's flow summary, boundary group id -> heat out, the
    global balance row, and the gap summary row."""
    directory.mkdir(parents=True, exist_ok=True)
    meshes.write_rings(directory / "mesh.orm", "hexahedra",
                       [(R1, R2, (2, around[0], 1), ROTOR, 1), (R3, R4, (2, around[1], 1), STATOR, 2)],
                       order=order, height=HEIGHT)
    held = [(g, 1) for g in held_hot] + [(g, 2) for g in held_cold]
    doc = thermal_document(
        "mesh.orm", K,
        [{"TPOTSUF": {"SERIES_ID": i + 1, "SMAT_ID": g, "POT_OR_CHARGE": 1, "TIME_ID": t, "UNIT_TYPE": 0}}
         for i, (g, t) in enumerate(held)],
        [(1, HOT), (2, COLD)], tolerance=1e-14, max_iterations=50000)
    add_gap(doc, ROTOR[1], STATOR[0], H, K)
    result = run_document(directory, doc, timeout=600)
    assert "WARNING" not in result.stderr, result.stderr
    [flow] = csv_rows(directory / "thermal_gap_coupling_flow_summary.csv")
    groups = {int(r["boundary_group_id"]): float(r["total_heat_out"])
              for r in csv_rows(directory / "boundary_heat_flux_by_group.csv")}
    [balance] = csv_rows(directory / "thermal_global_heat_balance.csv")
    [summary] = csv_rows(directory / "thermal_gap_coupling_summary.csv")
    return float(flow["total_heat_source_to_target"]), groups, balance, summary


def flat_q(resistance):
    return 2 * math.pi * HEIGHT * (HOT - COLD) / resistance


# (held at 100, held at 20, order, closed-form heat, tolerance, heat out of
# each surface group per unit of the gap's heat). A held gap face takes the
# gap's heat in (or out) and passes it on through its fixed temperature: it
# nets 0.
CLOSED_FORMS = [
    ("stator bore held", (ROTOR[0],), (STATOR[0],), 2, flat_q(WALL_R + FILM), 2e-3, {21: -1, 22: 1, 24: 0}),
    ("stator bore held, first order", (ROTOR[0],), (STATOR[0],), 1, flat_q(WALL_R + FILM), 5e-3,
     {21: -1, 22: 1, 24: 0}),
    ("rotor outside held", (ROTOR[0], ROTOR[1]), (STATOR[1],), 2, flat_q(FILM + WALL_S), 2e-3,
     {21: 0, 22: 0, 24: -1, 25: 1}),
    ("rotor outside held, first order", (ROTOR[0], ROTOR[1]), (STATOR[1],), 1, flat_q(FILM + WALL_S), 5e-3,
     {21: 0, 22: 0, 24: -1, 25: 1}),
]


@pytest.mark.parametrize("name, hot, cold, order, q, tolerance, shares", CLOSED_FORMS,
                         ids=[c[0] for c in CLOSED_FORMS])
def test_a_gap_side_held_whole_gives_the_closed_form(tmp_path, name, hot, cold, order, q, tolerance, shares):
    heat, groups, balance, summary = run_rings(tmp_path, hot, cold, order)
    assert int(summary["skipped_face_pair_count"]) == 0
    assert int(summary["assembled_face_pair_count"]) == 48
    assert heat == pytest.approx(q, rel=tolerance)
    for group, share in shares.items():
        assert groups[group] == pytest.approx(share * heat, abs=1e-9 * heat), group
    assert abs(sum(groups.values())) < 1e-12 * heat
    assert abs(float(balance["global_balance_residual"])) < 1e-12 * heat


def test_a_gap_touching_held_end_faces_carries_all_the_heat(tmp_path):
    heat, groups, balance, summary = run_rings(tmp_path / "apart", (ROTOR[0],), STATOR[1:])
    assert int(summary["skipped_face_pair_count"]) == 0
    # The rotor bore's heat crosses the gap and leaves through the stator's
    # held outside and end faces; the gap faces show it.
    assert -groups[ROTOR[0]] == pytest.approx(heat, rel=1e-9)
    assert groups[ROTOR[1]] == pytest.approx(heat, rel=1e-9)
    assert groups[STATOR[0]] == pytest.approx(-heat, rel=1e-9)
    assert groups[STATOR[1]] + groups[STATOR[2]] == pytest.approx(heat, rel=1e-9)
    assert abs(float(balance["global_balance_residual"])) < 1e-12 * heat
    # Held ends draw more heat than the outside alone, less than the bore held.
    assert flat_q(WALL_R + FILM + WALL_S) < heat < flat_q(WALL_R + FILM)
    matched, *_ = run_rings(tmp_path / "matched", (ROTOR[0],), STATOR[1:], around=(48, 48))
    assert heat == pytest.approx(matched, rel=1e-6)
