"""A NASTRAN deck is read at one order: gmsh's second-order hybrid deck
(20-node CHEXA, 13-node pyramids, 10-node CTETRA, CTRIA6, CQUAD8) through
the NASTRAN route reads every card by its corners, the 13-node pyramids
too, whether gmsh names them CPYRAM (13 grids) or they come as CPYRAM13.

The bar 50 x 20 x 20 mm takes a heat flux of 1000 W/m^2 in at x = 0 and
gives it to a film (h = 500 W/m^2K, 20 degC) at x = 50 mm; its sides are
insulated, so the exact field is linear in x,
    T(x) = T_inf + q/h + q (L - x) / k,
which first-order elements hold exactly: every node must have it."""
import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from vtk_grid import array, read_grid  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
L, W = 0.05, 0.02
K, H, T_INF, Q = 20.0, 500.0, 20.0, 1000.0


def hybrid_deck(path):
    """gmsh's deck of two boxes: hexahedra in the first, tetrahedra and the
    pyramids between them in the second, second order; the BEGIN BULK line
    the route needs in front of the first GRID card."""
    import gmsh
    gmsh.initialize()
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.model.add("hybrid")
        a = gmsh.model.occ.addBox(0, 0, 0, L / 2, W, W)
        b = gmsh.model.occ.addBox(L / 2, 0, 0, L / 2, W, W)
        gmsh.model.occ.fragment([(3, a)], [(3, b)])
        gmsh.model.occ.synchronize()
        volumes = [tag for _, tag in gmsh.model.getEntities(3)]
        left = min(volumes, key=lambda v: gmsh.model.occ.getCenterOfMass(3, v)[0])
        for dim, tag in gmsh.model.getBoundary([(3, left)], oriented=False, recursive=True):
            if dim == 1:
                gmsh.model.mesh.setTransfiniteCurve(tag, 4)
        for _, tag in gmsh.model.getBoundary([(3, left)], oriented=False):
            gmsh.model.mesh.setTransfiniteSurface(tag)
            gmsh.model.mesh.setRecombine(2, tag)
        gmsh.model.mesh.setTransfiniteVolume(left)
        gmsh.model.mesh.setRecombine(3, left)
        ends = {}
        for dim, tag in gmsh.model.getEntities(2):
            x = gmsh.model.occ.getCenterOfMass(dim, tag)[0]
            if abs(x) < 1e-12:
                ends[11] = tag
            elif abs(x - L) < 1e-12:
                ends[12] = tag
        gmsh.model.addPhysicalGroup(3, volumes, 1)
        for prop, tag in sorted(ends.items()):
            gmsh.model.addPhysicalGroup(2, [tag], prop)
        gmsh.option.setNumber("Mesh.MeshSizeMax", 0.01)
        gmsh.option.setNumber("Mesh.ElementOrder", 2)
        gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 1)
        gmsh.model.mesh.generate(3)
        gmsh.option.setNumber("Mesh.BdfFieldFormat", 0)
        gmsh.option.setNumber("Mesh.SaveElementTagType", 2)
        gmsh.write(str(path))
    finally:
        gmsh.finalize()
    lines = path.read_text().splitlines()
    first = next(n for n, line in enumerate(lines) if line.startswith("GRID"))
    lines.insert(first, "BEGIN BULK")
    return "\n".join(lines) + "\n"


def document():
    return {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": "THERMAL"},
        "5_Convergence_Conditions": {"ICCG_CONV": 1e-14, "MAX_ITERATIONS": 20000},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "NASTRAN", "MESH_FILE": "hybrid.bdf"},
        "10_2_Output_Files": {"POST_DATA_FILE": "ORMEL"},
        "16_Material_Properties": {"16_1_3D_Element_Properties": [
            {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": K}}]},
        "17_Field_Source": [{"THFLUX": {"SERIES_ID": 1, "SMAT_ID": 11, "TIME_ID": 1}},
                            {"TCONV": {"SERIES_ID": 2, "SMAT_ID": 12, "H": H, "T_INF": T_INF}}],
        "18_Time_Function": [{"TIME_ID": 1, "C0": Q}],
    }


@pytest.fixture(scope="module")
def gmsh_deck(tmp_path_factory):
    deck = hybrid_deck(tmp_path_factory.mktemp("gmsh") / "hybrid.bdf")
    names = {line.split(",")[0] for line in deck.splitlines()}
    assert {"CHEXA", "CPYRAM", "CTETRA", "CTRIA6", "CQUAD8"} <= names
    return deck


@pytest.mark.parametrize("pyramid", ["CPYRAM", "CPYRAM13"])
def test_a_second_order_hybrid_deck_is_read_at_one_order(tmp_path, gmsh_deck, pyramid):
    deck = re.sub(r"^CPYRAM,", pyramid + ",", gmsh_deck, flags=re.M)
    (tmp_path / "hybrid.bdf").write_text(deck)
    (tmp_path / "input.json").write_text(json.dumps(document()))
    done = subprocess.run([MAIN, "input.json", str(tmp_path)], capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr
    pyramids = len(re.findall(r"^%s," % pyramid, deck, flags=re.M))
    assert pyramids > 0
    assert "%d %s cards (the first on this line)" % (pyramids, pyramid) in done.stderr
    # No mid-side node is left hanging: every node is a corner of the mesh.
    assert "hang" not in done.stderr
    grid = read_grid(tmp_path / "thermal_result.vtk")
    temperature = array(grid.GetPointData(), "temperature")
    worst = 0.0
    for n in range(grid.GetNumberOfPoints()):
        x = grid.GetPoint(n)[0]
        exact = T_INF + Q / H + Q * (L - x) / K
        worst = max(worst, abs(temperature[n] - exact))
    assert worst < 1e-6, worst
