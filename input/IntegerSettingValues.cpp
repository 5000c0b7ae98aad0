#include "input/IntegerSettingValues.h"

#include <initializer_list>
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

Values onOff() { return {{0, 1}, Outside::kOn, 1, "on: any value but 0 switches it on", false}; }

using Table = std::map<std::pair<std::string, std::string>, Values>;

// Each object's path as the document gives it, with list positions as "[]".
Table makeTable() {
  Table table;
  const auto add = [&table](const std::string& at, std::initializer_list<const char*> keys, const Values& values) {
    for (const char* key : keys) table[{at, key}] = values;
  };
  // The declared blocks' codes and switches, but those their own readers
  // judge.
  for (const settings::Block& block : settings::declaredBlocks())
    for (const settings::Key& key : block.keys)
      if (!key.values.empty() && !key.ownChecks)
        table[{block.path, key.name}] = {key.values, key.outside, key.used, key.outsideMeaning.c_str(), false};
  const std::string bc = "13_Boundary_Conditions";
  add(bc + "/STRUCTURAL_DISPLACEMENT_BC[]", {"FIX_UX", "FIX_UY", "FIX_UZ"}, onOff());
  add(bc + "/STRUCTURAL_RADIAL_SUPPORT_BC",
      {"ENABLED", "AUTO_DETECT", "EXCLUDE_CYCLIC_SECTOR_NODES", "EXCLUDE_PERIODIC_NODES", "FIX_RADIAL",
       "FIX_TANGENTIAL", "FIX_THETA", "FIX_UT", "FIX_UZ"},
      onOff());
  add(bc + "/STRUCTURAL_RADIAL_SUPPORT_BC", {"SIDE"},
      {{0, 1}, Outside::kAsValue, 1, "the outer side: any value but 0 is the outer side", true});
  add(bc + "/CENTRIFUGAL_LOAD", {"ENABLED"}, onOff());
  add(bc + "/STRUCTURAL_2D", {"ENABLED", "PLANE_STRESS"}, onOff());
  add(bc + "/STRUCTURAL_MODAL", {"ENABLED", "MASS_NORMALIZE", "REMOVE_RIGID_BODY_MODES", "MASS_MATRIX_LUMPED"},
      onOff());
  add(bc + "/STRUCTURAL_MODAL", {"SOLVER"},
      {{0, 1, 2}, Outside::kAsValue, 1, "the sparse solver in shift-invert mode: any other number runs it", true});
  add(bc + "/TOOTH_FORCE_MAPPING", {"ENABLED"}, onOff());
  add(bc + "/MOTOR_NVH_NODAL_FORCE",
      {"ENABLED", "FORCE_MAPPING_ONLY", "TIME_FFT", "TIME_FFT_ENABLED", "FFT_REMOVE_DC", "FFT_ONE_SIDED",
       "FORCE_CIRCUMFERENTIAL_ORDER", "FORCE_ORDER_ENABLED", "FORCE_ORDER_EXPAND_TO_FULL_CIRCLE",
       "FORCE_ORDER_WRITE_GRID"},
      onOff());
  add(bc + "/MOTOR_NVH_OUTER_VELOCITY", {"ENABLED", "FULL_CIRCLE"}, onOff());
  add(bc + "/MOTOR_NVH_CIRCUMFERENTIAL_FFT",
      {"ENABLED", "USE_VELOCITY", "EXPAND_TO_FULL_CIRCLE", "FULL_CIRCLE", "WRITE_EXPANDED_OUTER_VELOCITY"}, onOff());
  add(bc + "/CONTACT_PAIRS[]", {"USE_DEFORMED_CONFIGURATION"}, onOff());
  add("bdf_import", {"qvol_enabled", "QVOL_ENABLED"}, onOff());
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
