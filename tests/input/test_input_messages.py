"""Refusals that name where the value stands: a network node without a
name, an execution switch of another kind, a document nested too deep, an
expression longer than the parser takes, a non-text entry of a surface
list, and the network, gap and volume heat values that no model takes, each
refused where it is read with its key path. Each runs through `main`; the
expected message is a line of stderr and of the check log (the network's
required keys close a report that shows the object first)."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_input_key_kinds import base_document  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
NET = "thermal_network"


def network(**members):
    def change(doc):
        doc[NET] = dict({"elements": []}, **members)
    return change


def element(**fields):
    return network(elements=[fields])


def execution(value):
    def change(doc):
        doc["1_Execution_Control"]["PRE_PROCESSING"] = value
    return change


def conductivity(value):
    def change(doc):
        doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"] = value
    return change


def heat_source(**fields):
    def change(doc):
        doc["thermal_volume_heat_sources"] = [dict({"name": "q", "mode": "total_heat",
                                                     "target": {"property_ids": [1]}}, **fields)]
    return change


GAP = {"name": "c", "pairing": "p"}
SIDES = {"name": "i", "side_a_property_ids": [1], "side_b_property_ids": [2]}
LONGEST = 19999  # the most characters an expression may have


def sum_text(length):
    """An expression of `length` characters that adds ones: "1+1+...+1" (odd length)."""
    return "+".join(["1"] * ((length + 1) // 2))


CASES = {
    "network node without a name": (
        network(nodes=["a", {"NAME": ""}]),
        f"No required thermal_network key found: name at {NET}/nodes[1]"),
    "network element without a type": (
        element(node="a", value=1),
        f"No required thermal_network key found: type at {NET}/elements[0]"),
    "execution switch given as text": (
        execution("1"),
        "ERROR: PRE_PROCESSING key is wrong. 1_Execution_Control/PRE_PROCESSING is a string; it must be the "
        "integer 0 or 1."),
    "execution switch given as a fraction": (
        execution(0.5),
        "ERROR: PRE_PROCESSING key is wrong. 1_Execution_Control/PRE_PROCESSING is the fraction 0.5; it must be "
        "the integer 0 or 1."),
    "expression past the longest": (
        conductivity(sum_text(LONGEST + 2)),
        "ERROR: 16_Material_Properties/16_1_3D_Element_Properties[0]/ThermalProperty/CONDUCTIVITY: the text has "
        f"{LONGEST + 2} characters; an expression has at most {LONGEST}"),
    "surface list entry that is no text": (
        network(auto_surface_groups=[{"name": "g", "type": "boundary", "exclude_surfaces": ["a", 5]}]),
        f"ERROR: {NET}/auto_surface_groups[0]/exclude_surfaces[1]: it is a number; it must be a text (a surface's "
        "name)"),
    "face class that names no class": (
        network(auto_surface_groups=[{"name": "g", "type": "external", "face_class": "Radial"}]),
        f"ERROR: {NET}/auto_surface_groups[0]/face_class: \"Radial\" is no face class; a face class is "
        "\"radial_like\", \"axial_like\" or \"other\""),
    "face class upper-case key that names no class": (
        network(auto_surface_groups=[{"name": "g", "type": "external", "FACE_CLASS": "axial"}]),
        f"ERROR: {NET}/auto_surface_groups[0]/FACE_CLASS: \"axial\" is no face class; a face class is "
        "\"radial_like\", \"axial_like\" or \"other\""),
    "resistance of 0": (
        element(type="RTH", node1="a", node2="b", value=0),
        f"ERROR: {NET}/elements[0]/value: 0 is not above 0; a thermal resistance (RTH, K/W) is positive"),
    "negative conductance": (
        element(type="GTH", node1="a", node2="b", VALUE=-2),
        f"ERROR: {NET}/elements[0]/VALUE: -2 is below 0; a thermal conductance (GTH, W/K) is not negative"),
    "negative port film": (
        element(type="FEMH", surface="s", node="a", H=-1.5),
        f"ERROR: {NET}/elements[0]/H: -1.5 is below 0; a film coefficient (FEMH h, W/(m²·K)) is not negative"),
    "negative gap film": (
        network(gap_thermal_couplings=[dict(GAP, h=-3)]),
        f"ERROR: {NET}/gap_thermal_couplings[0]/h: -3 is below 0; a film coefficient is not negative"),
    "negative gap layer": (
        network(surface_thermal_couplings=[dict(GAP, k_layer=-0.2)]),
        f"ERROR: {NET}/surface_thermal_couplings[0]/k_layer: -0.2 is below 0; a thermal conductivity is not "
        "negative"),
    "negative interface resistance": (
        network(interface_thermal_resistances=[dict(SIDES, AREA_RESISTANCE=-1e-4)]),
        f"ERROR: {NET}/interface_thermal_resistances[0]/AREA_RESISTANCE: -0.0001 is below 0; an area resistance "
        "is not negative"),
    "negative volume heat": (
        heat_source(total_heat=-5),
        "ERROR: thermal_volume_heat_sources[0]/total_heat: -5 is below 0; a heat source gives heat, not negative "
        "heat"),
    "negative phase current": (
        heat_source(mode="coil_copper_loss", phases=[{"name": "U", "property_ids": [1], "current_rms": -1}]),
        "ERROR: thermal_volume_heat_sources[0]/phases[0]/current_rms: -1 is below 0; an RMS current is not "
        "negative"),
}


def run_main(directory, text):
    (directory / "in.json").write_text(text)
    return subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=120)


@pytest.mark.parametrize("name", list(CASES))
def test_a_refusal_names_the_key_path(tmp_path, name):
    change, refusal = CASES[name]
    doc = base_document()
    change(doc)
    result = run_main(tmp_path, json.dumps(doc, indent=1))
    assert result.returncode == 255, result.stderr
    assert refusal in result.stderr.splitlines(), result.stderr
    assert refusal in (tmp_path / "check").read_text().splitlines()


def test_the_longest_expression_is_read(tmp_path):
    doc = base_document()
    conductivity(sum_text(LONGEST))(doc)
    result = run_main(tmp_path, json.dumps(doc))
    assert result.returncode == 0, result.stderr[-500:]


def test_a_document_nested_too_deep_is_refused_naming_the_depth(tmp_path):
    doc = base_document()
    text = json.dumps(doc)[:-1] + ', "deep": ' + "[" * 1001 + "]" * 1001 + "}"
    result = run_main(tmp_path, text)
    assert result.returncode == 255
    refusal = "ERROR: in.json nests objects and arrays deeper than the 1000 levels a document may have"
    assert result.stderr.splitlines()[-1] == refusal
