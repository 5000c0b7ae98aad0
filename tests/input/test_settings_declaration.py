"""The declared settings through `main`: every key a declared block takes
is read there without a warning and checked for its kind (the output
files' SUF_OPTION and POST_COORDINATE as WIDE is), a switch of
1_Execution_Control outside 0 and 1 ends the run in its own words, and a
number below its declared least is refused in its block's words (every
declared least has a case below), and a count below its declared floor
runs on with the value its link uses and a warning naming both (every
declared floor has a case below)."""
import copy
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from declared_settings import declared_blocks, declared_floors, declared_leasts  # noqa: E402
from test_input_key_kinds import base_document, place  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]


def run_main(directory, doc):
    (directory / "in.json").write_text(json.dumps(doc, indent=1))
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=120)


def test_every_declared_key_is_known_where_it_is_declared(tmp_path):
    """Each number of each declared block, given 0 (or a value its domain
    takes), draws no unknown-member warning."""
    doc = base_document()
    placed = []
    # A volume heat request needs its name, mode and target before its numbers mean anything, and a
    # time function its number.
    skipped = {"metaData", "1_Execution_Control", "2_Analysis_Type", "10_1_Input_Files",
               "thermal_volume_heat_sources[0]", "18_Time_Function[0]"}
    for path, keys in declared_blocks(("integer", "real")).items():
        # The network's entries need their type, names and nodes before their numbers mean anything.
        if path in skipped or path.startswith("thermal_network"):
            continue
        for key in keys:
            # Keys whose domain leaves out 0.
            value = {"ICCG_CONV": 1e-6, "ELEMENT_ORDER": 1, "MAX_CONTACT_ITERATIONS": 1, "NUM_LOAD_STEPS": 1,
                     "AIR_DENSITY": 1.2, "SOUND_SPEED": 343, "REFERENCE_POWER": 1e-12,
                     "FREQUENCY_SCALE": 1, "ANGLE_TOLERANCE_DEG": 0.1, "PENALTY_STIFFNESS": 1e15,
                     "FFT_FREQUENCY_SCALE": 1, "FORCE_ORDER_SOURCE_ANGLE_DEG": 180,
                     "FORCE_ORDER_TARGET_ANGLE_DEG": 360, "SOURCE_ANGLE_DEG": 180, "TARGET_ANGLE_DEG": 360,
                     "NODE_ID": 1, "NUM_MODES": 1, "MAX_ITERATIONS": 1, "TOLERANCE": 1e-10,
                     "THICKNESS": 1, "MAT_ID": 1}.get(key, 0)
            place(doc, path, key, value)
            placed.append(f"{path}/{key}")
    assert len(placed) > 45
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert "is ignored" not in result.stderr, result.stderr


@pytest.mark.parametrize("key", ["WIDE", "SUF_OPTION", "POST_COORDINATE"])
def test_an_output_files_key_of_another_kind_is_refused(tmp_path, key):
    doc = base_document()
    doc.setdefault("10_2_Output_Files", {})[key] = [1]
    result = run_main(tmp_path, doc)
    refusal = f"ERROR: 10_2_Output_Files/{key}: it is an array; it must be a number"
    assert result.returncode == 255
    assert result.stderr == refusal + "\n"
    assert refusal in (tmp_path / "check").read_text().splitlines()


@pytest.mark.parametrize("key", ["SUF_OPTION", "POST_COORDINATE"])
def test_an_output_files_key_of_its_kind_runs_without_a_warning(tmp_path, key):
    doc = base_document()
    doc.setdefault("10_2_Output_Files", {})[key] = 1
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


def test_a_key_of_a_declared_block_in_another_names_where_it_is_read(tmp_path):
    doc = base_document()
    doc.setdefault("10_3_Post_Files", {})["SUF_OPTION"] = 1
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert ("WARNING: input member 10_3_Post_Files/SUF_OPTION is ignored: 10_3_Post_Files does not take "
            "SUF_OPTION; it is read in 10_2_Output_Files") in result.stderr.splitlines()


SWITCHES = ["PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION", "POST_PROCESSING"]


@pytest.mark.parametrize("key", SWITCHES)
@pytest.mark.parametrize("value", [2, -1, 7])
def test_an_execution_switch_outside_0_and_1_ends_the_run(tmp_path, key, value):
    doc = base_document()
    doc["1_Execution_Control"][key] = value
    result = run_main(tmp_path, doc)
    assert result.returncode == 255, result.stderr
    assert f"ERROR: in input json file.\n check key {key}" in result.stderr
    assert "WARNING" not in result.stderr
    check = (tmp_path / "check").read_text()
    assert f"ERROR: in input json file.\n check key {key}" in check


@pytest.mark.parametrize("block", ["STRUCTURAL_SURFACE_TRACTIONS", "STRUCTURAL_SURFACE_PRESSURES"])
@pytest.mark.parametrize("entry", [{}, {"SMAT_ID": -2}, 7])
def test_a_surface_load_naming_no_group_is_ignored_with_a_warning(tmp_path, block, entry):
    """A load entry without a group of 0 or more applies to nothing; it was
    dropped in silence."""
    doc = base_document()
    doc["13_Boundary_Conditions"][block] = [{"SMAT_ID": 3}, entry]
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    said = (f"13_Boundary_Conditions/{block}[1] is not an object; it is ignored" if entry == 7 else
            f"13_Boundary_Conditions/{block}[1] names no surface group (SMAT_ID 0 or more); it is ignored")
    assert result.stderr.splitlines() == [f"WARNING: {said}"]


@pytest.mark.parametrize("block,key,read_in", [
    ("STRUCTURAL_RADIAL_SUPPORT_BC", "THETA_VALUE", "STRUCTURAL_CYCLIC_SECTOR_BC"),
    ("CENTRIFUGAL_LOAD", "CENTER", "STRUCTURAL_CYCLIC_SECTOR_BC, STRUCTURAL_RADIAL_SUPPORT_BC"),
])
def test_a_key_the_block_does_not_read_is_warned(tmp_path, block, key, read_in):
    """The radial support reads no THETA_VALUE and the centrifugal load no
    CENTER: given there, they were taken as known and read by no one."""
    doc = base_document()
    doc["13_Boundary_Conditions"][block] = {key: [0, 0, 0] if key == "CENTER" else 0.001}
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    said = (f"WARNING: input member 13_Boundary_Conditions/{block}/{key} is ignored: {block} does not take "
            f"{key}; it is read in ")
    lines = [line for line in result.stderr.splitlines() if line.startswith(said)]
    assert len(lines) == 1, result.stderr
    assert read_in in lines[0]


SPRING = "a spring stiffness is not negative (a negative one pushes the slave in)"
PENALTY = "a penalty stiffness is positive (0 holds nothing, a negative one pushes away)"
NEGATIVE, NOT_POSITIVE, BELOW_ONE = "is below 0; ", "is not above 0; ", "is below 1; "
BC = "13_Boundary_Conditions/"
RADIATION, RESPONSE = BC + "MOTOR_NVH_ACOUSTIC_RADIATION", BC + "MOTOR_NVH_FREQUENCY_RESPONSE"
HEAT = "thermal_volume_heat_sources[0]"
RADIUS = "a radius is not negative (0 takes it from the outer velocity table)"
LENGTH = "a length is not negative (0 takes the plane model's thickness)"
GRID_FREQUENCY = "a frequency is not negative (0 takes the grid from the block times)"
GRID_SAMPLES = "a count of samples is not negative (0 takes the grid from the block times)"
PAIRING = "thermal_network/gap_pairing_diagnostics[0]"
GAP = "thermal_network/gap_thermal_couplings[0]"
CONTACT = "thermal_network/interface_thermal_resistances[0]"
CONDUCTIVITY = "a thermal conductivity is not negative"
# The keys a network request needs before its numbers are judged.
REQUEST = {PAIRING: {"name": "p", "source_surface": "a", "target_surface": "b"},
           GAP: {"name": "g", "pairing": "p"},
           CONTACT: {"name": "i", "side_a_property_ids": [1], "side_b_property_ids": [2]}}
# (block path, key, value, what follows "ERROR: <path>/<key>: " on stderr).
BELOW_LEAST = [
    (BC + "CONTACT_SETTINGS", "PENALTY_STIFFNESS", -1, "-1 " + NEGATIVE + SPRING),
    (BC + "CONTACT_SETTINGS", "PENALTY_STIFFNESS_PER_AREA", -1, "-1 " + NEGATIVE + SPRING),
    (BC + "CONTACT_SETTINGS", "DEFAULT_CONTACT_TOLERANCE", -1, "-1 " + NEGATIVE + "a gap tolerance is not negative"),
    (BC + "CONTACT_SETTINGS", "DEFAULT_SEARCH_DISTANCE", -1,
     "-1 " + NEGATIVE + "a distance is not negative (0: no limit)"),
    (BC + "CONTACT_SETTINGS", "PENETRATION_TOLERANCE", -1, "-1 " + NEGATIVE + "a tolerance is not negative"),
    (BC + "CONTACT_SETTINGS", "NUM_LOAD_STEPS", 0, "0 " + BELOW_ONE + "a load is applied in one step at least"),
    (BC + "STRUCTURAL_CYCLIC_SECTOR_BC", "MIN_RADIUS", -1, "-1 " + NEGATIVE + "a radius is not negative"),
    (BC + "STRUCTURAL_CYCLIC_SECTOR_BC", "ANGLE_TOLERANCE_DEG", 0, "0 " + NOT_POSITIVE +
     "an angular tolerance is positive (no two angles of a mesh are equal to the last bit)"),
    (BC + "STRUCTURAL_CYCLIC_SECTOR_BC", "PENALTY_STIFFNESS", 0, "0 " + NOT_POSITIVE + PENALTY),
    (BC + "STRUCTURAL_RADIAL_SUPPORT_BC", "MIN_RADIUS", -1, "-1 " + NEGATIVE + "a radius is not negative"),
    (BC + "STRUCTURAL_RADIAL_SUPPORT_BC", "RADIUS_TOLERANCE_ABS", -1,
     "-1 " + NEGATIVE + "a width of the radius band is not negative"),
    (BC + "STRUCTURAL_RADIAL_SUPPORT_BC", "RADIUS_TOLERANCE_REL", -1,
     "-1 " + NEGATIVE + "a width of the radius band is not negative"),
    (BC + "STRUCTURAL_RADIAL_SUPPORT_BC", "PENALTY_STIFFNESS", -1, "-1 " + NOT_POSITIVE + PENALTY),
    (BC + "STRUCTURAL_MODAL", "MAX_ITERATIONS", 0, "0 " + BELOW_ONE + "the eigen solver needs one iteration at least"),
    (BC + "STRUCTURAL_MODAL", "MIN_FREQUENCY", -1, "-1 " + NEGATIVE + "a frequency is not negative (0: no bound)"),
    (BC + "STRUCTURAL_MODAL", "MAX_FREQUENCY", -1, "-1 " + NEGATIVE + "a frequency is not negative (0: no bound)"),
    (BC + "STRUCTURAL_MODAL", "RIGID_BODY_FREQUENCY_THRESHOLD", -1, "-1 " + NEGATIVE + "a frequency is not negative"),
    (BC + "STRUCTURAL_MODAL", "TOLERANCE", 0, "0 " + NOT_POSITIVE +
     "a convergence tolerance is positive (no residual falls to 0 or below)"),
    (BC + "CONTACT_PAIRS[0]", "SEARCH_DISTANCE", -1, "-1 " + NEGATIVE + "a distance is not negative (0: no limit)"),
    (BC + "CONTACT_PAIRS[0]", "CONTACT_TOLERANCE", -1, "-1 " + NEGATIVE + "a gap tolerance is not negative"),
    (BC + "MOTOR_NVH_NODAL_FORCE", "FFT_FUNDAMENTAL_FREQUENCY", -50, "-50 " + NEGATIVE + GRID_FREQUENCY),
    (BC + "MOTOR_NVH_NODAL_FORCE", "FUNDAMENTAL_FREQUENCY", -0.5, "-0.5 " + NEGATIVE + GRID_FREQUENCY),
    (BC + "MOTOR_NVH_NODAL_FORCE", "FUNDAMENTAL_FREQUENCY_HZ", -1e-9, "-1e-09 " + NEGATIVE + GRID_FREQUENCY),
    (BC + "MOTOR_NVH_NODAL_FORCE", "FFT_SAMPLES_PER_PERIOD", -1, "-1 " + NEGATIVE + GRID_SAMPLES),
    (BC + "MOTOR_NVH_NODAL_FORCE", "SAMPLES_PER_PERIOD", -64, "-64 " + NEGATIVE + GRID_SAMPLES),
    (BC + "MOTOR_NVH_NODAL_FORCE", "FFT_FREQUENCY_SCALE", 0,
     "0 " + NOT_POSITIVE + "the factor on the frequency of each harmonic is positive"),
    (BC + "MOTOR_NVH_NODAL_FORCE", "FORCE_ORDER_SOURCE_ANGLE_DEG", -45,
     "-45 " + NOT_POSITIVE + "the angle of the modelled sector is positive"),
    (BC + "MOTOR_NVH_NODAL_FORCE", "FORCE_ORDER_TARGET_ANGLE_DEG", 0,
     "0 " + NOT_POSITIVE + "the angle the sector is expanded to is positive"),
    (BC + "MOTOR_NVH_OUTER_VELOCITY", "RADIUS_TOLERANCE_ABS", -1e-6,
     "-1e-06 " + NEGATIVE + "a width of the outer band is not negative"),
    (BC + "MOTOR_NVH_OUTER_VELOCITY", "RADIUS_TOLERANCE_REL", -1,
     "-1 " + NEGATIVE + "a width of the outer band is not negative"),
    (BC + "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "SOURCE_ANGLE_DEG", 0,
     "0 " + NOT_POSITIVE + "the angle of the modelled sector is positive"),
    (BC + "MOTOR_NVH_CIRCUMFERENTIAL_FFT", "TARGET_ANGLE_DEG", -360,
     "-360 " + NOT_POSITIVE + "the angle the sector is expanded to is positive"),
    (RADIATION, "RADIUS", -0.1, "-0.1 " + NEGATIVE + RADIUS),
    (RADIATION, "OUTER_RADIUS", -2, "-2 " + NEGATIVE + RADIUS),
    (RADIATION, "AXIAL_LENGTH", -0.05, "-0.05 " + NEGATIVE + LENGTH),
    (RADIATION, "LENGTH", -1, "-1 " + NEGATIVE + LENGTH),
    (RADIATION, "AIR_DENSITY", 0, "0 " + NOT_POSITIVE + "the density of the air is positive"),
    (RADIATION, "SOUND_SPEED", -343, "-343 " + NOT_POSITIVE + "the speed of sound is positive"),
    (RADIATION, "REFERENCE_POWER", 0, "0 " + NOT_POSITIVE + "the reference power of a level in decibels is positive"),
    (RADIATION, "MIN_PEAK_FREQUENCY", -20, "-20 " + NEGATIVE + "a frequency is not negative"),
    (RESPONSE, "DAMPING_RATIO", -0.01, "-0.01 " + NEGATIVE + "a damping ratio is not negative"),
    (RESPONSE, "ZETA", -1, "-1 " + NEGATIVE + "a damping ratio is not negative"),
    (RESPONSE, "FREQUENCY_SCALE", 0, "0 " + NOT_POSITIVE + "the factor from the force file's column to Hz is positive"),
    (HEAT, "total_heat", -5, "-5 " + NEGATIVE + "a heat source gives heat, not negative heat"),
    (HEAT, "qvol", -1e6, "-1000000 " + NEGATIVE + "a heat source gives heat, not negative heat"),
    (HEAT, "modeled_fraction", -0.5, "-0.5 " + NEGATIVE + "a share of the machine is not negative"),
    # Its own words, kept from before the declaration gave the least.
    ("18_Time_Function[0]", "TIME_ID", 0, "TIME_ID 0 is not above 0"),
    ("18_Time_Function[0]", "TIME_ID", -3, "TIME_ID -3 is not above 0"),
    (PAIRING, "max_gap_distance", -1, "-1 " + NEGATIVE + "a distance is not negative (0: no limit)"),
    (PAIRING, "max_theta_distance", -0.1, "-0.1 " + NEGATIVE + "an angle between places is not negative (0: no limit)"),
    (PAIRING, "max_z_distance", -1, "-1 " + NEGATIVE + "a distance is not negative (0: no limit)"),
    (GAP, "h", -3, "-3 " + NEGATIVE + "a film coefficient is not negative"),
    (GAP, "k", -1, "-1 " + NEGATIVE + CONDUCTIVITY),
    (GAP, "nu", -2, "-2 " + NEGATIVE + "a Nusselt number is not negative"),
    (GAP, "air_thermal_conductivity", -0.03, "-0.03 " + NEGATIVE + CONDUCTIVITY),
    (GAP, "gap_thickness", -1e-3, "-0.001 " + NEGATIVE + "a thickness is not negative"),
    (GAP, "area_resistance", -1e-4, "-0.0001 " + NEGATIVE + "an area resistance is not negative"),
    (GAP, "layer_thermal_conductivity", -0.2, "-0.2 " + NEGATIVE + CONDUCTIVITY),
    (GAP, "layer_thickness", -1, "-1 " + NEGATIVE + "a thickness is not negative"),
    (CONTACT, "h", -5, "-5 " + NEGATIVE + "a film coefficient is not negative"),
]
# Entries below the least that are left out, not refused (their reader's
# own tests hold that).
LEFT_OUT = {(BC + "TOOTH_FORCE_MAPPING/TEETH[0]", key) for key in ("SMAT_ID", "BOUNDARY_SMAT_ID", "BOUNDARY")} | {
    ("16_Material_Properties/16_1_3D_Element_Properties[0]", "MAT_ID")}


def test_every_declared_least_has_a_refusal_case():
    cases = {(path, key) for path, key, _, _ in BELOW_LEAST}
    declared = set(declared_leasts())
    assert declared - LEFT_OUT == cases
    assert LEFT_OUT <= declared


@pytest.mark.parametrize("path,key,value,said", BELOW_LEAST, ids=[f"{p}/{k}={v}" for p, k, v, _ in BELOW_LEAST])
def test_a_number_below_its_declared_least_is_refused_in_its_own_words(tmp_path, path, key, value, said):
    doc = base_document()
    if path.startswith(BC + "CONTACT_PAIRS"):
        doc["13_Boundary_Conditions"]["CONTACT_PAIRS"] = [{"SLAVE_SMAT_ID": 1, "MASTER_SMAT_ID": 2, key: value}]
    elif path == HEAT:
        doc["thermal_volume_heat_sources"] = [{"name": "coil", "mode": "total_heat", key: value}]
    elif path.startswith("18_Time_Function"):
        doc["18_Time_Function"] = [{"TIME_ID": value, "C0": 1.0}]
    elif path in REQUEST:
        for needed, given in dict(REQUEST[path], **{key: value}).items():
            place(doc, path, needed, given)
    else:
        place(doc, path, key, value)
    result = run_main(tmp_path, doc)
    refusal = f"ERROR: {path}/{key}: {said}"
    assert result.returncode == 255
    assert result.stderr == refusal + "\n"
    assert refusal in (tmp_path / "check").read_text().splitlines()


@pytest.mark.parametrize("block,keys,used", [
    ("MOTOR_NVH_ACOUSTIC_RADIATION", ("RADIUS", "OUTER_RADIUS"), 0.5),
    ("MOTOR_NVH_ACOUSTIC_RADIATION", ("AXIAL_LENGTH", "LENGTH"), 0.5),
    ("MOTOR_NVH_FREQUENCY_RESPONSE", ("DAMPING_RATIO", "ZETA"), 0.5),
    ("MOTOR_NVH_NODAL_FORCE", ("FFT_FUNDAMENTAL_FREQUENCY", "FUNDAMENTAL_FREQUENCY"), 50),
    ("MOTOR_NVH_NODAL_FORCE", ("FFT_FUNDAMENTAL_FREQUENCY", "FUNDAMENTAL_FREQUENCY_HZ"), 50),
    ("MOTOR_NVH_NODAL_FORCE", ("FUNDAMENTAL_FREQUENCY", "FUNDAMENTAL_FREQUENCY_HZ"), 50),
    ("MOTOR_NVH_NODAL_FORCE", ("FFT_SAMPLES_PER_PERIOD", "SAMPLES_PER_PERIOD"), 64),
])
def test_a_spelling_below_its_least_is_refused_though_another_overrides_it(tmp_path, block, keys, used):
    """Each spelling given is judged on its own value: a meaningless one
    read first, then overridden by the other, ran before with the other's."""
    doc = base_document()
    doc["13_Boundary_Conditions"][block] = {keys[0]: -1, keys[1]: used}
    result = run_main(tmp_path, doc)
    assert result.returncode == 255
    assert result.stderr.startswith(f"ERROR: {BC}{block}/{keys[0]}: -1 is below 0; "), result.stderr


ORDERS, FORCE = BC + "MOTOR_NVH_CIRCUMFERENTIAL_FFT", BC + "MOTOR_NVH_NODAL_FORCE"
# (block path, key, value, other keys of the block, what follows "WARNING: <path>/<key> is " on stderr). The
# other keys keep the order bounds within half of a raised grid, which draws a warning of its own.
BELOW_FLOOR = [
    (RADIATION, "MAX_ORDER", -1, {}, "-1, below 0: no bound is used (every order of ORDER_SPECTRUM_FILE radiates)"),
    (RADIATION, "NUM_PEAKS", -4, {}, "-4, below 0: 0 is used (no peak is listed)"),
    (RESPONSE, "TOP_MODES", 0, {}, "0, below 1: 1 is used (one mode, the leading one, is listed per frequency)"),
    (BC + "STRUCTURAL_MODAL", "NUM_MODES", -2, {}, "-2, below 1: 1 is used (one mode is computed at least)"),
    (FORCE, "FFT_MAX_HARMONIC", -1, {}, "-1, below 0: 0 is used (every harmonic the samples resolve)"),
    (FORCE, "FORCE_ORDER_NUM_ANGLE_SAMPLES", 5, {"FORCE_ORDER_MAX_ORDER": 4},
     "5, below 8: 8 is used (the angle grid has 8 points at least)"),
    (FORCE, "FORCE_ORDER_MAX_ORDER", -1, {}, "-1, below 0: 0 is used (only order 0 is analysed)"),
    (ORDERS, "NUM_ANGLE_SAMPLES", -7, {"MAX_ORDER": 2},
     "-7, below 4: 4 is used (the angle grid has 4 points at least)"),
    (ORDERS, "MAX_ORDER", -3, {}, "-3, below 0: 0 is used (only order 0 is analysed)"),
]


def test_every_declared_floor_has_a_case():
    assert {(path, key) for path, key, _, _, _ in BELOW_FLOOR} == set(declared_floors())


@pytest.mark.parametrize("path,key,value,others,said", BELOW_FLOOR,
                         ids=[f"{p}/{k}={v}" for p, k, v, _, _ in BELOW_FLOOR])
def test_a_count_below_its_declared_floor_runs_with_a_warning(tmp_path, path, key, value, others, said):
    """The links' own tests hold that the run uses the value the warning
    names (tests/post/test_vibration_settings.py)."""
    doc = base_document()
    for other, given in {key: value, **others}.items():
        place(doc, path, other, given)
    result = run_main(tmp_path, doc)
    warning = f"WARNING: {path}/{key} is {said}"
    assert result.returncode == 0, result.stderr
    assert result.stderr == warning + "\n"
    assert warning in (tmp_path / "check").read_text().splitlines()


ENTRY = "16_Material_Properties/16_1_3D_Element_Properties"
LIKE_NAMED = [
    # The conductivity of a thermal and of an electric property take other keys.
    (f"{ENTRY}[0]/ThermalProperty/conductivity", "SIGMA", 3.0, f"{ENTRY}/ElectricProperty/conductivity"),
    (f"{ENTRY}[0]/ElectricProperty/conductivity", "K", 3.0, f"{ENTRY}/ThermalProperty/conductivity"),
    # A source of "17_Field_Source" and the sources object's list of its name too.
    ("17_Field_Source[0]/TPOTSUF", "SERIES", 1, "PotentialSources/TPOTSUF"),
    ("17_Field_Source[0]/TPOTSUF", "TYPE", 1, "PotentialSources/TPOTSUF"),
    ("17_Field_Source[2]/TPOTVOL", "VMAT", 1, "PotentialSources/TPOTVOL"),
    ("PotentialSources/TPOTSUF[0]", "SMAT_ID", 11, "17_Field_Source/TPOTSUF"),
    ("PotentialSources/TPOTNODE[0]", "NODAL_DATA", [], "17_Field_Source/TPOTNODE"),
]


@pytest.mark.parametrize("at,key,value,read_in", LIKE_NAMED, ids=[f"{a}/{k}" for a, k, _, _ in LIKE_NAMED])
def test_a_key_of_a_like_named_object_is_warned_naming_where_it_is_read(tmp_path, at, key, value, read_in):
    """Each of these objects took the keys of every object of its name, so
    the key was taken as known and read by no one."""
    doc = base_document()
    doc["PotentialSources"] = {"TPOTSUF": [{"SMAT": 11, "TIME_ID": 1}], "TPOTNODE": [{"DATA": []}]}
    place(doc, at, key, value)
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    name = at.split("/")[-1].split("[")[0]
    said = f"WARNING: input member {at}/{key} is ignored: {name} does not take {key}; it is read in "
    lines = [line for line in result.stderr.splitlines() if line.startswith(said)]
    assert len(lines) == 1, result.stderr
    assert read_in in lines[0].split("; it is read in ")[1].split(", ")


SOURCES_OBJECTS = ["PotentialSources", "13_Electrostatic_Sources", "13_Electric_Sources", "ElectrostaticSources"]


@pytest.mark.parametrize("name", SOURCES_OBJECTS)
@pytest.mark.parametrize("thermal", [True, False], ids=["thermal names", "electrostatic names"])
def test_every_spelling_of_the_sources_object_takes_its_keys(tmp_path, name, thermal):
    surface, nodes, volume = ("TPOTSUF", "TPOTNODE", "TPOTVOL") if thermal else ("EPOTSUF", "POTNODE", "EPOTVOL")
    doc = base_document()
    doc[name] = {
        surface: [{"SERIES": 1, "SMAT": 11, "POT_OR_CHARGE": 1, "TYPE": 1, "TIME_ID": 1, "UNIT": 0}],
        nodes: [{"SERIES": 2, "SMAT": 0, "TIME_ID": 0, "DATA": [{"NODE": 1, "NODE_ID": 1, "VALUE": 5.0}]},
                {"SERIES": 3, "NODE_IDS": [2], "VALUES": [5.0]}],
        volume: [{"SERIES": 4, "VMAT": 1, "MAT": 1, "TIME_ID": 2, "UNIT": 1, "DATA": []}],
    }
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert "is ignored" not in result.stderr, result.stderr
    doc[name][nodes][0]["DATA"][0]["NODE"] = "fast"
    result = run_main(tmp_path, doc)
    assert result.returncode == 255
    assert result.stderr.startswith(f'ERROR: {name}/{nodes}[0]/DATA[0]/NODE: "fast" is neither a number'), \
        result.stderr


@pytest.mark.parametrize("entry", [{"ThermalProperty": {"K": 1.0}}, 7])
def test_a_material_entry_without_a_number_is_ignored_with_a_warning(tmp_path, entry):
    """Its constants reached no element, and nothing said so."""
    doc = base_document()
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"].append(entry)
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert result.stderr.splitlines() == [f"WARNING: {ENTRY}[1] has no MAT_ID; it is ignored with its whole entry"]


@pytest.mark.parametrize("first,second", [("EPOTSUF", "TPOTSUF"), ("POTNODE", "TPOTNODE"), ("EPOTVOL", "TPOTVOL")])
@pytest.mark.parametrize("where", ["17_Field_Source[0]", "PotentialSources"])
def test_a_source_given_in_both_spellings_warns_of_the_one_set_aside(tmp_path, first, second, where):
    """Only the first spelling is read: the other acted nowhere, and nothing
    said so."""
    surface = {"SMAT_ID": 11, "TIME_ID": 1} if where != "PotentialSources" else {"SMAT": 11, "TIME_ID": 1}
    volume = {"VMAT_ID": 1, "TIME_ID": 2} if where != "PotentialSources" else {"VMAT": 1, "TIME_ID": 2}
    nodes = {"NODAL_DATA": [{"NODE_ID": 1, "VALUE": 5.0}]} if where != "PotentialSources" else {
        "DATA": [{"NODE": 1, "VALUE": 5.0}]}
    source = {"EPOTSUF": surface, "POTNODE": nodes, "EPOTVOL": volume}[first]
    doc = base_document()
    if where == "PotentialSources":
        doc["PotentialSources"] = {first: [source], second: [source]}
    else:
        doc["17_Field_Source"][0] = {first: source, second: source}
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    assert result.stderr.splitlines() == [
        f"WARNING: {where}/{second} is ignored: {where}/{first} is read in its place (a source is read from "
        f"{first} when it is given, else from {second})"]
    doc = base_document()
    if where == "PotentialSources":
        doc["PotentialSources"] = {first: [source]}
    else:
        doc["17_Field_Source"][0] = {first: source}
    assert run_main(tmp_path, doc).stderr == ""


# The network objects, generated from their declaration: every spelling of
# every key (upper case and aliases too) given each JSON kind it does not
# take is refused naming its path, and given a kind it takes draws no
# unknown-member warning.
from test_input_key_kinds import NOT_WHOLE, TAKES, VALUES, WANTED  # noqa: E402
from declared_settings import declared_spellings  # noqa: E402

NETWORK = declared_spellings("thermal_network")


def document_path(path):
    """The path of a declared block's object in a document: [0] after each list."""
    parts, at = path.split("/"), []
    for n in range(len(parts)):
        at.append(parts[n] + ("[0]" if NETWORK["/".join(parts[:n + 1])][0] else ""))
    return "/".join(at)


def network_cases():
    """Each spelling of each key, in the object of each name its holder gives
    it (the surface couplings are the gap couplings' keys)."""
    for path, (entries, _, others, keys) in NETWORK.items():
        at = document_path(path)
        cut = len(path.split("/")[-1]) + (3 if entries else 0)
        for holder in [at] + [at[:len(at) - cut] + name + ("[0]" if entries else "") for name in others]:
            for kind, spellings in keys.values():
                for spelling in spellings:
                    yield holder, spelling, kind


def test_the_network_declaration_is_read_whole():
    assert len(NETWORK) >= 4
    assert NETWORK["thermal_network"][2] == ["14_Thermal_Network"]
    assert NETWORK["thermal_network/elements"][3]["node1"] == ("text|number", ["node1", "NODE1"])
    assert NETWORK["thermal_network/gap_thermal_couplings"][2] == ["surface_thermal_couplings"]
    assert NETWORK["thermal_network/gap_thermal_couplings"][3]["air_thermal_conductivity"] == (
        "number", ["air_thermal_conductivity", "AIR_THERMAL_CONDUCTIVITY", "k_air", "K_AIR"])
    assert NETWORK["thermal_network/interface_thermal_resistances"][3]["layer_thickness"] == (
        "number", ["layer_thickness", "LAYER_THICKNESS", "thickness", "THICKNESS"])


@pytest.mark.parametrize("at,key,kind", list(network_cases()), ids=[f"{a}/{k}" for a, k, _ in network_cases()])
def test_a_network_key_of_another_kind_is_refused_naming_its_path(tmp_path, capfd, at, key, kind):
    import Velostra
    # A number takes an expression, and "fast" is none.
    refused = (set(VALUES) - TAKES[kind]) | ({"a string"} if kind == "number" else set())
    assert refused
    for shown in sorted(refused):
        doc = base_document()
        place(doc, at, key, VALUES[shown])
        record = Velostra.run(doc, str(tmp_path))
        assert record["success"] is False, (at, key, shown)
        said = f'"fast" {NOT_WHOLE}' if kind == "number" and shown == "a string" else (
            f"it is {shown}; it must be {WANTED[kind]}")
        assert record["message"] == f"ERROR: {at}/{key}: {said}"
    capfd.readouterr()


def test_every_network_spelling_is_known_where_it_is_declared(tmp_path):
    """Each spelling, given a value of its kind in the network object and
    under 14_Thermal_Network, draws no unknown-member warning (the run may
    refuse the entries, which name nothing)."""
    value = {"number": 1, "text": "x", "text|number": "x", "switch": True, "object": {}, "array": [],
             "object|array": {}}
    for top in ("thermal_network", "14_Thermal_Network"):
        doc = base_document()
        placed = 0
        for at, key, kind in network_cases():
            if at.startswith("thermal_network"):
                place(doc, top + at[len("thermal_network"):], key, copy.deepcopy(value[kind]))
            placed += 1
        assert placed > 20
        result = run_main(tmp_path, doc)
        unknown = [line for line in result.stderr.splitlines()
                   if "unknown input member" in line or "does not take" in line or "in that letter case" in line]
        assert not unknown, unknown


@pytest.mark.parametrize("element,key", [
    ({"type": "RTH", "node1": "a", "node2": "b", "value": 1}, "heat"),
    ({"type": "gth", "node1": "a", "node2": "b", "value": 1}, "SURFACE"),
    ({"type": "HEAT", "node": "b", "heat": 1}, "node1"),
    ({"TYPE": "TEMP", "node": "b", "value": 30}, "h"),
])
def test_a_key_of_another_element_type_is_warned(tmp_path, element, key):
    """A network element's key that its type does not read was passed over
    in silence."""
    doc = base_document()
    given = dict(element, **{key: 5})
    doc["thermal_network"] = {"elements": [{"type": "TEMP", "node": "a", "temperature": 20}, given]}
    result = run_main(tmp_path, doc)
    assert result.returncode == 0, result.stderr
    kind = (element.get("type") or element["TYPE"]).upper()
    assert result.stderr.splitlines() == [
        f"WARNING: input member thermal_network/elements[1]/{key} is ignored: elements of type {kind} do not take "
        f"{key}"]
