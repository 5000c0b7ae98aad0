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

const Members kSourcesObject = {{"EPOTSUF", A}, {"TPOTSUF", A}, {"POTNODE", A},
                                {"TPOTNODE", A}, {"EPOTVOL", A}, {"TPOTVOL", A}};

// Each object the readers read member by member, by the name of the member
// that holds it (array entries by the name of their array), with the kinds
// of its keys. The lists of coordinates (AXIS_POINT, CENTER, OMEGA, ...) are
// judged by their readers, which say how many numbers they need.
std::map<std::string, Members> localTable() {
  return {
      // The blocks declared in input/SettingsDeclaration.cpp join below.
      {"16_Material_Properties", {{"16_1_3D_Element_Properties", A}}},
      {"16_1_3D_Element_Properties",
       {{"MAT_ID", I}, {"ElectricProperty", O}, {"ThermalProperty", O}, {"ElasticProperty", O}}},
      // A plain number under "conductivity" is for the material reader to
      // judge: beside another spelling of the conductivity it is set aside.
      {"ThermalProperty", {{"CONDUCTIVITY", N}, {"K", N}, {"k", N}, {"conductivity", O | J}}},
      {"ElectricProperty", {{"permittivity", O}, {"conductivity", O}}},
      {"ElasticProperty", {{"E", N}, {"nu", N}, {"rho", N}}},
      {"permittivity", {{"EPS", N}}},
      {"conductivity", {{"K", N}, {"k", N}, {"SIGMA", N}}},
      {"17_Field_Source",
       {{"EPOTSUF", O}, {"TPOTSUF", O}, {"POTNODE", O}, {"TPOTNODE", O}, {"EPOTVOL", O}, {"TPOTVOL", O},
        {"THFLUX", O}, {"TCONV", O}}},
      // The surface, nodal and volume sources of "17_Field_Source" and the
      // entries of the sources object's lists of the same names.
      {"TPOTSUF",
       {{"SERIES_ID", I}, {"SMAT_ID", I}, {"POT_OR_CHARGE", I}, {"TIME_ID", I}, {"UNIT_TYPE", I}, {"SERIES", I},
        {"SMAT", I}, {"TYPE", I}, {"UNIT", I}}},
      {"TPOTNODE",
       {{"SERIES_ID", I}, {"SMAT_ID", I}, {"TIME_ID", I}, {"NODAL_DATA", A}, {"SERIES", I}, {"SMAT", I},
        {"DATA", A}, {"NODE_IDS", A}, {"VALUES", A}}},
      {"NODAL_DATA", {{"NODE_ID", I}, {"VALUE", N}}},
      {"TPOTVOL",
       {{"SERIES_ID", I}, {"VMAT_ID", I}, {"MAT_ID", I}, {"TIME_ID", I}, {"UNIT_TYPE", I}, {"DATA", A},
        {"SERIES", I}, {"VMAT", I}, {"MAT", I}, {"UNIT", I}}},
      {"THFLUX", {{"SERIES_ID", I}, {"SMAT_ID", I}, {"TIME_ID", I}}},
      {"TCONV", {{"SERIES_ID", I}, {"SMAT_ID", I}, {"TIME_ID", I}, {"H", N}, {"T_INF", N}}},
      {"13_Electrostatic_Sources", kSourcesObject},
      {"13_Electric_Sources", kSourcesObject},
      {"ElectrostaticSources", kSourcesObject},
      {"PotentialSources", kSourcesObject},
      {"phases", {{"name", T}, {"property_ids", A}, {"current_rms", N}, {"phase_resistance", N}}},
      {"target", {{"property_ids", A}}},
  };
}

// The table with the declared blocks' keys, but those their own readers
// judge.
std::map<std::string, Members> makeByParent() {
  std::map<std::string, Members> table = localTable();
  for (const Block& block : declaredBlocks()) {
    for (const std::string& parent : block.names()) {
      Members& members = table[parent];
      for (const Key& key : block.keys)
        if (!key.ownChecks)
          for (const std::string& spelling : block.spellings(key)) members[spelling] = key.kinds;
    }
  }
  return table;
}

const std::map<std::string, Members>& byParent() {
  static const std::map<std::string, Members> table = makeByParent();
  return table;
}

// The lists of the sources object and the sources of "17_Field_Source" are
// known by one name per kind: the electrostatic and thermal spellings name
// the same keys.
std::string parentOf(const std::string& name) {
  if (name == "EPOTSUF") return "TPOTSUF";
  if (name == "POTNODE") return "TPOTNODE";
  if (name == "EPOTVOL") return "TPOTVOL";
  return name;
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
  const auto found = table.find(parentOf(parent));
  const Members* members = top ? &kTopLevel : found != table.end() ? &found->second : nullptr;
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
