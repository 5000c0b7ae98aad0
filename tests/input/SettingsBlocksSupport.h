#pragma once
// Helpers of the settings-block tests: fixture documents and a fresh record.
#include <json/json.h>

#include <stdexcept>
#include <string>

#include "JsonTestSupport.h"
#include "core/config/Conditions.h"
#include "input/InputDocument.h"
#include "input/InputReader.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonConversion.h"
#include "input/MeshBdfVolumeHeatBlocks.h"
#include "input/ThermalNetworkInputBlock.h"

namespace settingstest {

inline Json::Value fixture(const std::string& name) {
  return inputtest::parse(
      testsupport::readFile(testsupport::sourcePath("tests/fixtures/input/" + name)));
}

// Holds `document` as the run's input, as the control-input reader does.
inline void hold(const Json::Value& document) { io::InputReader::setInputJson(document); }

// The header, the required blocks and the runtime parameters with every
// settings block, in the order of the input phase.
inline void readDocument(const Json::Value& document) {
  hold(document);
  _read_metaData();
  _readBlock1_Execution_Control();
  _readBlock2_Analysis_Type();
  _readBlock10_1_Input_Files();
  readJsonRuntimeParameters();
}

// Only the runtime parameters (for documents without the required blocks).
inline void readRuntimeParameters(const std::string& text) {
  hold(inputtest::parse(text));
  readJsonRuntimeParameters();
}

inline void readThermalNetwork(const Json::Value& document) {
  hold(document);
  readJsonThermalNetworkBlock();
}

inline void readMeshImportAndVolumeHeat(const Json::Value& document) {
  hold(document);
  readJsonMeshImportAndVolumeHeatBlocks();
}

// The message of the std::invalid_argument that `read` throws, or "" when none.
template <class Read>
std::string rejection(Read read) {
  try {
    read();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "";
}

// The layout of an input error that echoes a JSON value.
inline std::string errorWithValue(const std::string& text, const Json::Value& value) {
  return "ERROR: in this value:\n " + value.toStyledString() + text;
}

}  // namespace settingstest
