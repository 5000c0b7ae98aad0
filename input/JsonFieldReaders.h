#pragma once
// Small readers shared by the settings blocks: each reads one member of a
// JSON object into a field through the checked value conversions and leaves
// the field as it is when the member is absent. `at` is the object's path
// from the document root ("13_Boundary_Conditions/STRUCTURAL_MODAL"): a
// refused value is named at + "/" + key, since one key name stands in
// several blocks.
#include <json/json.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/io/Converter.h"
#include "core/io/Warning.h"
#include "input/InputRefusal.h"
#include "input/JsonConversion.h"

namespace io {
namespace json_fields {

inline std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

inline std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The member `key` of an object, or null when `object` is no object or lacks it.
inline const Json::Value* member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return nullptr;
  return object.find(key, key + std::char_traits<char>::length(key));
}

// The first of `keys` that `object` has, or null.
inline const Json::Value* firstMember(const Json::Value& object,
                                      std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (const Json::Value* value = member(object, key)) return value;
  }
  return nullptr;
}

// The path of the member `key` of the object at `at`.
inline std::string keyPath(const std::string& at, const char* key) { return at + "/" + key; }

// The block that holds the structural, vibration and contact settings.
inline constexpr const char* kBoundaryConditions = "13_Boundary_Conditions";

inline void assignInt(const Json::Value& object, const std::string& at, const char* key, int& field) {
  if (const Json::Value* value = member(object, key)) field = _json_to_int(*value, field, keyPath(at, key));
}

inline void assignDouble(const Json::Value& object, const std::string& at, const char* key, double& field) {
  if (const Json::Value* value = member(object, key)) field = _json_to_double(*value, field, keyPath(at, key));
}

// Spellings of one setting given with different values (spelling, value, in
// the order they are read, the last one used): the user is told each and
// the value used, since the document's order does not decide. `order` lists
// every spelling in the order read.
inline std::string spellingsDiffer(const std::string& at, const std::vector<std::pair<std::string, double>>& given,
                                   const std::string& order, const char* rule = "the last one given") {
  if (given.empty()) return "";
  bool differ = false;
  for (const auto& spelling : given) differ = differ || spelling.second != given.back().second;
  if (!differ) return "";
  const auto shown = [](const std::pair<std::string, double>& spelling) {
    return spelling.first + " " + io::Converter::toString(spelling.second, "%.15g");
  };
  std::string list;
  for (std::size_t i = 0; i < given.size(); ++i)
    list += (i == 0 ? "" : i + 1 == given.size() ? " and " : ", ") + shown(given[i]);
  return at + ": " + list + " give one setting different values: " + shown(given.back()) + " is used (of " + order +
         ", " + rule + ")";
}

inline void warnSpellingsDiffer(const std::string& at, const std::vector<std::pair<std::string, double>>& given,
                                const std::string& order, const char* rule = "the last one given") {
  const std::string text = spellingsDiffer(at, given, order, rule);
  if (!text.empty()) utility::warn(text);
}

// The warnings of the settings readers, held until a reader has checked the
// domains of its values: a value refused ends the run with its reason alone.
inline std::vector<std::string>& heldWarnings() {
  static std::vector<std::string> held;
  return held;
}

// Gives the held warnings, in the order held.
inline void giveHeldWarnings() {
  for (const std::string& text : heldWarnings()) utility::warn(text);
  heldWarnings().clear();
}

// The spellings joined for a message: "A, B and C".
inline std::string spellingOrder(std::initializer_list<const char*> keys) {
  std::string text;
  std::size_t i = 0;
  for (const char* key : keys) {
    text += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + std::string(key);
    ++i;
  }
  return text;
}

// Several spellings of one field: every present one is read in turn, in the
// order of `keys`, so the last one present in that order is used, wherever
// it stands in the document; different values draw a warning, held until
// the reader gives the held warnings.
template <class Field>
inline void assignEach(const Json::Value& object, const std::string& at, std::initializer_list<const char*> keys,
                       Field& field, void (*assign)(const Json::Value&, const std::string&, const char*, Field&)) {
  std::vector<std::pair<std::string, double>> given;
  for (const char* key : keys) {
    if (member(object, key) == nullptr) continue;
    assign(object, at, key, field);
    given.emplace_back(key, field);
  }
  const std::string text = spellingsDiffer(at, given, spellingOrder(keys));
  if (!text.empty()) heldWarnings().push_back(text);
}

inline void assignIntEach(const Json::Value& object, const std::string& at, std::initializer_list<const char*> keys,
                          int& field) {
  assignEach(object, at, keys, field, assignInt);
}

inline void assignDoubleEach(const Json::Value& object, const std::string& at,
                             std::initializer_list<const char*> keys, double& field) {
  assignEach(object, at, keys, field, assignDouble);
}

// Only a JSON string is taken, stored as it is.
inline void assignString(const Json::Value& object, const std::string& at, const char* key, std::string& field) {
  const Json::Value* value = member(object, key);
  if (value == nullptr) return;
  // Skipped, another kind of value would leave the name the user meant to change.
  if (!value->isString())
    io::refuseInput(keyPath(at, key), std::string("it is ") + io::jsonKindOf(*value) + "; it must be a text");
  field = io::requireNoNul(keyPath(at, key), value->asString());
}

// True with the upper-cased word when the member is a JSON string; a word
// not among `accepted` would silently keep a setting the user meant to
// change, so the run is refused naming the block, the key and the words.
inline bool choiceWord(const Json::Value& object, const std::string& at, const char* key,
                       std::initializer_list<const char*> accepted, std::string& word) {
  const Json::Value* value = member(object, key);
  if (value == nullptr || !value->isString()) return false;
  word = io::acceptedWord(keyPath(at, key), value->asString(), accepted);
  return true;
}

// Fills the first `count` of `target` when the member is present; it must be
// an array of at least `minimum` numbers (a shorter one or another value,
// skipped, would leave the setting the user meant to change).
inline bool assignReals(const Json::Value& object, const std::string& at, const char* key, std::size_t minimum,
                        double* target, std::size_t count) {
  const Json::Value* value = member(object, key);
  if (value == nullptr) return false;
  const std::string where = keyPath(at, key);
  if (!value->isArray())
    io::refuseInput(where, std::string("it is ") + io::jsonKindOf(*value) + "; it must be an array of " +
                               std::to_string(minimum) + " or more numbers");
  if (value->size() < minimum)
    io::refuseInput(where, "it has " + std::to_string(value->size()) + " numbers; it must have " +
                               std::to_string(minimum) + " or more");
  for (std::size_t i = 0; i < count && i < value->size(); ++i) {
    target[i] = _json_to_double((*value)[static_cast<Json::ArrayIndex>(i)], 0.0,
                                where + "[" + std::to_string(i) + "]");
  }
  return true;
}

// The path of the spelling a field took its value from: the last of `keys`
// that the object has (the readers above read every present one in turn);
// empty when it has none.
inline std::string givenKeyPath(const Json::Value& object, const std::string& at,
                                std::initializer_list<const char*> keys) {
  std::string path;
  for (const char* key : keys)
    if (member(object, key) != nullptr) path = keyPath(at, key);
  return path;
}

inline std::string numberText(double value) { return io::Converter::toString(value, "%.15g"); }

// The domain of a setting whose values beyond a bound have no physical
// meaning (a negative length, frequency or tolerance, a count below one):
// such a value is refused naming the spelling given, since a floor put in
// its place would give the numbers of another model than the one written.
// Only a value the document gives is checked; `meaning` says why the bound
// holds.
inline void refuseNegative(const Json::Value& o, const std::string& at, std::initializer_list<const char*> keys,
                           double value, const char* meaning) {
  const std::string path = givenKeyPath(o, at, keys);
  if (!path.empty() && value < 0.0) io::refuseInput(path, numberText(value) + " is below 0; " + meaning);
}

inline void refuseNotPositive(const Json::Value& o, const std::string& at, std::initializer_list<const char*> keys,
                              double value, const char* meaning) {
  const std::string path = givenKeyPath(o, at, keys);
  if (!path.empty() && !(value > 0.0)) io::refuseInput(path, numberText(value) + " is not above 0; " + meaning);
}

inline void refuseBelowLeast(const Json::Value& o, const std::string& at, const char* key, int value, int least,
                             const char* meaning) {
  if (member(o, key) != nullptr && value < least)
    io::refuseInput(keyPath(at, key),
                    std::to_string(value) + " is below " + std::to_string(least) + "; " + meaning);
}

// An upper bound given below its lower bound leaves nothing between them:
// refused naming both keys.
inline void refuseBoundsCrossed(const Json::Value& o, const std::string& at, const char* lowKey, double low,
                                const char* highKey, double high, const char* meaning) {
  if ((member(o, lowKey) == nullptr && member(o, highKey) == nullptr) || !(high < low)) return;
  io::refuseInput(keyPath(at, highKey), highKey + std::string(" ") + numberText(high) + " is below " + lowKey +
                                            " " + numberText(low) + "; " + meaning);
}

}  // namespace json_fields
}  // namespace io
