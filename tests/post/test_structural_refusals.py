"""Structural models whose unknowns nothing would hold are refused before the
solve, through `main` (exit 255, the reason on standard error and in the
check log) and the module (a failed record with the reason as message):
E = 0, a material without elastic data, elements whose property number no
material defines, a surface group id that takes a material's place, a flat
plane element, a centrifugal load or a modal run on a material without a
density, one component fixed at two values. Conditions that reach nothing are warned about and not
counted; a model with no free unknown says so."""
import json
import math
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parent))
import structural_models as sm  # noqa: E402

STEEL = {"E": 210e9, "nu": 0.3, "rho": 7850.0}
RI, RO = 0.05, 0.08


def annulus(directory, prop=1, extra_elements=(), extra_nodes=None):
    """Quarter annulus of 6 plane quadrilaterals with symmetry conditions
    and two radial bore loads; the document and the lattice."""
    g, elements = sm.quarter_annulus(RI, RO, 2, 3)
    nodes = {**g.nodes, **(extra_nodes or {})}
    sm.write_ormel(directory / "m.orm", nodes, [(c, prop, ids) for c, _, ids in elements] + list(extra_elements))
    loads = [{"NODE_ID": g.ids[0, 0, 0], "FX": -500.0}, {"NODE_ID": g.ids[0, 6, 0], "FY": -500.0}]
    boundary = {"STRUCTURAL_DISPLACEMENT_BC": sm.symmetry_conditions(g), "STRUCTURAL_NODAL_LOADS": loads,
                "STRUCTURAL_2D": {"ENABLED": 1, "PLANE_STRESS": 1, "THICKNESS": 0.02}}
    return sm.structural_document("m.orm", dict(STEEL), boundary), g


def ring(directory, prop=1, bore=11):
    """Quarter ring of 12 hexahedra (bore faces of group `bore`) under bore pressure."""
    g, elements = sm.quarter_ring(RI, RO, 0.01, 2, 6, 1, bore_property=bore)
    sm.write_ormel(directory / "m.orm", g.nodes, [(c, prop if c == 308 else p, ids) for c, p, ids in elements])
    boundary = {"STRUCTURAL_DISPLACEMENT_BC": sm.symmetry_conditions(g, fix_z_levels=(0,)),
                "STRUCTURAL_SURFACE_PRESSURES": [{"SMAT_ID": bore, "P": 1e6}]}
    return sm.structural_document("m.orm", dict(STEEL), boundary), g


def material_entries(doc):
    return doc["16_Material_Properties"]["16_1_3D_Element_Properties"]


def with_elastic(**values):
    def change(doc):
        material_entries(doc)[0]["ElasticProperty"].update(values)
    return change


def without_elastic(doc):
    material_entries(doc)[0] = {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": 40.0}}


def pressure_on(group):
    def change(doc):
        doc["13_Boundary_Conditions"]["STRUCTURAL_SURFACE_PRESSURES"] = [{"SMAT_ID": group, "P": 1e6}]
    return change


def unchanged(doc):
    pass


def without_rho(then):
    def change(doc):
        material_entries(doc)[0]["ElasticProperty"].pop("rho")
        then(doc["13_Boundary_Conditions"])
    return change


def spinning(boundary):
    boundary["CENTRIFUGAL_LOAD"] = {"OMEGA": [0.0, 0.0, 300.0]}


def modal(boundary):
    boundary["STRUCTURAL_MODAL"] = {"ENABLED": 1, "NUM_MODES": 2}


def conflicting_entries(doc):
    doc["13_Boundary_Conditions"]["STRUCTURAL_DISPLACEMENT_BC"] += [
        {"NODE_ID": 5, "FIX_UX": 1, "UX": 0.001}, {"NODE_ID": 5, "FIX_UY": 1}, {"NODE_ID": 5, "FIX_UX": 1}]


NO_STIFFNESS = "without elastic constants they would have no stiffness"
CLASH = ("carry material number 1, but a surface load, contact pair or source names SMAT_ID 1, and a surface "
         "group whose id equals a material id takes that material's place: the elements would have no elastic "
         "constants and no stiffness. Give the surface group an id that no material uses")
NO_RHO = "Structural material 1 has no density rho: "
SPIN = "CENTRIFUGAL_LOAD would put no force on its elements; give rho in its ElasticProperty"
MODAL = "the modal run (STRUCTURAL_MODAL) needs the mass of its elements; give rho in its ElasticProperty"
# A flat quadrilateral on the line y = 0.2 beyond the annulus.
FLAT = {"extra_nodes": {101: (0.2, 0.2, 0.0), 102: (0.3, 0.2, 0.0), 103: (0.4, 0.2, 0.0), 104: (0.5, 0.2, 0.0)},
        "extra_elements": [(204, 1, [101, 102, 103, 104])]}

# (model, its arguments, change of the document, warnings, reason)
CASES = {
    "E = 0": (annulus, {}, with_elastic(E=0.0), [],
              "Structural material 1: Young's modulus E = 0 gives its elements no stiffness; E must be greater "
              "than 0"),
    # refused at its key: read as 0 it would end as "E = 0", a reason the user did not write
    "E gives no number": (annulus, {}, with_elastic(E="1e400"), [],
                          'ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ElasticProperty/E: "1e400" '
                          "holds the number 1e400, which is beyond the range of a double (1.79769e+308 at most in "
                          "size)"),
    "no elastic data": (ring, {}, without_elastic, [],
                        "Structural material 1 has no ElasticProperty: without Young's modulus its elements would "
                        "have no stiffness"),
    "no material entry, 3D": (ring, {"prop": 7}, unchanged, [],
                              "Structural elements 1, 2, 3, 4, 5 and 7 more carry material number 7, which no "
                              "material entry (MAT_ID) defines; " + NO_STIFFNESS),
    "no material entry, plane": (annulus, {"prop": 7}, unchanged, [],
                                 "Structural elements 1, 2, 3, 4, 5 and 1 more carry material number 7, which no "
                                 "material entry (MAT_ID) defines; " + NO_STIFFNESS),
    "surface group only": (ring, {"prop": 11}, unchanged, [],
                           "Structural elements 1, 2, 3, 4, 5 and 7 more carry number 11, which names the surface "
                           "group SMAT_ID 11 and no material entry (MAT_ID); " + NO_STIFFNESS),
    "SMAT id of the material, plane": (annulus, {}, pressure_on(1), [],
                                       "Structural elements 1, 2, 3, 4, 5 and 1 more " + CLASH),
    "SMAT id of the material, 3D": (ring, {"bore": 1}, unchanged, [],
                                    "Structural elements 1, 2, 3, 4, 5 and 7 more " + CLASH),
    "centrifugal load without rho, 3D": (ring, {}, without_rho(spinning), [], NO_RHO + SPIN),
    "centrifugal load without rho, plane": (annulus, {}, without_rho(spinning), [], NO_RHO + SPIN),
    "modal run without rho": (annulus, {}, without_rho(modal), [], NO_RHO + MODAL),
    "one component fixed at two values": (annulus, {}, conflicting_entries, [],
                                          "ERROR: 13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[8]: it fixes UX of "
                                          "node 5 at 0, but 13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[6] "
                                          "fixes it at 0.001; a component holds one value"),
    "collinear plane element": (annulus, FLAT, unchanged, [],
                                "ERROR: element 7 cannot be integrated: det J ranges from 0 to 0 over its Gauss "
                                "points (zero, not finite or changing sign)"),
}


def run_main(directory, doc):
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([sm.MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=120)


@pytest.mark.parametrize("name", CASES)
def test_unknowns_nothing_would_hold_are_refused(tmp_path, name):
    model, arguments, change, warnings, reason = CASES[name]
    doc, _ = model(tmp_path, **arguments)
    change(doc)
    done = run_main(tmp_path, doc)
    assert done.returncode == 255, done.stderr
    assert done.stderr == "".join(f"WARNING: {w}\n" for w in warnings) + reason + "\n"
    assert reason in (tmp_path / "check").read_text().splitlines()
    assert not (tmp_path / "system_matrices").exists() and not (tmp_path / "solution").exists()

    record = Velostra.run(doc, str(tmp_path))
    assert record["success"] is False
    assert record["message"] == reason


def radial_bore_displacement(directory):
    _, points, u = sm.read_displacements(directory / "structural_displacement.vtk")
    r = np.hypot(points[:, 0], points[:, 1])
    on = np.abs(r - RI) < 1e-9
    return (u[on, 0] * points[on, 0] + u[on, 1] * points[on, 1]) / r[on]


def test_a_correct_model_keeps_its_result_and_every_row_is_held(tmp_path):
    """The ring with its bore group apart from the material: micrometres, as
    the thick-cylinder closed form gives, not the load itself."""
    doc, _ = ring(tmp_path)
    done = run_main(tmp_path, doc)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    ur = radial_bore_displacement(tmp_path)
    # Lame, open ends (plane stress): 1e6 Pa on the bore of a 0.05/0.08 ring.
    a = 1e6 * RI ** 2 / (RO ** 2 - RI ** 2)
    exact = ((1 - 0.3) * a * RI + (1 + 0.3) * a * RO ** 2 / RI) / 210e9
    assert ur.mean() == pytest.approx(exact, rel=0.05)


def balance_rows(directory):
    return {r["quantity"]: r for r in sm.read_csv(directory / "structural_load_balance.csv")}


def test_displacement_conditions_that_reach_nothing_are_warned_and_not_counted(tmp_path):
    base = tmp_path / "base"
    base.mkdir()
    doc, g = annulus(base)
    assert run_main(base, doc).returncode == 0
    counted = int(balance_rows(base)["fixed_dof_count"]["fx"])
    # x fixed on the y axis, y on the x axis: 3 nodes each.
    assert counted == 6

    warned = tmp_path / "warned"
    warned.mkdir()
    doc, g = annulus(warned)
    bcs = doc["13_Boundary_Conditions"]["STRUCTURAL_DISPLACEMENT_BC"]
    bcs += [{"NODE_ID": 999, "FIX_UX": 1, "FIX_UY": 1},          # no such node
            {"SMAT_ID": 11, "FIX_UX": 1},                          # no node named
            {"NODE_ID": g.ids[2, 2, 0], "UX": 0.001}]              # fixes nothing
    doc["13_Boundary_Conditions"]["STRUCTURAL_NODAL_LOADS"].append({"NODE_ID": 998, "FX": 1.0})
    done = run_main(warned, doc)
    assert done.returncode == 0, done.stderr
    warnings = [
        # displacement conditions are given node by node: a surface group id there is read by nobody
        f"input member 13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[{len(bcs) - 2}]/SMAT_ID is ignored: "
        "STRUCTURAL_DISPLACEMENT_BC does not take SMAT_ID; it is read in 17_Field_Source/TCONV, "
        "17_Field_Source/THFLUX, 17_Field_Source/TPOTNODE, 17_Field_Source/TPOTSUF, STRUCTURAL_SURFACE_PRESSURES, "
        "STRUCTURAL_SURFACE_TRACTIONS, TEETH",
        f"13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[{len(bcs) - 2}] names no node (NODE_ID above 0); it is "
        "ignored",
        f"STRUCTURAL_DISPLACEMENT_BC node {g.ids[2, 2, 0]}: ignored, it fixes no component (FIX_UX, FIX_UY and "
        "FIX_UZ are 0)",
        "STRUCTURAL_DISPLACEMENT_BC node 999: ignored, the node is not in the mesh",
        "STRUCTURAL_NODAL_LOAD node 998: dropped, the node is not in the mesh",
    ]
    assert done.stderr == "".join(f"WARNING: {w}\n" for w in warnings)
    check = (warned / "check").read_text().splitlines()
    for w in warnings:
        assert f"WARNING: {w}" in check
    assert int(balance_rows(warned)["fixed_dof_count"]["fx"]) == counted
    # The conditions that reach nothing change nothing.
    assert (sm.read_displacements(warned / "structural_displacement.vtk")[2]
            == sm.read_displacements(base / "structural_displacement.vtk")[2]).all()


def test_a_model_with_every_unknown_given_says_so(tmp_path):
    doc, g = annulus(tmp_path)
    doc["13_Boundary_Conditions"]["STRUCTURAL_DISPLACEMENT_BC"] = [
        {"NODE_ID": nid, "FIX_UX": 1, "FIX_UY": 1} for nid in g.nodes]
    reason = ("The model has no free unknowns: displacement conditions give every displacement component of its "
              "element nodes, so there is nothing to solve")
    done = run_main(tmp_path, doc)
    assert done.returncode == 255
    assert done.stderr == reason + "\n"
    assert "Failed to load matrix" not in (tmp_path / "check").read_text()
    record = Velostra.run(doc, str(tmp_path))
    assert (record["success"], record["message"]) == (False, reason)


def test_entries_given_apart_for_one_node_hold_every_component(tmp_path):
    """The ring's nodes on the x = 0 plane at the bottom, fixed in x and z:
    given as one entry each, or as an x entry and a z entry apart, the
    solution is the same to the last bit, and so is the fixed count."""
    outputs = []
    for name in ("together", "apart"):
        d = tmp_path / name
        d.mkdir()
        doc, g = ring(d)
        bcs = doc["13_Boundary_Conditions"]["STRUCTURAL_DISPLACEMENT_BC"]
        if name == "apart":
            split = []
            for entry in bcs:
                fixes = [key for key in ("FIX_UX", "FIX_UY", "FIX_UZ") if key in entry]
                split += [{"NODE_ID": entry["NODE_ID"], key: 1} for key in fixes]
            assert len(split) > len(bcs)
            doc["13_Boundary_Conditions"]["STRUCTURAL_DISPLACEMENT_BC"] = split
        done = run_main(d, doc)
        assert done.returncode == 0, done.stderr
        assert done.stderr == ""
        outputs.append((sm.read_displacements(d / "structural_displacement.vtk")[2],
                        balance_rows(d)["fixed_dof_count"]["fx"]))
    (u0, fixed0), (u1, fixed1) = outputs
    np.testing.assert_array_equal(u0, u1)
    assert fixed0 == fixed1
