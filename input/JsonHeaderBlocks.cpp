// The document header and the blocks every run needs: "metaData",
// "1_Execution_Control", "2_Analysis_Type" and "10_1_Input_Files" (or, in
// its place, a bulk-data "mesh" object).
#include <cctype>
#include <stdexcept>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "input/DeclaredDomains.h"
#include "input/InputDocument.h"
#include "input/InputRefusal.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonConversion.h"
#include "input/JsonFileType.h"
#include "input/JsonInputErrors.h"
#include "input/SettingsDeclaration.h"

namespace {

// A document that is not an object has none of the blocks.
bool documentHas(const char* key) { return _json_has(inputJson, key); }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The execution switches' own report: no echo. A switch of another kind is
// an error like any other refused value and says so; a missing one keeps
// its bare report. The entry points show the thrown text on standard
// error, once.
[[noreturn]] void rejectSwitch(const char* layout, const char* key, const std::string& found = "") {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, layout, key);
  const std::string message = (found.empty() ? "" : "ERROR: ") + std::string(buffer) + found;
  utility::Checker::writeCheck("%s", message.c_str());
  utility::Checker::flushFile();
  throw std::invalid_argument(message);
}

// An integer of the required blocks: a JSON integer (or integral real)
// within the int range; the refusal names the key's path and what was found.
int headerInteger(const Json::Value& value, const std::string& where) {
  if (value.isInt()) return value.asInt();
  if (!value.isNumeric()) io::refuseInput(where, std::string("it is ") + io::jsonKindOf(value) + "; it must be an integer");
  return _json_to_int(value, 0, where);  // refuses a fraction or a value beyond the int range
}

}  // namespace

bool _read_metaData() {
  if (!documentHas("metaData") || !inputJson["metaData"].isObject()) {
    errorJsonDocument(
        "No 'metaData' object found. Velostra input files must define metaData.type and "
        "metaData.VelostraVersion.\n",
        inputJson, "metaData");
  }
  const Json::Value& metaData = inputJson["metaData"];
  if (!metaData.isMember("type")) errorJsonReader("No 'type' key found in 'metaData'.\n", metaData);
  if (metaData["type"].asString() != "VelostraInput") {
    errorJsonReader("Invalid 'type' value in 'metaData'. Expected 'VelostraInput'.\n", metaData);
  }
  if (!metaData.isMember("VelostraVersion")) {
    errorJsonReader("No 'VelostraVersion' key found in 'metaData'.\n", metaData);
  }
  // The version is not examined, but it must be text-like: an array or an
  // object ends the reading with the library's conversion error.
  static_cast<void>(metaData["VelostraVersion"].asString());
  validJson["metaData"] = metaData;
  return true;
}

bool _readBlock1_Execution_Control() {
  if (!documentHas("1_Execution_Control")) {
    errorJsonDocument("No '1_Execution_Control' key found in JSON.\n", inputJson, nullptr);
  }
  const Json::Value& block = inputJson["1_Execution_Control"];
  const std::pair<const char*, int*> switches[] = {
      {"PRE_PROCESSING", &conditions.PRE_PROCESSING},
      {"MAKE_SYSTEM_MATRICES", &conditions.MAKE_SYSTEM_MATRICES},
      {"SOLVE_EQUATION", &conditions.SOLVE_EQUATION},
      {"POST_PROCESSING", &conditions.POST_PROCESSING},
  };
  for (const auto& entry : switches) {
    const char* key = entry.first;
    const io::settings::Key& declared = io::settings::declaredKey("1_Execution_Control", key);
    if (!block.isMember(key)) rejectSwitch("No %s key found.", key);
    const Json::Value& value = block[key];
    if (!value.isInt())
      rejectSwitch("%s key is wrong.", key,
                   std::string(" 1_Execution_Control/") + key + " is " +
                       (value.isNumeric() ? std::string("the fraction ") + value.asString()
                                          : std::string(io::jsonKindOf(value))) +
                       "; it must be the integer " + io::settings::valuesText(declared) + ".");
    const int number = value.asInt();
    // A switch has no third state: another number is refused, not taken as on.
    if (!io::settings::takesValue(declared, number)) errorJsonReader("in input json file.", key);
    *entry.second = number;
  }
  validJson["1_Execution_Control"] = block;
  return true;
}

bool _readBlock2_Analysis_Type() {
  if (!documentHas("2_Analysis_Type")) {
    errorJsonDocument("No '2_Analysis_Type' key found in JSON.\n", inputJson, nullptr);
  }
  // Not const: the echo of "DOF_PER_NODE" below creates the member when absent.
  Json::Value& block = inputJson["2_Analysis_Type"];

  // A key counts when it is present; it must be a JSON integer (no
  // expression here), and its range is checked at once. Another value read
  // as absent would run another analysis than the one written.
  const auto take = [&block](const char* key, int& value) {
    if (!block.isMember(key)) return false;
    const std::string where = std::string("2_Analysis_Type/") + key;
    value = headerInteger(block[key], where);
    const io::settings::Key& declared = io::settings::declaredKey("2_Analysis_Type", key);
    if (!io::settings::takesValue(declared, value))
      io::refuseOutsideValues(where, std::to_string(value), io::settings::valuesText(declared));
    return true;
  };
  int staticFlag = 0, ac = 0, wave = 0, dofPerNode = 1, nodeOrder = 1;
  const bool hasStatic = take("STATIC", staticFlag);
  const bool hasAc = take("AC", ac);
  const bool hasWave = take("WAVE", wave);
  if (!hasStatic && !hasAc && !hasWave) errorJsonReader(" No STATIC or AC or WAVE keys found.", block);
  int dofValue = 0;
  if (take("DOF_PER_NODE", dofValue)) dofPerNode = dofValue == 3 ? 3 : 1;
  int orderValue = 1;
  if (take("NODE_ORDER", orderValue)) nodeOrder = orderValue == 0 ? 1 : orderValue;

  Json::Value& echo = validJson["2_Analysis_Type"];
  if (hasStatic) echo["STATIC"] = block["STATIC"];
  if (hasAc) echo["AC"] = block["AC"];
  if (hasWave) echo["WAVE"] = block["WAVE"];
  echo["DOF_PER_NODE"] = block["DOF_PER_NODE"];

  int analysisType = conditions.ANALYSIS_TYPE;
  if (block.isMember("ANALYSIS_TYPE")) {
    const Json::Value& value = block["ANALYSIS_TYPE"];
    bool ok = false;
    if (value.isInt() || value.isUInt()) {
      if (value.isInt() && value.asInt() >= 0 && value.asInt() <= 2) {
        analysisType = value.asInt();
        ok = true;
      }
    } else if (value.isString()) {
      const std::string word = upper(value.asString());
      if (word == "ELECTROSTATIC") {
        analysisType = 0;
        ok = true;
      } else if (word == "THERMAL" || word == "THERMAL_ANALYSIS") {
        analysisType = 1;
        ok = true;
      } else if (word == "STRUCTURAL" || word == "STRUCTURAL_STATIC") {
        analysisType = 2;
        ok = true;
      }
    }
    if (!ok) {
      const char* where = "2_Analysis_Type/ANALYSIS_TYPE";
      const std::string takes = "0, 1, 2, " + io::acceptedWords({"ELECTROSTATIC", "THERMAL", "THERMAL_ANALYSIS",
                                                                 "STRUCTURAL", "STRUCTURAL_STATIC"});
      if (value.isString()) io::refuseOutsideValues(where, "\"" + value.asString() + "\"", takes);
      if (value.isNumeric() || value.isBool()) io::refuseOutsideValues(where, value.asString(), takes);
      io::refuseInput(where, std::string("it is ") + io::jsonKindOf(value) + "; it takes " + takes);
    }
    echo["ANALYSIS_TYPE"] = value;
  }

  conditions.STATIC = staticFlag;
  conditions.AC = ac;
  conditions.WAVE = wave;
  conditions.DOF_PER_NODE = analysisType == 2 ? 3 : dofPerNode;
  conditions.ANALYSIS_TYPE = analysisType;
  conditions.ELEMENT_ORDER = nodeOrder;
  return true;
}

bool _readBlock10_1_Input_Files() {
  io::file_type meshType = io::NONE;
  int unit = 0;
  if (documentHas("10_1_Input_Files")) {
    const Json::Value& block = inputJson["10_1_Input_Files"];
    std::string detail;
    const bool hasMeshType =
        _try_parse_file_type(block, "INPUT_MESH_FILE", meshType, _is_allowed_input_mesh, detail);
    if (!detail.empty()) {
      errorJsonReader("Invalid INPUT_MESH_FILE. " + detail +
                          " The mesh formats read are ORMEL, FEMAP and NASTRAN (NONE reads FEMAP).",
                      block);
    }
    if (hasMeshType) validJson["10_1_Input_Files"]["INPUT_MESH_FILE"] = block["INPUT_MESH_FILE"];

    io::file_type postType = io::ORMEL;
    if (_try_parse_file_type(block, "POST_DATA_FILE", postType, _is_allowed_post_data, detail)) {
      if (!detail.empty()) {
        errorJsonReader(postDataFileRefusal(detail), block);
      }
      validJson["10_2_Output_Files"]["POST_DATA_FILE"] = block["POST_DATA_FILE"];
    }

    bool hasUnit = false;
    if (block.isMember("UNIT")) {
      unit = headerInteger(block["UNIT"], "10_1_Input_Files/UNIT");
      const io::settings::Key& declared = io::settings::declaredKey("10_1_Input_Files", "UNIT");
      if (!io::settings::takesValue(declared, unit))
        io::refuseOutsideValues("10_1_Input_Files/UNIT", std::to_string(unit), io::settings::valuesText(declared));
      hasUnit = true;
    }
    if (!hasMeshType && !hasUnit) errorJsonReader("No INPUT_MESH_FILE or UNIT keys found.", block);
    if (hasUnit) validJson["10_1_Input_Files"]["UNIT"] = block["UNIT"];

    for (const char* key : {"MESH_FILE", "INPUT_MESH_NAME", "INPUT_MESH_PATH"}) {
      if (!block.isMember(key)) continue;
      const std::string where = std::string("10_1_Input_Files/") + key;
      // Taken as absent, another kind of value would read the default mesh.
      if (!block[key].isString())
        io::refuseInput(where, std::string("it is ") + io::jsonKindOf(block[key]) + "; it must be a text");
      conditions.MESH_FILE = io::requireNoNul(where, block[key].asString());
      validJson["10_1_Input_Files"][key] = block[key];
      break;
    }
  } else if (documentHas("mesh") && inputJson["mesh"].isObject()) {
    const Json::Value& mesh = inputJson["mesh"];
    std::string format = _json_string_or_empty(mesh, "format");
    if (format.empty()) format = _json_string_or_empty(mesh, "FORMAT");
    if (format.empty() || !io::declaredWord(io::settings::declaredKey("mesh", "format"), format)) {
      errorJsonReader("Unsupported mesh.format. Use nastran_bdf for BDF import.", mesh);
    }
    meshType = io::NASTRAN;
    unit = 0;
    conditions.MESH_FILE = io::requireNoNul("mesh/file", _json_string_or_empty(mesh, "file"));
    if (conditions.MESH_FILE.empty())
      conditions.MESH_FILE = io::requireNoNul("mesh/FILE", _json_string_or_empty(mesh, "FILE"));
    validJson["mesh"] = mesh;
  } else {
    messageJsonReader("No '10_1_Input_Files' key found in JSON. Use default parameters instead.");
  }
  conditions.INPUT_MESH_FILE = meshType;
  conditions.UNIT = unit;
  return true;
}
