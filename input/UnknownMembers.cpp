// The members the input readers know. A member not known here is ignored by
// every reader, so a misspelt key would silently leave its setting at the
// default: the user gets one warning per such member, with its path.
#include "input/UnknownMembers.h"

#include <map>
#include <set>
#include <string>

#include "core/io/Warning.h"
#include "input/JsonFieldReaders.h"
#include "input/SettingsDeclaration.h"

namespace io {

namespace {

using Names = std::set<std::string>;

// The blocks of the document, and the network object's own members, which
// the network reader refuses at the top level by name.
const Names kBlocks = {
    "metaData", "00_Sample", "1_Execution_Control", "2_Analysis_Type",
    "3_Potential_Gauge_Conditions", "4_Shape_Function_Order_Added_Features",
    "5_Convergence_Conditions", "5_2_Nonlinear_Convergence_Condition",
    "6_Gaussian_Integral_Point", "7_Initial_Conditions", "8_Calculation_Step", "9_Output_Step",
    "10_1_Input_Files", "10_2_Output_Files", "10_3_Post_Files", "11_Print_Output", "12_Geometry",
    "13_Boundary_Conditions", "13_Electrostatic_Sources", "13_Electric_Sources",
    "ElectrostaticSources", "PotentialSources", "14_Thermal_Network", "thermal_network",
    "16_Material_Properties", "17_Field_Source", "18_Time_Function", "mesh", "bdf_import",
    "thermal_volume_heat_sources", "auto_surface_groups", "gap_pairing_diagnostics",
    "gap_thermal_couplings", "surface_thermal_couplings", "interface_thermal_resistances",
    "surface_groups", "nodes", "elements"};

// Each block and object the readers read member by member, with the members
// they look up there (array elements are known by the name of their array).
// A key in the wrong block is read by nobody, so it is warned like a
// misspelt one. The blocks declared in input/SettingsDeclaration.cpp join
// them (byParent()).
const std::map<std::string, Names> kByParent = {
    // The phases and target of a volume heat request.
    {"phases",
     {"name", "property_ids", "current_rms", "phase_resistance"}},
    {"target",
     {"property_ids"}},
};

const std::map<std::string, Names>& byParent() {
  static const std::map<std::string, Names> table = [] {
    std::map<std::string, Names> names = kByParent;
    for (const settings::Block& block : settings::declaredBlocks())
      if (!block.atItsPaths)
        for (const std::string& parent : block.names())
          for (const settings::Key& key : block.keys)
            for (const std::string& spelling : block.spellings(key)) names[parent].insert(spelling);
    return names;
  }();
  return table;
}

// The names of each block found by its path (settings::blockAtPath).
const Names& namesOf(const settings::Block& block) {
  static const std::map<const settings::Block*, Names> table = [] {
    std::map<const settings::Block*, Names> names;
    for (const settings::Block& b : settings::declaredBlocks())
      if (b.atItsPaths)
        for (const settings::Key& key : b.keys)
          for (const std::string& spelling : b.spellings(key)) names[&b].insert(spelling);
    return names;
  }();
  return table.at(&block);
}

// Every other member name some reader looks up.
const Names kAnywhere = {
    "releaseDate", "creationDate", "comments",
    "00_Sample", "10_1_Input_Files", "10_2_Output_Files", "10_3_Post_Files", "11_Print_Output",
    "12_Geometry", "13_Boundary_Conditions", "13_Electric_Sources", "13_Electrostatic_Sources",
    "14_Thermal_Network", "16_1_3D_Element_Properties", "16_Material_Properties", "17_Field_Source",
    "18_Time_Function", "1_Execution_Control", "2_Analysis_Type", "3_Potential_Gauge_Conditions",
    "4_Shape_Function_Order_Added_Features", "5_2_Nonlinear_Convergence_Condition",
    "5_Convergence_Conditions", "6_Gaussian_Integral_Point", "7_Initial_Conditions",
    "8_Calculation_Step", "9_Output_Step", "ABS_NORMAL_RADIAL_MAX", "ABS_NORMAL_RADIAL_MIN",
    "ABS_NORMAL_Z_MAX", "ABS_NORMAL_Z_MIN", "AC", "ACCEL_FACTOR", "AIR_DENSITY",
    "AIR_DYNAMIC_VISCOSITY", "AIR_PRANDTL", "AIR_THERMAL_CONDUCTIVITY", "ALL_STEP_OUTPUT",
    "ANALYSIS_TYPE", "ANGLE_RAD", "ANGLE_TOLERANCE_DEG", "ANTIPERIODIC", "ANTI_PERIODIC",
    "AREA_RESISTANCE", "ASSEMBLY", "AUTO_DETECT", "AVERAGE", "AXIAL_LENGTH", "AXIS_POINT",
    "A_WEIGHTING", "BASE", "BDF_MATERIAL_FALLBACK", "BLOCK_NAME", "BLOCK_STEP", "BLOCK_STEP_NO",
    "BOUNDARY", "BOUNDARY_SMAT_ID", "BULK_SECTION", "BULK_SECTIONS", "C", "C0", "C1", "CENTER",
    "CENTRIFUGAL_LOAD", "CHECK_B", "CHOLESKY", "CONDUCTIVITY", "CONTACT_PAIRS", "CONTACT_SETTINGS",
    "CONTACT_TOLERANCE", "CONVERT_TO_SECOND_ORDER", "COORDINATE_SYSTEM", "CORRELATION",
    "COUPLING_CATEGORY", "CPS", "CURRENT", "DAMPING_RATIO", "DAMPING_TYPE", "DATA", "DATA_TYPE",
    "DEFAULT_CONTACT_TOLERANCE", "DEFAULT_SEARCH_DISTANCE", "DELTA_TIME", "DELTA_Z_THETA", "DENSE",
    "DISPLACEMENT", "DISTANCE_JUDGE", "DISTRIBUTION", "DIV_FACTOR", "DIV_ITERATIONS",
    "DOF_PER_NODE", "E", "ELECTRIC", "ELECTROSTATIC", "ELEMENT_ORDER", "ELEM_OUT", "ENABLED",
    "EPOTSUF", "EPOTVOL", "EPS", "EXCLUDE", "EXCLUDE_CYCLIC_SECTOR_NODES", "EXCLUDE_PERIODIC_NODES",
    "EXCLUDE_PROPERTY_IDS", "EXCLUDE_SURFACES", "EXPANDED_OUTER_VELOCITY_FILE",
    "EXPAND_TO_FULL_CIRCLE", "EXPANSION_SIGN", "ElasticProperty", "ElectricProperty",
    "ElectrostaticSources", "FACE_CLASS", "FAR_BOUNDARY_CONDITION", "FEMH", "FFT_FREQUENCY_OFFSET",
    "FFT_FREQUENCY_SCALE", "FFT_FUNDAMENTAL_FREQUENCY", "FFT_MAX_HARMONIC", "FFT_ONE_SIDED",
    "FFT_REMOVE_DC", "FFT_SAMPLES_PER_PERIOD", "FFT_WINDOW", "FILE", "FIX_RADIAL", "FIX_TANGENTIAL",
    "FIX_THETA", "FIX_UT", "FIX_UX", "FIX_UY", "FIX_UZ", "FORCE_CIRCUMFERENTIAL_ORDER",
    "FORCE_FILE", "FORCE_MAPPING_ONLY", "FORCE_ORDER_CENTER", "FORCE_ORDER_ENABLED",
    "FORCE_ORDER_EXPAND_TO_FULL_CIRCLE", "FORCE_ORDER_EXPANSION_SIGN", "FORCE_ORDER_MAX_ORDER",
    "FORCE_ORDER_NUM_ANGLE_SAMPLES", "FORCE_ORDER_SOURCE_ANGLE_DEG", "FORCE_ORDER_TARGET_ANGLE_DEG",
    "FORCE_ORDER_WRITE_GRID", "FORMAT", "FREQUENCY_OFFSET", "FREQUENCY_SCALE", "FREQUENCY_SOURCE",
    "FULL_CIRCLE", "FUNDAMENTAL_FREQUENCY", "FUNDAMENTAL_FREQUENCY_HZ", "FX", "FY", "FZ",
    "GAP_THICKNESS", "GEOMETRY", "GTH", "H", "HANN", "HANNING", "HEAT", "ICCG_CONV",
    "ICCG_CONV_RATIO", "ID", "INITIAL_PHASE", "INITIAL_STEP", "INITIAL_TIME", "INIT_OPTION",
    "INNER", "INPUT_MESH_FILE", "INPUT_MESH_NAME", "INPUT_MESH_PATH", "K", "K_AIR", "K_LAYER", "L",
    "LAYER_THERMAL_CONDUCTIVITY", "LAYER_THICKNESS", "LENGTH", "LINE_SEARCH", "LUMPED",
    "MAKE_SYSTEM_MATRICES", "MASS_MATRIX", "MASS_MATRIX_LUMPED", "MASS_NORMALIZE", "MASTER_SMAT",
    "MASTER_SMAT_ID", "MASTER_SURFACE", "MASTER_SURFACE_ID", "MAT", "MATERIAL_SOURCE",
    "MATRIX_ASYMMETRICITY", "MAT_ID", "MAT_ID1", "MAT_ID2", "MAX", "MAX_CONTACT_ITERATIONS",
    "MAX_FREQUENCY", "MAX_GAP_DISTANCE", "MAX_ITERATIONS", "MAX_ORDER", "MAX_PEAK_FREQUENCY",
    "MAX_RADIUS", "MAX_THETA_DISTANCE", "MAX_Z_DISTANCE", "MESH", "MESH_FILE", "MIN",
    "MIN_FREQUENCY", "MIN_PEAK_FREQUENCY", "MIN_RADIUS", "MODAL_FREQUENCY_FILE", "MODAL_MODE_FILE",
    "MODE", "MOTOR_NVH_ACOUSTIC_RADIATION", "MOTOR_NVH_CIRCUMFERENTIAL_FFT",
    "MOTOR_NVH_FREQUENCY_RESPONSE", "MOTOR_NVH_NODAL_FORCE", "MOTOR_NVH_OUTER_VELOCITY", "MULTI",
    "NAME", "NEAREST_NODE", "NODAL_DATA", "NODE", "NODE1", "NODE2", "NODE_ID", "NODE_IDS",
    "NODE_MATCH_TOLERANCE", "NODE_ORDER", "NODE_OUT", "NON_LINEAR_CONV", "NON_LINEAR_METHOD",
    "NORMAL_DOT_MAX", "NORMAL_RADIAL_MAX", "NORMAL_RADIAL_MIN", "NO_ITERATIONS", "NO_STEPS", "NU",
    "NUM_ANGLE_SAMPLES", "NUM_LOAD_STEPS", "NUM_MODES", "NUM_PEAKS", "NUSSELT_NUMBER", "NU_MIN",
    "OMEGA", "ORDER_SPECTRUM_FILE", "OUTER", "OUTER_RADIUS", "OUTER_VELOCITY_FILE",
    "OUTPUT_STEP_NO", "OUTPUT_STEP_SET", "P", "PAIRING", "PARALLEL_NO", "PARALLEL_OPTION",
    "PENALTY_STIFFNESS", "PENALTY_STIFFNESS_PER_AREA", "PENETRATION_TOLERANCE", "PHASOR_CONVENTION",
    "PHI_BOUNDARY_CONDITION", "PLANE_STRAIN", "PLANE_STRESS", "POINTS_IN_1D", "POINT_IN_TRIANGLE",
    "POST_COORDINATE", "POST_DATA_FILE", "POST_PROCESSING", "POTNODE", "POT_OR_CHARGE", "PRESSURE",
    "PRE_PROCESSING", "PROPERTY_ID", "PROPERTY_TO_MATERIAL", "PROPERTY_TO_REGION", "PR_EXPONENT",
    "PotentialSources", "QUAD_TRI", "QUANTITY", "QVOL_ENABLED", "R", "RADIAL_VALUE", "RADIUS",
    "RADIUS_MAX", "RADIUS_MIN", "RADIUS_TOLERANCE_ABS", "RADIUS_TOLERANCE_REL", "RAYLEIGH",
    "RAYLEIGH_ALPHA", "RAYLEIGH_BETA", "REDUCED_FORCE_FILE", "REFERENCE_POWER", "REGION", "REGION1",
    "REGION2", "RELAXATION", "RELAXATION_FACTOR", "REMOVE_RIGID_BODY_MODES", "RENUMBERING",
    "REQUIRE_OPPOSITE_NORMALS", "RESPONSE_FILE", "RESTART_FILE_OPTION", "RE_EXPONENT",
    "RIGID_BODY_FREQUENCY_THRESHOLD", "RMS", "ROTATING_GAP", "ROTOR_RADIUS", "RTH", "SAMPLE1",
    "SAMPLE2", "SAMPLES_PER_PERIOD", "SCALING", "SEARCH_DISTANCE", "SERIES", "SERIES_ID", "SIDE",
    "SIDE_A", "SIDE_A_PROPERTY_IDS", "SIDE_B", "SIDE_B_PROPERTY_IDS", "SIGMA", "SLAVE_SMAT",
    "SLAVE_SMAT_ID", "SLAVE_SURFACE", "SLAVE_SURFACE_ID", "SMAT", "SMAT_ID", "SOLVER",
    "SOLVE_EQUATION", "SOUND_SPEED", "SOURCE_ANGLE_DEG", "SOURCE_SURFACE", "SPARSE",
    "SPARSE_CHOLESKY", "SPARSE_SHIFT_INVERT", "SPECTRA", "SPECTRAL_SHIFT", "SPEED_RPM",
    "SPLIT_SIDE", "STATIC", "STEP", "STEP_NO", "STRUCTURAL", "STRUCTURAL_2D",
    "STRUCTURAL_CYCLIC_SECTOR_BC", "STRUCTURAL_DISPLACEMENT_BC", "STRUCTURAL_MODAL",
    "STRUCTURAL_NODAL_LOADS", "STRUCTURAL_RADIAL_SUPPORT_BC", "STRUCTURAL_STATIC",
    "STRUCTURAL_SURFACE_PRESSURES", "STRUCTURAL_SURFACE_TRACTIONS", "SUF_OPTION", "SURFACE",
    "TANGENTIAL_VALUE", "TARGET_ANGLE_DEG", "TARGET_RADIUS", "TARGET_SURFACE", "TCONV", "TEETH",
    "TEMP", "TEMPERATURE", "THERMAL", "THERMAL_ANALYSIS", "THERMAL_DIAGNOSTIC", "THETA",
    "THETA_VALUE", "THFLUX", "THICKNESS", "TIME", "TIME_DIFF", "TIME_FFT", "TIME_FFT_ENABLED",
    "TIME_ID", "TOLERANCE", "TOOTH_FORCE_MAPPING", "TOOTH_ID", "TOP_MODES", "TPOTNODE", "TPOTSUF",
    "TPOTVOL", "TX", "TY", "TYPE", "TZ", "T_INF", "ThermalProperty", "UN", "UNIT", "UNIT_TYPE",
    "UR", "USE_A_WEIGHTING", "USE_DEFORMED_CONFIGURATION", "USE_NODE_TO_SURFACE_PENALTY",
    "USE_RIGID_MASTER_PENALTY", "USE_VELOCITY", "UT", "UX", "UY", "UZ", "VALUE", "VALUES", "VMAT",
    "VMAT_ID", "VPS", "VelostraInput", "VelostraVersion", "WAVE", "WIDE",
    "WRITE_EXPANDED_OUTER_VELOCITY", "WRITE_REDUCED_RESPONSE", "ZETA", "Z_MAX", "Z_MIN",
    "abs_normal_radial_max", "abs_normal_radial_min", "abs_normal_z_max", "abs_normal_z_min",
    "air_density", "air_dynamic_viscosity", "air_prandtl", "air_thermal_conductivity",
    "area_resistance", "assembly", "auto_surface_groups", "axial_length", "base", "bdf",
    "bdf_import", "bdf_material_fallback", "bulk_section", "bulk_sections", "c0", "c1",
    "coil_fill_factor", "conductivity", "contact_pair_", "coordinate_system", "correlation",
    "coupling_category", "current_rms", "current_waveform", "cylindrical_z", "distribution",
    "elements", "enabled", "exclude", "exclude_property_ids", "exclude_surfaces", "face_class",
    "file", "format", "frequency", "gap", "gap_pairing_diagnostics", "gap_thermal_couplings",
    "gap_thickness", "h", "heat", "id", "ignored_property_ids", "interface_thermal_resistances",
    "k", "k_air", "k_layer", "layer_thermal_conductivity", "layer_thickness", "material_id",
    "material_id1", "material_id2", "material_source", "max_gap_distance", "max_theta_distance",
    "max_z_distance", "mesh", "metaData", "mode", "modeled_fraction", "modeled_length_ratio",
    "name", "nastran", "nastran_bdf", "node", "node1", "node2", "node_match_tolerance",
    "node_pair_lumped", "nodes", "normal_dot_max", "normal_radial_max", "normal_radial_min", "nu",
    "nu_min", "nusselt_number", "pairing", "permittivity", "phase_resistance", "phases", "poles",
    "pr_exponent", "property_id", "property_ids", "property_to_material", "property_to_region",
    "qvol", "qvol_enabled", "radius_max", "radius_min", "re_exponent", "re_power_law", "region",
    "region1", "region2", "require_opposite_normals", "rho", "rotating_gap", "rotor_radius",
    "shared_node_pair_lumped", "side_a", "side_a_property_ids", "side_b", "side_b_property_ids",
    "slots", "source_surface", "speed_rpm", "split_side", "surface", "surface_groups",
    "surface_thermal_couplings", "target", "target_surface", "temperature", "thermal_diagnostic",
    "thermal_network", "thermal_volume_heat_sources", "thickness", "total_heat", "turns_per_slot",
    "type", "uniform_by_target_volume", "value", "z_max", "z_min",
};

// Objects whose member names are the user's own: ids or group names.
const Names kMaps = {"property_to_material", "PROPERTY_TO_MATERIAL", "property_to_region",
                     "PROPERTY_TO_REGION",   "bulk_sections",        "BULK_SECTIONS",
                     "surface_groups"};

// Integer names are ids of the map members (bulk sections, property maps).
bool isIdName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

// The names the object at path takes, when they are known precisely: those
// of the block found by its path, else those its name is known with.
const Names* precisely(const std::string& parent, const std::string& path) {
  if (const settings::Block* block = settings::blockAtPath(path)) return &namesOf(*block);
  const auto found = byParent().find(parent);
  return found != byParent().end() ? &found->second : nullptr;
}

// path is the parent object's own. An entry of a list is no map, though
// the list has a map's name: the named surfaces' entries take their
// declared keys.
bool known(const std::string& parent, const std::string& path, const std::string& name, bool top) {
  if (top) return kBlocks.count(name) != 0;
  const bool entry = !path.empty() && path.back() == ']';
  if (isIdName(name) || (kMaps.count(parent) != 0 && !entry)) return true;
  if (const Names* names = precisely(parent, path)) return names->count(name) != 0;
  return kAnywhere.count(name) != 0;
}

// The warning for a member no reader takes where it stands: a name that some
// other block takes says where it is read, so a key put in the wrong block is
// told apart from a misspelt one.
std::string ignored(const std::string& parent, const std::string& path, const std::string& name,
                    const std::string& at, bool top) {
  // First the same letters in another case among the keys this very block
  // takes: that is the key the user meant, whatever another block reads
  // under the name written.
  const Names* own = top ? &kBlocks : precisely(parent, path);
  if (own != nullptr) {
    const std::string folded = json_fields::lowerAscii(name);
    for (const std::string& key : *own)
      if (json_fields::lowerAscii(key) == folded)
        return "input member " + at + " is ignored: " + (top ? std::string("the document") : parent) +
               " takes " + key + ", in that letter case";
  }
  std::string blocks;
  if (!top) {
    std::set<std::string> readIn;
    for (const auto& [block, names] : byParent())
      if (block != parent && names.count(name) != 0) readIn.insert(block);
    // A block found by its path is named by its path.
    const settings::Block* here = settings::blockAtPath(path);
    for (const settings::Block& block : settings::declaredBlocks())
      if (block.atItsPaths && &block != here && block.key(name) != nullptr) readIn.insert(block.path);
    for (const std::string& block : readIn) blocks += (blocks.empty() ? "" : ", ") + block;
  }
  if (!blocks.empty()) return "input member " + at + " is ignored: " + parent + " does not take " + name +
                              "; it is read in " + blocks;
  return "unknown input member " + at + " is ignored";
}

// The type of an entry whose block has keys only some types read, upper
// cased, when it is one of the types named there; else empty (an entry
// without a type, or of a type no one reads, is refused by its reader).
std::string typeOf(const Json::Value& entry, const settings::Block* block) {
  if (block == nullptr) return "";
  const settings::Key* typeKey = block->key("type");
  if (typeKey == nullptr) return "";
  for (const std::string& spelling : block->spellings(*typeKey)) {
    const Json::Value* given = json_fields::member(entry, spelling.c_str());
    if (given == nullptr || !given->isString()) continue;
    const std::string type = json_fields::upperAscii(given->asString());
    for (const settings::Key& key : block->keys)
      for (const std::string& reader : key.forTypes)
        if (reader == type) return type;
    return "";
  }
  return "";
}

// A key the entry's type does not read: the warning names the type.
bool readByOtherTypes(const settings::Block* block, const std::string& type, const std::string& name) {
  if (type.empty()) return false;
  const settings::Key* key = block->keySpelt(name);
  if (key == nullptr || key->forTypes.empty()) return false;
  for (const std::string& reader : key->forTypes)
    if (reader == type) return false;
  return true;
}

void walk(const Json::Value& value, const std::string& parent, const std::string& path, bool top,
          int& count) {
  if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
      walk(value[i], parent, path + "[" + std::to_string(i) + "]", false, count);
    return;
  }
  if (!value.isObject()) return;
  const settings::Block* block = top ? nullptr : settings::declaredBlockNamed(parent);
  const std::string type = typeOf(value, block);
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string name = it.name();
    const std::string at = path.empty() ? name : path + "/" + name;
    if (!known(parent, path, name, top)) {
      utility::warn(ignored(parent, path, name, at, top));
      ++count;
      continue;
    }
    if (readByOtherTypes(block, type, name)) {
      utility::warn("input member " + at + " is ignored: elements of type " + type + " do not take " + name);
      ++count;
      continue;
    }
    walk(*it, name, at, false, count);
  }
}

}  // namespace

int warnUnknownMembers(const Json::Value& document) {
  int count = 0;
  walk(document, "", "", true, count);
  return count;
}

}  // namespace io
