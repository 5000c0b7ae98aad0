/*
 * Turns a rejected input value into one error text and ends the run with it. The refusing
 * functions all pass through refuseInput, which puts the location before the reason; the others
 * word the kind found or the list of accepted values.
 */
#include "input/InputRefusal.h"

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "input/JsonFieldReaders.h"

namespace io {

void refuseInput(const std::string& where, const std::string& reason) {
  utility::refuse(utility::Error::INPUT_ERROR, "ERROR: " + where + ": " + reason);
}

// Returns the caller's own string, so the result must not outlive a temporary passed as text.
const std::string& requireNoNul(const std::string& where, const std::string& text) {
  // The search covers the string's full length, past any NUL; "a", NUL, "b" is refused at position
  // 2, counted from 1.
  const std::size_t nul = text.find('\0');
  if (nul == std::string::npos) return text;
  std::string shown;
  for (char c : text) shown += c == '\0' ? std::string("\\u0000") : std::string(1, c);
  refuseInput(where, "\"" + shown + "\" holds a NUL character (at position " + std::to_string(nul + 1) +
                         "); a name ends only at its end");
}

const char* jsonKindOf(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue: return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: return "a number";
    case Json::stringValue: return "a string";
    case Json::booleanValue: return "a boolean";
    case Json::arrayValue: return "an array";
    case Json::objectValue: return "an object";
  }
  return "a value";
}

std::string acceptedWords(std::initializer_list<const char*> words) {
  return acceptedWords(std::vector<std::string>(words.begin(), words.end()));
}

std::string acceptedWords(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The last separator is " or ", so two words give "A" or "B" without a comma; an empty list
    // gives an empty text.
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += "\"" + words[i] + "\"";
  }
  return text;
}

std::string acceptedNumbers(std::initializer_list<int> numbers) {
  std::string text;
  // Counts along because the range loop gives no index to recognise the last number by.
  std::size_t i = 0;
  for (int number : numbers) {
    if (i > 0) text += i + 1 == numbers.size() ? " or " : ", ";
    text += std::to_string(number);
    ++i;
  }
  return text;
}

void refuseOutsideValues(const std::string& where, const std::string& given, const std::string& takes) {
  refuseInput(where, given + " is not one of its values; it takes " + takes);
}

// Only the given word is upper-cased, so the accepted words must be passed in upper case to match.
std::string acceptedWord(const std::string& where, const std::string& given,
                         std::initializer_list<const char*> words) {
  const std::string word = json_fields::upperAscii(given);
  for (const char* accepted : words)
    if (word == accepted) return word;
  refuseInput(where, "\"" + given + "\" is no word this key takes; it takes " + acceptedWords(words));
}

}  // namespace io
