#pragma once
// Helpers of the input-reading tests: JSON from text, and a scratch run
// directory whose check log is open, with standard error captured.
#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/File.h"
#include "core/io/Logs.h"
#include "input/ControlInputFile.h"
#include "input/InputReader.h"
#include "input/JsonBlockReaders.h"
#include "input/InputDocument.h"

namespace inputtest {

inline Json::Value parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &value, &errors)) {
    ADD_FAILURE() << "bad test JSON: " << errors << "\n" << text;
  }
  return value;
}

// A scratch directory with an open check log; the held document is dropped
// on entry and on exit so tests do not see each other's input.
class LoggedRun {
 public:
  LoggedRun() : checker(std::make_unique<utility::Checker>()) {
    clearInputJson();
    config::resetConditions();
  }
  ~LoggedRun() {
    checker.reset();
    clearInputJson();
    config::resetConditions();
  }
  std::string checkLog() const { return testsupport::readFile(scratch.dir() + "/check"); }
  const std::string& dir() const { return scratch.dir(); }

 private:
  testsupport::ScratchDir scratch;
  std::unique_ptr<utility::Checker> checker;
};

// Reads the control input at path as the input phase does.
inline void readInput(const std::string& path) { io::readControlInputFile(path); }

// Writes the document, reads it as control input (the reader is gone
// afterwards) and leaves the block readers to the caller.
inline void holdDocument(const std::string& text, const std::string& name = "input.json") {
  testsupport::writeFile(name, text);
  io::File file(name.c_str(), io::File::TEXT_FILE);
  io::InputReader reader(&file);
  reader.readControlInput();
}

// Holds the document as the input phase holds it, without the checks the
// input phase makes before any block reader (JSON kinds of the members,
// unknown members): for tests of what a block reader does with a document
// those checks would refuse first.
inline void holdDocumentUnchecked(const std::string& text) {
  clearInputJson();
  inputJson = parse(text);
  isInputJsonFile = true;
}

// The part of a check log written after the control-input reader's end line.
inline std::string afterReader(const std::string& log) {
  const std::string end = " cards are read.\n\n\n";
  const size_t at = log.find(end);
  return at == std::string::npos ? log : log.substr(at + end.size());
}

// Holds document as the input document and reads it like readInput.
inline void readDocument(const std::string& text, const std::string& name = "input.json") {
  testsupport::writeFile(name, text);
  readInput(name);
}

}  // namespace inputtest
