// The optional runtime blocks "3_Potential_Gauge_Conditions" to
// "12_Geometry" and the head of "13_Boundary_Conditions", then the readers
// of the remaining blocks in their fixed order. The keys of the blocks 3 to
// 12 are those declared in input/SettingsDeclaration.cpp. Absent blocks and
// keys keep the settings.
#include <sstream>
#include <string>

#include "core/config/Conditions.h"
#include "input/InputDocument.h"
#include "input/InputRefusal.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonConversion.h"
#include "input/JsonFileType.h"
#include "input/JsonInputErrors.h"
#include "input/SettingsDeclaration.h"

namespace {

using Params = config::Conditions::JSON_RUNTIME_PARAMETERS;

// The block being read, so that a value it refuses is named with its block.
std::string readingBlock;

std::string pathOf(const char* key) { return readingBlock + "/" + key; }

std::string number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The declared keys of the block at path that go to a member of the
// record, in their declared order.
void readDeclared(const Json::Value& block, const std::string& path, Params& p) {
  const io::settings::Block* declared = io::settings::declaredBlock(path);
  if (declared == nullptr) return;
  for (const io::settings::Key& key : declared->keys) {
    if (!_json_has(block, key.name.c_str())) continue;
    const std::string where = path + "/" + key.name;
    if (key.intMember != nullptr) p.*key.intMember = _json_to_int(block[key.name], p.*key.intMember, where);
    if (key.realMember != nullptr) p.*key.realMember = _json_to_double(block[key.name], p.*key.realMember, where);
  }
}

// The block when the document has it as an object, else null.
const Json::Value* objectBlock(const char* name) {
  const Json::Value& block = _json_member(inputJson, name);
  return block.isObject() ? &block : nullptr;
}

void echo(const char* name, const Json::Value& block) { validJson[name] = block; }

void readGaugeBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  echo("3_Potential_Gauge_Conditions", block);
  conditions.RENUMBERING = p.RENUMBERING;
}

void readShapeFunctionBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  echo("4_Shape_Function_Order_Added_Features", block);
  if (p.NODE_ORDER > 0) conditions.ELEMENT_ORDER = p.NODE_ORDER;
}

void readConvergenceBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  // Values the solver cannot work with: a tolerance that no residual reaches
  // or always passes, a negative iteration limit (0 takes the default). A
  // solver number that names none is refused with the other codes' values
  // before any block is read.
  if (!(p.ICCG_CONV > 0.0 && p.ICCG_CONV < 1.0))
    io::refuseInput(pathOf("ICCG_CONV"), "ICCG_CONV " + number(p.ICCG_CONV) + " is outside (0, 1)");
  if (p.MAX_ITERATIONS < 0)
    io::refuseInput(pathOf("MAX_ITERATIONS"), "MAX_ITERATIONS " + std::to_string(p.MAX_ITERATIONS) +
                                                  " is negative; it must be 0 (the default of 1000) or more");
  const Json::Value& nonlinear = _json_member(block, "5_2_Nonlinear_Convergence_Condition");
  readingBlock = "5_Convergence_Conditions/5_2_Nonlinear_Convergence_Condition";
  if (nonlinear.isObject()) readDeclared(nonlinear, readingBlock, p);
  readingBlock = "5_Convergence_Conditions";
  echo("5_Convergence_Conditions", block);
  conditions.ICCG_CONV = p.ICCG_CONV;
  conditions.MAX_ITERATIONS = p.MAX_ITERATIONS;
}

void readGaussBlock(const Json::Value& block, Params& p) {
  // An order other than 1 and 2 is refused with the other codes' values
  // before any block is read.
  readDeclared(block, readingBlock, p);
  if (block.isMember("CONVERT_TO_SECOND_ORDER") &&
      _json_to_int(block["CONVERT_TO_SECOND_ORDER"], 0, "6_Gaussian_Integral_Point/CONVERT_TO_SECOND_ORDER") != 0) {
    p.ELEMENT_ORDER = 2;
  }
  // Echoed key by key, the element order as now stored; a block without
  // these keys is not echoed.
  const char* name = "6_Gaussian_Integral_Point";
  for (const char* key : {"POINTS_IN_1D", "POINT_IN_TRIANGLE", "ELEMENT_ORDER", "CONVERT_TO_SECOND_ORDER"}) {
    if (!block.isMember(key)) continue;
    validJson[name][key] = std::string(key) == "ELEMENT_ORDER" ? Json::Value(p.ELEMENT_ORDER) : block[key];
  }
  conditions.ELEMENT_ORDER = p.ELEMENT_ORDER;
}

void readInitialBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  echo("7_Initial_Conditions", block);
}

void readCalculationStepBlock(const Json::Value& block, Params& p) {
  std::vector<int> steps = _json_to_int_vector(block, "NO_STEPS", "8_Calculation_Step/NO_STEPS");
  if (!steps.empty()) p.NO_STEPS = std::move(steps);
  std::vector<double> delta;
  const Json::Value& deltaTime = _json_member(block, "DELTA_TIME");
  if (deltaTime.isArray()) {
    for (Json::ArrayIndex i = 0; i < deltaTime.size(); ++i)
      delta.push_back(
          _json_to_double(deltaTime[i], 0.0, "8_Calculation_Step/DELTA_TIME[" + std::to_string(i) + "]"));
  }
  if (!delta.empty()) p.DELTA_TIME = std::move(delta);
  readDeclared(block, readingBlock, p);
  echo("8_Calculation_Step", block);
}

void readOutputStepBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  const Json::Value& sets = _json_member(block, "OUTPUT_STEP_SET");
  if (sets.isArray()) {
    p.OUTPUT_STEP_SET.clear();
    for (Json::ArrayIndex i = 0; i < sets.size(); ++i) {
      const Json::Value& set = sets[i];
      if (!set.isArray()) continue;
      std::vector<int> steps;
      for (Json::ArrayIndex j = 0; j < set.size(); ++j)
        steps.push_back(_json_to_int(set[j], 0,
                                     "9_Output_Step/OUTPUT_STEP_SET[" + std::to_string(i) + "][" + std::to_string(j) + "]"));
      p.OUTPUT_STEP_SET.push_back(std::move(steps));
    }
  }
  echo("9_Output_Step", block);
}

void readOutputFilesBlock(const Json::Value& block, Params& p) {
  io::file_type type = p.POST_DATA_FILE;
  std::string detail;
  // A word that names no post format is refused here as in 10_1_Input_Files:
  // taken as absent, the run would write another format than the one asked.
  if (_try_parse_file_type(block, "POST_DATA_FILE", type, _is_allowed_post_data, detail)) {
    if (!detail.empty()) errorJsonReader(postDataFileRefusal(detail), block);
    p.POST_DATA_FILE = type;
  }
  readDeclared(block, readingBlock, p);
  echo("10_2_Output_Files", block);
  conditions.POST_DATA_FILE = p.POST_DATA_FILE;
}

void readPostFilesBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  echo("10_3_Post_Files", block);
}

void readPrintOutputBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  echo("11_Print_Output", block);
}

void readGeometryBlock(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  echo("12_Geometry", block);
}

void readBoundaryHead(const Json::Value& block, Params& p) {
  readDeclared(block, readingBlock, p);
  if (_json_has(block, "DISTANCE_JUDGE") && p.DISTANCE_JUDGE < 0.0)
    io::refuseInput(pathOf("DISTANCE_JUDGE"), number(p.DISTANCE_JUDGE) + " is below 0; a distance is not negative");
  echo("13_Boundary_Conditions", block);
  conditions.FAR_BOUNDARY_CONDITION = p.FAR_BOUNDARY_CONDITION;
  conditions.DISTANCE_JUDGE = p.DISTANCE_JUDGE;
  conditions.distance_judge_squared = p.DISTANCE_JUDGE * p.DISTANCE_JUDGE;
}

}  // namespace

bool readJsonRuntimeParameters() {
  if (!isInputJsonFile) return false;
  Params& p = conditions.json_runtime_parameters;
  const struct {
    const char* name;
    void (*read)(const Json::Value&, Params&);
  } blocks[] = {
      {"3_Potential_Gauge_Conditions", readGaugeBlock},
      {"4_Shape_Function_Order_Added_Features", readShapeFunctionBlock},
      {"5_Convergence_Conditions", readConvergenceBlock},
      {"6_Gaussian_Integral_Point", readGaussBlock},
      {"7_Initial_Conditions", readInitialBlock},
      {"8_Calculation_Step", readCalculationStepBlock},
      {"9_Output_Step", readOutputStepBlock},
      {"10_2_Output_Files", readOutputFilesBlock},
      {"10_3_Post_Files", readPostFilesBlock},
      {"11_Print_Output", readPrintOutputBlock},
      {"12_Geometry", readGeometryBlock},
  };
  for (const auto& block : blocks) {
    readingBlock = block.name;
    if (const Json::Value* value = objectBlock(block.name)) block.read(*value, p);
  }
  readingBlock = "13_Boundary_Conditions";
  if (const Json::Value* block13 = objectBlock("13_Boundary_Conditions")) {
    readBoundaryHead(*block13, p);
    readJsonStructuralSettings(*block13);
    readJsonMotorNvhSettings(*block13);
    readJsonContactSettings(*block13);
  }
  readJsonMeshImportAndVolumeHeatBlocks();
  readJsonThermalNetworkBlock();
  return true;
}
