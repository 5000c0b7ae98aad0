"""Every value of the input document is read or refused: bad documents, one
fault each, run through `main`. A refused run exits 255 with its reason alone
on standard error and as a line of the check log, and the module's
failed record carries the same reason; a warned run succeeds."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
RING = SOURCE / "ThermalExample" / "ring"
RING_INPUT = "input_sample_3D_ring.json"
EXAMPLES = SOURCE / "examples"


def document(example):
    if example == "ring":
        return json.loads((RING / RING_INPUT).read_text())
    return json.loads((EXAMPLES / example / "input.json").read_text())


def copy(example, directory):
    """A copy of the example in directory/run (copytree makes the folder)."""
    directory = directory / "run"
    copy_example(directory, RING if example == "ring" else EXAMPLES / example)
    return directory


def run(directory, name="in.json"):
    return subprocess.run([MAIN, name, str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)


def at(*path):
    """A change that sets the member at path (names and list positions)."""
    def setter(value):
        def change(doc):
            target = doc
            for key in path[:-1]:
                target = target[key]
            target[path[-1]] = value
        return change
    return setter


def drop(*path):
    def change(doc):
        target = doc
        for key in path[:-1]:
            target = target[key]
        del target[path[-1]]
    return change


def append(*path):
    def setter(value):
        def change(doc):
            target = doc
            for key in path:
                target = target[key]
            target.append(value)
        return change
    return setter


def unnested(doc):
    """The network object's members moved to the top level, as a user who
    read that the request arrays may stand there would move them all."""
    doc.update(doc.pop("thermal_network"))


MATERIALS = ("16_Material_Properties", "16_1_3D_Element_Properties")
CONDUCTIVITY = at(*MATERIALS, 0, "ThermalProperty", "CONDUCTIVITY")
BC = "13_Boundary_Conditions"
MODAL_SOLVER_WORDS = '"DENSE", "SPARSE", "SPECTRA", "SPARSE_SHIFT_INVERT", "SPARSE_CHOLESKY" or "CHOLESKY"'
NOT_WHOLE = ('is neither a number nor an expression that parses whole (an expression knows numbers, '
             'operators and functions; no names such as pi, no units)')

# name: (example, change of its document, reason)
REFUSALS = {
    "material given twice": (
        "ring", append(*MATERIALS)({"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": 50.0}}),
        "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[1]/MAT_ID: MAT_ID 1 is given again; "
        "entry 0 has it already, and each material has one entry"),
    "time function given twice": (
        "ring", append("18_Time_Function")({"TIME_ID": 1, "C0": 80.0}),
        "ERROR: 18_Time_Function[2]/TIME_ID: TIME_ID 1 is given again; entry 0 has it already, and each "
        "time function has one entry"),
    "time function without C0": (
        "ring", drop("18_Time_Function", 1, "C0"),
        'ERROR: 18_Time_Function[1]: it has no "C0", which has no default'),
    "time function without TIME_ID": (
        "ring", drop("18_Time_Function", 0, "TIME_ID"),
        'ERROR: 18_Time_Function[0]: it has no "TIME_ID", which has no default'),
    "film without ambient": (
        "ring", drop("17_Field_Source", 1, "TCONV", "T_INF"),
        'ERROR: 17_Field_Source[1]/TCONV: it has no "T_INF", which has no default'),
    "film without coefficient": (
        "ring", drop("17_Field_Source", 1, "TCONV", "H"),
        'ERROR: 17_Field_Source[1]/TCONV: it has no "H", which has no default'),
    "fixed value without time function": (
        "ring", drop("17_Field_Source", 0, "TPOTSUF", "TIME_ID"),
        'ERROR: 17_Field_Source[0]/TPOTSUF: it has no "TIME_ID", which has no default'),
    "volume source without material": (
        "ring", drop("17_Field_Source", 2, "TPOTVOL", "VMAT_ID"),
        'ERROR: 17_Field_Source[2]/TPOTVOL: it has no "VMAT_ID" or "MAT_ID", which has no default'),
    "field sources as an object": (
        "ring", lambda d: d.update({"17_Field_Source": {"TPOTSUF": d["17_Field_Source"][0]["TPOTSUF"]}}),
        "ERROR: 17_Field_Source: it is an object; it must be an array"),
    "field source entry not an object": (
        "ring", at("17_Field_Source", 1)([1, 2]),
        "ERROR: 17_Field_Source[1]: it is an array; it must be an object"),
    "execution block as text": (
        "ring", at("1_Execution_Control")("x"),
        "ERROR: 1_Execution_Control: it is a string; it must be an object"),
    "structural loads as an object": (
        "structural_lame_ring", at(BC, "STRUCTURAL_SURFACE_PRESSURES")({"SMAT_ID": 11, "PRESSURE": 1e7}),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_SURFACE_PRESSURES: it is an object; it must be an array"),
    "pi in a conductivity": (
        "ring", CONDUCTIVITY("20*pi"),
        f'ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty/CONDUCTIVITY: "20*pi" '
        f"{NOT_WHOLE}"),
    "unit after a conductivity": (
        "ring", CONDUCTIVITY("25 W/mK"),
        f'ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty/CONDUCTIVITY: "25 W/mK" '
        f"{NOT_WHOLE}"),
    "pi in a time function": (
        "ring", at("18_Time_Function", 0, "C0")("100*pi"),
        f'ERROR: 18_Time_Function[0]/C0: "100*pi" {NOT_WHOLE}'),
    "word for a solver number": (
        "ring", at("5_Convergence_Conditions", "SOLVER")("fast"),
        f'ERROR: 5_Convergence_Conditions/SOLVER: "fast" {NOT_WHOLE}'),
    "word for a modal key": (
        "modal_ring", at(BC, "STRUCTURAL_MODAL", "NUM_MODES")("four"),
        f'ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/NUM_MODES: "four" {NOT_WHOLE}'),
    "unknown modal solver": (
        "modal_ring", at(BC, "STRUCTURAL_MODAL", "SOLVER")("FAST"),
        'ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/SOLVER: "FAST" is no word this key takes; it takes '
        + MODAL_SOLVER_WORDS),
    "unknown mass matrix": (
        "modal_ring", at(BC, "STRUCTURAL_MODAL", "MASS_MATRIX")("CONSISTANT"),
        'ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/MASS_MATRIX: "CONSISTANT" is no word this key takes; '
        'it takes "CONSISTENT" or "LUMPED"'),
    "misspelt plane mode": (
        "structural_plane_disk", at(BC, "STRUCTURAL_2D", "MODE")("PLANE_STRIAN"),
        'ERROR: 13_Boundary_Conditions/STRUCTURAL_2D/MODE: "PLANE_STRIAN" is no word this key takes; it takes '
        '"PLANE_STRAIN" or "PLANE_STRESS"'),
    "unknown frequency source": (
        "vibration_sound", at(BC, "MOTOR_NVH_FREQUENCY_RESPONSE", "FREQUENCY_SOURCE")("HZ"),
        'ERROR: 13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE/FREQUENCY_SOURCE: "HZ" is no word this key '
        'takes; it takes "TIME", "STEP_NO", "STEP", "BLOCK_STEP_NO" or "BLOCK_STEP"'),
    "negative iteration limit": (
        "ring", at("5_Convergence_Conditions", "MAX_ITERATIONS")(-5),
        "ERROR: 5_Convergence_Conditions/MAX_ITERATIONS: MAX_ITERATIONS -5 is negative; it must be 0 (the "
        "default of 1000) or more"),
    "tolerance of 1": (
        "ring", at("5_Convergence_Conditions", "ICCG_CONV")(1),
        "ERROR: 5_Convergence_Conditions/ICCG_CONV: ICCG_CONV 1 is outside (0, 1)"),
    "unknown solver number": (
        "ring", at("5_Convergence_Conditions", "SOLVER")(7),
        "ERROR: 5_Convergence_Conditions/SOLVER: 7 is not one of its values; it takes 0, 1, 2, 3, 4, 10, "
        "11 or 20"),
    # Texts in lists and in the blocks with readers of their own name their path.
    "word for a network value": (
        "thermal_network_port", at("thermal_network", "elements", 1, "value")("fast"),
        f'ERROR: thermal_network/elements[1]/value: "fast" {NOT_WHOLE}'),
    "word for a film of the network": (
        "thermal_network_port", at("thermal_network", "elements", 0, "h")("500 W/m2K"),
        f'ERROR: thermal_network/elements[0]/h: "500 W/m2K" {NOT_WHOLE}'),
    "word in a volume heat request": (
        "ring", lambda d: d.update({"thermal_volume_heat_sources": [{"name": "coil", "qvol": "fast"}]}),
        f'ERROR: thermal_volume_heat_sources[0]/qvol: "fast" {NOT_WHOLE}'),
    "word in a volume heat phase": (
        "ring", lambda d: d.update({"thermal_volume_heat_sources": [
            {"name": "coil", "phases": [{"name": "U", "current_rms": "10 A"}]}]}),
        f'ERROR: thermal_volume_heat_sources[0]/phases[0]/current_rms: "10 A" {NOT_WHOLE}'),
    "word in the bulk-data import": (
        "ring", lambda d: d.update({"bdf_import": {"property_to_material": {"1": "one"}}}),
        f'ERROR: bdf_import/property_to_material/1: "one" {NOT_WHOLE}'),
    "word for a fixed displacement": (
        "structural_lame_ring", at(BC, "STRUCTURAL_DISPLACEMENT_BC", 0, "UX")("fast"),
        f'ERROR: 13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[0]/UX: "fast" {NOT_WHOLE}'),
    "empty fixed displacement": (
        "structural_lame_ring", at(BC, "STRUCTURAL_DISPLACEMENT_BC", 0, "UZ")(""),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_DISPLACEMENT_BC[0]/UZ: an empty text is no number"),
    "empty conductivity": (
        "ring", CONDUCTIVITY(""),
        "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty/CONDUCTIVITY: an empty "
        "text is no number"),
    "word for a pressure": (
        "structural_lame_ring", at(BC, "STRUCTURAL_SURFACE_PRESSURES", 0, "PRESSURE")("1e7 Pa"),
        f'ERROR: 13_Boundary_Conditions/STRUCTURAL_SURFACE_PRESSURES[0]/PRESSURE: "1e7 Pa" {NOT_WHOLE}'),
    "word for a contact distance": (
        "contact_block", at(BC, "CONTACT_PAIRS", 0, "SEARCH_DISTANCE")("near"),
        f'ERROR: 13_Boundary_Conditions/CONTACT_PAIRS[0]/SEARCH_DISTANCE: "near" {NOT_WHOLE}'),
    "word for a tooth angle": (
        "vibration_sound", at(BC, "TOOTH_FORCE_MAPPING")(
            {"ENABLED": 0, "TEETH": [{"TOOTH_ID": 1, "SMAT_ID": 5, "ANGLE_RAD": "pi/4"}]}),
        f'ERROR: 13_Boundary_Conditions/TOOTH_FORCE_MAPPING/TEETH[0]/ANGLE_RAD: "pi/4" {NOT_WHOLE}'),
    "word in the sources object": (
        "ring", lambda d: d.update({"PotentialSources": {"TPOTSUF": [{"SMAT": "eleven", "TIME_ID": 1}]}}),
        f'ERROR: PotentialSources/TPOTSUF[0]/SMAT: "eleven" {NOT_WHOLE}'),
    # The sources object's members without a default are required as in 17_Field_Source.
    "sources object surface without time function": (
        "ring", lambda d: d.update({"PotentialSources": {"TPOTSUF": [{"SERIES": 4, "SMAT": 11}]}}),
        'ERROR: PotentialSources/TPOTSUF[0]: it has no "TIME_ID", which has no default'),
    "sources object surface without surface": (
        "ring", lambda d: d.update({"ElectrostaticSources": {"EPOTSUF": [{"TIME_ID": 1}]}}),
        'ERROR: ElectrostaticSources/EPOTSUF[0]: it has no "SMAT", which has no default'),
    "sources object volume without material": (
        "ring", lambda d: d.update({"PotentialSources": {"TPOTVOL": [{"TIME_ID": 2}]}}),
        'ERROR: PotentialSources/TPOTVOL[0]: it has no "VMAT" or "MAT", which has no default'),
    "sources object node without value": (
        "ring", lambda d: d.update({"PotentialSources": {"TPOTNODE": [{"DATA": [{"NODE": 1}]}]}}),
        'ERROR: PotentialSources/TPOTNODE[0]/DATA[0]: it has no "VALUE", which has no default'),
    "sources object values shorter than nodes": (
        "ring", lambda d: d.update({"PotentialSources": {"TPOTNODE": [{"NODE_IDS": [1, 2], "VALUES": [5.0]}]}}),
        "ERROR: PotentialSources/TPOTNODE[0]: VALUES must be an array with one value per entry of NODE_IDS (2)"),
    # A number given as another JSON type, a fraction or an overflowing value
    # where an integer is read, or a value that is not finite, was read as 0,
    # the default, cut or wrapped.
    "film ambient null": (
        "ring", at("17_Field_Source", 1, "TCONV", "T_INF")(None),
        "ERROR: 17_Field_Source[1]/TCONV/T_INF: it is null; it must be a number"),
    "film coefficient true": (
        "ring", at("17_Field_Source", 1, "TCONV", "H")(True),
        "ERROR: 17_Field_Source[1]/TCONV/H: it is a boolean; it must be a number"),
    "time function value as an array": (
        "ring", at("18_Time_Function", 0, "C0")([]),
        "ERROR: 18_Time_Function[0]/C0: it is an array; it must be a number"),
    "time function id null": (
        "ring", at("17_Field_Source", 0, "TPOTSUF", "TIME_ID")(None),
        "ERROR: 17_Field_Source[0]/TPOTSUF/TIME_ID: it is null; it must be a number"),
    "surface id null": (
        "ring", at("17_Field_Source", 1, "TCONV", "SMAT_ID")(None),
        "ERROR: 17_Field_Source[1]/TCONV/SMAT_ID: it is null; it must be a number"),
    "conductivity null": (
        "ring", CONDUCTIVITY(None),
        "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty/CONDUCTIVITY: it is null; "
        "it must be a number"),
    "network temperature as an object": (
        "thermal_network_port", at("thermal_network", "elements", 2, "temperature")({}),
        "ERROR: thermal_network/elements[2]/temperature: it is an object; it must be a number"),
    "network resistance true": (
        "thermal_network_port", at("thermal_network", "elements", 1, "value")(True),
        "ERROR: thermal_network/elements[1]/value: it is a boolean; it must be a number"),
    "network film as an array": (
        "thermal_network_port", at("thermal_network", "elements", 0, "h")([]),
        "ERROR: thermal_network/elements[0]/h: it is an array; it must be a number"),
    "time function id 1.5": (
        "ring", at("17_Field_Source", 0, "TPOTSUF", "TIME_ID")(1.5),
        "ERROR: 17_Field_Source[0]/TPOTSUF/TIME_ID: 1.5 is not an integer"),
    "time function id 1.9": (
        "ring", at("17_Field_Source", 0, "TPOTSUF", "TIME_ID")(1.9),
        "ERROR: 17_Field_Source[0]/TPOTSUF/TIME_ID: 1.9 is not an integer"),
    "material id beyond the int range": (
        "ring", at(*MATERIALS, 0, "MAT_ID")(4294967294),
        "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/MAT_ID: 4294967294 is outside the int "
        "range -2147483648..2147483647"),
    "iteration limit beyond the int range": (
        "ring", at("5_Convergence_Conditions", "MAX_ITERATIONS")(4294967296),
        "ERROR: 5_Convergence_Conditions/MAX_ITERATIONS: 4294967296 is outside the int range "
        "-2147483648..2147483647"),
    "node order null": (
        "ring", at("2_Analysis_Type", "NODE_ORDER")(None),
        "ERROR: 2_Analysis_Type/NODE_ORDER: it is null; it must be an integer"),
    "plane thickness 0/0": (
        "structural_plane_disk", at(BC, "STRUCTURAL_2D", "THICKNESS")("0/0"),
        'ERROR: 13_Boundary_Conditions/STRUCTURAL_2D/THICKNESS: "0/0" has no finite value'),
    # The settings objects of 13_Boundary_Conditions share key names
    # (ENABLED, CENTER, PENALTY_STIFFNESS, MAX_ORDER, ...): a refusal names the
    # object, and an alternative spelling is named as written.
    "cyclic sector penalty null": (
        "structural_lame_ring", at(BC, "STRUCTURAL_CYCLIC_SECTOR_BC", "PENALTY_STIFFNESS")(None),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_CYCLIC_SECTOR_BC/PENALTY_STIFFNESS: it is null; it must be a "
        "number"),
    "cyclic sector switch 1.5 by another spelling": (
        "modal_ring_sector", lambda d: d[BC]["STRUCTURAL_CYCLIC_SECTOR_BC"].update({"FIX_THETA": 1.5}),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_CYCLIC_SECTOR_BC/FIX_THETA: 1.5 is not an integer"),
    "cyclic sector axis point 1/0": (
        "structural_lame_ring", at(BC, "STRUCTURAL_CYCLIC_SECTOR_BC", "AXIS_POINT")([0, "1/0"]),
        'ERROR: 13_Boundary_Conditions/STRUCTURAL_CYCLIC_SECTOR_BC/AXIS_POINT[1]: "1/0" has no finite value'),
    "radial support radius true": (
        "structural_lame_ring", at(BC, "STRUCTURAL_RADIAL_SUPPORT_BC")({"ENABLED": 0, "TARGET_RADIUS": True}),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_RADIAL_SUPPORT_BC/TARGET_RADIUS: it is a boolean; it must be a "
        "number"),
    "angular velocity null": (
        "structural_plane_disk", at(BC, "CENTRIFUGAL_LOAD", "OMEGA")([0.0, 0.0, None]),
        "ERROR: 13_Boundary_Conditions/CENTRIFUGAL_LOAD/OMEGA[2]: it is null; it must be a number"),
    "axis point too short": (
        "structural_plane_disk", at(BC, "CENTRIFUGAL_LOAD", "AXIS_POINT")([0.0, 0.0]),
        "ERROR: 13_Boundary_Conditions/CENTRIFUGAL_LOAD/AXIS_POINT: it has 2 numbers; it must have 3 or more"),
    "plane switch as an array": (
        "structural_plane_disk", at(BC, "STRUCTURAL_2D", "ENABLED")([]),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_2D/ENABLED: it is an array; it must be a number"),
    "modal iteration limit beyond the int range": (
        "modal_ring", at(BC, "STRUCTURAL_MODAL", "MAX_ITERATIONS")(4294967296),
        "ERROR: 13_Boundary_Conditions/STRUCTURAL_MODAL/MAX_ITERATIONS: 4294967296 is outside the int range "
        "-2147483648..2147483647"),
    "tooth force center as an object": (
        "vibration_sound", at(BC, "TOOTH_FORCE_MAPPING")({"ENABLED": 0, "CENTER": [0, {}]}),
        "ERROR: 13_Boundary_Conditions/TOOTH_FORCE_MAPPING/CENTER[1]: it is an object; it must be a number"),
    "nodal force fundamental null by another spelling": (
        "vibration_sound", lambda d: d[BC]["MOTOR_NVH_NODAL_FORCE"].update({"FUNDAMENTAL_FREQUENCY_HZ": None}),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FUNDAMENTAL_FREQUENCY_HZ: it is null; it must be a "
        "number"),
    "nodal force expansion sign 0.5": (
        "vibration_sound", lambda d: d[BC]["MOTOR_NVH_NODAL_FORCE"].update({"FORCE_ORDER_EXPANSION_SIGN": 0.5}),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FORCE_ORDER_EXPANSION_SIGN: 0.5 is not an integer"),
    "nodal force order center as a number": (
        "vibration_sound", lambda d: d[BC]["MOTOR_NVH_NODAL_FORCE"].update({"FORCE_ORDER_CENTER": 0}),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_NODAL_FORCE/FORCE_ORDER_CENTER: it is a number; it must be an "
        "array of 2 or more numbers"),
    "damping ratio 1/0": (
        "vibration_sound", at(BC, "MOTOR_NVH_FREQUENCY_RESPONSE", "DAMPING_RATIO")("1/0"),
        'ERROR: 13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE/DAMPING_RATIO: "1/0" has no finite value'),
    "outer velocity switch null": (
        "vibration_sound", at(BC, "MOTOR_NVH_OUTER_VELOCITY", "ENABLED")(None),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_OUTER_VELOCITY/ENABLED: it is null; it must be a number"),
    "circumferential expansion sign 0.5": (
        "vibration_sound", at(BC, "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "EXPANSION_SIGN")(0.5),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_CIRCUMFERENTIAL_FFT/EXPANSION_SIGN: 0.5 is not an integer"),
    "circumferential order 12.5": (
        "vibration_sound", at(BC, "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "MAX_ORDER")(12.5),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_CIRCUMFERENTIAL_FFT/MAX_ORDER: 12.5 is not an integer"),
    "acoustic order beyond the int range": (
        "vibration_sound", at(BC, "MOTOR_NVH_ACOUSTIC_RADIATION", "MAX_ORDER")(4294967294),
        "ERROR: 13_Boundary_Conditions/MOTOR_NVH_ACOUSTIC_RADIATION/MAX_ORDER: 4294967294 is outside the int "
        "range -2147483648..2147483647"),
    "contact penalty null": (
        "contact_block", at(BC, "CONTACT_SETTINGS", "PENALTY_STIFFNESS")(None),
        "ERROR: 13_Boundary_Conditions/CONTACT_SETTINGS/PENALTY_STIFFNESS: it is null; it must be a number"),
    "contact passes 0": (
        "contact_block", at(BC, "CONTACT_SETTINGS", "MAX_CONTACT_ITERATIONS")(0),
        "ERROR: 13_Boundary_Conditions/CONTACT_SETTINGS/MAX_CONTACT_ITERATIONS: MAX_CONTACT_ITERATIONS 0 must be "
        "at least 1 (each contact pass is one linear solve)"),
    # A text where a word is read: no longer ended in the library's words.
    "gap coupling mode as an array": (
        "thermal_gap_interface", at("thermal_network", "gap_thermal_couplings", 0, "mode")([]),
        "ERROR: thermal_network/gap_thermal_couplings[0]/mode: it is an array; it must be a text"),
    "bulk section name as an array": (
        "ring", lambda d: d.update({"bdf_import": {"bulk_sections": {"1": []}}}),
        "ERROR: bdf_import/bulk_sections/1: it is an array; it must be a text"),
    # A nested object is named by the spelling given.
    "rotating gap speed null": (
        "thermal_gap_interface", at("thermal_network", "gap_thermal_couplings", 0, "ROTATING_GAP")(
            {"SPEED_RPM": None}),
        "ERROR: thermal_network/gap_thermal_couplings[0]/ROTATING_GAP/SPEED_RPM: it is null; it must be a number"),
    "step counts as a number": (
        "ring", lambda d: d.update({"8_Calculation_Step": {"NO_STEPS": 5}}),
        "ERROR: 8_Calculation_Step/NO_STEPS: it is a number; it must be an array"),
    "network members at the top level": (
        "thermal_gap_interface", unnested,
        'ERROR: surface_groups: it stands at the top level of the document, where nothing reads it; named '
        'surfaces are read inside the "thermal_network" object (or "14_Thermal_Network")'),
    "network elements at the top level": (
        "ring", lambda d: d.update({"elements": [{"type": "TEMP", "node": "coolant", "temperature": 20.0}]}),
        'ERROR: elements: it stands at the top level of the document, where nothing reads it; network '
        'elements are read inside the "thermal_network" object (or "14_Thermal_Network")'),
    "network nodes at the top level": (
        "thermal_network_port", lambda d: d.update({"nodes": d["thermal_network"].pop("nodes", ["coolant"])}),
        'ERROR: nodes: it stands at the top level of the document, where nothing reads it; network '
        'nodes are read inside the "thermal_network" object (or "14_Thermal_Network")'),
    "elastic material without nu": (
        "structural_lame_ring", drop(*MATERIALS, 0, "ElasticProperty", "nu"),
        'ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ElasticProperty: it has no "nu", which has '
        "no default"),
}


@pytest.mark.parametrize("name", REFUSALS)
def test_main_refuses_the_value(tmp_path, name):
    example, change, reason = REFUSALS[name]
    doc = document(example)
    change(doc)
    (tmp_path / "in.json").write_text(json.dumps(doc, indent=1))
    result = run(tmp_path)
    assert result.returncode == 255
    assert result.stderr == reason + "\n"
    assert reason in (tmp_path / "check").read_text().splitlines()


@pytest.mark.parametrize("name", ["material given twice", "pi in a conductivity", "unknown modal solver",
                                  "field sources as an object", "film ambient null", "time function id 1.5",
                                  "network members at the top level", "plane thickness 0/0"])
def test_module_record_carries_the_reason(tmp_path, name, capfd):
    example, change, reason = REFUSALS[name]
    doc = document(example)
    change(doc)
    record = Velostra.run(doc, str(tmp_path))
    assert (record["success"], record["error_code"], record["message"]) == (False, 2, reason)
    assert reason in capfd.readouterr().err


# (text of the input document, the parser's report after "is not valid JSON: ")
JSON_TEXTS = [
    ('{"metaData": {"type": "VelostraInput", "VelostraVersion": "1.0",}}',
     "Line 1, Column 65: Missing '}' or object member name"),
    ('{"metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"}}\n{}',
     "Line 2, Column 1: Extra non-whitespace after JSON value."),
    ('{"metaData": {"type": "VelostraInput", "type": "VelostraInput", "VelostraVersion": "1.0"}}',
     "Line 1, Column 40: Duplicate key: 'type'"),
    ('{"17_Field_Source": [{"TCONV": {"SMAT_ID": 1}},]}',
     "Line 1, Column 48: Syntax error: value, object or array expected."),
]


@pytest.mark.parametrize("text,report", JSON_TEXTS)
def test_json_that_a_parser_would_guess_at_is_refused(tmp_path, text, report):
    (tmp_path / "in.json").write_text(text)
    result = run(tmp_path)
    assert result.returncode == 255
    assert result.stderr == f"ERROR: in.json is not valid JSON: {report}\n"


def test_comments_stay_allowed(tmp_path):
    tmp_path = copy("ring", tmp_path)
    text = (RING / RING_INPUT).read_text()
    text = "// the ring\n" + text.replace('"2_Analysis_Type": {', '"2_Analysis_Type": { /* thermal */', 1)
    (tmp_path / "in.json").write_text(text)
    result = run(tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


# name: (example, change, warnings on standard error of a successful run)
WARNINGS = {
    "convergence key among the boundary conditions": (
        "ring", at(BC, "ICCG_CONV")(1e-12),
        ["input member 13_Boundary_Conditions/ICCG_CONV is ignored: 13_Boundary_Conditions does not take "
         "ICCG_CONV; it is read in 5_Convergence_Conditions"]),
    "modal key in the frequency response": (
        "ring", at(BC, "MOTOR_NVH_FREQUENCY_RESPONSE")({"NUM_MODES": 4}),
        ["input member 13_Boundary_Conditions/MOTOR_NVH_FREQUENCY_RESPONSE/NUM_MODES is ignored: "
         "MOTOR_NVH_FREQUENCY_RESPONSE does not take NUM_MODES; it is read in STRUCTURAL_MODAL"]),
    "misspelt key of a numbered block": (
        "ring", at("5_Convergence_Conditions", "MAX_ITERATION")(10),
        ["unknown input member 5_Convergence_Conditions/MAX_ITERATION is ignored"]),
    "import key in the thermal network": (
        "thermal_network_port", at("thermal_network", "qvol_enabled")(0),
        ["input member thermal_network/qvol_enabled is ignored: thermal_network does not take qvol_enabled; "
         "it is read in bdf_import"]),
    "film key of the network at its top": (
        "thermal_network_port", at("thermal_network", "node_match_tolerance")(1e-6),
        ["input member thermal_network/node_match_tolerance is ignored: thermal_network does not take "
         "node_match_tolerance; it is read in gap_thermal_couplings, surface_thermal_couplings"]),
    "misspelt key of a network element": (
        "thermal_network_port", at("thermal_network", "elements", 1, "valeu")(5.0),
        ["unknown input member thermal_network/elements[1]/valeu is ignored"]),
    "import key in the mesh object": (
        "ring", lambda d: d.update({"mesh": {"qvol_enabled": 1}}),
        ["input member mesh/qvol_enabled is ignored: mesh does not take qvol_enabled; it is read in bdf_import"]),
}


@pytest.mark.parametrize("name", WARNINGS)
def test_key_in_the_wrong_block_is_warned(tmp_path, name):
    example, change, warnings = WARNINGS[name]
    tmp_path = copy(example, tmp_path)
    doc = document(example)
    change(doc)
    (tmp_path / "in.json").write_text(json.dumps(doc, indent=1))
    result = run(tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stderr == "".join(f"WARNING: {w}\n" for w in warnings)


def test_pressure_on_no_surface_is_warned(tmp_path):
    tmp_path = copy("structural_lame_ring", tmp_path)
    doc = document("structural_lame_ring")
    doc[BC]["STRUCTURAL_SURFACE_PRESSURES"][0]["SMAT_ID"] = 99
    (tmp_path / "in.json").write_text(json.dumps(doc))
    result = run(tmp_path)
    assert "WARNING: structural surface pressure (SMAT 99) applies to no face of the mesh\n" in result.stderr


def test_fixed_temperature_numbered_like_the_material_names_the_clash(tmp_path):
    tmp_path = copy("ring", tmp_path)
    doc = document("ring")
    doc["17_Field_Source"][0]["TPOTSUF"]["SMAT_ID"] = 1
    (tmp_path / "in.json").write_text(json.dumps(doc))
    result = run(tmp_path)
    reason = ("ERROR: volume elements carry material number 1, but a source, surface load or contact pair "
              "names SMAT_ID 1, and a surface group whose id equals a material id takes that material's "
              "place: the elements would have no conductivity. Give the surface group an id that no "
              "material uses")
    assert result.returncode == 255
    assert result.stderr.endswith(reason + "\n")
    assert "has conductivity" not in result.stderr


def test_misspelt_mesh_format_lists_the_formats_read(tmp_path):
    doc = document("ring")
    doc["10_1_Input_Files"]["INPUT_MESH_FILE"] = "ORMLE"
    (tmp_path / "in.json").write_text(json.dumps(doc))
    result = run(tmp_path)
    assert result.returncode == 255
    assert "The mesh formats read are ORMEL, FEMAP and NASTRAN (NONE reads FEMAP)." in result.stderr
    assert "IDEAS" not in result.stderr and "GMSH" not in result.stderr


def test_reader_error_ends_with_its_reason(tmp_path):
    """A reader that shows the offending JSON value shows it before the reason."""
    tmp_path = copy("thermal_network_port", tmp_path)
    doc = document("thermal_network_port")
    doc["thermal_network"]["elements"][1]["type"] = "XYZ"
    (tmp_path / "in.json").write_text(json.dumps(doc))
    result = run(tmp_path)
    assert result.returncode == 255
    lines = result.stderr.splitlines()
    first = len(lines) - 1 - lines[::-1].index("ERROR: in this value:")
    assert lines[-1] == "unsupported thermal_network element type: XYZ"
    assert json.loads("\n".join(lines[first + 1:-1])) == doc["thermal_network"]["elements"][1]
    assert "unsupported thermal_network element type: XYZ" in (tmp_path / "check").read_text().splitlines()


def test_module_record_names_the_key_of_a_list_entry(tmp_path, capfd):
    example, change, reason = REFUSALS["word for a fixed displacement"]
    doc = document(example)
    change(doc)
    record = Velostra.run(doc, str(tmp_path))
    assert (record["success"], record["error_code"], record["message"]) == (False, 2, reason)
    err = capfd.readouterr().err
    assert err.count(reason) == 1
    assert "Failed to parse expression" not in err


def test_nan_from_python_is_refused_naming_the_key(tmp_path, capfd):
    """Python's None is written as null, and NaN is named as it is; a run on
    them reported success with the ambient at 0."""
    for value, refusal in ((float("nan"), "ERROR: 17_Field_Source[1]/TCONV/T_INF: it is nan; it must be a finite "
                                          "number"),
                           (None, REFUSALS["film ambient null"][2])):
        doc = document("ring")
        doc["17_Field_Source"][1]["TCONV"]["T_INF"] = value
        record = Velostra.run(doc, str(tmp_path))
        assert (record["success"], record["error_code"], record["message"]) == (False, 2, refusal)
    capfd.readouterr()


def test_wrongly_cased_key_is_named_with_the_key_of_its_own_block(tmp_path):
    """"NU" in an elastic material was pointed to the gap couplings' Nusselt
    number, and the material ran with nu = 0."""
    doc = document("structural_lame_ring")
    elastic = doc[MATERIALS[0]][MATERIALS[1]][0]["ElasticProperty"]
    elastic["NU"] = elastic.pop("nu")
    (tmp_path / "in.json").write_text(json.dumps(doc, indent=1))
    result = run(tmp_path)
    assert result.returncode == 255
    assert result.stderr == (
        "WARNING: input member 16_Material_Properties/16_1_3D_Element_Properties[0]/ElasticProperty/NU is "
        "ignored: ElasticProperty takes nu, in that letter case\n"
        'ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ElasticProperty: it has no "nu", which has '
        "no default\n")


def test_interface_resistances_at_the_top_level_are_read_without_a_network(tmp_path):
    """Without a network object they were dropped without a word: the run
    gives what the same requests inside an empty network give."""
    heats = []
    for place in ("network", "top"):
        folder = copy("thermal_gap_interface", tmp_path / place)
        doc = document("thermal_gap_interface")
        network = doc.pop("thermal_network")
        interfaces = network["interface_thermal_resistances"]
        if place == "network":
            doc["thermal_network"] = {"elements": [], "interface_thermal_resistances": interfaces}
        else:
            doc["interface_thermal_resistances"] = interfaces
        (folder / "in.json").write_text(json.dumps(doc, indent=1))
        result = run(folder)
        assert result.returncode == 0, result.stderr
        heats.append((folder / "solution.mm").read_text())
    assert heats[0] == heats[1]
    without = copy("thermal_gap_interface", tmp_path / "none")
    doc = document("thermal_gap_interface")
    del doc["thermal_network"]
    (without / "in.json").write_text(json.dumps(doc, indent=1))
    assert run(without).returncode == 0
    assert (without / "solution.mm").read_text() != heats[1]


@pytest.mark.parametrize("surfaces", ["named in the network", "by number without a network"])
def test_gap_requests_at_the_top_level_run_as_inside_the_network(tmp_path, surfaces):
    """The gap and interface arrays of the gap example at the top level:
    with the surface names in the network object, or the surfaces given by
    their numbers and no network object at all, the run solves what the
    example solves (a gap read nowhere carried 9e-14 W)."""
    original = copy("thermal_gap_interface", tmp_path / "original")
    doc = document("thermal_gap_interface")
    (original / "in.json").write_text(json.dumps(doc, indent=1))
    assert run(original).returncode == 0
    moved = copy("thermal_gap_interface", tmp_path / "moved")
    network = doc.pop("thermal_network")
    for key in ("interface_thermal_resistances", "gap_pairing_diagnostics", "gap_thermal_couplings"):
        doc[key] = network.pop(key)
    if surfaces == "named in the network":
        doc["thermal_network"] = network
    else:
        groups = network["surface_groups"]
        for pairing in doc["gap_pairing_diagnostics"]:
            for side in ("source_surface", "target_surface"):
                pairing[side] = str(groups[pairing[side]])
    (moved / "in.json").write_text(json.dumps(doc, indent=1))
    result = run(moved)
    assert result.returncode == 0 and "WARNING" not in result.stderr, result.stderr
    assert (moved / "solution.mm").read_text() == (original / "solution.mm").read_text()
    flows = [(f / "thermal_gap_coupling_flow_summary.csv").read_text() for f in (original, moved)]
    assert flows[0] == flows[1]
