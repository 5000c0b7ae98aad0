"""Modal runs of `main` from input documents on plane models: the in-plane
bending modes of a thin free ring against the ring's closed form
(quadratic elements with consistent and lumped mass, first-order elements
converging under refinement, exactly three rigid modes removed and, kept,
reported near 0 Hz), a quarter of the ring held by cyclic-sector penalties
and a slender clamped cantilever, whose low modes lie within rounding of
zero at the stiffness scale and still are modes (against scipy's eigsh on
the engine's own matrices and the closed forms), and "mass_matrix" read by
scipy: symmetric positive definite, its x-x entries summing to rho t A for
both kinds. A model that has no plane mass ends as a failure with its
reason; a fixed value other than 0 (of a displacement condition, a
cyclic-sector or a radial-support constraint) is held at 0 with a warning
naming the block and the node."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest
import scipy.linalg
import scipy.sparse.linalg as spla

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
import structural_models as sm  # noqa: E402
from system_files import read_binary_matrix  # noqa: E402

E, NU, RHO = 210e9, 0.3, 7850.0
STEEL = {"E": E, "nu": NU, "rho": RHO}
R, H, DEPTH = 0.1, 0.002, 0.01  # mean radius, radial thickness (H/R = 0.02), plane thickness


def ring_frequency(n):
    """In-plane bending frequency of a thin free ring, n nodal diameters."""
    inertia, area = DEPTH * H ** 3 / 12, DEPTH * H
    return n * (n * n - 1) / math.sqrt(n * n + 1) * math.sqrt(E * inertia / (RHO * area * R ** 4)) / (2 * math.pi)


def code_of(order, triangles):
    return {(1, False): 204, (2, False): 208, (1, True): 203, (2, True): 206}[order, triangles]


def cell_elements(node, a, b, order, triangles):
    """Node ids (ORMEL order: corners, each followed by its mid-side node
    for order 2) of the quadrilateral of lattice corner (a, b), or of its two
    triangles."""
    shapes = [[(a, b), (a + 2, b), (a + 2, b + 2)], [(a, b), (a + 2, b + 2), (a, b + 2)]] if triangles else \
        [[(a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2)]]
    out = []
    for corners in shapes:
        ids = []
        for m, (p, q) in enumerate(corners):
            pn, qn = corners[(m + 1) % len(corners)]
            ids.append(node(p, q, 0))
            if order == 2:
                ids.append(node((p + pn) // 2, (q + qn) // 2, 0))
        out.append(ids)
    return out


def full_ring(nt, order, triangles=False, nr=1):
    """Closed plane ring of nt x nr cells (quadrilaterals, or each cell in
    two triangles), mid-side nodes on the exact arcs. (grid, elements)"""
    ri = R - H / 2

    def place(i, j, k):
        r = ri + H * i / (2 * nr)
        t = 2 * math.pi * j / (2 * nt)
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = sm.Grid(place)
    node = g.node
    g.node = lambda i, j, k: node(i, j % (2 * nt), k)
    elements = [(code_of(order, triangles), 1, ids) for j in range(nt) for i in range(nr)
                for ids in cell_elements(g.node, 2 * i, 2 * j, order, triangles)]
    return g, elements


def modal_document(mesh_file, modal, phases=(1, 1, 1, 0), boundary=None):
    """A plane modal run; SOLVER is "SPARSE" unless `modal` sets it (None:
    the key is left out, the default solver)."""
    settings = dict({"ENABLED": 1, "SOLVER": "SPARSE"}, **modal)
    if settings["SOLVER"] is None:
        del settings["SOLVER"]
    doc = sm.structural_document(mesh_file, STEEL, dict({
        "STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": DEPTH},
        "STRUCTURAL_MODAL": settings}, **(boundary or {})))
    doc["1_Execution_Control"] = dict(zip(("PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION",
                                           "POST_PROCESSING"), phases))
    return doc


def ring_modes(directory, nt, order, modal, triangles=False, nr=1):
    g, elements = full_ring(nt, order, triangles, nr)
    sm.write_ormel(directory / "ring.orm", g.nodes, elements)
    sm.run_main(directory, modal_document("ring.orm", modal))
    return np.array([float(r["frequency_hz"]) for r in sm.read_csv(directory / "modal_frequencies.csv")])


@pytest.mark.parametrize("mass", ["CONSISTENT", "lumped"])  # the word in any case
@pytest.mark.parametrize("triangles", [False, True])
def test_quadratic_thin_ring_bending_modes_follow_the_closed_form(tmp_path, mass, triangles):
    f = ring_modes(tmp_path, 144, 2, {"NUM_MODES": 8, "MASS_MATRIX": mass}, triangles)
    assert len(f) == 8
    expected = np.repeat([ring_frequency(n) for n in (2, 3, 4, 5)], 2)  # each a sine and cosine pair
    np.testing.assert_allclose(f, expected, rtol=2e-3)
    check = (tmp_path / "check").read_text()
    assert "mass_matrix=%s" % mass.lower() in check
    # Row sums of quadratic elements are no usable lumped masses.
    assert ("(HRZ)" in check) == (mass == "lumped")


def rigid_lines(directory):
    return [line for line in (directory / "check").read_text().splitlines()
            if line.startswith("STRUCTURAL_MODAL: rigid-body mode dropped, frequency=")]


def engine_frequencies(directory, count, shift):
    """The lowest frequencies of the engine's own K and M by scipy, at a
    shift a little below the lowest elastic mode."""
    k = read_binary_matrix(directory / "system_matrices").tocsc()
    m = read_binary_matrix(directory / "mass_matrix").tocsc()
    lam = np.sort(spla.eigsh(k, k=count, M=m, sigma=-(2 * math.pi * shift) ** 2, which="LM",
                             return_eigenvectors=False))
    return np.sqrt(np.maximum(lam, 0.0)) / (2 * math.pi)


def test_free_ring_loses_exactly_its_three_rigid_modes(tmp_path):
    (tmp_path / "kept").mkdir()
    kept = ring_modes(tmp_path / "kept", 144, 2, {"NUM_MODES": 8, "REMOVE_RIGID_BODY_MODES": 0})
    assert len(kept) == 8
    assert np.all(kept[:3] < 0.01)  # the three rigid motions, at rounding level
    assert kept[3:5] == pytest.approx([ring_frequency(2)] * 2, rel=2e-3)
    assert kept[3:] == pytest.approx(engine_frequencies(tmp_path / "kept", 8, 50.0)[3:], rel=1e-8)
    assert rigid_lines(tmp_path / "kept") == []
    removed = ring_modes(tmp_path, 144, 2, {"NUM_MODES": 2})
    assert removed == pytest.approx(kept[3:5], rel=1e-9)
    assert len(rigid_lines(tmp_path)) == 3


def test_dense_solver_drops_the_same_three_rigid_modes(tmp_path):
    (tmp_path / "sparse").mkdir()
    sparse = ring_modes(tmp_path / "sparse", 24, 2, {"NUM_MODES": 4})
    dense = ring_modes(tmp_path, 24, 2, {"NUM_MODES": 4, "SOLVER": None})
    assert dense == pytest.approx(sparse, rel=1e-7)
    assert dense[0] == pytest.approx(dense[1], rel=1e-7)  # the n = 2 pair comes first
    assert len(rigid_lines(tmp_path)) == 3


# A quarter of the thin ring whose cut faces are held tangentially by
# penalties of 1e15: its n = 2 and n = 4 bending modes lie within rounding
# of zero at the penalty's scale, and neither is a rigid motion.
@pytest.mark.parametrize("solver,rtol", [(None, 2e-3), ("SPARSE", 1e-3)])
@pytest.mark.parametrize("remove", [1, 0])
def test_cyclic_quarter_ring_keeps_its_lowest_modes(tmp_path, solver, rtol, remove):
    g, elements = sm.quarter_annulus(R - H / 2, R + H / 2, 1, 36, order=2)
    sm.write_ormel(tmp_path / "sector.orm", g.nodes, elements)
    cyclic = {"STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AUTO_DETECT": 1}}
    sm.run_main(tmp_path, modal_document("sector.orm", {"NUM_MODES": 2, "SOLVER": solver,
                                                        "REMOVE_RIGID_BODY_MODES": remove}, boundary=cyclic))
    rows = sm.read_csv(tmp_path / "modal_frequencies.csv")
    f = np.array([float(r["frequency_hz"]) for r in rows])
    # The closed form is the thin ring's; the element model lies within
    # rtol of it. On the engine's own K and M, scipy's shift-invert gives
    # the same pairs to rounding: the penalties do not spoil either solve.
    assert f == pytest.approx([ring_frequency(2), ring_frequency(4)], rel=rtol)
    assert f == pytest.approx(engine_frequencies(tmp_path, 2, 50.0), rel=1e-8)
    assert {r["solver"] for r in rows} == {"spectra_sparse_shift_invert_generalized" if solver
                                           else "dense_jacobi_generalized"}
    assert rigid_lines(tmp_path) == []


def test_clamped_slender_cantilever_keeps_its_first_bending_mode(tmp_path):
    length, height, nx, ny = 0.5, 1e-3, 500, 2
    g = sm.Grid(lambda i, j, k: (length * i / (2 * nx), height * j / (2 * ny), 0.0))
    elements = [(208, 1, ids) for j in range(ny) for i in range(nx)
                for ids in cell_elements(g.node, 2 * i, 2 * j, 2, False)]
    sm.write_ormel(tmp_path / "beam.orm", g.nodes, elements)
    clamped = [{"NODE_ID": nid, "FIX_UX": 1, "FIX_UY": 1} for (i, j, k), nid in g.ids.items() if i == 0]
    sm.run_main(tmp_path, modal_document("beam.orm", {"NUM_MODES": 2},
                                         boundary={"STRUCTURAL_DISPLACEMENT_BC": clamped}))
    f = np.array([float(r["frequency_hz"]) for r in sm.read_csv(tmp_path / "modal_frequencies.csv")])
    # Euler-Bernoulli: f_i = (beta_i L)^2 / (2 pi L^2) sqrt(E I / (rho A)), I / A = h^2 / 12.
    beams = np.array([1.8751040687, 4.6940911330]) ** 2 / (2 * math.pi * length ** 2) * \
        math.sqrt(E * height ** 2 / (12 * RHO))
    assert f[0] == pytest.approx(3.342, rel=1e-3)
    assert f == pytest.approx(beams, rel=1e-3)
    # lambda_max / lambda_1 is some 1e12 here: any solve of K - sigma M
    # leaves the first eigenvalue uncertain to about 1e-5, scipy's too.
    assert f == pytest.approx(engine_frequencies(tmp_path, 2, 1.0), rel=1e-4)
    assert rigid_lines(tmp_path) == []


def test_first_order_elements_converge_towards_the_closed_form(tmp_path):
    # Bilinear elements lock in bending: far too stiff on a coarse thin ring,
    # the error shrinking as the elements get shorter.
    errors = []
    for nt in (90, 180, 360, 720):
        d = tmp_path / str(nt)
        d.mkdir()
        f = ring_modes(d, nt, 1, {"NUM_MODES": 2, "MASS_MATRIX": "LUMPED"})
        errors.append(abs(f[0] - ring_frequency(2)) / ring_frequency(2))
    assert all(coarse / fine > 2 for coarse, fine in zip(errors, errors[1:]))
    assert errors[-1] < 0.1


def plate(directory, order, triangles):
    """0.3 x 0.2 plate of 3 x 2 cells (triangles split each cell), straight
    edges, mid-side nodes halfway."""
    g = sm.Grid(lambda i, j, k: (0.3 * i / 6, 0.2 * j / 4, 0.0))
    elements = [(code_of(order, triangles), 1, ids) for j in range(2) for i in range(3)
                for ids in cell_elements(g.node, 2 * i, 2 * j, order, triangles)]
    sm.write_ormel(directory / "plate.orm", g.nodes, elements)


@pytest.mark.parametrize("order", [1, 2])
@pytest.mark.parametrize("triangles", [False, True])
def test_mass_matrix_is_spd_and_its_x_entries_sum_to_the_plate_mass(tmp_path, order, triangles):
    for mass in ("CONSISTENT", "LUMPED"):
        d = tmp_path / mass
        d.mkdir()
        plate(d, order, triangles)
        sm.run_main(d, modal_document("plate.orm", {"MASS_MATRIX": mass}, phases=(1, 1, 0, 0)))
        M = read_binary_matrix(d / "mass_matrix").toarray()
        K = read_binary_matrix(d / "system_matrices").toarray()
        assert M.shape == K.shape
        np.testing.assert_array_equal(M, M.T)
        assert scipy.linalg.eigvalsh(M).min() > 0
        scipy.linalg.cholesky(M)  # raises unless positive definite
        # Plane unknowns alternate x, y per node: the x translation is a
        # rigid motion of K, and its mass is rho t A.
        tx = np.zeros(len(M))
        tx[0::2] = 1.0
        assert np.abs(K @ tx).max() <= 1e-9 * np.abs(K).max()
        assert tx @ M @ tx == pytest.approx(RHO * DEPTH * 0.3 * 0.2, rel=1e-12)
        if mass == "LUMPED":
            assert np.count_nonzero(M - np.diag(np.diag(M))) == 0


def test_a_volume_model_modal_run_fails_with_its_reason(tmp_path):
    g = sm.Grid(lambda i, j, k: (0.1 * i, 0.1 * j, 0.1 * k))
    ids = [g.node(0, 0, 0), g.node(1, 0, 0), g.node(1, 1, 0), g.node(0, 1, 0),
           g.node(0, 0, 1), g.node(1, 0, 1), g.node(1, 1, 1), g.node(0, 1, 1)]
    sm.write_ormel(tmp_path / "box.orm", g.nodes, [(308, 1, ids)])
    doc = sm.structural_document("box.orm", STEEL, {"STRUCTURAL_MODAL": {"ENABLED": 1}})
    (tmp_path / "modal_frequencies.csv").write_text("stale")
    result = sm.run_main(tmp_path, doc, expect_success=False)
    assert result.returncode != 0
    reason = ("STRUCTURAL_MODAL: the mass matrix is assembled for plane (2D) models of surface elements only; "
              "this model is not one, so its vibration modes cannot be computed")
    assert reason in result.stderr
    assert reason in (tmp_path / "check").read_text()
    assert not (tmp_path / "mass_matrix").exists()
    assert not (tmp_path / "modal_frequencies.csv").exists()


def held_cantilever(directory, entry):
    """A cantilever clamped at its two corner nodes of x = 0, its middle node
    there held by `entry`. (document, the nodes `entry` holds)"""
    g = sm.Grid(lambda i, j, k: (0.1 * i / 20, 0.01 * j / 2, 0.0))
    elements = [(208, 1, ids) for i in range(10) for ids in cell_elements(g.node, 2 * i, 0, 2, False)]
    sm.write_ormel(directory / "beam.orm", g.nodes, elements)
    clamped = [{"NODE_ID": g.ids[(0, j, 0)], "FIX_UX": 1, "FIX_UY": 1} for j in (0, 2)]
    node = g.ids[(0, 1, 0)]
    held = clamped + [dict({"NODE_ID": node}, **entry)]
    return modal_document("beam.orm", {"NUM_MODES": 3}, boundary={"STRUCTURAL_DISPLACEMENT_BC": held}), [node]


def held_sector(block, nt=12):
    """A quarter of the thin ring with its cut faces held tangentially and,
    for the radial support, its bore held radially; `entry` joins the
    settings of `block`. The nodes `entry` holds come from the lattice: the
    cut faces are its rows j = 0 and j = 2 nt, the bore its column i = 0."""
    def build(directory, entry):
        g, elements = sm.quarter_annulus(R - H / 2, R + H / 2, 1, nt, order=2)
        sm.write_ormel(directory / "sector.orm", g.nodes, elements)
        boundary = {"STRUCTURAL_CYCLIC_SECTOR_BC": {"ENABLED": 1, "AUTO_DETECT": 1}}
        if block == "STRUCTURAL_CYCLIC_SECTOR_BC":
            boundary[block].update(entry)
            nodes = [nid for (i, j, k), nid in g.ids.items() if j in (0, 2 * nt)]
        else:
            boundary[block] = dict({"ENABLED": 1, "AUTO_DETECT": 1, "SIDE": "INNER"}, **entry)
            cut_faces_too = entry.get("EXCLUDE_CYCLIC_SECTOR_NODES", 1) == 0
            nodes = [nid for (i, j, k), nid in g.ids.items() if i == 0 and (cut_faces_too or 0 < j < 2 * nt)]
        return modal_document("sector.orm", {"NUM_MODES": 3}, boundary=boundary), nodes
    return build


VALUES = ("UX", "UY", "UZ", "RADIAL_VALUE", "UR", "TANGENTIAL_VALUE", "UT")


# A modal run finds the vibrations about the held position: a fixed value
# other than 0 is held at 0, and the user is told so, once per node and
# block that fixes one, where a static run would apply it.
@pytest.mark.parametrize("block,fix,warning", [
    ("STRUCTURAL_DISPLACEMENT_BC", {"FIX_UX": 1, "UX": 1e-3}, "UX = 0.001 taken as 0"),
    ("STRUCTURAL_DISPLACEMENT_BC", {"FIX_UX": 1, "FIX_UY": 1, "UX": -2e-4, "UY": 5e-4},
     "UX = -0.0002, UY = 0.0005 taken as 0"),
    ("STRUCTURAL_DISPLACEMENT_BC", {"FIX_UX": 1, "UY": 5e-4}, None),  # UY is not fixed
    ("STRUCTURAL_DISPLACEMENT_BC", {"FIX_UX": 1, "UX": 0.0}, None),
    ("STRUCTURAL_CYCLIC_SECTOR_BC", {"TANGENTIAL_VALUE": 1e-3}, "TANGENTIAL_VALUE = 0.001 taken as 0"),
    # The keys' other names, under the names the reference gives first.
    ("STRUCTURAL_CYCLIC_SECTOR_BC", {"FIX_RADIAL": 1, "UR": -2e-4, "UT": 5e-4},
     "RADIAL_VALUE = -0.0002, TANGENTIAL_VALUE = 0.0005 taken as 0"),
    ("STRUCTURAL_CYCLIC_SECTOR_BC", {"RADIAL_VALUE": 1e-3}, None),  # FIX_RADIAL is 0
    ("STRUCTURAL_CYCLIC_SECTOR_BC", {"FIX_UZ": 1, "UZ": 1e-3}, None),  # a plane model holds z at 0 in every run
    ("STRUCTURAL_RADIAL_SUPPORT_BC", {"RADIAL_VALUE": 1e-3}, "RADIAL_VALUE = 0.001 taken as 0"),
    # Bore nodes on a cut face keep their radial record beside the cyclic
    # one; only the radial record prescribes a value.
    ("STRUCTURAL_RADIAL_SUPPORT_BC", {"EXCLUDE_CYCLIC_SECTOR_NODES": 0, "FIX_TANGENTIAL": 1, "UT": 1e-3},
     "TANGENTIAL_VALUE = 0.001 taken as 0"),
])
def test_fixed_values_of_a_modal_run_are_taken_as_zero(tmp_path, block, fix, warning):
    build = held_cantilever if block == "STRUCTURAL_DISPLACEMENT_BC" else held_sector(block)
    result = {}
    zero = {key: 0.0 if key in VALUES else value for key, value in fix.items()}
    for name, entry in (("zero", zero), ("given", fix)):
        (tmp_path / name).mkdir()
        doc, nodes = build(tmp_path / name, entry)
        result[name] = sm.run_main(tmp_path / name, doc)
    given = tmp_path / "given"
    assert "taken as 0" not in result["zero"].stderr
    if warning is None:
        assert "taken as 0" not in result["given"].stderr
        return
    lines = ["%s node %d: %s: fixed values are taken as 0 in a modal run" % (block, node, warning) for node in nodes]
    warned = [line[len("WARNING: "):] for line in result["given"].stderr.splitlines() if "taken as 0" in line]
    assert sorted(warned) == sorted(lines)
    check = (given / "check").read_text()
    assert all(check.count(line + "\n") == 1 for line in lines)
    # The modes are those of the same nodes held at 0.
    frequencies = {name: [float(r["frequency_hz"]) for r in sm.read_csv(tmp_path / name / "modal_frequencies.csv")]
                   for name in result}
    assert frequencies["given"] == pytest.approx(frequencies["zero"], rel=1e-12)
