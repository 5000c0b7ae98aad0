"""The JSON kinds every key of the input document takes, as
docs/input_reference.md gives them: one entry per key, under the path of the
object that holds it in a document (list entries as [0]). The tests check
that this table stays in step with the reference and with the names the
readers know, and run every key with each kind it does not take.

Kinds: "number" (a JSON number or an expression text; ints and reals alike),
"integer" (a JSON integer alone), "text", "text|number" (a word or a name
that may also be written as a number), "switch" (true, false or a number),
"object", "array", "object|array"."""

NUMBER, INTEGER, TEXT, WORD, SWITCH, OBJECT, ARRAY = (
    "number", "integer", "text", "text|number", "switch", "object", "array")


def both_cases(kinds):
    """The network and import objects take each key in upper case too."""
    table = dict(kinds)
    table.update({key.upper(): kind for key, kind in kinds.items()})
    return table


def each(kind, *keys):
    return {key: kind for key in keys}


BC = "13_Boundary_Conditions"
MATERIAL = "16_Material_Properties/16_1_3D_Element_Properties[0]"

GAP_COUPLING = both_cases({
    **each(TEXT, "name", "pairing", "coupling_category", "mode", "assembly"),
    "enabled": SWITCH, "rotating_gap": OBJECT,
    **each(NUMBER, "h", "k", "nu", "nusselt_number", "air_thermal_conductivity", "k_air", "gap_thickness",
           "area_resistance", "layer_thermal_conductivity", "k_layer", "layer_thickness", "thickness",
           "node_match_tolerance")})

ROTATING_GAP = both_cases({
    **each(NUMBER, "gap_thickness", "rotor_radius", "axial_length", "speed_rpm", "air_thermal_conductivity",
           "air_density", "air_dynamic_viscosity", "air_prandtl"),
    "correlation": OBJECT})

CORRELATION = both_cases({"type": TEXT, **each(NUMBER, "nu_min", "c0", "c1", "re_exponent", "pr_exponent")})

NETWORK = {"elements": ARRAY, "nodes": ARRAY, "surface_groups": "object|array",
           **each(ARRAY, "auto_surface_groups", "gap_pairing_diagnostics", "gap_thermal_couplings",
                  "surface_thermal_couplings", "interface_thermal_resistances")}

SOURCES_OBJECT = each(ARRAY, "EPOTSUF", "TPOTSUF", "POTNODE", "TPOTNODE", "EPOTVOL", "TPOTVOL")

# path of the object -> {key: kind}
KINDS = {
    "metaData": {**each(TEXT, "type", "releaseDate", "creationDate", "comments"), "VelostraVersion": WORD},
    "00_Sample": each(NUMBER, "SAMPLE1", "SAMPLE2"),
    "1_Execution_Control": each(INTEGER, "PRE_PROCESSING", "MAKE_SYSTEM_MATRICES", "SOLVE_EQUATION",
                                "POST_PROCESSING"),
    "2_Analysis_Type": {**each(INTEGER, "STATIC", "AC", "WAVE", "DOF_PER_NODE", "NODE_ORDER"),
                        "ANALYSIS_TYPE": WORD},
    "3_Potential_Gauge_Conditions": each(NUMBER, "RENUMBERING", "SCALING", "LINE_SEARCH", "MATRIX_ASYMMETRICITY"),
    "4_Shape_Function_Order_Added_Features": each(NUMBER, "NODE_ORDER", "QUAD_TRI", "PARALLEL_NO",
                                                  "PARALLEL_OPTION"),
    "5_Convergence_Conditions": {**each(NUMBER, "ICCG_CONV", "ACCEL_FACTOR", "DIV_FACTOR", "DIV_ITERATIONS",
                                        "SOLVER", "THETA", "MAX_ITERATIONS"),
                                 "5_2_Nonlinear_Convergence_Condition": OBJECT},
    "5_Convergence_Conditions/5_2_Nonlinear_Convergence_Condition": each(
        NUMBER, "NON_LINEAR_CONV", "RELAXATION", "NO_ITERATIONS", "INIT_OPTION", "ICCG_CONV_RATIO", "CHECK_B",
        "NON_LINEAR_METHOD"),
    "6_Gaussian_Integral_Point": each(NUMBER, "POINTS_IN_1D", "POINT_IN_TRIANGLE", "ELEMENT_ORDER",
                                      "CONVERT_TO_SECOND_ORDER"),
    "7_Initial_Conditions": each(NUMBER, "INITIAL_STEP", "DATA_TYPE", "INITIAL_PHASE", "MULTI", "OUTPUT_STEP_NO"),
    "8_Calculation_Step": {"NO_STEPS": ARRAY, "DELTA_TIME": ARRAY, "INITIAL_TIME": NUMBER},
    "9_Output_Step": {**each(NUMBER, "TIME_DIFF", "RESTART_FILE_OPTION", "ALL_STEP_OUTPUT"),
                      "OUTPUT_STEP_SET": ARRAY},
    "10_1_Input_Files": {"INPUT_MESH_FILE": WORD, "POST_DATA_FILE": WORD, "UNIT": INTEGER,
                         **each(TEXT, "MESH_FILE", "INPUT_MESH_NAME", "INPUT_MESH_PATH")},
    "10_2_Output_Files": {"POST_DATA_FILE": WORD, **each(NUMBER, "ELEM_OUT", "NODE_OUT", "AVERAGE", "WIDE",
                                                         "SUF_OPTION", "POST_COORDINATE")},
    "10_3_Post_Files": each(NUMBER, "MESH", "ELECTRIC"),
    "11_Print_Output": each(NUMBER, "CURRENT"),
    "12_Geometry": each(NUMBER, "GEOMETRY", "DELTA_Z_THETA"),
    BC: {**each(NUMBER, "FAR_BOUNDARY_CONDITION", "PHI_BOUNDARY_CONDITION", "DISTANCE_JUDGE"),
         **each(ARRAY, "STRUCTURAL_DISPLACEMENT_BC", "STRUCTURAL_NODAL_LOADS", "STRUCTURAL_SURFACE_TRACTIONS",
                "STRUCTURAL_SURFACE_PRESSURES", "CONTACT_PAIRS"),
         **each(OBJECT, "STRUCTURAL_CYCLIC_SECTOR_BC", "STRUCTURAL_RADIAL_SUPPORT_BC", "CENTRIFUGAL_LOAD",
                "STRUCTURAL_2D", "STRUCTURAL_MODAL", "TOOTH_FORCE_MAPPING", "MOTOR_NVH_NODAL_FORCE",
                "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_OUTER_VELOCITY", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
                "MOTOR_NVH_ACOUSTIC_RADIATION", "CONTACT_SETTINGS")},
    BC + "/STRUCTURAL_DISPLACEMENT_BC[0]": each(NUMBER, "NODE_ID", "FIX_UX", "FIX_UY", "FIX_UZ", "UX", "UY", "UZ"),
    BC + "/STRUCTURAL_CYCLIC_SECTOR_BC": {
        **each(NUMBER, "ENABLED", "AUTO_DETECT", "ANGLE_TOLERANCE_DEG", "MIN_RADIUS", "PENALTY_STIFFNESS",
               "FIX_RADIAL", "FIX_TANGENTIAL", "FIX_THETA", "FIX_UT", "FIX_UZ", "RADIAL_VALUE", "UR",
               "TANGENTIAL_VALUE", "THETA_VALUE", "UT", "UZ"),
        **each(ARRAY, "AXIS_POINT", "CENTER")},
    BC + "/STRUCTURAL_RADIAL_SUPPORT_BC": {
        **each(NUMBER, "ENABLED", "AUTO_DETECT", "EXCLUDE_CYCLIC_SECTOR_NODES", "EXCLUDE_PERIODIC_NODES",
               "FIX_RADIAL", "FIX_TANGENTIAL", "FIX_THETA", "FIX_UT", "FIX_UZ", "RADIAL_VALUE", "UR",
               "TANGENTIAL_VALUE", "UT", "UZ", "MIN_RADIUS", "TARGET_RADIUS", "RADIUS",
               "RADIUS_TOLERANCE_ABS", "RADIUS_TOLERANCE_REL", "PENALTY_STIFFNESS"),
        "SIDE": WORD, **each(ARRAY, "AXIS_POINT", "CENTER")},
    BC + "/STRUCTURAL_NODAL_LOADS[0]": each(NUMBER, "NODE_ID", "FX", "FY", "FZ"),
    BC + "/STRUCTURAL_SURFACE_TRACTIONS[0]": each(NUMBER, "SMAT_ID", "TX", "TY", "TZ", "FX", "FY", "FZ"),
    BC + "/STRUCTURAL_SURFACE_PRESSURES[0]": each(NUMBER, "SMAT_ID", "PRESSURE", "P"),
    BC + "/CENTRIFUGAL_LOAD": {"ENABLED": NUMBER, **each(ARRAY, "OMEGA", "AXIS_POINT")},
    BC + "/STRUCTURAL_2D": {**each(NUMBER, "ENABLED", "PLANE_STRESS", "THICKNESS"), "MODE": TEXT},
    BC + "/STRUCTURAL_MODAL": {
        **each(NUMBER, "ENABLED", "NUM_MODES", "MASS_NORMALIZE", "REMOVE_RIGID_BODY_MODES", "MAX_ITERATIONS",
               "MIN_FREQUENCY", "MAX_FREQUENCY", "RIGID_BODY_FREQUENCY_THRESHOLD", "TOLERANCE", "SPECTRAL_SHIFT",
               "MASS_MATRIX_LUMPED"),
        "MASS_MATRIX": TEXT, "SOLVER": WORD},
    BC + "/TOOTH_FORCE_MAPPING": {"ENABLED": NUMBER, "FORCE_FILE": TEXT, "CENTER": ARRAY, "DISTRIBUTION": TEXT,
                                  "TEETH": ARRAY},
    BC + "/TOOTH_FORCE_MAPPING/TEETH[0]": each(NUMBER, "TOOTH_ID", "SMAT_ID", "BOUNDARY_SMAT_ID", "BOUNDARY",
                                               "ANGLE_RAD"),
    BC + "/MOTOR_NVH_NODAL_FORCE": {
        **each(NUMBER, "ENABLED", "FORCE_MAPPING_ONLY", "TIME_FFT", "TIME_FFT_ENABLED", "FFT_REMOVE_DC",
               "FFT_ONE_SIDED", "FFT_MAX_HARMONIC", "FFT_FUNDAMENTAL_FREQUENCY", "FUNDAMENTAL_FREQUENCY",
               "FUNDAMENTAL_FREQUENCY_HZ", "FFT_SAMPLES_PER_PERIOD", "SAMPLES_PER_PERIOD", "FFT_FREQUENCY_SCALE",
               "FFT_FREQUENCY_OFFSET", "FORCE_ORDER_ENABLED", "FORCE_CIRCUMFERENTIAL_ORDER", "FORCE_ORDER_MAX_ORDER",
               "FORCE_ORDER_NUM_ANGLE_SAMPLES", "FORCE_ORDER_EXPAND_TO_FULL_CIRCLE", "FORCE_ORDER_SOURCE_ANGLE_DEG",
               "FORCE_ORDER_TARGET_ANGLE_DEG", "FORCE_ORDER_WRITE_GRID"),
        **each(WORD, "FFT_WINDOW", "FORCE_ORDER_EXPANSION_SIGN"),
        **each(TEXT, "FORCE_FILE", "BLOCK_NAME"), "FORCE_ORDER_CENTER": ARRAY},
    BC + "/MOTOR_NVH_FREQUENCY_RESPONSE": {
        **each(NUMBER, "ENABLED", "DAMPING_RATIO", "ZETA", "RAYLEIGH_ALPHA", "RAYLEIGH_BETA", "TOP_MODES",
               "WRITE_REDUCED_RESPONSE", "FREQUENCY_SCALE", "FREQUENCY_OFFSET"),
        **each(TEXT, "MODAL_FREQUENCY_FILE", "MODAL_MODE_FILE", "REDUCED_FORCE_FILE"),
        **each(WORD, "DAMPING_TYPE", "FREQUENCY_SOURCE")},
    BC + "/MOTOR_NVH_OUTER_VELOCITY": {**each(NUMBER, "ENABLED", "RADIUS_TOLERANCE_ABS", "RADIUS_TOLERANCE_REL",
                                              "FULL_CIRCLE"),
                                       "CENTER": ARRAY, "RESPONSE_FILE": TEXT},
    BC + "/MOTOR_NVH_CIRCUMFERENTIAL_FFT": {
        **each(NUMBER, "ENABLED", "MAX_ORDER", "USE_VELOCITY", "NUM_ANGLE_SAMPLES", "EXPAND_TO_FULL_CIRCLE",
               "FULL_CIRCLE", "SOURCE_ANGLE_DEG", "TARGET_ANGLE_DEG", "WRITE_EXPANDED_OUTER_VELOCITY"),
        **each(TEXT, "QUANTITY", "OUTER_VELOCITY_FILE", "EXPANDED_OUTER_VELOCITY_FILE"), "EXPANSION_SIGN": WORD},
    BC + "/MOTOR_NVH_ACOUSTIC_RADIATION": {
        **each(NUMBER, "ENABLED", "MAX_ORDER", "OUTER_RADIUS", "RADIUS", "AXIAL_LENGTH", "LENGTH", "AIR_DENSITY",
               "SOUND_SPEED", "REFERENCE_POWER", "USE_A_WEIGHTING", "A_WEIGHTING", "NUM_PEAKS",
               "MIN_PEAK_FREQUENCY", "MAX_PEAK_FREQUENCY"),
        **each(TEXT, "ORDER_SPECTRUM_FILE", "OUTER_VELOCITY_FILE"), "PHASOR_CONVENTION": WORD},
    BC + "/CONTACT_SETTINGS": each(
        NUMBER, "ENABLED", "PENALTY_STIFFNESS", "PENALTY_STIFFNESS_PER_AREA", "DEFAULT_SEARCH_DISTANCE",
        "DEFAULT_CONTACT_TOLERANCE", "PENETRATION_TOLERANCE", "MAX_CONTACT_ITERATIONS", "NUM_LOAD_STEPS",
        "RELAXATION_FACTOR", "USE_DEFORMED_CONFIGURATION", "USE_NODE_TO_SURFACE_PENALTY", "USE_RIGID_MASTER_PENALTY"),
    BC + "/CONTACT_PAIRS[0]": {
        "NAME": TEXT,
        **each(NUMBER, "SLAVE_SMAT_ID", "SLAVE_SMAT", "SLAVE_SURFACE", "SLAVE_SURFACE_ID", "MASTER_SMAT_ID",
               "MASTER_SMAT", "MASTER_SURFACE", "MASTER_SURFACE_ID", "SEARCH_DISTANCE", "CONTACT_TOLERANCE",
               "USE_DEFORMED_CONFIGURATION")},
    "16_Material_Properties": {"16_1_3D_Element_Properties": ARRAY},
    MATERIAL: {"MAT_ID": NUMBER, **each(OBJECT, "ElectricProperty", "ThermalProperty", "ElasticProperty")},
    MATERIAL + "/ThermalProperty": {**each(NUMBER, "CONDUCTIVITY", "K", "k"), "conductivity": OBJECT},
    MATERIAL + "/ThermalProperty/conductivity": each(NUMBER, "K", "k"),
    MATERIAL + "/ElectricProperty": each(OBJECT, "permittivity", "conductivity"),
    MATERIAL + "/ElectricProperty/permittivity": {"EPS": NUMBER},
    MATERIAL + "/ElectricProperty/conductivity": {"SIGMA": NUMBER},
    MATERIAL + "/ElasticProperty": each(NUMBER, "E", "nu", "rho"),
    "17_Field_Source[0]": each(OBJECT, "EPOTSUF", "TPOTSUF", "POTNODE", "TPOTNODE", "EPOTVOL", "TPOTVOL", "THFLUX",
                               "TCONV"),
    "17_Field_Source[0]/TPOTSUF": each(NUMBER, "SERIES_ID", "SMAT_ID", "POT_OR_CHARGE", "TIME_ID", "UNIT_TYPE"),
    "17_Field_Source[0]/EPOTSUF": each(NUMBER, "SERIES_ID", "SMAT_ID", "POT_OR_CHARGE", "TIME_ID", "UNIT_TYPE"),
    "17_Field_Source[0]/TPOTNODE": {**each(NUMBER, "SERIES_ID", "SMAT_ID", "TIME_ID"), "NODAL_DATA": ARRAY},
    "17_Field_Source[0]/TPOTNODE/NODAL_DATA[0]": each(NUMBER, "NODE_ID", "VALUE"),
    "17_Field_Source[0]/TPOTVOL": {**each(NUMBER, "SERIES_ID", "VMAT_ID", "MAT_ID", "TIME_ID", "UNIT_TYPE"),
                                   "DATA": ARRAY},
    "17_Field_Source[0]/THFLUX": each(NUMBER, "SERIES_ID", "SMAT_ID", "TIME_ID"),
    "17_Field_Source[0]/TCONV": each(NUMBER, "SERIES_ID", "SMAT_ID", "TIME_ID", "H", "T_INF"),
    "18_Time_Function[0]": each(NUMBER, "TIME_ID", "C0"),
    "PotentialSources": SOURCES_OBJECT,
    "PotentialSources/TPOTSUF[0]": each(NUMBER, "SERIES", "SMAT", "POT_OR_CHARGE", "TYPE", "TIME_ID", "UNIT"),
    "PotentialSources/TPOTNODE[0]": {**each(NUMBER, "SERIES", "SMAT", "TIME_ID"),
                                     **each(ARRAY, "DATA", "NODE_IDS", "VALUES")},
    "PotentialSources/TPOTNODE[0]/DATA[0]": each(NUMBER, "NODE", "NODE_ID", "VALUE"),
    "PotentialSources/TPOTVOL[0]": {**each(NUMBER, "SERIES", "VMAT", "MAT", "TIME_ID", "UNIT"), "DATA": ARRAY},
    "thermal_network": NETWORK,
    "thermal_network/elements[0]": both_cases({
        **each(TEXT, "type", "name"), **each(WORD, "node1", "node2", "node", "surface"),
        **each(NUMBER, "value", "temperature", "heat", "h")}),
    "thermal_network/nodes[0]": both_cases({"name": WORD}),
    "thermal_network/surface_groups[0]": both_cases({"name": TEXT, "id": NUMBER}),
    "thermal_network/auto_surface_groups[0]": {
        **both_cases({
            **each(TEXT, "name", "type", "face_class", "base"),
            **each(NUMBER, "region", "region1", "region2", "material_id", "material_id1", "material_id2",
                   "property_id", "radius_min", "radius_max", "z_min", "z_max", "abs_normal_radial_min",
                   "abs_normal_radial_max", "abs_normal_z_min", "abs_normal_z_max", "normal_radial_min",
                   "normal_radial_max"),
            "bulk_section": WORD, **each(ARRAY, "exclude_surfaces", "exclude")}),
        **each(NUMBER, "MAT_ID", "MAT_ID1", "MAT_ID2")},
    "thermal_network/gap_pairing_diagnostics[0]": both_cases({
        **each(TEXT, "name", "source_surface", "target_surface", "coordinate_system"),
        **each(NUMBER, "max_gap_distance", "max_theta_distance", "max_z_distance", "normal_dot_max"),
        "require_opposite_normals": SWITCH, "thermal_diagnostic": OBJECT}),
    "thermal_network/gap_pairing_diagnostics[0]/thermal_diagnostic": both_cases({
        "enabled": SWITCH, "mode": TEXT, **each(NUMBER, "h", "k", "gap_thickness")}),
    "thermal_network/gap_thermal_couplings[0]": GAP_COUPLING,
    "thermal_network/surface_thermal_couplings[0]": GAP_COUPLING,
    "thermal_network/gap_thermal_couplings[0]/rotating_gap": ROTATING_GAP,
    "thermal_network/gap_thermal_couplings[0]/rotating_gap/correlation": CORRELATION,
    "thermal_network/interface_thermal_resistances[0]": both_cases({
        **each(TEXT, "name", "split_side", "mode", "assembly"), "enabled": SWITCH,
        **each(OBJECT, "side_a", "side_b"), **each(ARRAY, "side_a_property_ids", "side_b_property_ids"),
        **each(NUMBER, "h", "area_resistance", "layer_thermal_conductivity", "k_layer", "layer_thickness",
               "thickness")}),
    "thermal_network/interface_thermal_resistances[0]/side_a": {"property_ids": ARRAY},
    "thermal_network/interface_thermal_resistances[0]/side_b": {"property_ids": ARRAY},
    "bdf_import": {**both_cases({"qvol_enabled": NUMBER, **each(TEXT, "material_source", "bdf_material_fallback"),
                                 **each(OBJECT, "property_to_material", "property_to_region", "bulk_sections"),
                                 "exclude_property_ids": ARRAY}),
                   "ignored_property_ids": ARRAY},
    "bdf_import/property_to_material": {"1": NUMBER},
    "bdf_import/property_to_region": {"1": NUMBER},
    "bdf_import/bulk_sections": {"1": TEXT},
    "mesh": both_cases(each(TEXT, "format", "file")),
    "thermal_volume_heat_sources[0]": {
        **each(TEXT, "name", "mode", "current_waveform", "distribution"),
        **each(NUMBER, "frequency", "total_heat", "qvol", "modeled_fraction", "modeled_length_ratio",
               "coil_fill_factor", "turns_per_slot", "slots", "poles"),
        "target": OBJECT, "phases": ARRAY},
    "thermal_volume_heat_sources[0]/phases[0]": {**each(TEXT, "name"), "property_ids": ARRAY,
                                                 **each(NUMBER, "current_rms", "phase_resistance")},
    "thermal_volume_heat_sources[0]/target": {"property_ids": ARRAY},
    # The request arrays of the network may also stand at the top level.
    "": each(ARRAY, "auto_surface_groups", "gap_pairing_diagnostics", "gap_thermal_couplings",
             "surface_thermal_couplings", "interface_thermal_resistances"),
}
