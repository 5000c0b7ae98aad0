"""Cyclic-sector and radial-support constraints detected from the mesh and
enforced by penalties, in runs of `main` from input documents: a quarter
ring held only by its cut faces gives the Lame free-end displacement, as
the full ring does; a plane annulus radially supported at its outer edge
gives its closed form; the constraint lists parse in Python's csv; the
cyclic full-circle expansion of a sector's modes opens in VTK's own reader
with S times the sector's points."""
import math
import re
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
import structural_models as sm  # noqa: E402

E, NU, RHO = 210e9, 0.3, 7850.0
RI, RO, P = 0.05, 0.08, 10e6
STEEL = {"E": E, "nu": NU, "rho": RHO}
CYCLIC = {"ENABLED": 1, "AUTO_DETECT": 1}


def lame_free_end(r):
    a = P * RI ** 2 / (RO ** 2 - RI ** 2)
    return ((1 - NU) * a * r + (1 + NU) * a * RO ** 2 / r) / E


def supported_annulus_bore():
    """Plane stress annulus, u(RO) = 0, pressure P on the bore: u(RI)."""
    b = P * (1 - NU ** 2) / E / ((1 + NU) / RO ** 2 + (1 - NU) / RI ** 2)
    return b * (1 / RI - RI / RO ** 2)


def test_closed_forms_match_the_quoted_figures():
    assert lame_free_end(RI) == pytest.approx(6.147741e-6, rel=1e-6)
    assert supported_annulus_bore() == pytest.approx(1.093144e-6, rel=1e-6)


def bore_radial(directory):
    _, points, u = sm.read_displacements(directory / "structural_displacement.vtk")
    r = np.hypot(points[:, 0], points[:, 1])
    on = np.abs(r - RI) < 1e-9
    return (u[on, 0] * points[on, 0] + u[on, 1] * points[on, 1]) / r[on]


def ring_bore(directory, sweep, nt, boundary_of):
    g, elements = sm.quarter_ring(RI, RO, 0.01, 4, nt, 1, order=2, sweep=sweep)
    sm.write_ormel(directory / "ring.orm", g.nodes, elements)
    # One end held axially; nothing else holds the ring but what the case adds.
    held = [{"NODE_ID": nid, "FIX_UZ": 1} for (i, j, k), nid in g.ids.items() if k == 0]
    boundary = dict({"STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": 11, "P": P}]}, **boundary_of(g, held))
    sm.run_main(directory, sm.structural_document("ring.orm", STEEL, boundary))
    return bore_radial(directory)


def test_quarter_ring_on_cyclic_faces_gives_the_full_ring_lame_value(tmp_path):
    (tmp_path / "q").mkdir()
    (tmp_path / "f").mkdir()
    quarter = ring_bore(tmp_path / "q", math.pi / 2, 12,
                        lambda g, held: {"STRUCTURAL_DISPLACEMENT_BC": held, "STRUCTURAL_CYCLIC_SECTOR_BC": CYCLIC})
    full = ring_bore(tmp_path / "f", 2 * math.pi, 48,
                     lambda g, held: {"STRUCTURAL_DISPLACEMENT_BC": held + sm.symmetry_conditions(g)})
    assert np.ptp(quarter) < 1e-3 * quarter.mean()
    assert quarter.mean() == pytest.approx(lame_free_end(RI), rel=5e-5)
    assert quarter.mean() == pytest.approx(full.mean(), rel=1e-5)
    check = (tmp_path / "q" / "check").read_text()
    # Each cut face of 20-node hexahedra, 4 x 1 cells: 23 nodes, all of them
    # found although the mesh's surface elements cover only the bore.
    assert ("STRUCTURAL_CYCLIC_SECTOR_BC: detected theta_min= 0.000000 deg, theta_max= 90.000000 deg, "
            "sector= 90.000000 deg, side0_nodes=23, side1_nodes=23, constraints=46, penalty= 1.000000e+15") in check
    assert "STRUCTURAL_CYCLIC_SECTOR_PENALTY_MATRIX: constraints=46, terms=46" in check
    assert "STRUCTURAL_CYCLIC_SECTOR_PENALTY_RHS: constraints=46, terms=46" in check
    rows = sm.read_csv(tmp_path / "q" / "structural_cyclic_sector_constraints.csv")
    assert len(rows) == 46
    assert sorted({round(float(r["theta_deg"]), 9) for r in rows}) == [0.0, 90.0]


def supported_annulus_run(directory, side):
    """A plane quarter annulus under bore pressure, held on its cut faces and
    radially on the side given. Returns the mesh's grid."""
    n = 4
    g, elements = sm.quarter_annulus(RI, RO, n, 3 * n, order=2)
    sm.write_ormel(directory / "disk.orm", g.nodes, elements)
    thickness = 0.02
    loads = [{"NODE_ID": nid, "FX": f[0], "FY": f[1]}
             for nid, f in sm.bore_pressure_loads(g, RI, 3 * n, 2, P, thickness).items()]
    boundary = {"STRUCTURAL_NODAL_LOADS": loads,
                "STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": thickness},
                "STRUCTURAL_CYCLIC_SECTOR_BC": CYCLIC,
                # The whole outer edge is held, the cut-face nodes too.
                "STRUCTURAL_RADIAL_SUPPORT_BC": {"ENABLED": 1, "SIDE": side, "EXCLUDE_CYCLIC_SECTOR_NODES": 0}}
    sm.run_main(directory, sm.structural_document("disk.orm", STEEL, boundary))
    return g


@pytest.mark.parametrize("side", ["OUTER", 1])
def test_plane_annulus_supported_at_its_outer_edge(tmp_path, side):
    g = supported_annulus_run(tmp_path, side)
    bore = bore_radial(tmp_path)
    assert bore.mean() == pytest.approx(supported_annulus_bore(), rel=1e-4)
    rows = sm.read_csv(tmp_path / "structural_radial_support_constraints.csv")
    outer_nodes = [nid for nid, xyz in g.nodes.items() if abs(math.hypot(xyz[0], xyz[1]) - RO) < 1e-12]
    assert sorted(int(r["node_id"]) for r in rows) == sorted(outer_nodes)
    assert {r["side"] for r in rows} == {"3"}
    assert all(float(r["radius"]) == pytest.approx(RO, rel=1e-12) for r in rows)


def test_cyclic_expansion_of_sector_modes_opens_in_vtk(tmp_path):
    from vtk_grid import read_grid
    g, elements = sm.quarter_annulus(RI, RO, 1, 4, order=2)
    sm.write_ormel(tmp_path / "sector.orm", g.nodes, elements)
    boundary = {"STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": 0.01},
                "STRUCTURAL_CYCLIC_SECTOR_BC": CYCLIC,
                "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 3}}
    doc = sm.structural_document("sector.orm", STEEL, boundary)
    doc["1_Execution_Control"]["POST_PROCESSING"] = 0
    sm.run_main(tmp_path, doc)
    grid = read_grid(tmp_path / "modal_modes_cyclic_full.vtk")
    assert grid.GetNumberOfPoints() == 4 * len(g.nodes)
    assert grid.GetNumberOfCells() == 4 * len(elements)
    assert grid.GetPointData().GetArray("mode_001_displacement") is not None
    rows = sm.read_csv(tmp_path / "modal_cyclic_full_expansion.csv")
    assert len(rows) == 3
    assert {r["sector_count"] for r in rows} == {"4"}
    assert float(rows[0]["sector_angle_deg"]) == pytest.approx(90.0, rel=1e-12)
    frequencies = [float(r["frequency_hz"]) for r in sm.read_csv(tmp_path / "modal_frequencies.csv")]
    assert len(frequencies) == 3 and min(frequencies) > 0


def ring_of_cells(directory, cuts_deg, closed):
    """A plane ring (closed: the last cell joins the first cut) or sector of
    4-node quadrilaterals between RI and RO, one cell between neighbouring
    cuts, numbered from 1 in the order of the cuts."""
    g = sm.Grid(lambda i, j, k: (((RI, RO)[i]) * math.cos(math.radians(cuts_deg[j % len(cuts_deg)])),
                                 ((RI, RO)[i]) * math.sin(math.radians(cuts_deg[j % len(cuts_deg)])), 0.0))
    cells = len(cuts_deg) if closed else len(cuts_deg) - 1
    node = lambda i, j: g.node(i, j % len(cuts_deg), 0)  # noqa: E731
    elements = [(204, 1, [node(0, j), node(1, j), node(1, j + 1), node(0, j + 1)]) for j in range(cells)]
    sm.write_ormel(directory / "ring.orm", g.nodes, elements)
    return elements


def modal_ring_run(directory, cuts_deg, closed, switch):
    ring_of_cells(directory, cuts_deg, closed)
    boundary = {"STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": 0.01},
                "STRUCTURAL_CYCLIC_SECTOR_BC": switch,
                "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 3, "SOLVER": "SPARSE"}}
    doc = sm.structural_document("ring.orm", STEEL, boundary)
    doc["1_Execution_Control"]["POST_PROCESSING"] = 0
    return sm.run_main(directory, doc, expect_success=False)


UNIFORM = [10.0 * j for j in range(36)]
# Cells of 10 degrees but one from 40 to 60: the widest gap between node
# rays is twice every other one, and the 20 degree cell (element 5) closes it.
WIDE_CELL = [10.0 * j for j in range(5)] + [10.0 * j for j in range(6, 36)]
REFUSAL = ("STRUCTURAL_CYCLIC_SECTOR_BC is on, but the model covers the full circle (theta from {:.6f} deg to "
           "{:.6f} deg, and element {} closes the gap between them): it has no cut faces to tie; turn the switch off")


@pytest.mark.parametrize("cuts", [UNIFORM, WIDE_CELL], ids=["uniform", "wide_cell"])
@pytest.mark.parametrize("switch", [CYCLIC, {"ENABLED": 1}], ids=["enabled_auto_detect", "enabled"])
def test_a_whole_ring_with_the_cyclic_switch_on_is_refused(tmp_path, cuts, switch):
    # An earlier sector run's list must not pass for this one's.
    (tmp_path / "structural_cyclic_sector_constraints.csv").write_text("old\n")
    result = modal_ring_run(tmp_path, cuts, True, switch)
    assert result.returncode != 0
    found = re.search(r"theta from (\S+) deg to (\S+) deg, and element (\d+) closes", result.stderr)
    assert found, result.stderr
    start, end, element = float(found.group(1)), float(found.group(2)), int(found.group(3))
    # The gap named is the widest between neighbouring cuts, and the element
    # named is the cell that spans it.
    widths = [(cuts[(j + 1) % len(cuts)] - cuts[j]) % 360.0 for j in range(len(cuts))]
    assert 360.0 - (end - start) == pytest.approx(max(widths), abs=1e-6)
    assert cuts[element - 1] == pytest.approx(end % 360.0, abs=1e-6)
    assert (cuts[element % len(cuts)] - start) % 360.0 == pytest.approx(0.0, abs=1e-6)
    reason = REFUSAL.format(start, end, element)
    if cuts is WIDE_CELL:
        assert reason == REFUSAL.format(60.0, 400.0, 5)
    assert reason in result.stderr
    assert reason in (tmp_path / "check").read_text()
    assert not (tmp_path / "structural_cyclic_sector_constraints.csv").exists()
    assert not (tmp_path / "modal_frequencies.csv").exists()
    assert "PENALTY" not in (tmp_path / "check").read_text()


def test_a_ring_slit_along_one_ray_is_refused_naming_the_slit(tmp_path):
    """The ring's last cell ends on nodes of its own at 360 degrees, beside
    the first cell's at 0: the ring is slit open there, and every gap
    between its node rays is as wide as the others."""
    cuts = UNIFORM + [360.0]
    result = modal_ring_run(tmp_path, cuts, False, CYCLIC)
    assert result.returncode == 255, result.stderr
    # Nodes are numbered as first asked for, cell by cell: (0, j) then (1, j).
    first, second = 1, 2 * 36 + 2  # the inner node at 0 deg and its twin at 360 deg
    found = re.search(r"\(element (\d+) closes the gap from (\S+) deg to (\S+) deg", result.stderr)
    assert found, result.stderr
    reason = ("STRUCTURAL_CYCLIC_SECTOR_BC is on, but the model covers the full circle, slit open along the ray at "
              "0.000000 deg (nodes %d and %d lie at one place on the slit's two faces): a ring slit along one ray is "
              "no sector and has no cut faces to tie (element %s closes the gap from %s deg to %s deg that the "
              "detection took for the open part); turn the switch off" % (first, second, *found.groups()))
    assert result.stderr.strip().splitlines()[-1].endswith(reason)
    assert reason in (tmp_path / "check").read_text()


@pytest.mark.parametrize("cuts, closed", [(UNIFORM, True), (WIDE_CELL, True), ([10.0 * j for j in range(10)], False)],
                         ids=["uniform ring, switch off", "wide-cell ring, switch off", "90 degree sector, switch on"])
def test_the_ring_without_the_switch_and_a_true_sector_with_it_run(tmp_path, cuts, closed):
    result = modal_ring_run(tmp_path, cuts, closed, CYCLIC if not closed else {"ENABLED": 0})
    assert result.returncode == 0, result.stderr
    assert len(sm.read_csv(tmp_path / "modal_frequencies.csv")) == 3
    check = (tmp_path / "check").read_text()
    assert "full circle" not in check
    if not closed:
        assert ("STRUCTURAL_CYCLIC_SECTOR_BC: detected theta_min= 0.000000 deg, theta_max= 90.000000 deg, "
                "sector= 90.000000 deg, side0_nodes=2, side1_nodes=2, constraints=4") in check
        rows = sm.read_csv(tmp_path / "structural_cyclic_sector_constraints.csv")
        assert sorted(round(float(r["theta_deg"]), 9) for r in rows) == [0.0, 0.0, 90.0, 90.0]
