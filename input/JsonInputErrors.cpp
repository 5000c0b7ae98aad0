#include "input/JsonInputErrors.h"

#include <stdexcept>

#include "core/Error.h"
#include "core/Logs.h"
#include "input/InputDocument.h"

namespace {

[[noreturn]] void report(const std::string& message) {
  redirectJsonData(validJson);
  utility::Error::printError("%s", message.c_str());
  utility::Checker::writeCheck("%s", message.c_str());
  utility::Checker::flushFile();
  throw std::invalid_argument(message);
}

}  // namespace

void redirectJsonData(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Json::StyledWriter writer;
  const std::string text = writer.write(value);
#pragma GCC diagnostic pop
  utility::Checker::writeCheck("%s", text.c_str());
  utility::Checker::flushFile();
}

void errorJsonReader(std::string text, std::string key) {
  report("ERROR: " + text + "\n check key " + key);
}

void errorJsonReader(std::string text, const char* key) {
  errorJsonReader(std::move(text), std::string(key != nullptr ? key : ""));
}

void errorJsonReader(std::string text, const Json::Value& value) {
  report("ERROR: " + text + "\n check below\n " + value.toStyledString() + "\n");
}

void messageJsonReader(const std::string& text) {
  utility::Checker::writeCheck("MESSAGE: %s\n", text.c_str());
}
