#pragma once
// Helpers of the input-reading tests: JSON from text, and a scratch run
// directory whose check log is open, with standard error captured.
#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "core/Logs.h"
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
  LoggedRun() : checker(std::make_unique<utility::Checker>()) { clearInputJson(); }
  ~LoggedRun() {
    checker.reset();
    clearInputJson();
  }
  std::string checkLog() const { return testsupport::readFile(scratch.dir() + "/check"); }
  const std::string& dir() const { return scratch.dir(); }

 private:
  testsupport::ScratchDir scratch;
  std::unique_ptr<utility::Checker> checker;
};

}  // namespace inputtest
