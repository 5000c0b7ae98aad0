#include "input/InputReader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/io/TextLines.h"
#include "core/io/Warning.h"
#include "input/DocumentNesting.h"
#include "input/BlockTypes.h"
#include "input/MemberKinds.h"
#include "input/ExpressionEvaluator.h"
#include "input/InputRefusal.h"
#include "input/InputDocument.h"
#include "input/JsonConversion.h"
#include "input/UnknownMembers.h"
#include "input/IntegerSettingValues.h"

namespace io {

namespace {

const std::vector<int> kNoIds;

bool endsWithJson(const std::string& path) {
  if (path.size() <= 4) return false;
  std::string tail = path.substr(path.size() - 5);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".json";
}

// True when the first non-blank character of the stream (after a byte-order
// mark, which is no text) is '{'; the stream is rewound either way.
bool startsLikeJson(std::ifstream& in) {
  char c = 0;
  bool object = false;
  std::string start(io::kByteOrderMark.size(), '\0');
  if (!in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != io::kByteOrderMark) {
    in.clear();
    in.seekg(0);
  }
  while (in.get(c)) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    object = c == '{';
    break;
  }
  in.clear();
  in.seekg(0);
  return object;
}

// The parser's first error ("* Line 3, Column 5\n  Missing ...\n") on one
// line: "Line 3, Column 5: Missing ...". Later errors follow from the first
// (a document cut at an error has text after its value), so they are left out.
std::string oneLine(const std::string& errors) {
  std::string text;
  size_t start = 0;
  while (start < errors.size()) {
    size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    std::string line = errors.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" *");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    if (!text.empty() && line.rfind("Line ", 0) == 0) break;
    if (!text.empty()) text += ": ";
    text += line;
  }
  return text;
}

// The name a refusal gives a value: its key (or path), or "(unnamed)".
std::string nameOf(const char* key) { return key != nullptr && *key != '\0' ? key : "(unnamed)"; }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

InputReader::InputReader(File* file) : FreeFormattedReader(file), inputFile(file) {
  utility::Checker::writeCheck("* File %s start. *\n", file != nullptr ? file->getPath() : "");
}

InputReader::~InputReader() {
  utility::Checker::printCheck("\n* File %s end * %d cards are read.\n\n\n",
                               inputFile != nullptr ? inputFile->getPath() : "", cardCount);
}

bool InputReader::isInputJson() { return isInputJsonFile; }

Json::Value& InputReader::getInputJson() { return inputJson; }

void InputReader::setInputJson(const Json::Value& document) {
  inputJson = Json::Value();
  inputJson = document;
  isInputJsonFile = true;
  validJson = Json::Value(Json::objectValue);
}

const std::vector<int>& InputReader::get_vec_rigids() { return kNoIds; }
const std::vector<int>& InputReader::get_vec_deforms() { return kNoIds; }
const std::vector<int>& InputReader::get_vec_add_forces() { return kNoIds; }

int InputReader::jsonToInt(const Json::Value& value, const char* key) {
  return _json_to_int(value, 0, nameOf(key));
}

double InputReader::jsonToDouble(const Json::Value& value, double defaultValue, const char* key) {
  return _json_to_double(value, defaultValue, nameOf(key));
}

void InputReader::readControlInput() {
  if (!isInputJsonFile && inputFile != nullptr) {
    const std::string path = inputFile->getPath();
    if (!path.empty()) {
      std::ifstream in(path, std::ios::binary);
      if (in && (endsWithJson(path) || startsLikeJson(in))) {
        Json::CharReaderBuilder builder;
        // What a parser could guess at (a trailing comma, text after the
        // root, a key given twice, of which one would silently win) is an
        // error; comments stay allowed.
        builder["allowTrailingCommas"] = false;
        builder["failIfExtra"] = true;
        builder["rejectDupKeys"] = true;
        builder["stackLimit"] = kMaxDocumentNesting;
        Json::Value document;
        std::string errors;
        // A document that was meant as JSON never falls back to cards: the
        // card scan would find nothing and the run would go on on defaults.
        bool parsed = false;
        try {
          parsed = Json::parseFromStream(builder, in, &document, &errors);
        } catch (const Json::Exception&) {
          // The parser gives up on nesting deeper than its stack limit with
          // an exception of its own, which names no file.
          utility::refuse(utility::Error::INPUT_ERROR,
                          "ERROR: " + path + " nests objects and arrays deeper than the " +
                              builder["stackLimit"].asString() + " levels a document may have");
        }
        if (!parsed) {
          utility::refuse(utility::Error::INPUT_ERROR,
                          "ERROR: " + path + " is not valid JSON: " + oneLine(errors));
        }
        setInputJson(document);
      }
    }
  }
  if (isInputJsonFile) {
    refuseMistypedBlocks(inputJson);
    // Before any reader refuses a value: a misspelt key is often why a
    // member the reader needs is missing.
    warnUnknownMembers(inputJson);
    refuseMistypedMembers(inputJson);
    checkIntegerSettingValues(inputJson);
    const Json::Value& block = _json_member(inputJson, "2_Analysis_Type");
    if (block.isObject() && block.isMember("ANALYSIS_TYPE")) {
      const Json::Value& type = block["ANALYSIS_TYPE"];
      if (type.isString()) {
        const std::string word = upper(type.asString());
        if (word == "THERMAL" || word == "THERMAL_ANALYSIS") {
          conditions.ANALYSIS_TYPE = 1;
        } else if (word == "STRUCTURAL" || word == "STRUCTURAL_STATIC") {
          conditions.ANALYSIS_TYPE = 2;
        } else {
          conditions.ANALYSIS_TYPE = 0;
        }
      } else if (type.isInt()) {
        const int number = type.asInt();
        conditions.ANALYSIS_TYPE = (number == 1 || number == 2) ? number : 0;
      } else if (type.isUInt()) {
        // No analysis number; the header reader refuses it with its message.
        conditions.ANALYSIS_TYPE = 0;
      }
    }
  }
  readBoundaryConditions();
  readMaterialProperties();
  readPotentialSources();
}

void InputReader::readBoundaryConditions() {
  if (!isInputJsonFile || !_json_has(inputJson, "13_Boundary_Conditions")) return;
  const Json::Value& block = inputJson["13_Boundary_Conditions"];
  if (_json_has(block, "FAR_BOUNDARY_CONDITION")) {
    conditions.FAR_BOUNDARY_CONDITION = jsonToInt(block["FAR_BOUNDARY_CONDITION"], "13_Boundary_Conditions/FAR_BOUNDARY_CONDITION");
  }
  if (_json_has(block, "DISTANCE_JUDGE")) {
    conditions.DISTANCE_JUDGE = jsonToDouble(block["DISTANCE_JUDGE"], conditions.DISTANCE_JUDGE, "13_Boundary_Conditions/DISTANCE_JUDGE");
    conditions.distance_judge_squared = conditions.DISTANCE_JUDGE * conditions.DISTANCE_JUDGE;
  }
}

}  // namespace io
