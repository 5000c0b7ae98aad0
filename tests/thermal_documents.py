"""The input document of a steady thermal run on an ORMEL mesh of one
material, for the Python tests and benchmarks that write their own."""


def thermal_document(mesh_file, conductivity, sources, time_functions, tolerance=1e-10, max_iterations=5000):
    """sources: the "17_Field_Source" entries; time_functions: (id, C0)."""
    return {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "AC": 0, "WAVE": 0, "DOF_PER_NODE": 0, "NODE_ORDER": 1,
                            "ANALYSIS_TYPE": 1},
        "3_Potential_Gauge_Conditions": {"RENUMBERING": 1, "SCALING": 1},
        "5_Convergence_Conditions": {"ICCG_CONV": tolerance, "MAX_ITERATIONS": max_iterations},
        "6_Gaussian_Integral_Point": {"ELEMENT_ORDER": 1},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "ORMEL", "UNIT": 0, "MESH_FILE": mesh_file},
        "10_2_Output_Files": {"POST_DATA_FILE": "ORMEL"},
        "16_Material_Properties": {"16_1_3D_Element_Properties": [
            {"MAT_ID": 1, "ThermalProperty": {"CONDUCTIVITY": conductivity}}]},
        "17_Field_Source": sources,
        "18_Time_Function": [{"TIME_ID": i, "C0": c0} for i, c0 in time_functions],
    }


def add_gap(doc, rotor_outer, stator_bore, h, second_conductivity, pairing_limits=None):
    """A second material (MAT_ID 2) and an air gap of film coefficient h from
    the surface group rotor_outer to stator_bore, as the gap tests write it."""
    doc["16_Material_Properties"]["16_1_3D_Element_Properties"].append(
        {"MAT_ID": 2, "ThermalProperty": {"CONDUCTIVITY": second_conductivity}})
    doc["thermal_network"] = {
        "elements": [],
        "surface_groups": {"rotor_outer": rotor_outer, "stator_bore": stator_bore},
        "gap_pairing_diagnostics": [{"name": "air gap", "source_surface": "rotor_outer",
                                     "target_surface": "stator_bore", **(pairing_limits or {})}],
        "gap_thermal_couplings": [{"name": "gap", "pairing": "air gap", "mode": "h", "h": h}],
    }
    return doc
