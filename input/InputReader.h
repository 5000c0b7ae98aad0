#pragma once
// The run's control input: a JSON input document, or a legacy file of
// control cards. The reader decides which, holds a parsed document for all
// block readers (input/InputDocument.h), takes the analysis type early and
// reads the boundary scalars, the material properties and the potential
// sources into the configuration record.
#include <json/json.h>

#include <memory>
#include <vector>

#include "core/config/PotentialSource.h"
#include "core/io/File.h"
#include "core/io/FreeFormattedReader.h"

namespace io {

class InputReader : public FreeFormattedReader {
 public:
  // Opens the file for reading (the caller keeps it) and logs the start.
  explicit InputReader(File* file);
  // Logs the end line; the base closes the file.
  ~InputReader() override;

  // Holds the document when the file is JSON, then reads the analysis type,
  // the boundary scalars, the materials and the sources.
  void readControlInput();
  void readBoundaryConditions();
  void readMaterialProperties();
  void readPotentialSources();
  // True when it replaced the record's source set; false when the held
  // document gives no sources (the record is then left without a set).
  bool readPotentialSourcesFromJson();

  static bool isInputJson();
  static Json::Value& getInputJson();
  // Holds a copy of document and empties the echo.
  static void setInputJson(const Json::Value& document);

  // Number conversions of this reader. A text is evaluated as an expression
  // ("5*5" is 25); a text that is no expression keeps its leading decimal
  // number ("25 W/mK" is 25) and a text without one gives 0 or the default,
  // both with a warning naming key and text (the conversion does not end the
  // reading).
  static int jsonToInt(const Json::Value& value, const char* key = "");
  static double jsonToDouble(const Json::Value& value, double defaultValue, const char* key = "");

  // Kept for callers of the reader's interface; nothing fills them.
  static const std::vector<int>& get_vec_rigids();
  static const std::vector<int>& get_vec_deforms();
  static const std::vector<int>& get_vec_add_forces();

 private:
  // Replaces the record's source set by these sources, in this order.
  static void storeSourceSet(std::vector<std::unique_ptr<fem::PotentialSource>> sources);

  File* inputFile;
  int cardCount = 0;  // source cards recognised by the card scan
};

// The amplitude of time function timeId from "18_Time_Function" of the held
// document: 0.0 for an id of 0 or less, no table, no matching entry or no C0.
double _resolve_time_function_value(int timeId);

// The sources object of a document: the first root member present among
// "13_Electrostatic_Sources", "13_Electric_Sources", "ElectrostaticSources"
// and "PotentialSources"; null when there is none. found, when given, takes
// the name of the member returned.
const Json::Value& sourcesObjectOf(const Json::Value& document, const char** found = nullptr);

}  // namespace io
