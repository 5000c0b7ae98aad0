"""Interface resistances and gap couplings on faces with mid-side nodes, from
input documents through `main`, on structured meshes of every element kind
(tests/thermal_network/structured_meshes.py).

- Interface slab: k = 10 for x < 0.5 (property 1), k = 4 with 2000 W/m^3 for
  x > 0.5 (property 2), 20 on x = 0, an area resistance of 0.002 m^2K/W
  between the two. The exact field is piecewise quadratic: 70 on side A of
  the interface, 72 on side B, 134.5 at x = 1. Second-order elements hold it
  to solver tolerance, 8-node hexahedra hold it at the nodes; on 4-node
  tetrahedra and 6-node wedges the run is the run without the resistance
  plus 2 K on side B. Each interface face's node weights are (1/R'')
  integral N_i dA (-A/12 at the corners of an 8-node quadrilateral, 0 at
  those of a 6-node triangle, A/3 at its mid-side nodes; equal shares on
  first-order faces), and each face passes q A, which the boundary heat
  files show on a surface group put on the interface.
- Gap rings: a rotor (r 0.03 to 0.05, heated) and a stator (r 0.051 to
  0.07, held at 20 outside) of 48 cells around meeting node for node across
  the gap, h = 100: the stator bore is uniform (the closed form's radial
  field) and the rotor bore is as close to the closed form as the 8-node
  hexahedra's; each face pair's node weights add up to its conductance and
  the gap carries the rotor's heat."""
import math
import sys
from collections import defaultdict
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "thermal_network"))
import structured_meshes as meshes  # noqa: E402
from csv_table import csv_rows  # noqa: E402
from main_run import run_document  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from thermal_documents import add_gap, thermal_document  # noqa: E402

ROUND_OFF = 1e-9


def run_main(directory, doc, xyz_writer):
    directory.mkdir(parents=True, exist_ok=True)
    xyz = xyz_writer(directory / "mesh.orm")
    run_document(directory, doc, timeout=600)
    return xyz


def temperatures(directory):
    """Node id -> solved (or given) temperature."""
    solution = read_binary_vector(directory / "solution")
    return {node: solution[value - 1] if kind == "free" else value
            for node, (kind, value) in node_numbering(directory / "output").items()}


# ---------------------------------------------------------------- interface
K_A, K_B, Q_B, T_0, R = 10.0, 4.0, 2000.0, 20.0, 0.002
FLUX = Q_B * 0.5  # W/m^2 through the interface at x = 0.5


def exact(x, side_b):
    if not side_b:
        return T_0 + FLUX * x / K_A
    return T_0 + FLUX * 0.5 / K_A + FLUX * R + Q_B / K_B * ((x - 0.5) - (x * x - 0.25) / 2.0)


def slab_document(split_side="side_b", resistance=True, heated=True):
    """heated: the volume heat on side B; otherwise the same heat enters as
    a flux through x = 1 and the field is linear on either side."""
    heat = {"TPOTVOL": {"SERIES_ID": 2, "VMAT_ID": 2, "TIME_ID": 2, "UNIT_TYPE": 1}} if heated else \
        {"THFLUX": {"SERIES_ID": 2, "SMAT_ID": meshes.FAR, "TIME_ID": 2}}
    doc = thermal_document(
        "mesh.orm", K_A,
        [{"TPOTSUF": {"SERIES_ID": 1, "SMAT_ID": meshes.NEAR, "POT_OR_CHARGE": 1, "TIME_ID": 1, "UNIT_TYPE": 0}},
         heat], [(1, T_0), (2, Q_B if heated else FLUX)], tolerance=1e-13, max_iterations=20000)
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"].append(
        {"MAT_ID": 2, "ThermalProperty": {"CONDUCTIVITY": K_B}})
    if resistance:
        doc["thermal_network"] = {"elements": [], "interface_thermal_resistances": [
            {"name": "contact", "side_a_property_ids": [1], "side_b_property_ids": [2], "split_side": split_side,
             "mode": "area_resistance", "area_resistance": R}]}
    return doc


def run_slab(directory, cells, order, n, **options):
    def write(path):
        return meshes.write_slab(path, cells, n, order=order, material=lambda c: 1 if c[0] < 0.5 else 2)
    xyz = run_main(directory, slab_document(**options), write)
    return xyz, temperatures(directory)


def sided_temperatures(directory, xyz, split_side="side_b"):
    """(x, on side B, T) of every node: interface nodes twice, the original
    on the side that is not split and the duplicate on the split one."""
    t = temperatures(directory)
    duplicates = {int(r["duplicate_node_id"]): int(r["original_node_id"])
                  for r in csv_rows(directory / "thermal_interface_resistance_node_splits.csv")}
    out = []
    for node, value in t.items():
        x = xyz[duplicates.get(node, node)][0]
        if node in duplicates:
            side_b = split_side == "side_b"
        elif abs(x - 0.5) < 1e-12:
            side_b = split_side != "side_b"
        else:
            side_b = x > 0.5
        out.append((x, side_b, value))
    return out


SLAB_CASES = [  # (cells, order, cells along x, y, z, split side)
    ("hexahedra", 2, (4, 2, 2), "side_b"),
    ("hexahedra", 2, (8, 4, 4), "side_b"),
    ("hexahedra", 2, (4, 2, 2), "side_a"),
    ("tetrahedra", 2, (4, 2, 2), "side_b"),
    ("tetrahedra", 2, (8, 2, 2), "side_a"),
    ("wedges", 2, (4, 2, 2), "side_b"),            # 8-node quadrilaterals on the interface
    ("wedges_along_x", 2, (4, 2, 2), "side_b"),    # 6-node triangles on the interface
    ("hexahedra", 1, (4, 2, 2), "side_b"),
]


@pytest.mark.parametrize("cells, order, n, split_side", SLAB_CASES, ids=lambda v: str(v))
def test_the_interface_slab_holds_the_exact_field(tmp_path, cells, order, n, split_side):
    xyz, _ = run_slab(tmp_path, cells, order, n, split_side=split_side)
    nodes = sided_temperatures(tmp_path, xyz, split_side)
    error = max(abs(t - exact(x, side_b)) for x, side_b, t in nodes)
    assert error < 1e-8 * exact(1.0, True), error
    at_end = [t for x, _, t in nodes if x == 1.0]
    assert min(at_end) == pytest.approx(134.5, abs=1e-7) and max(at_end) == pytest.approx(134.5, abs=1e-7)
    check_interface_reports(tmp_path, xyz, order, n)


INTERFACE_GROUP = 14


@pytest.mark.parametrize("cells, split_side", [("hexahedra", "side_b"), ("hexahedra", "side_a"),
                                               ("wedges", "side_b"), ("tetrahedra", "side_a")])
def test_a_surface_group_on_the_interface_carries_its_heat(tmp_path, cells, split_side):
    """Surface elements on the interface (a group without a condition): its
    faces are the non-split side's, and the boundary heat files show on
    them the heat the interface passes out of that side, FLUX per unit area
    from side B to side A; the held end takes the volume heat."""
    def write(path):
        return meshes.write_slab(path, cells, (4, 2, 2), order=2, material=lambda c: 1 if c[0] < 0.5 else 2,
                                 inner=lambda x: INTERFACE_GROUP if np.allclose(x[:, 0], 0.5) else None)
    run_main(tmp_path, slab_document(split_side=split_side), write)
    out_of_owner = -FLUX if split_side == "side_b" else FLUX  # the owner is side A when side B is split
    groups = {int(r["boundary_group_id"]): float(r["total_heat_out"])
              for r in csv_rows(tmp_path / "boundary_heat_flux_by_group.csv")}
    assert groups[INTERFACE_GROUP] == pytest.approx(out_of_owner, rel=1e-9)
    assert groups[meshes.NEAR] == pytest.approx(FLUX, rel=1e-9)
    faces = [f for f in csv_rows(tmp_path / "boundary_heat_flux.csv")
             if int(f["boundary_group_id"]) == INTERFACE_GROUP]
    assert len(faces) == int(csv_rows(tmp_path / "thermal_interface_resistance_summary.csv")[0][
        "interface_face_count"])
    for f in faces:
        assert float(f["normal_heat_flux"]) == pytest.approx(out_of_owner, rel=1e-8)


@pytest.mark.parametrize("cells", ["tetrahedra", "wedges", "wedges_along_x"])
def test_first_order_interfaces_add_the_jump_to_the_run_without_them(tmp_path, cells):
    # The heat enters through x = 1: the two runs' fields are linear on
    # either side, which first-order elements hold, so the interface flux is
    # uniform in both. (With the volume heat these tetrahedra miss the field
    # by some kelvin already without a resistance.)
    n = (4, 2, 2)
    xyz, _ = run_slab(tmp_path / "with", cells, 1, n, heated=False)
    _, plain = run_slab(tmp_path / "without", cells, 1, n, resistance=False, heated=False)
    # The run without the resistance by node place.
    by_place = {tuple(xyz[i]): value for i, value in plain.items()}
    duplicates = {int(r["duplicate_node_id"]): int(r["original_node_id"])
                  for r in csv_rows(tmp_path / "with" / "thermal_interface_resistance_node_splits.csv")}
    scale = exact(1.0, True)
    for node, value in temperatures(tmp_path / "with").items():
        place = xyz[duplicates.get(node, node)]
        on_b = node in duplicates or place[0] > 0.5
        assert value == pytest.approx(by_place[tuple(place)] + (FLUX * R if on_b else 0.0), abs=1e-9 * scale)
        linear = T_0 + FLUX * min(place[0], 0.5) / K_A + (FLUX * R + FLUX * (place[0] - 0.5) / K_B if on_b else 0.0)
        assert value == pytest.approx(linear, abs=1e-9 * scale)
    check_interface_reports(tmp_path / "with", xyz, 1, n)


def is_corner(place, n):
    """A node on the cells' lattice, not half a step off it."""
    steps = np.array(place) * np.array(n)
    return bool(np.all(abs(steps - np.round(steps)) < 1e-9))


def check_interface_reports(directory, xyz, order, n):
    """Face weights, face heats and the summary, against the closed forms."""
    pairs = csv_rows(directory / "thermal_interface_resistance_node_pairs.csv")
    faces = defaultdict(list)
    for r in pairs:
        faces[int(r["face_index"])].append(r)
    for rows in faces.values():
        area = float(rows[0]["face_area"])
        conductance = float(rows[0]["face_conductance"])
        assert conductance == pytest.approx(area / R, rel=1e-12)
        count = len(rows)
        assert all(int(r["face_node_count"]) == count for r in rows)
        weights = [float(r["node_pair_conductance"]) for r in rows]
        assert sum(weights) == pytest.approx(conductance, rel=1e-12)
        for r, w in zip(rows, weights):
            corner = is_corner(xyz[int(r["original_node_id"])], n)
            expected = {3: 1 / 3, 4: 1 / 4, 6: 0.0 if corner else 1 / 3,
                        8: -1 / 12 if corner else 1 / 3}[count] * conductance
            assert w == pytest.approx(expected, abs=1e-12 * conductance)
    flows = csv_rows(directory / "thermal_interface_resistance_flows.csv")
    assert len(flows) == len(faces)
    for f in flows:
        area = float(faces[int(f["face_index"])][0]["face_area"])
        assert float(f["heat_side_a_to_side_b"]) == pytest.approx(-FLUX * area, rel=1e-8)
        assert float(f["heat_side_a_to_side_b"]) == pytest.approx(
            float(f["face_conductance"]) * float(f["temperature_difference_side_a_to_side_b"]), rel=1e-9)
    [flow] = csv_rows(directory / "thermal_interface_resistance_flow_summary.csv")
    assert float(flow["total_heat_side_a_to_side_b"]) == pytest.approx(-FLUX, rel=1e-9)
    [summary] = csv_rows(directory / "thermal_interface_resistance_summary.csv")
    assert summary["assembly"] == ("shared_node_pair_consistent" if order == 2 else "shared_node_pair_lumped")
    assert float(summary["equivalent_resistance"]) == pytest.approx(R, rel=1e-12)
    assert int(summary["assembled_node_pair_count"]) == len(pairs)


# --------------------------------------------------------------------- gap
R1, R2, R3, R4 = 0.03, 0.05, 0.051, 0.07
K_RING, H_GAP, Q_ROTOR, T_OUT = 50.0, 100.0, 2.0e5, 20.0
ROTOR_GROUPS, STATOR_GROUPS = (21, 22, 23), (24, 25, 26)
STATOR_FIRST = 100001
AROUND = 48


def closed_form():
    """Stator bore and rotor bore of the ideal cylinders (insulated bore,
    fixed outer radius, all the rotor's heat across the gap)."""
    per_length = Q_ROTOR * math.pi * (R2 ** 2 - R1 ** 2)
    stator_bore = T_OUT + per_length / (2 * math.pi * K_RING) * math.log(R4 / R3)
    rotor_outer = stator_bore + per_length / (2 * math.pi * R2 * H_GAP)
    rotor_bore = rotor_outer + Q_ROTOR / (4 * K_RING) * (R2 ** 2 - R1 ** 2) - \
        Q_ROTOR * R1 ** 2 / (2 * K_RING) * math.log(R2 / R1)
    return stator_bore, rotor_bore


def gap_document():
    doc = thermal_document(
        "mesh.orm", K_RING,
        [{"TPOTVOL": {"SERIES_ID": 1, "VMAT_ID": 1, "TIME_ID": 2, "UNIT_TYPE": 1}},
         {"TPOTSUF": {"SERIES_ID": 2, "SMAT_ID": STATOR_GROUPS[1], "POT_OR_CHARGE": 1, "TIME_ID": 1,
                      "UNIT_TYPE": 0}}],
        [(1, T_OUT), (2, Q_ROTOR)], tolerance=1e-13, max_iterations=20000)
    add_gap(doc, ROTOR_GROUPS[1], STATOR_GROUPS[0], H_GAP, K_RING)
    return doc


def run_rings(directory, cells, order, stator_around=AROUND):
    n = (2, AROUND, 2)

    def write(path):
        return meshes.write_rings(path, cells, [(R1, R2, n, ROTOR_GROUPS, 1),
                                                (R3, R4, (2, stator_around, 2), STATOR_GROUPS, 2)], order=order)
    xyz = run_main(directory, gap_document(), write)
    t = temperatures(directory)
    radius = {node: math.hypot(p[0], p[1]) for node, p in xyz.items()}
    stator_bore = [t[i] for i in t if i >= STATOR_FIRST and abs(radius[i] - R3) < 1e-12]
    rotor_bore = [t[i] for i in t if i < STATOR_FIRST and abs(radius[i] - R1) < 1e-12]
    return np.array(stator_bore), np.array(rotor_bore)


@pytest.fixture(scope="module")
def hex8_rotor_bore_error(tmp_path_factory):
    _, rotor_bore = run_rings(tmp_path_factory.mktemp("hex8"), "hexahedra", 1)
    return abs(rotor_bore.mean() - closed_form()[1])


@pytest.mark.parametrize("cells", ["hexahedra", "tetrahedra", "wedges"])
def test_node_matched_gap_rings_give_the_closed_form(tmp_path, cells, hex8_rotor_bore_error):
    stator_bore, rotor_bore = run_rings(tmp_path, cells, 2)
    exact_stator, exact_rotor = closed_form()
    assert stator_bore.max() - stator_bore.min() < 0.05
    assert stator_bore.mean() == pytest.approx(exact_stator, abs=0.05)
    assert abs(rotor_bore.mean() - exact_rotor) <= hex8_rotor_bore_error
    assert rotor_bore.max() - rotor_bore.min() < 0.05

    rows = [r for r in csv_rows(tmp_path / "thermal_gap_coupling_assembly.csv") if r["assembled_pair"] == "1"]
    by_pair = defaultdict(list)
    for r in rows:
        by_pair[r["pair_id"]].append(r)
    for pair in by_pair.values():
        conductance = float(pair[0]["pair_conductance"])
        assert conductance == pytest.approx(H_GAP * float(pair[0]["effective_pair_area"]), rel=1e-14)
        assert sum(float(r["node_pair_conductance"]) for r in pair) == pytest.approx(conductance, rel=1e-12)
    [summary] = csv_rows(tmp_path / "thermal_gap_coupling_summary.csv")
    assert float(summary["total_node_pair_conductance"]) == pytest.approx(
        float(summary["total_pair_conductance"]), rel=1e-12)
    assert summary["assembly"] == "surface_projection"
    [volume] = [r for r in csv_rows(tmp_path / "thermal_fem_volume_heat.csv") if r["group_type"] == "total"]
    [flow] = csv_rows(tmp_path / "thermal_gap_coupling_flow_summary.csv")
    assert float(flow["total_heat_source_to_target"]) == pytest.approx(float(volume["total_qvol_heat"]), rel=1e-9)
    for f in csv_rows(tmp_path / "thermal_gap_coupling_flows.csv"):
        assert float(f["heat_source_to_target"]) == pytest.approx(
            float(f["pair_conductance"]) * float(f["temperature_difference"]), rel=1e-9)


def test_second_order_rings_meshed_apart_carry_the_rotor_heat(tmp_path):
    # 48 rotor cells around against 64 stator cells: each face pair passes
    # h (T_s - T_t) over its rotor face, the stator field taken where the
    # radius meets the bore.
    stator_bore, rotor_bore = run_rings(tmp_path, "hexahedra", 2, stator_around=64)
    exact_stator, exact_rotor = closed_form()
    [flow] = csv_rows(tmp_path / "thermal_gap_coupling_flow_summary.csv")
    [volume] = [r for r in csv_rows(tmp_path / "thermal_fem_volume_heat.csv") if r["group_type"] == "total"]
    assert float(flow["total_heat_source_to_target"]) == pytest.approx(float(volume["total_qvol_heat"]), rel=1e-9)
    [summary] = csv_rows(tmp_path / "thermal_gap_coupling_summary.csv")
    assert summary["assembly"] == "surface_projection"
    assert rotor_bore.mean() - stator_bore.mean() == pytest.approx(exact_rotor - exact_stator, rel=0.02)
