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

// Several spellings of one field: every present one is read in turn, so the
// last one present wins.
inline void assignIntEach(const Json::Value& object, const std::string& at, std::initializer_list<const char*> keys,
                          int& field) {
  for (const char* key : keys) assignInt(object, at, key, field);
}

inline void assignDoubleEach(const Json::Value& object, const std::string& at,
                             std::initializer_list<const char*> keys, double& field) {
  for (const char* key : keys) assignDouble(object, at, key, field);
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

// A count whose use raises it to a least value (a grid of at least so many
// points): the run goes on with that value, and the user is told which key
// was given what and which value is used. `meaning` says what the least
// value stands for.
inline void warnRaisedToLeast(const Json::Value& object, const std::string& at, const char* key, int value,
                              int least, const char* meaning) {
  if (member(object, key) == nullptr || value >= least) return;
  utility::warn(keyPath(at, key) + " is " + std::to_string(value) + ", below " + std::to_string(least) + ": " +
                std::to_string(least) + " is used (" + meaning + ")");
}

}  // namespace json_fields
}  // namespace io
