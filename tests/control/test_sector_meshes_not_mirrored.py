"""A cyclic sector whose outline is a mirror half but whose nodes are not
mirrored one to one (graded or unstructured meshes) stands for the ring
made of its turned copies. Under a uniform outer pressure or radial
traction (consistent nodal forces, the cut nodes carrying half the ring's
force, with or without its tangential part, which the cut takes) the load is its own mirror image, so the chain runs without a word
about antisymmetry, and the sector's expansion equals that ring: order 0
and the sound power to 2e-5 (3e-5 on coarse graded quadrilaterals), and no
order the ring does not have (those not multiples of 6) above 1e-4 of
order 0. A pressure cos 3 theta, antisymmetric about the middle
ray, is still refused. A solid sector of hexahedra is judged alike."""
import math
import os
import sys
from pathlib import Path

import numpy as np
import pytest

SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402
from sector_meshes import gmsh_ring_sector  # noqa: E402
from test_sector_vibration_chain import order_spectra  # noqa: E402

RI, RO, THICKNESS = 0.08, 0.1, 0.01
PRESSURE = 1.0e4
FREQUENCIES = (1000, 2000, 4000)
GRADED = (0, 4, 11, 19, 30, 37, 46, 52, 60)
ANTISYMMETRIC = "antisymmetric about"


def graded_quads(angles, layers=2):
    """A 60 degree ring sector of 4-node quadrilaterals, node rays at the
    given angles: (nodes, elements, outer edges as node pairs)."""
    nodes, ids = {}, {}

    def node(i, j):
        if (i, j) not in ids:
            ids[(i, j)] = len(ids) + 1
            r, t = RI + (RO - RI) * i / layers, math.radians(angles[j])
            nodes[ids[(i, j)]] = (r * math.cos(t), r * math.sin(t), 0.0)
        return ids[(i, j)]

    elements = [(204, 1, [node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)])
                for j in range(len(angles) - 1) for i in range(layers)]
    outer = [(node(layers, j), node(layers, j + 1)) for j in range(len(angles) - 1)]
    return nodes, elements, outer


def unstructured_triangles():
    """A 60 degree ring sector of 6-node triangles from gmsh, its two cut
    lines meshed alike (one the other turned)."""
    nodes, triangles, outer = gmsh_ring_sector(60, RI, RO, 0.006, order=2)
    # gmsh's corners then mid-side nodes, in ORMEL's corner, mid-side order.
    elements = [(206, 1, [t[0], t[3], t[1], t[4], t[2], t[5]]) for t in triangles]
    return nodes, elements, outer


def edge_forces(points, traction):
    """The consistent nodal forces on an edge of 2 or 3 nodes (corner,
    corner, mid-side) of traction(x) -> (normal, tangential, polar): with
    polar False the first two are along the edge's own outward normal and
    tangent (a pressure and a shear), with polar True along the radial and
    tangential directions about the axis; by 4-point Gauss quadrature over
    the edge's shape functions."""
    xs = np.array(points)[:, :2]
    gauss, weights = np.polynomial.legendre.leggauss(4)
    forces = np.zeros((len(points), 2))
    for s, w in zip(gauss, weights):
        if len(points) == 2:
            shape, slope = np.array([(1 - s) / 2, (1 + s) / 2]), np.array([-0.5, 0.5])
        else:
            shape = np.array([s * (s - 1) / 2, s * (s + 1) / 2, 1 - s * s])
            slope = np.array([s - 0.5, s + 0.5, -2 * s])
        x, tangent = shape @ xs, slope @ xs
        length = np.hypot(*tangent)
        normal = np.array([tangent[1], -tangent[0]]) / length
        if normal @ x < 0:
            normal = -normal
        fn, ft, polar = traction(x)
        if polar:
            normal = x / np.hypot(*x)
        along = np.array([-normal[1], normal[0]])
        forces += w * length * np.outer(shape, fn * normal + ft * along)
    return forces


def turned_copies(nodes, elements, outer, copies=6):
    """The ring of the sector's turned copies, nodes at one place merged."""
    ring_nodes, ring_elements, ring_outer, merged = {}, [], [], {}
    for k in range(copies):
        c, s = math.cos(k * math.pi / 3), math.sin(k * math.pi / 3)
        local = {}
        for nid, (x, y, z) in nodes.items():
            p = (x * c - y * s, x * s + y * c, z)
            key = (round(p[0], 9) + 0.0, round(p[1], 9) + 0.0)
            if key not in merged:
                merged[key] = len(merged) + 1
                ring_nodes[merged[key]] = p
            local[nid] = merged[key]
        ring_elements += [(code, prop, [local[n] for n in ids]) for code, prop, ids in elements]
        ring_outer += [tuple(local[n] for n in edge) for edge in outer]
    return ring_nodes, ring_elements, ring_outer


def outer_forces(nodes, outer, traction):
    forces = {}
    for edge in outer:
        for nid, f in zip(edge, edge_forces([nodes[n] for n in edge], traction)):
            forces[nid] = forces.get(nid, np.zeros(2)) + f
    return forces


def sector_forces(nodes, elements, outer, traction, cut_tangentials=True):
    """The sector's share of the ring's forces: a cut node half its force
    (without its tangential part, which the cut takes, when cut_tangentials
    is False)."""
    ring_nodes, _, ring_outer = turned_copies(nodes, elements, outer)
    ring = outer_forces(ring_nodes, ring_outer, traction)
    at = {(round(x, 9) + 0.0, round(y, 9) + 0.0): nid for nid, (x, y, _) in ring_nodes.items()}
    forces = {}
    for nid, (x, y, _) in nodes.items():
        ring_id = at[(round(x, 9) + 0.0, round(y, 9) + 0.0)]
        if ring_id not in ring:
            continue
        t = math.degrees(math.atan2(y, x))
        on_cut = abs(t) < 1e-6 or abs(t - 60) < 1e-6
        forces[nid] = (0.5 if on_cut else 1.0) * ring[ring_id]
        if on_cut and not cut_tangentials:
            radial = np.array([x, y]) / math.hypot(x, y)
            forces[nid] = (forces[nid] @ radial) * radial
    return forces


def chain_run(directory, nodes, elements, forces, sector):
    directory.mkdir()
    sm.write_ormel(directory / "mesh.orm", nodes, elements)
    lines = []
    for frequency in FREQUENCIES:
        lines += ["STEP", "1 1 %d" % frequency, "STRE %d" % frequency]
        lines += ["%d %.17e %.17e 0" % (nid, f[0], f[1]) for nid, f in sorted(forces.items())]
        lines.append("      -1")
    (directory / "forces.orm").write_text("\n".join(lines) + "\n")
    orders = {"ENABLED": 1, "NUM_ANGLE_SAMPLES": 360, "MAX_ORDER": 24}
    bc = {
        "STRUCTURAL_2D": {"ENABLED": 1, "MODE": "PLANE_STRESS", "THICKNESS": THICKNESS},
        "STRUCTURAL_MODAL": {"ENABLED": 1, "NUM_MODES": 12 if sector else 72, "SOLVER": "SPARSE"},
        "MOTOR_NVH_NODAL_FORCE": {"ENABLED": 1, "FORCE_FILE": "forces.orm"},
        "MOTOR_NVH_FREQUENCY_RESPONSE": {"ENABLED": 1, "DAMPING_RATIO": 0.02},
        "MOTOR_NVH_OUTER_VELOCITY": {"ENABLED": 1},
        "MOTOR_NVH_CIRCUMFERENTIAL_FFT": orders,
        "MOTOR_NVH_ACOUSTIC_RADIATION": {"ENABLED": 1, "AXIAL_LENGTH": THICKNESS},
    }
    if sector:
        orders.update({"EXPAND_TO_FULL_CIRCLE": 1, "SOURCE_ANGLE_DEG": 60})
        bc["STRUCTURAL_CYCLIC_SECTOR_BC"] = {"ENABLED": 1, "AUTO_DETECT": 1}
    return sm.run_main(directory, sm.solve_document("mesh.orm", bc), expect_success=False)


def sound_power(directory):
    return {float(r["frequency_hz"]): float(r["total_index"])
            for r in sm.read_csv(directory / "motor_nvh_acoustic_radiation_summary.csv")}


def uniform(x):
    return (-PRESSURE, 0.0, False)


def uniform_radial(x):
    return (-PRESSURE, 0.0, True)


MESHES = {
    "graded quadrilaterals": lambda: graded_quads(GRADED),
    "unstructured triangles": unstructured_triangles,
    "mirrored quadrilaterals": lambda: graded_quads((0, 4, 11, 19, 30, 41, 49, 56, 60)),
}
# How near order 0 comes to the ring's. The sector solves itself mirrored
# at its cuts: on the graded quadrilaterals (chords of 4 to 11 degrees) the
# elements beside each cut are not the ring's (8 and 8 degrees at one cut
# where the ring has 8 and 4), a discretisation of the same ring that
# differs from it by 2.1e-5 in order 0.
ORDER_0 = {"graded quadrilaterals": 3e-5, "unstructured triangles": 2e-5, "mirrored quadrilaterals": 2e-5}


@pytest.mark.parametrize("kind,load,cut_tangentials", [(kind, uniform, True) for kind in sorted(MESHES)] +
                         [("graded quadrilaterals", uniform_radial, True), ("graded quadrilaterals", uniform, False)])
def test_a_sector_under_uniform_pressure_equals_the_ring_of_its_copies(tmp_path, kind, load, cut_tangentials):
    nodes, elements, outer = MESHES[kind]()
    ring_nodes, ring_elements, ring_outer = turned_copies(nodes, elements, outer)
    ring = chain_run(tmp_path / "ring", ring_nodes, ring_elements, outer_forces(ring_nodes, ring_outer, load), False)
    assert ring.returncode == 0, ring.stderr
    done = chain_run(tmp_path / "sector", nodes, elements, sector_forces(nodes, elements, outer, load,
                                                                          cut_tangentials), True)
    assert done.returncode == 0, done.stderr
    assert ANTISYMMETRIC not in done.stderr and "mirror-symmetric" not in done.stderr
    whole, copied = order_spectra(tmp_path / "ring"), order_spectra(tmp_path / "sector")
    for frequency in FREQUENCIES:
        base = abs(whole[frequency][0])
        assert abs(copied[frequency][0] - whole[frequency][0]) <= ORDER_0[kind] * base, frequency
        foreign = max(abs(v) for order, v in copied[frequency].items() if order % 6)
        assert foreign <= 1e-4 * base, frequency
    for frequency, power in sound_power(tmp_path / "ring").items():
        # The power goes with order 0 squared.
        assert sound_power(tmp_path / "sector")[frequency] == pytest.approx(power, rel=2 * ORDER_0[kind])


def test_an_antisymmetric_pressure_on_a_graded_sector_is_refused(tmp_path):
    nodes, elements, outer = graded_quads(GRADED)
    forces = sector_forces(nodes, elements, outer, lambda x: (PRESSURE * math.cos(3 * math.atan2(x[1], x[0])), 0.0, False))
    done = chain_run(tmp_path / "sector", nodes, elements, forces, True)
    assert done.returncode == 255, done.stderr
    reason = done.stderr.strip().splitlines()[-1]
    assert reason.startswith("MOTOR_NVH_NODAL_FORCE: the forces of step 1 on the detected cyclic sector "
                             "(STRUCTURAL_CYCLIC_SECTOR_BC, sector=60.000000 deg) have a part antisymmetric about "
                             "its middle ray at 30.000000 deg of ")
    share = float(reason.split("middle ray at 30.000000 deg of ")[1].split(" %")[0])
    assert share > 95


def solid_sector(directory, angles, traction, levels=2, height=0.02, pressed_below=None):
    """The graded sector of hexahedra (one layer across, `levels` along z)
    with the consistent nodal forces of traction(theta) (radial) on its
    outer face, given as STRUCTURAL_NODAL_LOADS of a static run; or, with
    pressed_below (degrees), a pressure on the outer faces below that
    angle, given as STRUCTURAL_SURFACE_PRESSURES."""
    directory.mkdir()
    nodes, ids = {}, {}

    def node(i, j, k):
        if (i, j, k) not in ids:
            ids[(i, j, k)] = len(ids) + 1
            r, t = (RI, RO)[i], math.radians(angles[j])
            nodes[ids[(i, j, k)]] = (r * math.cos(t), r * math.sin(t), height * k / levels)
        return ids[(i, j, k)]

    elements = []
    for k in range(levels):
        for j in range(len(angles) - 1):
            corners = [(0, j), (1, j), (1, j + 1), (0, j + 1)]
            elements.append((308, 1, [node(a, b, k) for a, b in corners] + [node(a, b, k + 1) for a, b in corners]))
    if pressed_below is not None:
        for k in range(levels):
            for j in range(len(angles) - 1):
                if angles[j + 1] <= pressed_below:
                    elements.append((204, 2, [node(1, j, k), node(1, j + 1, k), node(1, j + 1, k + 1),
                                              node(1, j, k + 1)]))
        sm.write_ormel(directory / "mesh.orm", nodes, elements)
        bc = {"STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AUTO_DETECT": 1, "FIX_UZ": 1},
              "STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": 2, "P": PRESSURE}]}
        return sm.run_main(directory, sm.solve_document("mesh.orm", bc), expect_success=False)
    sm.write_ormel(directory / "mesh.orm", nodes, elements)
    # A bilinear face's consistent forces: each corner a quarter of the
    # face's area times the traction there (the faces are rectangles in
    # their plane), a cut node half the ring's.
    loads = {}
    for k in range(levels):
        for j in range(len(angles) - 1):
            face = [node(1, j, k), node(1, j + 1, k), node(1, j + 1, k + 1), node(1, j, k + 1)]
            a, b = np.array(nodes[face[0]]), np.array(nodes[face[1]])
            area = np.linalg.norm(b - a) * height / levels
            normal = np.array([(a + b)[0], (a + b)[1], 0.0])
            normal /= np.linalg.norm(normal)
            for nid in face:
                x, y, _ = nodes[nid]
                loads[nid] = loads.get(nid, np.zeros(3)) + area / 4 * traction(math.atan2(y, x)) * normal
    # A cut node carries half the ring's force: its own face's share and
    # that of the neighbour's face across the cut, the other end's turned.
    last = len(angles) - 1
    own = dict(loads)
    for k in range(levels + 1):
        for j, partner, turn in ((0, last, -60.0), (last, 0, 60.0)):
            c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))
            f = own[node(1, partner, k)]
            loads[node(1, j, k)] = 0.5 * (own[node(1, j, k)] + np.array([c * f[0] - s * f[1], s * f[0] + c * f[1], f[2]]))
    given = [{"NODE_ID": nid, "FX": f[0], "FY": f[1], "FZ": f[2]} for nid, f in sorted(loads.items())]
    bc = {"STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AUTO_DETECT": 1, "FIX_UZ": 1}, "STRUCTURAL_NODAL_LOADS": given}
    return sm.run_main(directory, sm.solve_document("mesh.orm", bc), expect_success=False)


def test_a_solid_graded_sector_is_judged_by_its_load_as_a_field(tmp_path):
    even = solid_sector(tmp_path / "uniform", GRADED, lambda t: -PRESSURE)
    assert even.returncode == 0, even.stderr
    assert ANTISYMMETRIC not in even.stderr
    odd = solid_sector(tmp_path / "cos3", GRADED, lambda t: PRESSURE * math.cos(3 * t))
    assert odd.returncode == 0, odd.stderr
    [warning] = [line for line in odd.stderr.splitlines() if ANTISYMMETRIC in line]
    assert float(warning.split("middle ray at 30.000000 deg of ")[1].split(" %")[0]) > 90


def test_pressures_on_a_solid_graded_sector_are_compared_with_their_mirror_image(tmp_path):
    whole = solid_sector(tmp_path / "whole", GRADED, None, pressed_below=60)
    assert whole.returncode == 0, whole.stderr
    assert ANTISYMMETRIC not in whole.stderr
    half = solid_sector(tmp_path / "half", GRADED, None, pressed_below=30)
    assert half.returncode == 0, half.stderr
    [warning] = [line for line in half.stderr.splitlines() if ANTISYMMETRIC in line]
    assert "the load on the detected sector (STRUCTURAL_SURFACE_PRESSURES) has a part antisymmetric" in warning
    # A pressure on one half is half symmetric, half antisymmetric.
    assert 60 < float(warning.split("middle ray at 30.000000 deg of ")[1].split(" %")[0]) < 80

