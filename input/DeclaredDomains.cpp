/*
 * Applies the bounds, words and required marks that a settings::Key declares to values from the
 * input. A value below its least is refused, while one below its floor is raised or merely warned
 * of, depending on the floor's kind.
 */
#include "input/DeclaredDomains.h"

#include <algorithm>

#include "input/JsonFieldReaders.h"

namespace io {

void refuseBelowDeclaredLeast(const Json::Value& object, const std::string& at, const settings::Block& block) {
  using namespace json_fields;
  for (const settings::Key& key : block.keys) {
    if (key.least == settings::Least::kAny) continue;
    // The first spelling given is the one read, and the one named.
    const Json::Value* value = nullptr;
    std::string spelling;
    // Spellings are tried in order and the search stops at the first one present, so a value under
    // a later spelling is not judged.
    for (const std::string& each : block.spellings(key)) {
      value = member(object, each.c_str());
      spelling = each;
      if (value != nullptr) break;
    }
    if (value == nullptr) continue;
    const char* name = spelling.c_str();
    const std::string path = keyPath(at, name);
    switch (key.least) {
      case settings::Least::kZero:
        refuseNegative(object, at, {name}, _json_to_double(*value, 0.0, path), key.leastReason.c_str());
        break;
      case settings::Least::kAboveZero:
        refuseNotPositive(object, at, {name}, _json_to_double(*value, 0.0, path), key.leastReason.c_str());
        break;
      case settings::Least::kOne:
        refuseBelowLeast(object, at, name, _json_to_int(*value, 0, path), 1, key.leastReason.c_str());
        break;
      case settings::Least::kAny:
        break;
    }
  }
}

bool belowDeclaredLeast(const settings::Key& key, double value) {
  switch (key.least) {
    case settings::Least::kZero:
      return value < 0.0;
    case settings::Least::kAboveZero:
      // Written as a negation so that NaN counts as below; the plain comparisons of the other
      // cases let NaN through.
      return !(value > 0.0);
    case settings::Least::kOne:
      return value < 1.0;
    case settings::Least::kAny:
      break;
  }
  return false;
}

// With a raised floor of 4, 2 becomes 4 and 7 stays 7.
int raisedToDeclaredFloor(const settings::Key& key, int value) {
  return key.floor == settings::Floor::kRaised && value < key.floorValue ? key.floorValue : value;
}

// True for each kind of floor but kNone, including those that raisedToDeclaredFloor leaves alone.
bool belowDeclaredFloor(const settings::Key& key, int value) {
  return key.floor != settings::Floor::kNone && value < key.floorValue;
}

void warnBelowDeclaredFloor(const Json::Value& object, const std::string& at, const settings::Key& key, int value) {
  // An absent key stays silent even if the value passed in, such as a default, is low.
  if (json_fields::member(object, key.name.c_str()) == nullptr || !belowDeclaredFloor(key, value)) return;
  const std::string used = key.floor == settings::Floor::kRaised ? std::to_string(key.floorValue) : "no bound";
  utility::warn(json_fields::keyPath(at, key.name.c_str()) + " is " + std::to_string(value) + ", below " +
                std::to_string(key.floorValue) + ": " + used + " is used (" + key.floorMeaning + ")");
}

// The match is on the exact default text, so rewording it in a declaration makes the key optional.
bool declaredRequired(const settings::Key& key) { return key.byDefault == "\u2014 (required)"; }

std::vector<std::vector<std::string>> declaredRequiredKeys(const settings::Block& block) {
  std::vector<std::vector<std::string>> required;
  for (const settings::Key& key : block.keys) {
    // A key that stands in for another gets no group of its own: with A required and B declared
    // instead of A, the result is {{A, B}}.
    if (!declaredRequired(key) || !key.insteadOf.empty()) continue;
    required.push_back({key.name});
    for (const settings::Key& other : block.keys)
      if (other.insteadOf == key.name) required.back().push_back(other.name);
  }
  return required;
}

// Only the given text is lowered, so declared words must be lower case to match: "Off" finds
// "off".
bool declaredWord(const settings::Key& key, const std::string& text) {
  if (key.words.empty()) return true;
  const std::string lower = json_fields::lowerAscii(text);
  return declaredWordAsGiven(key, lower);
}

bool declaredWordAsGiven(const settings::Key& key, const std::string& text) {
  if (key.words.empty()) return true;
  return std::find(key.words.begin(), key.words.end(), text) != key.words.end();
}

}  // namespace io
