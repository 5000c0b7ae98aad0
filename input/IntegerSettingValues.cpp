#include "input/IntegerSettingValues.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/io/Warning.h"
#include "input/InputRefusal.h"
#include "input/JsonConversion.h"
#include "input/SettingsDeclaration.h"

namespace io {

namespace {

using settings::Outside;

struct Values {
  std::vector<int> values;
  Outside outside = Outside::kRefused;
  int used = 0;
  const char* meaning = "";
  bool words = false;  // a text is a word the key's reader judges, not a number
};

using Table = std::map<std::pair<std::string, std::string>, Values>;

// Each object's path as the document gives it, with list positions as "[]".
Table makeTable() {
  Table table;
  // The declared blocks' codes and switches, but those their own readers
  // judge.
  for (const settings::Block& block : settings::declaredBlocks())
    for (const settings::Key& key : block.keys)
      if (!key.values.empty() && !key.ownChecks)
        table[{block.path + (block.entries ? "[]" : ""), key.name}] = {
            key.values, key.outside, key.used, key.outsideMeaning.c_str(), (key.kinds & settings::kText) != 0};
  // POT_OR_CHARGE is no switch: 1 holds the surface, and every other number
  // gives a flux, as documented, so it takes every number as written.
  return table;
}

const Table& table() {
  static const Table values = makeTable();
  return values;
}

std::string joined(const std::vector<int>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i)
    text += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + std::to_string(values[i]);
  return text;
}

int usedFor(const Values& v, int value) {
  switch (v.outside) {
    case Outside::kOn: return value != 0 ? 1 : 0;
    case Outside::kClamped: return value < v.values.front() ? v.values.front() : v.values.back();
    default: return v.used;
  }
}

struct Walk {
  std::vector<std::string> warnings;

  void member(const Json::Value& value, const std::string& pattern, const std::string& where, const char* key) {
    const auto found = table().find({pattern, key});
    if (found == table().end()) return;
    const Values& v = found->second;
    if (!value.isNumeric() && !value.isString()) return;  // its kind is judged elsewhere
    if (value.isString() && v.words) return;
    const int number = _json_to_int(value, 0, where);
    for (int taken : v.values)
      if (number == taken) return;
    if (v.outside == Outside::kRefused) refuseOutsideValues(where, std::to_string(number), joined(v.values));
    warnings.push_back(where + " is " + std::to_string(number) + ", not " + joined(v.values) + ": " +
                       std::to_string(usedFor(v, number)) + " is used (" + v.meaning + ")");
  }

  void walk(const Json::Value& value, const std::string& pattern, const std::string& where) {
    if (value.isArray()) {
      for (Json::ArrayIndex i = 0; i < value.size(); ++i)
        walk(value[i], pattern + "[]", where + "[" + std::to_string(i) + "]");
      return;
    }
    if (!value.isObject()) return;
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string name = it.name();
      const std::string memberPattern = pattern.empty() ? name : pattern + "/" + name;
      const std::string memberWhere = where.empty() ? name : where + "/" + name;
      member(*it, pattern, memberWhere, name.c_str());
      walk(*it, memberPattern, memberWhere);
    }
  }
};

}  // namespace

void checkIntegerSettingValues(const Json::Value& document) {
  Walk walk;
  walk.walk(document, "", "");
  for (const std::string& text : walk.warnings) utility::warn(text);
}

}  // namespace io
