// Material properties of the run: one volume property per material entry of
// "16_Material_Properties" and one surface property per surface number that
// a source, load or contact pair refers to.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Converter.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "input/InputDocument.h"
#include "input/InputReader.h"
#include "input/MaterialConstantPaths.h"
#include "input/InputRefusal.h"
#include "input/JsonConversion.h"
#include "input/JsonFieldReaders.h"
#include "input/SettingsDeclaration.h"

namespace io {

namespace {

const double kVacuumPermittivity = 8.854187817e-12;

// The declared blocks of a material entry.
const char* const kEntries = "16_Material_Properties/16_1_3D_Element_Properties";
const char* const kElastic = "16_Material_Properties/16_1_3D_Element_Properties/ElasticProperty";
const char* const kSigma = "16_Material_Properties/16_1_3D_Element_Properties/ElectricProperty/conductivity";

struct ElasticProps {
  double E = 0.0;
  double nu = 0.0;
  double rho = 0.0;
};

// The first of the keys present in entry, or null; its name in name.
const Json::Value* firstPresent(const Json::Value& entry, std::initializer_list<const char*> keys,
                                const char** name = nullptr) {
  for (const char* key : keys) {
    if (_json_has(entry, key)) {
      if (name != nullptr) *name = key;
      return &entry[key];
    }
  }
  return nullptr;
}

// where names the value in a refusal.
void addSurfaceId(std::set<int>& ids, const Json::Value* value, const std::string& where) {
  if (value == nullptr) return;
  const int id = InputReader::jsonToInt(*value, where.c_str());
  if (id >= 1) ids.insert(id);
}

// The member key of object; at is the object's path.
void addSurfaceIdOf(std::set<int>& ids, const Json::Value& object, const std::string& at, const char* key) {
  if (_json_has(object, key)) addSurfaceId(ids, &object[key], at + "/" + key);
}

std::string indexed(const std::string& list, Json::ArrayIndex i) { return list + "[" + std::to_string(i) + "]"; }

// Surface numbers referred to anywhere in the document, sorted, no repeats.
std::set<int> collectSurfaceIds(const Json::Value& doc) {
  std::set<int> ids;
  const Json::Value& fieldSources = _json_member(doc, "17_Field_Source");
  if (fieldSources.isArray()) {
    for (Json::ArrayIndex i = 0; i < fieldSources.size(); ++i) {
      const Json::Value& entry = fieldSources[i];
      if (!entry.isObject()) continue;
      const std::string at = indexed("17_Field_Source", i) + "/";
      const char* potName = _json_member(entry, "EPOTSUF").isObject() ? "EPOTSUF" : "TPOTSUF";
      addSurfaceIdOf(ids, _json_member(entry, potName), at + potName, "SMAT_ID");
      addSurfaceIdOf(ids, _json_member(entry, "THFLUX"), at + "THFLUX", "SMAT_ID");
      addSurfaceIdOf(ids, _json_member(entry, "TCONV"), at + "TCONV", "SMAT_ID");
    }
  }
  const Json::Value& block13 = _json_member(doc, "13_Boundary_Conditions");
  for (const char* loads : {"STRUCTURAL_SURFACE_TRACTIONS", "STRUCTURAL_SURFACE_PRESSURES"}) {
    const Json::Value& array = _json_member(block13, loads);
    if (!array.isArray()) continue;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i)
      addSurfaceIdOf(ids, array[i], indexed(std::string("13_Boundary_Conditions/") + loads, i), "SMAT_ID");
  }
  const Json::Value& pairs = _json_member(block13, "CONTACT_PAIRS");
  if (pairs.isArray()) {
    for (Json::ArrayIndex i = 0; i < pairs.size(); ++i) {
      const Json::Value& pair = pairs[i];
      if (!pair.isObject()) continue;
      const std::string at = indexed("13_Boundary_Conditions/CONTACT_PAIRS", i) + "/";
      const char* key = nullptr;
      const Json::Value* slave =
          firstPresent(pair, {"SLAVE_SMAT_ID", "SLAVE_SMAT", "SLAVE_SURFACE", "SLAVE_SURFACE_ID"}, &key);
      if (slave != nullptr) addSurfaceId(ids, slave, at + key);
      const Json::Value* master =
          firstPresent(pair, {"MASTER_SMAT_ID", "MASTER_SMAT", "MASTER_SURFACE", "MASTER_SURFACE_ID"}, &key);
      if (master != nullptr) addSurfaceId(ids, master, at + key);
    }
  }
  // The same sources object the source reader takes its surface sources from,
  // so that every surface source finds its property.
  const char* sourcesName = nullptr;
  const Json::Value& sources = sourcesObjectOf(doc, &sourcesName);
  const Json::Value& surfaces = _json_member(sources, "EPOTSUF").isArray()
                                    ? sources["EPOTSUF"]
                                    : _json_member(sources, "TPOTSUF");
  if (surfaces.isArray()) {
    const std::string list = std::string(sourcesName != nullptr ? sourcesName : "") + "/" +
                             (_json_member(sources, "EPOTSUF").isArray() ? "EPOTSUF" : "TPOTSUF");
    for (Json::ArrayIndex i = 0; i < surfaces.size(); ++i) {
      const Json::Value& entry = surfaces[i];
      if (!entry.isObject()) continue;
      const char* key = _json_has(entry, "SMAT") ? "SMAT" : "SMAT_ID";
      addSurfaceId(ids, firstPresent(entry, {key}), list + "[" + std::to_string(i) + "]/" + key);
    }
  }
  return ids;
}

// The thermal conductivity of a material's "ThermalProperty" object (at is
// its path). Its spellings are read in this order, each one given replacing
// the value before it: "CONDUCTIVITY", "K", "k", then "K" and "k" of the
// object "conductivity"; so the last one given in that order is used,
// wherever it stands in the document. Spellings that give different values
// are warned about, naming each and the value used; a plain number under
// "conductivity" (which holds an object) beside another spelling is set
// aside with a warning, and alone it is refused: the material would have no
// conductivity.
using json_fields::warnSpellingsDiffer;

double thermalConductivity(const Json::Value& thermalProperty, const std::string& at, std::string& usedPath) {
  std::vector<std::pair<std::string, double>> given;  // spelling, value
  for (const char* key : {"CONDUCTIVITY", "K", "k"})
    if (thermalProperty.isMember(key))
      given.emplace_back(key, InputReader::jsonToDouble(thermalProperty[key], 0.0, (at + "/" + key).c_str()));
  const Json::Value& inner = _json_member(thermalProperty, "conductivity");
  for (const char* key : {"K", "k"})
    if (_json_has(inner, key)) {
      const std::string spelling = std::string("conductivity/") + key;
      given.emplace_back(spelling, InputReader::jsonToDouble(inner[key], 0.0, (at + "/" + spelling).c_str()));
    }
  if (inner.isNumeric()) {
    const std::string where = at + "/conductivity";
    if (given.empty())
      refuseInput(where, std::string("it is ") + jsonKindOf(inner) + "; it must be an object");
    const std::string shown = Converter::toString(inner.asDouble(), "%.15g");
    utility::warn(where + " " + shown + " is ignored: \"conductivity\" holds an object ({\"K\": ...}); " +
                  given.back().first + " " + Converter::toString(given.back().second, "%.15g") + " is used");
  }
  warnSpellingsDiffer(at, given, "CONDUCTIVITY, K, k, conductivity/K and conductivity/k");
  if (given.empty()) return 0.0;
  usedPath = at + "/" + given.back().first;
  return given.back().second;
}

}  // namespace

void InputReader::readMaterialProperties() {
  conditions.volume_properties.clear();
  conditions.surface_properties.clear();

  std::vector<int> volumeIds;  // in order of appearance, repeats kept
  std::map<int, std::pair<double, double>> electric;  // permittivity, conductivity
  std::map<int, double> thermal;
  std::map<int, std::string> constantPath;  // the member that gave a material's constant
  std::map<int, ElasticProps> elastic;
  std::set<int> surfaceIds;

  if (isInputJsonFile) {
    const Json::Value& entries =
        _json_member(_json_member(inputJson, "16_Material_Properties"), "16_1_3D_Element_Properties");
    std::map<int, Json::ArrayIndex> entryOf;  // MAT_ID -> its entry
    if (entries.isArray()) {
      for (Json::ArrayIndex index = 0; index < entries.size(); ++index) {
        const Json::Value& entry = entries[index];
        const std::string at = "16_Material_Properties/16_1_3D_Element_Properties[" + std::to_string(index) + "]/";
        const auto path = [&at](const std::string& key) { return at + key; };
        // An entry without a number is no material: it is ignored whole,
        // and said so, since its constants reach no element.
        if (!_json_has(entry, "MAT_ID")) {
          utility::warn(at.substr(0, at.size() - 1) + " has no MAT_ID; it is ignored with its whole entry");
          continue;
        }
        const int id = jsonToInt(entry["MAT_ID"], path("MAT_ID").c_str());
        // Material numbers start at 1, their declared least: the entry is
        // ignored whole, and a message about material 1 must not be the
        // first the user hears of it.
        const settings::Key& number = settings::declaredKey(kEntries, "MAT_ID");
        if (belowDeclaredLeast(number, id)) {
          utility::warn(path("MAT_ID") + " " + std::to_string(id) + " is ignored with its whole entry: " +
                        number.leastReason);
          continue;
        }
        // Two entries for one material would leave one of them unused.
        const auto earlier = entryOf.emplace(id, index);
        if (!earlier.second)
          refuseInput(path("MAT_ID"), "MAT_ID " + std::to_string(id) + " is given again; entry " +
                                          std::to_string(earlier.first->second) +
                                          " has it already, and each material has one entry");
        volumeIds.push_back(id);

        double permittivity = 0.0;
        double conductivity = 0.0;
        const Json::Value& electricProperty = _json_member(entry, "ElectricProperty");
        if (electricProperty.isObject()) {
          const Json::Value& eps = _json_member(electricProperty, "permittivity");
          if (_json_has(eps, "EPS") && conditions.ANALYSIS_TYPE != 1)
            constantPath[id] = path("ElectricProperty/permittivity/EPS");
          if (_json_has(eps, "EPS"))
            permittivity =
                jsonToDouble(eps["EPS"], 0.0, path("ElectricProperty/permittivity/EPS").c_str()) * kVacuumPermittivity;
          const Json::Value& sigma = _json_member(electricProperty, "conductivity");
          conductivity = settings::numericDefault(settings::declaredKey(kSigma, "SIGMA"));
          if (_json_has(sigma, "SIGMA"))
            conductivity = jsonToDouble(sigma["SIGMA"], 0.0, path("ElectricProperty/conductivity/SIGMA").c_str());
        }
        electric[id] = {permittivity, conductivity};

        const Json::Value& thermalProperty = _json_member(entry, "ThermalProperty");
        if (thermalProperty.isObject()) {
          std::string used;
          thermal[id] = thermalConductivity(thermalProperty, path("ThermalProperty"), used);
          if (conditions.ANALYSIS_TYPE == 1) constantPath[id] = used;
        }

        const Json::Value& elasticProperty = _json_member(entry, "ElasticProperty");
        if (elasticProperty.isObject()) {
          // nu = 0 is a material of its own, not a default: without "nu" the
          // user's material is not the one solved. E = 0 and rho = 0 are
          // refused where a structural run needs them.
          if (!elasticProperty.isMember("nu"))
            refuseInput(path("ElasticProperty"), "it has no \"nu\", which has no default");
          ElasticProps props;
          const auto optional = [&](const char* key) {
            const double byDefault = settings::numericDefault(settings::declaredKey(kElastic, key));
            return elasticProperty.isMember(key)
                       ? jsonToDouble(elasticProperty[key], byDefault,
                                      path(std::string("ElasticProperty/") + key).c_str())
                       : byDefault;
          };
          props.E = optional("E");
          props.nu = jsonToDouble(elasticProperty["nu"], 0.0, path("ElasticProperty/nu").c_str());
          props.rho = optional("rho");
          elastic[id] = props;
        }
      }
    }
    surfaceIds = collectSurfaceIds(inputJson);
  }

  const bool defaultOnly = volumeIds.empty();
  if (defaultOnly) volumeIds.push_back(1);

  std::vector<fem::MaterialProperty> volumes(volumeIds.size());
  for (size_t i = 0; i < volumeIds.size(); ++i) {
    fem::MaterialProperty& property = volumes[i];
    const int id = volumeIds[i];
    property.id = id;
    property.surfaceProperty = 0;
    const auto k = thermal.find(id);
    const auto e = electric.find(id);
    if (conditions.ANALYSIS_TYPE == 1 && k != thermal.end()) {
      property.hCoefficient = std::make_unique<fem::LinearProperty>(k->second);
      property.cCoefficient = std::make_unique<fem::LinearProperty>(0.0);
      property.propertyKind = 1;
    } else if (e != electric.end()) {
      property.hCoefficient = std::make_unique<fem::LinearProperty>(e->second.first);
      property.cCoefficient = std::make_unique<fem::LinearProperty>(e->second.second);
      property.propertyKind = 0;
    }
    const auto el = elastic.find(id);
    if (el != elastic.end()) {
      property.youngsModulus = el->second.E;
      property.poissonRatio = el->second.nu;
      property.density = el->second.rho;
      property.elasticGiven = true;
    }
  }
  setMaterialConstantPaths(std::move(constantPath), defaultOnly ? 1 : 0);
  conditions.volume_properties = std::move(volumes);
  fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());

  std::vector<fem::MaterialProperty> surfaces(surfaceIds.size());
  size_t i = 0;
  for (const int id : surfaceIds) {
    surfaces[i].id = id;
    surfaces[i].surfaceProperty = 1;
    ++i;
  }
  conditions.surface_properties = std::move(surfaces);
  fem::MaterialProperty::no_surfaceProperties = static_cast<int>(conditions.surface_properties.size());
}

}  // namespace io
