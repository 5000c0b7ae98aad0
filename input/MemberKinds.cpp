#include "input/MemberKinds.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "input/InputRefusal.h"
#include "input/JsonConversion.h"
#include "input/JsonFieldReaders.h"
#include "input/SettingsDeclaration.h"

namespace io {

namespace {

using namespace settings;

constexpr unsigned N = kNumber, I = kInteger, T = kText, B = kSwitch, O = kObject, A = kArray, J = kJsonNumber;

using Members = std::map<std::string, unsigned>;

const Members kTopLevel = {
    {"auto_surface_groups", A},           {"gap_pairing_diagnostics", A}, {"gap_thermal_couplings", A},
    {"surface_thermal_couplings", A},     {"interface_thermal_resistances", A},
};

// Each object the readers read member by member, by the name of the member
// that holds it (array entries by the name of their array), with the kinds
// of its keys. The lists of coordinates (AXIS_POINT, CENTER, OMEGA, ...) are
// judged by their readers, which say how many numbers they need.
std::map<std::string, Members> localTable() {
  return {
      // The blocks declared in input/SettingsDeclaration.cpp join below.
      {"phases", {{"name", T}, {"property_ids", A}, {"current_rms", N}, {"phase_resistance", N}}},
      {"target", {{"property_ids", A}}},
  };
}

// The table with the declared blocks' keys, but those their own readers
// judge.
std::map<std::string, Members> makeByParent() {
  std::map<std::string, Members> table = localTable();
  for (const Block& block : declaredBlocks()) {
    if (block.atItsPaths) continue;
    for (const std::string& parent : block.names()) {
      Members& members = table[parent];
      for (const Key& key : block.keys)
        if (!key.ownChecks)
          for (const std::string& spelling : block.spellings(key)) members[spelling] = key.kinds;
    }
  }
  return table;
}

// The kinds of the keys of each block found by its path
// (settings::blockAtPath).
const Members& membersOf(const Block& block) {
  static const std::map<const Block*, Members> table = [] {
    std::map<const Block*, Members> members;
    for (const Block& b : declaredBlocks())
      if (b.atItsPaths)
        for (const Key& key : b.keys)
          if (!key.ownChecks)
            for (const std::string& spelling : b.spellings(key)) members[&b][spelling] = key.kinds;
    return members;
  }();
  return table.at(&block);
}

const std::map<std::string, Members>& byParent() {
  static const std::map<std::string, Members> table = makeByParent();
  return table;
}

// Objects whose member names are the user's own (ids, section and group
// names), with the kind of every member.
const std::map<std::string, unsigned> kMaps = {
    {"property_to_material", I}, {"PROPERTY_TO_MATERIAL", I}, {"property_to_region", I},
    {"PROPERTY_TO_REGION", I},   {"bulk_sections", T},        {"BULK_SECTIONS", T},
};

std::string wantedOf(unsigned kinds) {
  if ((kinds & kObject) && (kinds & kArray)) return "an object or an array";
  if (kinds & kObject) return "an object";
  if (kinds & kArray) return "an array";
  if (kinds & kSwitch) return "true or false";
  if ((kinds & kText) && (kinds & (kNumber | kInteger | kJsonNumber))) return "a text or a number";
  if (kinds & kText) return "a text";
  return "a number";
}

[[noreturn]] void refuseKind(const Json::Value& value, unsigned kinds, const std::string& where) {
  refuseInput(where, std::string("it is ") + jsonKindOf(value) + "; it must be " + wantedOf(kinds));
}

void check(const Json::Value& value, unsigned kinds, const std::string& where) {
  switch (value.type()) {
    case Json::stringValue:
      if (kinds & kText) return;
      if (kinds & kNumber) {
        _json_to_double(value, 0.0, where);
        return;
      }
      if (kinds & kInteger) {
        _json_to_int(value, 0, where);
        return;
      }
      break;
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      if (kinds & kInteger) {
        _json_to_int(value, 0, where);
        return;
      }
      if (kinds & (kNumber | kSwitch | kJsonNumber)) {
        _json_to_double(value, 0.0, where);
        return;
      }
      break;
    case Json::booleanValue:
      if (kinds & kSwitch) return;
      break;
    case Json::objectValue:
      if (kinds & kObject) return;
      break;
    case Json::arrayValue:
      if (kinds & kArray) return;
      break;
    case Json::nullValue:
      break;
  }
  refuseKind(value, kinds, where);
}

std::string pathOf(const std::string& at, const std::string& name) { return at.empty() ? name : at + "/" + name; }

void walk(const Json::Value& value, const std::string& parent, const std::string& at, bool top) {
  if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
      walk(value[i], parent, at + "[" + std::to_string(i) + "]", false);
    return;
  }
  if (!value.isObject()) return;
  const auto map = kMaps.find(parent);
  if (map != kMaps.end()) {
    for (auto it = value.begin(); it != value.end(); ++it) check(*it, map->second, pathOf(at, it.name()));
    return;
  }
  const auto& table = byParent();
  const auto found = table.find(parent);
  const Block* declared = top ? nullptr : blockAtPath(at);
  const Members* members = top              ? &kTopLevel
                           : declared       ? &membersOf(*declared)
                           : found != table.end() ? &found->second
                                                  : nullptr;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string name = it.name();
    const std::string where = pathOf(at, name);
    if (members != nullptr) {
      const auto kinds = members->find(name);
      // A member its object does not take is warned about and read by no
      // one: what it holds is not judged.
      if (kinds == members->end() && !top) continue;
      if (kinds != members->end()) check(*it, kinds->second, where);
    }
    // The object form of the named surfaces: {name: surface number}.
    if (name == "surface_groups" && it->isObject()) {
      for (auto group = it->begin(); group != it->end(); ++group) check(*group, I, pathOf(where, group.name()));
      continue;
    }
    walk(*it, name, where, false);
  }
}

}  // namespace

void refuseMistypedMembers(const Json::Value& document) { walk(document, "", "", true); }

}  // namespace io
