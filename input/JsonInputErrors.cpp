#include "input/JsonInputErrors.h"

#include <stdexcept>

#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "input/InputDocument.h"
#include "input/InputRefusal.h"

namespace {

// thrown is the text the entry points show on standard error (they add the
// line end); printing it here as well would show every refusal twice.
[[noreturn]] void report(const std::string& message, const std::string& thrown) {
  redirectJsonData(validJson);
  utility::Checker::writeCheck("%s", message.c_str());
  utility::Checker::flushFile();
  throw std::invalid_argument(thrown);
}

[[noreturn]] void report(const std::string& message) { report(message, message); }

// Member names shown before the rest is only counted.
constexpr int kNamesShown = 30;

}  // namespace

void errorJsonDocument(std::string text, const Json::Value& document, const char* key) {
  std::string found;
  if (!document.isObject()) {
    found = std::string("the document is ") + io::jsonKindOf(document) + ", not an object";
  } else if (key != nullptr && document.isMember(key)) {
    found = std::string("its member \"") + key + "\" is " + io::jsonKindOf(document[key]) + ", not an object";
  } else if (document.empty()) {
    found = "the document has no members";
  } else {
    found = "the document's members: ";
    const Json::Value::Members names = document.getMemberNames();
    for (size_t i = 0; i < names.size() && i < static_cast<size_t>(kNamesShown); ++i)
      found += (i > 0 ? ", \"" : "\"") + names[i] + "\"";
    if (names.size() > static_cast<size_t>(kNamesShown))
      found += ", ... (" + std::to_string(names.size()) + " in all)";
  }
  if (text.empty() || text.back() != '\n') text += "\n";
  report("ERROR: " + text + found + "\n");
}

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
  // The value first and the reason last: the last line a user sees says what is wrong.
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string message = "ERROR: in this value:\n " + value.toStyledString() + text;
  report(message + "\n", message);
}

void messageJsonReader(const std::string& text) {
  utility::Checker::writeCheck("MESSAGE: %s\n", text.c_str());
}
