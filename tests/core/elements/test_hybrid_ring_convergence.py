"""Convergence of second-order elements on a ring (radii 0.05 and 0.08 m,
0.015 m high) through `main`, against closed forms:
- thermal: held at 100 on its bore and 20 on its outer surface, T = 100 -
  80 ln(r / 0.05) / ln(1.6);
- Lame: every node held in z, the bore and the outer surface held at the
  radial displacement u = A r + B / r of plane strain, which holds inside.
The hybrid ring is gmsh's: 20-node hexahedra in two opposite quarters,
10-node tetrahedra in the other two, 13-node pyramids where they meet; the
reference is the ring of 10-node tetrahedra alone with the same sizes.
Halving the element size must shrink the hybrid ring's nodal errors as much
as it shrinks the tetrahedra's (order 2 or better), and the hybrid ring must
be as close to the closed form as the tetrahedra are."""
import math
import sys
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1]))
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parents[1] / "post"))
import second_order_meshes as som  # noqa: E402
import structural_models as sm  # noqa: E402
from main_run import run_document  # noqa: E402
from system_files import node_numbering, read_binary_vector  # noqa: E402
from thermal_documents import thermal_document  # noqa: E402

INNER, OUTER, HEIGHT = 0.05, 0.08, 0.015
T_INNER, T_OUTER = 100.0, 20.0
LEVELS = [2, 4, 8]
A, B = 1e-4, 2.5e-7  # the Lame ring's radial displacement A r + B / r


def exact(r):
    return T_INNER + (T_OUTER - T_INNER) * math.log(r / INNER) / math.log(OUTER / INNER)


def ring(gmsh, across, hybrid):
    """The ring's second-order mesh with `across` elements across the wall,
    about 3.4 times as many along a quarter (the middle radius's arc) and
    half as many through the height."""
    gmsh.clear()
    gmsh.model.add("ring")
    occ = gmsh.model.occ
    quarters = []
    for q in range(4):
        outer = occ.addCylinder(0, 0, 0, 0, 0, HEIGHT, OUTER, angle=math.pi / 2)
        inner = occ.addCylinder(0, 0, 0, 0, 0, HEIGHT, INNER, angle=math.pi / 2)
        wall, _ = occ.cut([(3, outer)], [(3, inner)])
        occ.rotate(wall, 0, 0, 0, 0, 0, 1, q * math.pi / 2)
        quarters.append(wall[0][1])
    occ.fragment([(3, quarters[0])], [(3, t) for t in quarters[1:]])
    occ.synchronize()
    step = (OUTER - INNER) / across
    volumes = [tag for _, tag in gmsh.model.getEntities(3)]
    gmsh.model.mesh.setSize(gmsh.model.getEntities(0), step)
    if hybrid:
        for volume in volumes:
            cx, cy, _ = gmsh.model.occ.getCenterOfMass(3, volume)
            if cx * cy <= 0:  # the second and fourth quarters are the tetrahedra's
                continue
            for surface in gmsh.model.getBoundary([(3, volume)], combined=False, oriented=False):
                for _, curve in gmsh.model.getBoundary([surface], combined=False, oriented=False):
                    length = gmsh.model.occ.getMass(1, curve)
                    if abs(length - (OUTER - INNER)) < 1e-9:
                        count = across
                    elif abs(length - HEIGHT) < 1e-9:
                        count = max(1, round(HEIGHT / step))
                    else:  # the arcs: as many as along the middle radius's
                        count = round(math.pi / 2 * (INNER + OUTER) / 2 / step)
                    gmsh.model.mesh.setTransfiniteCurve(curve, count + 1)
                gmsh.model.mesh.setTransfiniteSurface(surface[1])
                gmsh.model.mesh.setRecombine(2, surface[1])
            gmsh.model.mesh.setTransfiniteVolume(volume)
    gmsh.model.mesh.generate(3)
    gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 1)
    gmsh.model.mesh.setOrder(2)
    return som.from_gmsh(gmsh, straight=False)


def nodal_errors(directory, mesh, route="ORMEL"):
    """The largest and the root-mean-square |T - closed form| over the
    ring's free nodes after a run."""
    directory.mkdir(parents=True, exist_ok=True)
    name = "ring.neu" if route == "FEMAP" else "ring.orm"
    som.write_mesh(directory / name, mesh, route)
    radius = {nid: math.hypot(x, y) for nid, (x, y, _) in mesh.nodes.items()}
    held = [{"NODE_ID": nid, "VALUE": exact(r)} for nid, r in sorted(radius.items())
            if abs(r - INNER) < 1e-9 or abs(r - OUTER) < 1e-9]
    doc = thermal_document(name, 1.0, [{"TPOTNODE": {"SERIES_ID": 1, "SMAT_ID": 0, "TIME_ID": 0,
                                                     "NODAL_DATA": held}}], [], tolerance=1e-12,
                           max_iterations=20000)
    doc["10_1_Input_Files"]["INPUT_MESH_FILE"] = route
    run_document(directory, doc, timeout=600)
    solution = read_binary_vector(directory / "solution")
    numbering = node_numbering(directory / "output")
    assert len(numbering) == len(mesh.nodes)
    errors = np.array([solution[value - 1] - exact(radius[nid]) for nid, (kind, value) in numbering.items()
                       if kind == "free"])
    return float(np.abs(errors).max()), float(np.sqrt(np.mean(errors ** 2)))


def lame_errors(directory, mesh):
    """The largest and the root-mean-square |u - closed form| (in the plane)
    over the Lame ring's nodes after a run."""
    directory.mkdir(parents=True, exist_ok=True)
    som.write_mesh(directory / "ring.orm", mesh, "ORMEL")
    held = []
    for nid, (x, y, _) in sorted(mesh.nodes.items()):
        r = math.hypot(x, y)
        condition = {"NODE_ID": nid, "FIX_UZ": 1, "UZ": 0.0}
        if abs(r - INNER) < 1e-9 or abs(r - OUTER) < 1e-9:
            u = A * r + B / r
            condition.update(FIX_UX=1, FIX_UY=1, UX=u * x / r, UY=u * y / r)
        held.append(condition)
    run_document(directory, sm.structural_document("ring.orm", sm.STEEL, {"STRUCTURAL_DISPLACEMENT_BC": held}),
                 timeout=600)
    _, xyz, u = sm.read_displacements(directory / "structural_displacement.vtk")
    r = np.hypot(xyz[:, 0], xyz[:, 1])
    radial = A * r + B / r
    errors = np.hypot(u[:, 0] - radial * xyz[:, 0] / r, u[:, 1] - radial * xyz[:, 1] / r)
    return float(errors.max()), float(np.sqrt(np.mean(errors ** 2)))


def rates(errors):
    return [math.log2(coarse / fine) for coarse, fine in zip(errors, errors[1:])]


@pytest.fixture(scope="module")
def meshes():
    # One gmsh session for all: gmsh 4.8 can fail on a hybrid mesh after
    # finalizing and initializing again in one process.
    import gmsh
    gmsh.initialize()
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        return {(level, hybrid): ring(gmsh, level, hybrid) for level in LEVELS for hybrid in (False, True)}
    finally:
        gmsh.finalize()


@pytest.mark.parametrize("errors_of", [nodal_errors, lame_errors], ids=["thermal", "Lame"])
def test_the_hybrid_ring_converges_as_the_tetrahedra_do(tmp_path, meshes, errors_of):
    for level in LEVELS:
        kinds = {kind: sum(k == kind for k, _ in meshes[level, True].cells) for kind in som.EDGES}
        assert min(kinds.values()) > 0, kinds
    tetrahedra = [errors_of(tmp_path / f"tetrahedra{level}", meshes[level, False]) for level in LEVELS]
    hybrid = [errors_of(tmp_path / f"hybrid{level}", meshes[level, True]) for level in LEVELS]
    report = f"tetrahedra (largest, rms) {tetrahedra}, hybrid {hybrid}"
    # The rms error falls at each halving, the largest over the two together
    # (it jumps about on unstructured tetrahedra).
    tetra_rms, hybrid_rms = rates([e[1] for e in tetrahedra]), rates([e[1] for e in hybrid])
    assert min(tetra_rms) > 1.7, report
    for tetra_rate, hybrid_rate in zip(tetra_rms, hybrid_rms):
        assert hybrid_rate > min(1.7, tetra_rate - 0.3), report
    overall = [math.log2(errors[0][0] / errors[-1][0]) / (len(LEVELS) - 1) for errors in (tetrahedra, hybrid)]
    assert overall[0] > 1.6 and overall[1] > overall[0] - 0.3, report
    for tetra_errors, hybrid_errors in zip(tetrahedra, hybrid):
        assert hybrid_errors[0] < 1.5 * tetra_errors[0] and hybrid_errors[1] < 1.5 * tetra_errors[1], report


def test_the_hybrid_ring_reads_alike_from_femap_and_ormel(tmp_path, meshes):
    mesh = meshes[LEVELS[1], True]
    femap, ormel = nodal_errors(tmp_path / "femap", mesh, "FEMAP"), nodal_errors(tmp_path / "ormel", mesh, "ORMEL")
    assert femap == pytest.approx(ormel, rel=1e-9)
