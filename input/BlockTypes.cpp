/*
 * Tables pair block and member names with a JSON type, object or array, and a parsed document is
 * compared with them. Top-level blocks are judged first, then the members inside four of them,
 * then the entries of three lists, so each level is looked into after its container. A name the
 * document leaves out passes, and so does one that no table lists. The first mismatch goes to
 * refuseInput with its path and both types.
 */
#include "input/BlockTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "input/InputRefusal.h"

namespace io {

namespace {

using Expected = std::vector<std::pair<const char*, Json::ValueType>>;

// The table's order is the order of the checks: of two mistyped blocks, the one listed earlier
// here is named, wherever each stands in the document.
const Expected kBlocks = {
    {"metaData", Json::objectValue},
    {"00_Sample", Json::objectValue},
    {"1_Execution_Control", Json::objectValue},
    {"2_Analysis_Type", Json::objectValue},
    {"3_Potential_Gauge_Conditions", Json::objectValue},
    {"4_Shape_Function_Order_Added_Features", Json::objectValue},
    {"5_Convergence_Conditions", Json::objectValue},
    {"6_Gaussian_Integral_Point", Json::objectValue},
    {"7_Initial_Conditions", Json::objectValue},
    {"8_Calculation_Step", Json::objectValue},
    {"9_Output_Step", Json::objectValue},
    {"10_1_Input_Files", Json::objectValue},
    {"10_2_Output_Files", Json::objectValue},
    {"10_3_Post_Files", Json::objectValue},
    {"11_Print_Output", Json::objectValue},
    {"12_Geometry", Json::objectValue},
    {"13_Boundary_Conditions", Json::objectValue},
    {"13_Electrostatic_Sources", Json::objectValue},
    {"13_Electric_Sources", Json::objectValue},
    {"ElectrostaticSources", Json::objectValue},
    {"PotentialSources", Json::objectValue},
    {"14_Thermal_Network", Json::objectValue},
    {"thermal_network", Json::objectValue},
    {"16_Material_Properties", Json::objectValue},
    {"17_Field_Source", Json::arrayValue},
    {"18_Time_Function", Json::arrayValue},
    {"mesh", Json::objectValue},
    {"bdf_import", Json::objectValue},
    {"thermal_volume_heat_sources", Json::arrayValue},
};

const Expected kBoundaryMembers = {
    {"STRUCTURAL_DISPLACEMENT_BC", Json::arrayValue},
    {"STRUCTURAL_CYCLIC_SECTOR_BC", Json::objectValue},
    {"STRUCTURAL_RADIAL_SUPPORT_BC", Json::objectValue},
    {"STRUCTURAL_NODAL_LOADS", Json::arrayValue},
    {"STRUCTURAL_SURFACE_TRACTIONS", Json::arrayValue},
    {"STRUCTURAL_SURFACE_PRESSURES", Json::arrayValue},
    {"CENTRIFUGAL_LOAD", Json::objectValue},
    {"STRUCTURAL_2D", Json::objectValue},
    {"STRUCTURAL_MODAL", Json::objectValue},
    {"TOOTH_FORCE_MAPPING", Json::objectValue},
    {"MOTOR_NVH_NODAL_FORCE", Json::objectValue},
    {"MOTOR_NVH_FREQUENCY_RESPONSE", Json::objectValue},
    {"MOTOR_NVH_OUTER_VELOCITY", Json::objectValue},
    {"MOTOR_NVH_CIRCUMFERENTIAL_FFT", Json::objectValue},
    {"MOTOR_NVH_ACOUSTIC_RADIATION", Json::objectValue},
    {"CONTACT_SETTINGS", Json::objectValue},
    {"CONTACT_PAIRS", Json::arrayValue},
};

const Expected kMaterialMembers = {{"16_1_3D_Element_Properties", Json::arrayValue}};

// Only the lists themselves are typed here; what their elements hold is not looked at.
const Expected kCalculationStepMembers = {{"NO_STEPS", Json::arrayValue}, {"DELTA_TIME", Json::arrayValue}};

const Expected kOutputStepMembers = {{"OUTPUT_STEP_SET", Json::arrayValue}};

// The tables use just these two types. Any type other than arrayValue is worded as an object, so a
// table entry of a third type needs a branch here.
const char* kindOf(Json::ValueType type) {
  return type == Json::arrayValue ? "an array" : "an object";
}

// The types must be equal, so an explicit null is refused where an object or array is expected.
// With "17_Field_Source" given as {}, the path is that name and the message asks for an array.
void require(const Json::Value& value, Json::ValueType type, const std::string& where) {
  if (value.type() == type) return;
  refuseInput(where, std::string("it is ") + jsonKindOf(value) + "; it must be " + kindOf(type));
}

void checkMembers(const Json::Value& object, const Expected& expected, const std::string& path) {
  // An absent parent block arrives here as JsonCpp's null value and has no members to judge.
  if (!object.isObject()) return;
  for (const auto& [name, type] : expected) {
    // find takes the key as a begin and end pointer and returns null for an absent member, which
    // keeps "left out" apart from "given as null".
    const Json::Value* value = object.find(name, name + std::char_traits<char>::length(name));
    if (value != nullptr) require(*value, type, path + name);
  }
}

// Every entry of the list an object, as the list's reader reads them.
void checkEntries(const Json::Value& document, const char* name) {
  // Indexing a const value by name yields the shared null value when the member is absent, so the
  // array test below covers that case too.
  const Json::Value& list = document.isObject() ? document[name] : Json::Value::nullSingleton();
  if (!list.isArray()) return;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i)
    require(list[i], Json::objectValue, std::string(name) + "[" + std::to_string(i) + "]");
}

}  // namespace

void refuseMistypedBlocks(const Json::Value& document) {
  // A root that is no object passes without a refusal, and the lookups by name below need an
  // object.
  if (!document.isObject()) return;
  checkMembers(document, kBlocks, "");
  checkMembers(document["13_Boundary_Conditions"], kBoundaryMembers, "13_Boundary_Conditions/");
  checkMembers(document["16_Material_Properties"], kMaterialMembers, "16_Material_Properties/");
  checkMembers(document["8_Calculation_Step"], kCalculationStepMembers, "8_Calculation_Step/");
  checkMembers(document["9_Output_Step"], kOutputStepMembers, "9_Output_Step/");
  // The object test comes before the inner lookup because JsonCpp rejects a name lookup on a value
  // such as an array or number. Both branches are lvalues, so the reference copies nothing.
  const Json::Value& sets = document["9_Output_Step"].isObject() ? document["9_Output_Step"]["OUTPUT_STEP_SET"]
                                                                 : Json::Value::nullSingleton();
  // Each set must itself be an array: for [[1, 2], 3] the refused path ends in OUTPUT_STEP_SET[1],
  // counted from 0.
  if (sets.isArray())
    for (Json::ArrayIndex i = 0; i < sets.size(); ++i)
      require(sets[i], Json::arrayValue, "9_Output_Step/OUTPUT_STEP_SET[" + std::to_string(i) + "]");
  checkEntries(document, "17_Field_Source");
  checkEntries(document, "18_Time_Function");
}

}  // namespace io
