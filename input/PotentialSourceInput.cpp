// Potential sources from the JSON input document: the array
// "17_Field_Source" and the sources object, with amplitudes from the time
// functions of "18_Time_Function".
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "input/DeclaredDomains.h"
#include "input/InputDocument.h"
#include "input/InputReader.h"
#include "input/InputRefusal.h"
#include "input/JsonConversion.h"
#include "input/SettingsDeclaration.h"
#include "input/SurfaceConditionOverlaps.h"

namespace io {

namespace {

using fem::PotentialSource;
using Sources = std::vector<std::unique_ptr<PotentialSource>>;

const Json::Value kNullValue;

// The member key of object (at is the object's path) through the checked
// readers; the fallback when it is absent.
int intOf(const Json::Value& object, const std::string& at, const char* key, int fallback) {
  return _json_has(object, key) ? _json_to_int(object[key], fallback, at + "/" + key) : fallback;
}
double doubleOf(const Json::Value& object, const std::string& at, const char* key, double fallback) {
  return _json_has(object, key) ? _json_to_double(object[key], fallback, at + "/" + key) : fallback;
}

// The first of the two keys present in object, read as intOf does.
int intOfEither(const Json::Value& object, const std::string& at, const char* first, const char* second,
                int fallback) {
  return intOf(object, at, _json_has(object, first) ? first : second, fallback);
}

std::string indexed(const std::string& list, Json::ArrayIndex i) { return list + "[" + std::to_string(i) + "]"; }

// The default of a source's key, as its declared block gives it.
int byDefault(const char* block, const char* key) {
  return static_cast<int>(settings::numericDefault(settings::declaredKey(block, key)));
}

// The member first when it has the wanted JSON type, else second when it
// has; the name of the one taken in name.
const Json::Value& firstObject(const Json::Value& object, const char* first, const char* second,
                               const char** name = nullptr) {
  const Json::Value& a = _json_member(object, first);
  if (name != nullptr) *name = a.isObject() ? first : second;
  return a.isObject() ? a : _json_member(object, second);
}
const Json::Value& firstArray(const Json::Value& object, const char* first, const char* second,
                              const char** name = nullptr) {
  const Json::Value& a = _json_member(object, first);
  if (name != nullptr) *name = a.isArray() ? first : second;
  return a.isArray() ? a : _json_member(object, second);
}

// The first entry of "18_Time_Function" for timeId, or null; its path in at.
const Json::Value* timeFunctionEntry(int timeId, std::string* at = nullptr) {
  const Json::Value& table = _json_member(inputJson, "18_Time_Function");
  if (timeId <= 0 || !table.isArray()) return nullptr;
  for (Json::ArrayIndex i = 0; i < table.size(); ++i) {
    const Json::Value& entry = table[i];
    const std::string path = indexed("18_Time_Function", i);
    if (entry.isObject() && intOf(entry, path, "TIME_ID", 0) == timeId) {
      if (at != nullptr) *at = path;
      return &entry;
    }
  }
  return nullptr;
}

// The value of a source that takes it from time function timeId. An id that
// names no function would put the source at 0 unnoticed: the run is refused
// naming the source (as "THFLUX source 2 (SMAT_ID 5)") and the id.
double timedValue(const char* source, int series, const char* property, int propertyNumber, int timeId) {
  if (timeId > 0 && timeFunctionEntry(timeId) == nullptr) {
    const bool noTable = !_json_member(inputJson, "18_Time_Function").isArray();
    utility::refuse(utility::Error::INPUT_ERROR,
                    "ERROR: " + std::string(source) + " source " + std::to_string(series) + " (" + property + " " +
                        std::to_string(propertyNumber) + ") has TIME_ID " + std::to_string(timeId) + ", but " +
                        (noTable ? std::string("the document has no 18_Time_Function array")
                                 : "18_Time_Function has no entry with TIME_ID " + std::to_string(timeId)));
  }
  return _resolve_time_function_value(timeId);
}

// A member the reader needs and that has no default: an absent one would be
// read as 0 (a film of 0, an ambient of 0 K, an amplitude of 0), so the run
// is refused naming the object and the member. One of several spellings is
// enough.
void requireMember(const Json::Value& object, const std::string& where, const std::vector<std::string>& spellings) {
  for (const std::string& key : spellings)
    if (_json_has(object, key.c_str())) return;
  refuseInput(where, "it has no " + acceptedWords(spellings) + ", which has no default");
}

// Every member its declared block gives no default, in declared order.
void requireDeclared(const Json::Value& object, const std::string& where, const char* block) {
  for (const std::vector<std::string>& spellings : declaredRequiredKeys(*settings::declaredBlock(block)))
    requireMember(object, where, spellings);
}

// Every entry of "18_Time_Function" has its own TIME_ID and a C0: a repeated
// id would leave all but the first entry unused, a missing C0 would read as 0.
void checkTimeFunctions() {
  const Json::Value& table = _json_member(inputJson, "18_Time_Function");
  if (!table.isArray()) return;
  const settings::Block& declared = *settings::declaredBlock("18_Time_Function");
  std::map<int, Json::ArrayIndex> entryOf;
  for (Json::ArrayIndex i = 0; i < table.size(); ++i) {
    const std::string where = "18_Time_Function[" + std::to_string(i) + "]";
    const Json::Value& entry = table[i];
    requireDeclared(entry, where, "18_Time_Function");
    const int id = InputReader::jsonToInt(entry["TIME_ID"], (where + "/TIME_ID").c_str());
    if (belowDeclaredLeast(*declared.key("TIME_ID"), id))
      refuseInput(where + "/TIME_ID", "TIME_ID " + std::to_string(id) + " is not above 0");
    const auto earlier = entryOf.emplace(id, i);
    if (!earlier.second)
      refuseInput(where + "/TIME_ID", "TIME_ID " + std::to_string(id) + " is given again; entry " +
                                          std::to_string(earlier.first->second) +
                                          " has it already, and each time function has one entry");
    InputReader::jsonToDouble(entry["C0"], 0.0, (where + "/C0").c_str());
  }
}

// Every text among the numbers of a source object parses whole; a refusal
// names its path (all members of a source are numbers).
void checkNumberTexts(const Json::Value& object, const std::string& where) {
  if (!object.isObject()) return;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it->isString()) _json_to_double(*it, 0.0, where + "/" + it.name());
    if (it->isArray())
      for (Json::ArrayIndex i = 0; i < it->size(); ++i)
        checkNumberTexts((*it)[i], where + "/" + it.name() + "[" + std::to_string(i) + "]");
  }
}

// Of the two spellings of a source (the electrostatic one first) the reader
// takes the first given as an object or list; the other, given beside it,
// would act nowhere unnoticed. at ends with a slash.
void warnSpellingsSetAside(const Json::Value& object, const std::string& at, bool lists) {
  const std::pair<const char*, const char*> spellings[] = {
      {"EPOTSUF", "TPOTSUF"}, {"POTNODE", "TPOTNODE"}, {"EPOTVOL", "TPOTVOL"}};
  const auto given = [&](const char* name) {
    const Json::Value& value = _json_member(object, name);
    return lists ? value.isArray() : value.isObject();
  };
  for (const auto& [first, second] : spellings)
    if (given(first) && given(second))
      utility::warn(at + second + " is ignored: " + at + first + " is read in its place (a source is read from " +
                    first + " when it is given, else from " + second + ")");
}

// The members of a "17_Field_Source" entry that have no default.
void checkFieldSourceEntry(const Json::Value& entry, Json::ArrayIndex index) {
  const std::string at = "17_Field_Source[" + std::to_string(index) + "]/";
  for (auto it = entry.begin(); it != entry.end(); ++it) checkNumberTexts(*it, at + it.name());
  warnSpellingsSetAside(entry, at, false);
  // Each source object with the declared block of its keys.
  const std::pair<const char*, const char*> objects[] = {
      {"TPOTSUF", "17_Field_Source/TPOTSUF"}, {"EPOTSUF", "17_Field_Source/TPOTSUF"},
      {"THFLUX", "17_Field_Source/THFLUX"},   {"TPOTVOL", "17_Field_Source/TPOTVOL"},
      {"EPOTVOL", "17_Field_Source/TPOTVOL"}, {"TCONV", "17_Field_Source/TCONV"}};
  for (const auto& [name, block] : objects) {
    const Json::Value& source = _json_member(entry, name);
    if (source.isObject()) requireDeclared(source, at + name, block);
  }
  for (const char* name : {"TPOTNODE", "POTNODE"}) {
    const Json::Value& data = _json_member(_json_member(entry, name), "NODAL_DATA");
    if (!data.isArray()) continue;
    for (Json::ArrayIndex i = 0; i < data.size(); ++i)
      requireDeclared(data[i], at + name + "/NODAL_DATA[" + std::to_string(i) + "]",
                      "17_Field_Source/TPOTNODE/NODAL_DATA");
  }
}

// The sources object's entries, like those of "17_Field_Source": every
// number text parses whole, and the members with no default are given.
void checkSourcesObject(const Json::Value& sources, const std::string& name) {
  checkNumberTexts(sources, name);
  warnSpellingsSetAside(sources, name + "/", true);
  for (const char* kind : {"EPOTSUF", "TPOTSUF", "EPOTVOL", "TPOTVOL", "POTNODE", "TPOTNODE"}) {
    const Json::Value& list = _json_member(sources, kind);
    if (!list.isArray()) continue;
    const std::string word(kind);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      const std::string where = name + "/" + word + "[" + std::to_string(i) + "]";
      const Json::Value& entry = list[i];
      if (word.find("SUF") != std::string::npos) {
        requireDeclared(entry, where, "PotentialSources/TPOTSUF");
      } else if (word.find("VOL") != std::string::npos) {
        requireDeclared(entry, where, "PotentialSources/TPOTVOL");
      } else if (_json_member(entry, "DATA").isArray()) {
        const Json::Value& data = entry["DATA"];
        for (Json::ArrayIndex j = 0; j < data.size(); ++j)
          requireDeclared(data[j], where + "/DATA[" + std::to_string(j) + "]", "PotentialSources/TPOTNODE/DATA");
      } else if (_json_member(entry, "NODE_IDS").isArray()) {
        // Each listed node takes the value at its place: a shorter list
        // would leave the last nodes at 0.
        const Json::Value& values = _json_member(entry, "VALUES");
        if (!values.isArray() || values.size() != entry["NODE_IDS"].size())
          refuseInput(where, "VALUES must be an array with one value per entry of NODE_IDS (" +
                                 std::to_string(entry["NODE_IDS"].size()) + ")");
      }
    }
  }
}

std::unique_ptr<PotentialSource> makeSource(int series, PotentialSource::SOURCE_TYPE type) {
  auto source = std::make_unique<PotentialSource>(series, type);
  source->seriesId = series;
  return source;
}

// A volume source's entry count; its node slots stay empty (node 0, 0.0).
void setEntryCount(PotentialSource& source, int count) {
  source.nodeIds.assign(count > 0 ? count : 0, 0);
  source.values.assign(count > 0 ? count : 0, 0.0);
}

// Names of the keys, which differ between the two JSON places.
struct SurfaceKeys {
  const char* block;  // the declared block
  const char* series;
  const char* property;
  const char* potOrCharge;
  const char* potOrChargeAlt;  // null when there is no second spelling
  const char* unit;
};

// at is the entry's path in the document.
void addSurfaceSource(Sources& out, const char* word, const Json::Value& entry, const std::string& at, int position,
                      const SurfaceKeys& keys) {
  const int series = intOf(entry, at, keys.series, position);
  const int property = intOf(entry, at, keys.property, 0);
  const int potOrCharge = keys.potOrChargeAlt != nullptr
                              ? intOfEither(entry, at, keys.potOrCharge, keys.potOrChargeAlt,
                                            byDefault(keys.block, keys.potOrCharge))
                              : intOf(entry, at, keys.potOrCharge, byDefault(keys.block, keys.potOrCharge));
  const int timeId = intOf(entry, at, "TIME_ID", 0);
  const int unit = intOf(entry, at, keys.unit, byDefault(keys.block, keys.unit));
  auto source = makeSource(series, PotentialSource::surfaceSourceType(potOrCharge, conditions.ANALYSIS_TYPE == 1));
  source->propertyNumber = property;
  source->timeId = timeId;
  source->unitType = unit;
  source->value = timedValue(word, series, keys.property, property, timeId);
  source->place = at;
  out.push_back(std::move(source));
}

// at: the entry's path; list: the key of its node list there.
void addNodalSource(Sources& out, const std::string& at, const char* list, int series, int property, int timeId,
                    std::vector<int> nodes, std::vector<double> values) {
  if (nodes.empty()) return;
  auto source = makeSource(series, PotentialSource::NODAL_POTENTIAL);
  source->place = at;
  source->entryList = list;
  source->propertyNumber = property;
  source->timeId = timeId;
  source->unitType = 0;
  source->nodeIds = std::move(nodes);
  source->values = std::move(values);
  out.push_back(std::move(source));
}

// word and propertyKey name the source in a refusal.
void addVolumeSource(Sources& out, const char* word, const char* propertyKey, int series, int property, int timeId,
                     int unit, const Json::Value& data) {
  auto source = makeSource(series, PotentialSource::VOLUME_SOURCE);
  source->propertyNumber = property;
  source->timeId = timeId;
  source->unitType = unit == 0 ? 1 : unit;
  source->value = timedValue(word, series, propertyKey, property, timeId);
  setEntryCount(*source, data.isArray() ? static_cast<int>(data.size()) : 0);
  out.push_back(std::move(source));
}

// One entry of "17_Field_Source" (at is its path): up to five sources, in
// this order.
void readFieldSourceEntry(Sources& out, const Json::Value& entry, const std::string& at, int position) {
  const char* word = nullptr;
  const Json::Value& surface = firstObject(entry, "EPOTSUF", "TPOTSUF", &word);
  if (surface.isObject()) {
    addSurfaceSource(out, word, surface, at + "/" + word, position,
                     {"17_Field_Source/TPOTSUF", "SERIES_ID", "SMAT_ID", "POT_OR_CHARGE", nullptr, "UNIT_TYPE"});
  }
  const Json::Value& nodal = firstObject(entry, "POTNODE", "TPOTNODE", &word);
  if (nodal.isObject()) {
    const std::string in = at + "/" + word;
    const Json::Value& data = _json_member(nodal, "NODAL_DATA");
    if (data.isArray() && data.size() > 0) {
      std::vector<int> nodes;
      std::vector<double> values;
      for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        const std::string node = indexed(in + "/NODAL_DATA", i);
        nodes.push_back(intOf(data[i], node, "NODE_ID", 0));
        values.push_back(doubleOf(data[i], node, "VALUE", 0.0));
      }
      const char* block = "17_Field_Source/TPOTNODE";
      addNodalSource(out, in, "NODAL_DATA", intOf(nodal, in, "SERIES_ID", position),
                     intOf(nodal, in, "SMAT_ID", byDefault(block, "SMAT_ID")),
                     intOf(nodal, in, "TIME_ID", byDefault(block, "TIME_ID")), std::move(nodes), std::move(values));
    }
  }
  const Json::Value& volume = firstObject(entry, "EPOTVOL", "TPOTVOL", &word);
  if (volume.isObject()) {
    const std::string in = at + "/" + word;
    addVolumeSource(out, word, _json_has(volume, "VMAT_ID") ? "VMAT_ID" : "MAT_ID",
                    intOf(volume, in, "SERIES_ID", position), intOfEither(volume, in, "VMAT_ID", "MAT_ID", 0),
                    intOf(volume, in, "TIME_ID", 0),
                    intOf(volume, in, "UNIT_TYPE", byDefault("17_Field_Source/TPOTVOL", "UNIT_TYPE")),
                    _json_member(volume, "DATA"));
  }
  const Json::Value& flux = _json_member(entry, "THFLUX");
  if (flux.isObject()) {
    const std::string in = at + "/THFLUX";
    const int timeId = intOf(flux, in, "TIME_ID", 0);
    const int series = intOf(flux, in, "SERIES_ID", position);
    auto source = makeSource(series, PotentialSource::HEAT_FLUX);
    source->propertyNumber = intOf(flux, in, "SMAT_ID", 0);
    source->timeId = timeId;
    source->unitType = 0;
    source->value = timedValue("THFLUX", series, "SMAT_ID", source->propertyNumber, timeId);
    source->place = in;
    out.push_back(std::move(source));
  }
  const Json::Value& convection = _json_member(entry, "TCONV");
  if (convection.isObject()) {
    const std::string in = at + "/TCONV";
    auto source = makeSource(intOf(convection, in, "SERIES_ID", position), PotentialSource::CONVECTION);
    source->propertyNumber = intOf(convection, in, "SMAT_ID", 0);
    source->timeId = intOf(convection, in, "TIME_ID", byDefault("17_Field_Source/TCONV", "TIME_ID"));
    source->unitType = 0;
    source->value = doubleOf(convection, in, "H", 0.0);
    source->secondValue = doubleOf(convection, in, "T_INF", 0.0);
    source->place = in;
    out.push_back(std::move(source));
  }
}

// The sources object, whose name in the document is name.
void readSourcesObject(Sources& out, const Json::Value& sources, const std::string& name) {
  const char* word = nullptr;
  const Json::Value& surfaces = firstArray(sources, "EPOTSUF", "TPOTSUF", &word);
  if (surfaces.isArray()) {
    for (Json::ArrayIndex i = 0; i < surfaces.size(); ++i) {
      addSurfaceSource(out, word, surfaces[i], indexed(name + "/" + word, i), static_cast<int>(i) + 1,
                       {"PotentialSources/TPOTSUF", "SERIES", "SMAT", "POT_OR_CHARGE", "TYPE", "UNIT"});
    }
  }
  const Json::Value& nodals = firstArray(sources, "POTNODE", "TPOTNODE", &word);
  if (nodals.isArray()) {
    for (Json::ArrayIndex i = 0; i < nodals.size(); ++i) {
      const Json::Value& entry = nodals[i];
      const std::string at = indexed(name + "/" + word, i);
      std::vector<int> nodes;
      std::vector<double> values;
      const Json::Value& data = _json_member(entry, "DATA");
      if (data.isArray()) {
        for (Json::ArrayIndex j = 0; j < data.size(); ++j) {
          const std::string node = indexed(at + "/DATA", j);
          nodes.push_back(intOfEither(data[j], node, "NODE", "NODE_ID", 0));
          values.push_back(doubleOf(data[j], node, "VALUE", 0.0));
        }
      } else {
        const Json::Value& ids = _json_member(entry, "NODE_IDS");
        const Json::Value& given = _json_member(entry, "VALUES");
        if (ids.isArray()) {
          for (Json::ArrayIndex j = 0; j < ids.size(); ++j) {
            nodes.push_back(_json_to_int(ids[j], 0, indexed(at + "/NODE_IDS", j)));
            values.push_back(given.isArray() && given.size() > j
                                 ? _json_to_double(given[j], 0.0, indexed(at + "/VALUES", j))
                                 : 0.0);
          }
        }
      }
      const char* block = "PotentialSources/TPOTNODE";
      addNodalSource(out, at, data.isArray() ? "DATA" : "NODE_IDS",
                     intOf(entry, at, "SERIES", static_cast<int>(i) + 1),
                     intOf(entry, at, "SMAT", byDefault(block, "SMAT")),
                     intOf(entry, at, "TIME_ID", byDefault(block, "TIME_ID")), std::move(nodes), std::move(values));
    }
  }
  const Json::Value& volumes = firstArray(sources, "EPOTVOL", "TPOTVOL", &word);
  if (volumes.isArray()) {
    for (Json::ArrayIndex i = 0; i < volumes.size(); ++i) {
      const Json::Value& entry = volumes[i];
      const std::string at = indexed(name + "/" + word, i);
      addVolumeSource(out, word, _json_has(entry, "VMAT") ? "VMAT" : "MAT",
                      intOf(entry, at, "SERIES", static_cast<int>(i) + 1), intOfEither(entry, at, "VMAT", "MAT", 0),
                      intOf(entry, at, "TIME_ID", 0),
                      intOf(entry, at, "UNIT", byDefault("PotentialSources/TPOTVOL", "UNIT")),
                      _json_member(entry, "DATA"));
    }
  }
}

}  // namespace

void InputReader::storeSourceSet(std::vector<std::unique_ptr<fem::PotentialSource>> sources) {
  conditions.potential_source_set.reset();
  conditions.potential_source_count = static_cast<int>(sources.size());
  auto set = std::make_unique<fem::PotentialSourceSet>(conditions.potential_source_count);
  for (size_t i = 0; i < sources.size(); ++i) set->sources[i] = std::move(sources[i]);
  conditions.potential_source_set = std::move(set);
}

const Json::Value& sourcesObjectOf(const Json::Value& document, const char** found) {
  for (const char* name :
       {"13_Electrostatic_Sources", "13_Electric_Sources", "ElectrostaticSources", "PotentialSources"}) {
    if (_json_has(document, name)) {
      if (found != nullptr) *found = name;
      return document[name];
    }
  }
  return kNullValue;
}

double _resolve_time_function_value(int timeId) {
  std::string at;
  const Json::Value* entry = timeFunctionEntry(timeId, &at);
  return entry != nullptr ? doubleOf(*entry, at, "C0", 0.0) : 0.0;
}

bool InputReader::readPotentialSourcesFromJson() {
  if (!isInputJsonFile) return false;
  Sources sources;
  checkTimeFunctions();
  const Json::Value& fieldSources = _json_member(inputJson, "17_Field_Source");
  if (fieldSources.isArray()) {
    for (Json::ArrayIndex i = 0; i < fieldSources.size(); ++i) {
      if (fieldSources[i].isObject()) checkFieldSourceEntry(fieldSources[i], i);
      if (fieldSources[i].isObject())
        readFieldSourceEntry(sources, fieldSources[i], indexed("17_Field_Source", i), static_cast<int>(i) + 1);
    }
  }
  const char* sourcesName = nullptr;
  const Json::Value sourcesObject = sourcesObjectOf(inputJson, &sourcesName);
  if (sourcesName != nullptr) checkSourcesObject(sourcesObject, sourcesName);
  if (sources.empty() && sourcesObject.isNull()) {
    conditions.potential_source_set.reset();
    conditions.potential_source_count = 0;
    return false;
  }
  readSourcesObject(sources, sourcesObject, sourcesName != nullptr ? sourcesName : "");
  warnOverlappingSurfaceConditions(sources);
  storeSourceSet(std::move(sources));
  return true;
}

}  // namespace io
