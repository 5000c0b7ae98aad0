#include "input/ThermalNetworkInputBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Warning.h"
#include "input/InputDocument.h"
#include "input/DeclaredDomains.h"
#include "input/InputRefusal.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonFieldReaders.h"
#include "input/JsonInputErrors.h"
#include "input/SettingsDeclaration.h"

using namespace io::json_fields;
using namespace config;

namespace {

using Spellings = std::vector<std::string>;
using io::settings::Block;
using io::settings::Key;

// The declared block of the network's objects at path.
const Block& declared(const char* path) {
  const Block* block = io::settings::declaredBlock(path);
  if (block == nullptr) throw std::logic_error(std::string("the block ") + path + " is not declared");
  return *block;
}

// The spellings of a declared key, in the order they are read.
Spellings spelt(const char* path, const char* key) {
  return declared(path).spellings(io::settings::declaredKey(path, key));
}

const Key& declaredKey(const char* path, const char* key) { return io::settings::declaredKey(path, key); }

// The spellings joined for a message: "A, B and C".
std::string joined(const Spellings& keys) {
  std::string text;
  for (std::size_t i = 0; i < keys.size(); ++i)
    text += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + keys[i];
  return text;
}

// A required text of the first two spellings (the name and its upper case).
std::string requiredText(const Json::Value& object, const std::string& at, const Spellings& keys) {
  return _json_required_string(object, keys[0].c_str(), keys.size() > 1 ? keys[1].c_str() : nullptr, at);
}

// The first of keys that object has, with its path below at ("at/key"),
// so that a value refused names where it stands.
const Json::Value* firstKeyed(const Json::Value& object, const std::string& at, const Spellings& keys,
                              std::string& where) {
  for (const std::string& key : keys) {
    if (const Json::Value* value = member(object, key.c_str())) {
      where = at + "/" + key;
      return value;
    }
  }
  return nullptr;
}

// Several spellings of one value: the first present one is used. Others
// given with different values draw a warning naming each and the value used.
template <class Read>
double firstNumber(const Json::Value& object, const std::string& at, const Spellings& keys, double fallback,
                   Read read) {
  std::vector<std::pair<std::string, double>> given;
  for (const std::string& key : keys)
    if (const Json::Value* value = member(object, key.c_str())) given.emplace_back(key, read(*value, at + "/" + key));
  if (given.empty()) return fallback;
  // The first is the one used: it goes last for the warning.
  std::rotate(given.begin(), given.begin() + 1, given.end());
  warnSpellingsDiffer(at, given, joined(keys), "the first one given");
  return given.back().second;
}

double firstDouble(const Json::Value& object, const std::string& at, const Spellings& keys, double fallback) {
  return firstNumber(object, at, keys, fallback,
                     [](const Json::Value& value, const std::string& where) { return _json_to_double(value, 0.0, where); });
}

int firstInt(const Json::Value& object, const std::string& at, const Spellings& keys, int fallback) {
  return static_cast<int>(firstNumber(object, at, keys, fallback, [](const Json::Value& value, const std::string& where) {
    return static_cast<double>(_json_to_int(value, 0, where));
  }));
}

// The library's text conversion of the first present spelling. An array or
// object has no text form: the refusal names where it stands.
std::string firstText(const Json::Value& object, const std::string& at, const Spellings& keys,
                      const std::string& fallback) {
  std::string where;
  const Json::Value* value = firstKeyed(object, at, keys, where);
  if (value == nullptr) return fallback;
  if (value->isArray() || value->isObject())
    io::refuseInput(where, std::string("it is ") + io::jsonKindOf(*value) + "; it must be a text");
  return value->asString();
}

// A switch: true or false, or a number (0 is off). Another value, which the
// library would turn into a switch of its own choosing (null as off) or
// refuse in words of its own, is refused naming its path and type.
bool firstBool(const Json::Value& object, const std::string& at, const Spellings& keys, bool fallback) {
  std::string where;
  const Json::Value* value = firstKeyed(object, at, keys, where);
  if (value == nullptr) return fallback;
  if (value->isBool()) return value->asBool();
  if (!value->isNumeric())
    io::refuseInput(where, std::string("it is ") + io::jsonKindOf(*value) + "; it must be true or false");
  return _json_to_double(*value, 0.0, where) != 0.0;
}

template <class Read>
void forEachObject(const Json::Value& array, const std::string& at, Read read) {
  if (!array.isArray() || array.empty()) return;
  for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
    if (array[i].isObject()) read(array[i], at + "[" + std::to_string(i) + "]");
  }
}

constexpr const char* kAutoGroups = "thermal_network/auto_surface_groups";

int declaredInt(const char* path, const char* key) {
  return static_cast<int>(io::settings::defaultNumber(declaredKey(path, key)));
}

// A region's material number, falling back to its material spellings when
// it is missing or 0.
int regionOf(const Json::Value& element, const std::string& at, const char* region, const char* material) {
  const int number = firstInt(element, at, spelt(kAutoGroups, region), declaredInt(kAutoGroups, region));
  if (number != 0) return number;
  return firstInt(element, at, spelt(kAutoGroups, material), declaredInt(kAutoGroups, material));
}

void readFilter(const Json::Value& element, const std::string& at, const char* key, bool& has, double& value) {
  std::string where;
  const Json::Value* given = firstKeyed(element, at, spelt(kAutoGroups, key), where);
  if (given == nullptr) return;
  has = true;
  value = _json_to_double(*given, 0.0, where);
}

// The first spelling that gives a text that is not empty.
std::string firstNonEmptyText(const Json::Value& element, const Spellings& keys) {
  for (const std::string& key : keys) {
    std::string text = _json_string_or_empty(element, key.c_str());
    if (!text.empty()) return text;
  }
  return "";
}

config::AutoSurfaceGroupSpec readAutoSurfaceGroup(const Json::Value& e, const std::string& at) {
  config::AutoSurfaceGroupSpec spec;
  spec.name = requiredText(e, at, spelt(kAutoGroups, "name"));
  spec.type = lowerAscii(requiredText(e, at, spelt(kAutoGroups, "type")));
  spec.region = regionOf(e, at, "region", "material_id");
  spec.region1 = regionOf(e, at, "region1", "material_id1");
  spec.region2 = regionOf(e, at, "region2", "material_id2");
  spec.property_id = firstInt(e, at, spelt(kAutoGroups, "property_id"), declaredInt(kAutoGroups, "property_id"));
  std::string sectionAt;
  if (const Json::Value* section = firstKeyed(e, at, spelt(kAutoGroups, "bulk_section"), sectionAt)) {
    if (section->isString()) {
      spec.bulk_section_name = section->asString();
    } else {
      spec.bulk_section = _json_to_int(*section, -1, sectionAt);
    }
  }
  readFilter(e, at, "radius_min", spec.has_radius_min, spec.radius_min);
  readFilter(e, at, "radius_max", spec.has_radius_max, spec.radius_max);
  readFilter(e, at, "z_min", spec.has_z_min, spec.z_min);
  readFilter(e, at, "z_max", spec.has_z_max, spec.z_max);
  readFilter(e, at, "abs_normal_radial_min", spec.has_abs_normal_radial_min, spec.abs_normal_radial_min);
  readFilter(e, at, "abs_normal_radial_max", spec.has_abs_normal_radial_max, spec.abs_normal_radial_max);
  readFilter(e, at, "abs_normal_z_min", spec.has_abs_normal_z_min, spec.abs_normal_z_min);
  readFilter(e, at, "abs_normal_z_max", spec.has_abs_normal_z_max, spec.abs_normal_z_max);
  readFilter(e, at, "normal_radial_min", spec.has_normal_radial_min, spec.normal_radial_min);
  readFilter(e, at, "normal_radial_max", spec.has_normal_radial_max, spec.normal_radial_max);
  // A filter whose word names no class would match no face: the group would
  // come out empty without a word, so a misspelt word is refused here.
  const Key& faceClass = declaredKey(kAutoGroups, "face_class");
  for (const std::string& key : spelt(kAutoGroups, "face_class")) {
    const std::string text = _json_string_or_empty(e, key.c_str());
    if (text.empty()) continue;
    spec.face_class = lowerAscii(text);
    if (!io::declaredWord(faceClass, spec.face_class))
      io::refuseInput(at + "/" + key, "\"" + text + "\" is no face class; a face class is " +
                                          io::acceptedWords(faceClass.words));
    break;
  }
  spec.base = firstNonEmptyText(e, spelt(kAutoGroups, "base"));
  for (const std::string& key : spelt(kAutoGroups, "exclude_surfaces")) {
    const Json::Value* list = member(e, key.c_str());
    if (list == nullptr || !list->isArray()) continue;
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
      const Json::Value& surface = (*list)[i];
      // Skipped, another kind of entry would leave a surface in the group
      // that the user meant to take out.
      if (!surface.isString())
        io::refuseInput(at + "/" + key + "[" + std::to_string(i) + "]",
                        std::string("it is ") + io::jsonKindOf(surface) + "; it must be a text (a surface's name)");
      spec.exclude_surfaces.push_back(surface.asString());
    }
    break;
  }
  return spec;
}

constexpr const char* kPairings = "thermal_network/gap_pairing_diagnostics";
constexpr const char* kDiagnostic = "thermal_network/gap_pairing_diagnostics/thermal_diagnostic";

double declaredReal(const char* path, const char* key) {
  return io::settings::defaultNumber(declaredKey(path, key));
}

std::string declaredWord(const char* path, const char* key) {
  return io::settings::defaultWord(declaredKey(path, key));
}

bool declaredSwitch(const char* path, const char* key) {
  return io::settings::defaultSwitch(declaredKey(path, key));
}

// A real of a declared block, its default the declared one.
double declaredDouble(const Json::Value& object, const std::string& at, const char* path, const char* key) {
  return firstDouble(object, at, spelt(path, key), declaredReal(path, key));
}

// A word of a declared block in lower case, its default the declared one.
std::string declaredText(const Json::Value& object, const std::string& at, const char* path, const char* key) {
  return lowerAscii(firstText(object, at, spelt(path, key), declaredWord(path, key)));
}

config::GapPairingDiagnosticSpec readGapPairing(const Json::Value& e, const std::string& at) {
  config::GapPairingDiagnosticSpec spec;
  spec.name = requiredText(e, at, spelt(kPairings, "name"));
  spec.source_surface = requiredText(e, at, spelt(kPairings, "source_surface"));
  spec.target_surface = requiredText(e, at, spelt(kPairings, "target_surface"));
  spec.coordinate_system = declaredText(e, at, kPairings, "coordinate_system");
  spec.max_gap_distance = declaredDouble(e, at, kPairings, "max_gap_distance");
  spec.max_theta_distance = declaredDouble(e, at, kPairings, "max_theta_distance");
  spec.max_z_distance = declaredDouble(e, at, kPairings, "max_z_distance");
  // A negative bound was taken as none.
  io::refuseBelowDeclaredLeast(e, at, declared(kPairings));
  spec.require_opposite_normals = firstBool(e, at, spelt(kPairings, "require_opposite_normals"),
                                            declaredSwitch(kPairings, "require_opposite_normals"));
  std::string dotAt;
  if (const Json::Value* dot = firstKeyed(e, at, spelt(kPairings, "normal_dot_max"), dotAt)) {
    spec.has_normal_dot_max = true;
    spec.normal_dot_max = _json_to_double(*dot, 0.0, dotAt);
  }
  std::string dAt;
  const Json::Value* diagnostic = firstKeyed(e, at, spelt(kPairings, "thermal_diagnostic"), dAt);
  if (diagnostic != nullptr && diagnostic->isObject()) {
    const Json::Value& d = *diagnostic;
    config::ThermalDiagnosticSettings& estimate = spec.thermal_diagnostic;
    estimate.enabled = firstBool(d, dAt, spelt(kDiagnostic, "enabled"), declaredSwitch(kDiagnostic, "enabled"));
    estimate.mode = declaredText(d, dAt, kDiagnostic, "mode");
    estimate.h = declaredDouble(d, dAt, kDiagnostic, "h");
    estimate.k = declaredDouble(d, dAt, kDiagnostic, "k");
    estimate.gap_thickness = declaredDouble(d, dAt, kDiagnostic, "gap_thickness");
  }
  return spec;
}

constexpr const char* kRotatingGap = "thermal_network/gap_thermal_couplings/rotating_gap";
constexpr const char* kCorrelation = "thermal_network/gap_thermal_couplings/rotating_gap/correlation";

// The reals of a record, each under the key of its declared block that
// names it.
template <class Record>
void readReals(const Json::Value& object, const std::string& at, const char* path, Record& record,
               std::initializer_list<std::pair<double Record::*, const char*>> reals) {
  for (const auto& [field, key] : reals) record.*field = declaredDouble(object, at, path, key);
}

void readRotatingGap(const Json::Value& r, const std::string& at, config::RotatingGapSettings& gap) {
  using Gap = config::RotatingGapSettings;
  readReals<Gap>(r, at, kRotatingGap, gap,
                 {{&Gap::gap_thickness, "gap_thickness"},
                  {&Gap::rotor_radius, "rotor_radius"},
                  {&Gap::axial_length, "axial_length"},
                  {&Gap::speed_rpm, "speed_rpm"},
                  {&Gap::air_thermal_conductivity, "air_thermal_conductivity"},
                  {&Gap::air_density, "air_density"},
                  {&Gap::air_dynamic_viscosity, "air_dynamic_viscosity"},
                  {&Gap::air_prandtl, "air_prandtl"}});
  std::string cAt;
  const Json::Value* correlation = firstKeyed(r, at, spelt(kRotatingGap, "correlation"), cAt);
  if (correlation == nullptr || !correlation->isObject()) return;
  const Json::Value& c = *correlation;
  config::RotatingGapCorrelation& law = gap.correlation;
  law.type = declaredText(c, cAt, kCorrelation, "type");
  using Law = config::RotatingGapCorrelation;
  readReals<Law>(c, cAt, kCorrelation, law,
                 {{&Law::nu_min, "nu_min"},
                  {&Law::c0, "c0"},
                  {&Law::c1, "c1"},
                  {&Law::re_exponent, "re_exponent"},
                  {&Law::pr_exponent, "pr_exponent"}});
}

config::GapThermalCouplingSpec readGapCoupling(const Json::Value& e, const std::string& at,
                                               const std::string& category) {
  // The surface couplings take the gap couplings' keys.
  const char* path = "thermal_network/gap_thermal_couplings";
  config::GapThermalCouplingSpec spec;
  spec.name = requiredText(e, at, spelt(path, "name"));
  spec.pairing = requiredText(e, at, spelt(path, "pairing"));
  spec.coupling_category = lowerAscii(firstText(e, at, spelt(path, "coupling_category"), category));
  spec.enabled = firstBool(e, at, spelt(path, "enabled"), declaredSwitch(path, "enabled"));
  spec.mode = declaredText(e, at, path, "mode");
  using Gap = config::GapThermalCouplingSpec;
  readReals<Gap>(e, at, path, spec,
                 {{&Gap::h, "h"},
                  {&Gap::k, "k"},
                  {&Gap::nu, "nu"},
                  {&Gap::air_thermal_conductivity, "air_thermal_conductivity"},
                  {&Gap::gap_thickness, "gap_thickness"},
                  {&Gap::area_resistance, "area_resistance"},
                  {&Gap::layer_thermal_conductivity, "layer_thermal_conductivity"},
                  {&Gap::layer_thickness, "layer_thickness"}});
  // No coefficient, conductivity or thickness of a gap is negative: refused
  // where it is written, before the coupling that would use it is built.
  io::refuseBelowDeclaredLeast(e, at, declared(path));
  spec.assembly = declaredText(e, at, path, "assembly");
  // The coupling meets the target surface on the radius through each point
  // of the source surface: no node is matched, so no tolerance applies.
  std::string toleranceAt;
  if (firstKeyed(e, at, spelt(path, "node_match_tolerance"), toleranceAt) != nullptr) {
    spec.node_match_tolerance = firstDouble(e, at, spelt(path, "node_match_tolerance"), spec.node_match_tolerance);
    utility::warn("input member " + at + "/node_match_tolerance is ignored: gap couplings do not match nodes");
  }
  std::string rotatingAt;
  const Json::Value* rotating = firstKeyed(e, at, spelt(path, "rotating_gap"), rotatingAt);
  if (rotating != nullptr && rotating->isObject()) readRotatingGap(*rotating, rotatingAt, spec.rotating_gap);
  return spec;
}

constexpr const char* kInterfaces = "thermal_network/interface_thermal_resistances";
constexpr const char* kSide = "thermal_network/interface_thermal_resistances/side_a";

// The property ids of one side: the side object's list, else the flat key;
// then the same with the upper-case spellings when that gave nothing.
std::vector<int> sideIds(const Json::Value& e, const std::string& at, const char* side, const char* flat) {
  const Spellings objects = spelt(kInterfaces, side);
  const Spellings lists = spelt(kInterfaces, flat);
  const std::string idsKey = spelt(kSide, "property_ids").front();
  std::vector<int> ids;
  for (std::size_t i = 0; i < objects.size() && i < lists.size(); ++i) {
    const Json::Value* object = member(e, objects[i].c_str());
    ids = object != nullptr && object->isObject()
              ? _json_to_int_vector(*object, idsKey.c_str(), at + "/" + objects[i] + "/" + idsKey)
              : _json_to_int_vector(e, lists[i].c_str(), at + "/" + lists[i]);
    if (!ids.empty()) break;
  }
  return ids;
}

config::InterfaceThermalResistanceSpec readInterfaceResistance(const Json::Value& e, const std::string& at) {
  config::InterfaceThermalResistanceSpec spec;
  spec.name = requiredText(e, at, spelt(kInterfaces, "name"));
  spec.enabled = firstBool(e, at, spelt(kInterfaces, "enabled"), declaredSwitch(kInterfaces, "enabled"));
  spec.side_a_property_ids = sideIds(e, at, "side_a", "side_a_property_ids");
  spec.side_b_property_ids = sideIds(e, at, "side_b", "side_b_property_ids");
  if (spec.side_a_property_ids.empty() || spec.side_b_property_ids.empty()) {
    errorJsonReader(
        "interface_thermal_resistances requires side_a.property_ids and side_b.property_ids", e);
  }
  spec.split_side = declaredText(e, at, kInterfaces, "split_side");
  spec.mode = declaredText(e, at, kInterfaces, "mode");
  using Contact = config::InterfaceThermalResistanceSpec;
  readReals<Contact>(e, at, kInterfaces, spec,
                     {{&Contact::h, "h"},
                      {&Contact::area_resistance, "area_resistance"},
                      {&Contact::layer_thermal_conductivity, "layer_thermal_conductivity"},
                      {&Contact::layer_thickness, "layer_thickness"}});
  // No film, resistance, conductivity or thickness of an interface is
  // negative: no layer passes heat against its temperature drop.
  io::refuseBelowDeclaredLeast(e, at, declared(kInterfaces));
  spec.assembly = declaredText(e, at, kInterfaces, "assembly");
  return spec;
}

void readSurfaceGroups(const Json::Value& network, const std::string& networkAt,
                       std::map<std::string, int>& groups) {
  const std::string at = networkAt + "/surface_groups";
  const Json::Value* given = member(network, "surface_groups");
  if (given == nullptr) return;
  if (given->isObject()) {
    for (auto it = given->begin(); it != given->end(); ++it)
      groups[it.name()] = _json_to_int(*it, 0, at + "/" + it.name());
  } else if (given->isArray()) {
    // A name gives one group, as a key of the object form does: given again
    // with another id, one of the two would silently name the other group.
    std::map<std::string, Json::ArrayIndex> entryOf;
    for (Json::ArrayIndex i = 0; i < given->size(); ++i) {
      const Json::Value& element = (*given)[i];
      if (!element.isObject()) continue;
      const std::string entryAt = at + "[" + std::to_string(i) + "]";
      const char* entries = "thermal_network/surface_groups";
      const std::string name = requiredText(element, entryAt, spelt(entries, "name"));
      const int id = firstInt(element, entryAt, spelt(entries, "id"), declaredInt(entries, "id"));
      const auto [earlier, fresh] = entryOf.emplace(name, i);
      if (!fresh && groups[name] != id)
        io::refuseInput(entryAt, "it gives the surface group \"" + name + "\" the id " + std::to_string(id) + ", but " +
                                     at + "[" + std::to_string(earlier->second) + "] gives it the id " +
                                     std::to_string(groups[name]) + "; a name names one group");
      groups[name] = id;
    }
  }
}

// Listed nodes get their ids first, in list order.
void registerListedNodes(const Json::Value& network, const std::string& at, config::NetworkNodeRegistry& nodes) {
  const Json::Value* list = member(network, "nodes");
  if (list == nullptr || !list->isArray()) return;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& element = (*list)[i];
    std::string name;
    if (element.isObject()) {
      name = requiredText(element, at + "/nodes[" + std::to_string(i) + "]", spelt("thermal_network/nodes", "name"));
    } else if (element.isString()) {
      name = element.asString();
    } else if (element.isInt()) {
      name = std::to_string(element.asInt());
    } else if (element.isUInt()) {
      name = std::to_string(element.asUInt());
    }
    if (!name.empty()) nodes.getOrCreateNodeId(name);
  }
}

struct ElementKind {
  const char* type;
  config::NetworkElementType kind;
};

constexpr ElementKind kTwoNodeKinds[] = {{"RTH", RTH}, {"GTH", GTH}, {"CPS", CPS}, {"VPS", VPS},
                                         {"R", R},     {"L", L},     {"C", C}};

constexpr const char* kElements = "thermal_network/elements";

// The element's value: its kind's own key (null for none), else "value";
// the checked reader refuses a value that is no finite number.
double elementValue(const Json::Value& e, const std::string& at, const char* ownKey = nullptr,
                    std::string* givenAt = nullptr) {
  std::string where;
  const Json::Value* own = ownKey != nullptr ? firstKeyed(e, at, spelt(kElements, ownKey), where) : nullptr;
  if (own == nullptr) firstKeyed(e, at, spelt(kElements, "value"), where);
  if (givenAt != nullptr) *givenAt = where;
  return own != nullptr ? _json_to_double(*own, 0.0, where) : _json_required_double(e, at);
}

// A value no element of its kind can take is refused where it is written,
// before the model is built: found later, only the element would be named.
void refuseElementValue(config::NetworkElementType type, double value, const std::string& where) {
  if (type == RTH && !(value > 0.0))
    io::refuseInput(where, numberText(value) + " is not above 0; a thermal resistance (RTH, K/W) is positive");
  if (type == GTH && value < 0.0)
    io::refuseInput(where, numberText(value) + " is below 0; a thermal conductance (GTH, W/K) is not negative");
  if (type == FEMH && value < 0.0)
    io::refuseInput(where, numberText(value) + " is below 0; a film coefficient (FEMH h, W/(m²·K)) is not negative");
}

config::NetworkElement readNetworkElement(const Json::Value& e, const std::string& at, Json::ArrayIndex index,
                                          config::NetworkModel& model) {
  if (!e.isObject()) errorJsonReader("thermal_network elements must be objects.", e);
  const std::string type = upperAscii(requiredText(e, at, spelt(kElements, "type")));
  config::NetworkElement element;
  for (const std::string& key : spelt(kElements, "name"))
    if (element.name.empty()) element.name = _json_string_or_empty(e, key.c_str());
  // Unnamed, it is named by its type and place ("TYPE_n").
  if (element.name.empty()) element.name = type + "_" + std::to_string(index + 1);

  for (const ElementKind& kind : kTwoNodeKinds) {
    if (type != kind.type) continue;
    element.type = kind.kind;
    const std::string node1 = requiredText(e, at, spelt(kElements, "node1"));
    const std::string node2 = requiredText(e, at, spelt(kElements, "node2"));
    element.node1 = model.nodes.getOrCreateNodeId(node1);
    element.node2 = model.nodes.getOrCreateNodeId(node2);
    std::string where;
    element.value = elementValue(e, at, nullptr, &where);
    refuseElementValue(element.type, element.value, where);
    return element;
  }
  if (type == "TEMP" || type == "HEAT") {
    element.type = type == "TEMP" ? TEMP : HEAT;
    element.node1 = model.nodes.getOrCreateNodeId(requiredText(e, at, spelt(kElements, "node")));
    element.value = elementValue(e, at, type == "TEMP" ? "temperature" : "heat");
    return element;
  }
  if (type == "FEMH") {
    element.type = FEMH;
    element.surface = requiredText(e, at, spelt(kElements, "surface"));
    element.node1 = model.nodes.getOrCreateNodeId(requiredText(e, at, spelt(kElements, "node")));
    std::string where;
    element.value = elementValue(e, at, "h", &where);
    refuseElementValue(element.type, element.value, where);
    return element;
  }
  errorJsonReader("unsupported thermal_network element type: " + type, e);
}

void readElements(const Json::Value& network, const std::string& networkAt, config::NetworkModel& model) {
  const Json::Value* elements = member(network, "elements");
  if (elements == nullptr || !elements->isArray()) {
    errorJsonReader("thermal_network requires an elements array.", network);
  }
  std::set<std::string> names;
  for (Json::ArrayIndex i = 0; i < elements->size(); ++i) {
    config::NetworkElement element =
        readNetworkElement((*elements)[i], networkAt + "/elements[" + std::to_string(i) + "]", i, model);
    // Reports, flows and messages name elements: one name, one element.
    if (!names.insert(element.name).second)
      errorJsonReader("thermal_network contains a duplicate element name '" + element.name + "'.", (*elements)[i]);
    model.addElement(std::move(element));
  }
}

// A HEAT on a node that a TEMP holds changes no temperature: the node takes
// the heat and it leaves the network there (the balances count it so). The
// user is told, since a heat source meant to warm something does not.
void warnHeatIntoFixedNodes(const config::NetworkModel& model, const config::ThermalNetworkDofMap& numbering,
                            const std::string& networkAt) {
  for (std::size_t i = 0; i < model.elements.size(); ++i) {
    const config::NetworkElement& e = model.elements[i];
    if (e.type != HEAT || !numbering.isFixedNode(e.node1)) continue;
    char heat[40];
    std::snprintf(heat, sizeof heat, "%.15g", e.value);
    utility::warn(networkAt + "/elements[" + std::to_string(i) + "] (HEAT '" + e.name + "') puts " + heat +
                  " W into node '" + model.nodes.getNodeName(e.node1) +
                  "', whose temperature a TEMP element fixes: the node takes the heat, which leaves the network "
                  "there and changes no temperature");
  }
}

void resetNetworkInput(config::THERMAL_NETWORK_INPUT& input) {
  input.enabled = 0;
  input.network_model.clear();
  input.surface_groups.clear();
  input.auto_surface_groups.clear();
  input.thermal_surface_groups.clear();
  input.gap_pairing_diagnostics.clear();
  input.gap_thermal_couplings.clear();
  input.interface_thermal_resistances.clear();
}

// A request array from the top level, then from the network object.
template <class Read>
void readBothPlaces(const Json::Value& document, const Json::Value& network, const std::string& networkAt,
                    const char* key, Read read) {
  read(_json_member(document, key), key);
  read(_json_member(network, key), networkAt + "/" + key);
}

}  // namespace

std::string _json_required_string(const Json::Value& object, const char* key, const char* key2,
                                  const std::string& at) {
  std::string text = _json_string_or_empty(object, key);
  if (text.empty() && key2 != nullptr) text = _json_string_or_empty(object, key2);
  if (text.empty())
    errorJsonReader(std::string("No required thermal_network key found: ") + key + (at.empty() ? "" : " at " + at),
                    object);
  return text;
}

double _json_required_double(const Json::Value& object, const std::string& at) {
  std::string where;
  const Json::Value* value = firstKeyed(object, at, {"value", "VALUE"}, where);
  if (value == nullptr)
    errorJsonReader("No required thermal_network key found: value" + (at.empty() ? std::string() : " at " + at), object);
  return _json_to_double(*value, 0.0, where);
}

void _readAutoSurfaceGroupsArray(const Json::Value& array, const std::string& at) {
  forEachObject(array, at, [](const Json::Value& e, const std::string& eAt) {
    conditions.thermal_network_input.auto_surface_groups.push_back(readAutoSurfaceGroup(e, eAt));
  });
}

void _readGapPairingDiagnosticsArray(const Json::Value& array, const std::string& at) {
  forEachObject(array, at, [](const Json::Value& e, const std::string& eAt) {
    conditions.thermal_network_input.gap_pairing_diagnostics.push_back(readGapPairing(e, eAt));
  });
}

void _readInterfaceThermalResistancesArray(const Json::Value& array, const std::string& at) {
  forEachObject(array, at, [](const Json::Value& e, const std::string& eAt) {
    conditions.thermal_network_input.interface_thermal_resistances.push_back(
        readInterfaceResistance(e, eAt));
  });
}

void _readGapThermalCouplingsArray(const Json::Value& array, const std::string& at,
                                   const std::string& category) {
  forEachObject(array, at, [&category](const Json::Value& e, const std::string& eAt) {
    conditions.thermal_network_input.gap_thermal_couplings.push_back(readGapCoupling(e, eAt, category));
  });
}

void readJsonThermalNetworkBlock() {
  const Json::Value& document = inputJson;
  config::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
  resetNetworkInput(input);

  // The named surfaces, nodes and elements belong to the network object
  // alone. At the top level nothing would read them, and a gap or port
  // naming a surface listed there would not find it.
  if (document.isObject())
    for (const auto& [key, what] : {std::pair<const char*, const char*>{"surface_groups", "named surfaces"},
                                    {"nodes", "network nodes"},
                                    {"elements", "network elements"}})
      if (document.isMember(key))
        io::refuseInput(key, std::string("it stands at the top level of the document, where nothing reads it; ") +
                                 what + " are read inside the \"thermal_network\" object (or \"14_Thermal_Network\")");

  const char* networkKey = "thermal_network";
  const Json::Value* network = member(document, networkKey);
  if (network == nullptr || !network->isObject()) {
    networkKey = "14_Thermal_Network";
    network = member(document, networkKey);
    if (network == nullptr || !network->isObject()) network = nullptr;
  }

  // The request arrays are read at the top level whether or not the document
  // has a network object: dropped there, a gap or an interface the user wrote
  // would be missing from the model without a word. Without a network object
  // they stand for themselves, as beside an empty one.
  const Json::Value& inside = network != nullptr ? *network : Json::Value::nullSingleton();
  readBothPlaces(document, inside, networkKey, "auto_surface_groups", _readAutoSurfaceGroupsArray);
  readBothPlaces(document, inside, networkKey, "gap_pairing_diagnostics", _readGapPairingDiagnosticsArray);
  readBothPlaces(document, inside, networkKey, "gap_thermal_couplings",
                 [](const Json::Value& a, const std::string& at) { _readGapThermalCouplingsArray(a, at, "gap"); });
  readBothPlaces(document, inside, networkKey, "surface_thermal_couplings",
                 [](const Json::Value& a, const std::string& at) { _readGapThermalCouplingsArray(a, at, "surface"); });
  readBothPlaces(document, inside, networkKey, "interface_thermal_resistances",
                 _readInterfaceThermalResistancesArray);
  if (network == nullptr) {
    input.enabled = (!input.gap_thermal_couplings.empty() || !input.interface_thermal_resistances.empty()) ? 1 : 0;
    return;
  }

  readSurfaceGroups(*network, networkKey, input.surface_groups);
  registerListedNodes(*network, networkKey, input.network_model.nodes);
  readElements(*network, networkKey, input.network_model);

  // The numbering is built only to check the network; the assembly builds its own.
  config::ThermalNetworkDofMap check;
  std::string reason;
  if (!check.build(input.network_model, 0, reason)) {
    errorJsonReader("thermal_network validation failed: " + reason, *network);
  }
  warnHeatIntoFixedNodes(input.network_model, check, networkKey);

  input.enabled = (!input.network_model.elements.empty() || !input.gap_thermal_couplings.empty() ||
                   !input.interface_thermal_resistances.empty())
                      ? 1
                      : 0;
  validJson[networkKey] = *network;
}
