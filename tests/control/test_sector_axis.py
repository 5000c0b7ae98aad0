"""A cyclic sector is detected about AXIS_POINT. A sector that lies off the
origin, run without its axis point, shows two node rays about the origin
that are not its cut faces: the one at the smallest angle, turned by the
angle found, does not fall on the other. Such a sector is refused right
after the detection, naming the unpaired nodes and AXIS_POINT, also where
the angle found divides 360 degrees (a 10 degree sector of outer radius
0.1 centred at (0.1, 0) looks like a 5 degree sector about the origin);
given its axis point it runs as the 10 degree sector it is, with the
frequencies of the same sector at the origin."""
import math
import os
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "examples"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
from ormel_mesh import Grid, quadratic_face, write_ormel  # noqa: E402
import structural_models as sm  # noqa: E402


def sector_run(directory, sweep_deg, r_inner, r_outer, centre, axis=None, around=6, across=2):
    """Modes of a plane sector of 8-node quadrilaterals from angle 0 about
    `centre`, with the cyclic-sector detection about `axis` (the key left
    out when None)."""
    directory.mkdir()

    def place(i, j, k):
        r = r_inner + (r_outer - r_inner) * i / (2 * across)
        t = math.radians(sweep_deg) * j / (2 * around)
        return (centre[0] + r * math.cos(t), centre[1] + r * math.sin(t), 0.0)

    g = Grid(place)
    elements = [(208, 1, quadratic_face(g.node, 2 * i, 2 * j)) for j in range(around) for i in range(across)]
    write_ormel(directory / "sector.orm", g.nodes, elements)
    cyclic = {"ENABLED": 1}
    if axis is not None:
        cyclic["AXIS_POINT"] = list(axis)
    doc = sm.solve_document("sector.orm", {
        "STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": 0.01},
        "STRUCTURAL_CYCLIC_SECTOR_BC": cyclic,
        "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 3, "SOLVER": "DENSE"}})
    done = sm.run_main(directory, doc, expect_success=False)
    return g, done


# (sweep, inner and outer radius, centre, the angle the origin sees)
OFF_ORIGIN = [
    (10.0, 0.06, 0.1, (0.1, 0.0), 5.0),  # 72 copies of 5 degrees would tile the circle
    (90.0, 0.099, 0.101, (0.3, -0.2), None),
]


@pytest.mark.parametrize("sweep,r_inner,r_outer,centre,apparent", OFF_ORIGIN)
def test_a_sector_off_the_origin_needs_its_axis_point(tmp_path, sweep, r_inner, r_outer, centre, apparent):
    g, done = sector_run(tmp_path / "without", sweep, r_inner, r_outer, centre)
    assert done.returncode == 255, done.stderr
    reason = done.stderr.strip().splitlines()[-1]
    assert reason in (tmp_path / "without" / "check").read_text()
    assert reason.startswith("STRUCTURAL_CYCLIC_SECTOR_BC is on, but the cut faces of the detected sector (theta from ")
    assert "about AXIS_POINT (0, 0)) do not map onto each other by its turn of " in reason
    assert reason.endswith("so the sector is not cut along two rays of that axis; give AXIS_POINT the point of the "
                           "machine's axis")
    if apparent is not None:
        assert "sector=%.6f deg" % apparent in reason
    # The nodes named lie on the two node rays the origin sees at the ends.
    angles = {nid: math.degrees(math.atan2(y, x)) for nid, (x, y, _) in g.nodes.items()}
    low, high = min(angles.values()), max(angles.values())
    named = [int(n) for n in reason.split("(nodes ")[1].split(")")[0].replace(", ...", "").split(", ")]
    assert named and all(min(abs(angles[n] - low), abs(angles[n] - high)) <= 0.1 for n in named)
    assert not (tmp_path / "without" / "system_matrices").exists()  # refused before the system build

    _, placed = sector_run(tmp_path / "with", sweep, r_inner, r_outer, centre, axis=centre)
    assert placed.returncode == 0, placed.stderr
    _, origin = sector_run(tmp_path / "origin", sweep, r_inner, r_outer, (0.0, 0.0))
    assert origin.returncode == 0, origin.stderr
    assert ("sector= %.6f deg" % sweep) in (tmp_path / "with" / "check").read_text()
    frequencies = [[float(r["frequency_hz"]) for r in sm.read_csv(tmp_path / d / "modal_frequencies.csv")]
                   for d in ("with", "origin")]
    assert frequencies[0] == pytest.approx(frequencies[1], rel=1e-6)
