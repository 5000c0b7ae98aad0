/*
 * Fills the shared conditions record from the document's "mesh", "bdf_import" and
 * "thermal_volume_heat_sources" members. The entry point at the end clears the BDF import record
 * first, then runs one reader per member. A block that is absent or of another kind is passed
 * over, while a refused value inside a block ends the reading with an exception. Each reader
 * copies its block to validJson as its last step, so the echo printed with a refusal lacks the
 * block that caused it.
 */
#include "input/MeshBdfVolumeHeatBlocks.h"

#include <stdexcept>
#include <string>

#include "core/config/Conditions.h"
#include "input/DeclaredDomains.h"
#include "input/InputDocument.h"
#include "input/InputRefusal.h"
#include "input/JsonBlockReaders.h"
#include "input/JsonFieldReaders.h"
#include "input/JsonInputErrors.h"
#include "input/SettingsDeclaration.h"

using namespace io::json_fields;

namespace {

// A member name that is a whole integer fitting an int: " 13x" or "1.5"
// would otherwise name property 13 or 1, which the user did not write.
bool integerKey(const std::string& name, int& key) {
  std::size_t used = 0;
  try {
    // stoi stops at the first character that does not fit and reports how many it took: "13x"
    // gives 13 with used 2 against a size of 3, which the return below rejects.
    key = std::stoi(name, &used);
  } catch (const std::invalid_argument&) {
    return false;
  } catch (const std::out_of_range&) {
    // A number beyond int, such as 99999999999, is no key either, and the caller reports it like
    // any other bad name.
    return false;
  }
  // stoi skips leading blanks but counts them in used, so " 13" would pass the length test with 3
  // of 3; hence the look at the first character.
  return used == name.size() && !name.empty() && name.front() != ' ' && name.front() != '\t';
}

// A member of another kind gives null just as an absent one does, so callers need a single test.
const Json::Value* objectMember(const Json::Value& object, const char* key) {
  const Json::Value* value = member(object, key);
  return value != nullptr && value->isObject() ? value : nullptr;
}

// The lower-case spelling's text, or the upper-case one's when that is empty.
std::string textOf(const Json::Value& object, const char* lower, const char* upper) {
  std::string text = _json_string_or_empty(object, lower);
  if (text.empty()) text = _json_string_or_empty(object, upper);
  return text;
}

// A value refused names its path, at + "/" + key.
double doubleOr(const Json::Value& object, const std::string& at, const char* key, double fallback) {
  const Json::Value* value = member(object, key);
  return value != nullptr ? _json_to_double(*value, fallback, at + "/" + key) : fallback;
}

// A phase's current or resistance below 0 has no meaning: refused where it
// is written, before the request is applied to the mesh.
double notNegativeOr(const Json::Value& object, const std::string& at, const char* key, double fallback,
                     const char* meaning) {
  const double value = doubleOr(object, at, key, fallback);
  // Only a value the user wrote is judged; the fallback passes unchecked. 0 is accepted, -0.5 is
  // refused.
  if (member(object, key) != nullptr && value < 0.0)
    io::refuseInput(at + "/" + key, io::json_fields::numberText(value) + " is below 0; " + meaning);
  return value;
}

// The map readers add entries without clearing, so ids from an earlier reading would stay in force
// if these were not emptied first.
void resetBdfImport(config::BDF_IMPORT_INPUT& bdf) {
  bdf.property_to_material.clear();
  bdf.property_to_region.clear();
  bdf.bulk_sections.clear();
  bdf.element_property_ids.clear();
  bdf.element_region_ids.clear();
  bdf.element_material_ids.clear();
  bdf.element_bulk_section_ids.clear();
  bdf.element_metadata.clear();
  bdf.bulk_section_summaries.clear();
  bdf.element_qvol.clear();
  bdf.property_cards.clear();
  bdf.material_cards.clear();
  bdf.card_summaries.clear();
  bdf.analysis_thermal_conductivity.clear();
  bdf.analysis_material_source.clear();
  bdf.imported_property_ids.clear();
  bdf.warnings.clear();
  // The texts take the fresh record's defaults, the declared ones; the
  // switch and the exclusions are left as they are.
  const config::BDF_IMPORT_INPUT fresh;
  // readBdfImport replaces these texts only with non-empty ones, so what is set here is what an
  // absent key ends up with.
  bdf.material_source = fresh.material_source;
  bdf.bdf_material_fallback = fresh.bdf_material_fallback;
  bdf.import_summary = io::BdfImportSummary();
}

void readMesh(const Json::Value& document) {
  const Json::Value* mesh = objectMember(document, "mesh");
  if (mesh == nullptr) return;
  // Another format is left to the input-files reader, which refuses it when
  // the mesh object names the mesh.
  const std::string format = textOf(*mesh, "format", "FORMAT");
  // Returning here leaves the mesh format, the file name, the import switch and the echo
  // untouched.
  if (format.empty() || !io::declaredWord(io::settings::declaredKey("mesh", "format"), format)) return;
  conditions.INPUT_MESH_FILE = io::NASTRAN;
  // The mesh object alone turns the import on; "bdf_import" need not be present.
  conditions.bdf_import_input.enabled = 1;
  const std::string file = io::requireNoNul("mesh/file", textOf(*mesh, "file", "FILE"));
  // Without a file name the MESH_FILE already set stays in use.
  if (!file.empty()) conditions.MESH_FILE = file;
  validJson["mesh"] = *mesh;
}

void readBdfImport(const Json::Value& document) {
  const Json::Value* object = objectMember(document, "bdf_import");
  if (object == nullptr) return;
  const Json::Value& o = *object;
  config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  bdf.enabled = 1;
  // The lower-case spelling is read first; neither given is the default.
  const char* qvolKey = member(o, "qvol_enabled") != nullptr ? "qvol_enabled" : "QVOL_ENABLED";
  // resetBdfImport does not touch this switch, so the default is put back here before the key, if
  // given, replaces it.
  bdf.qvol_enabled = config::BDF_IMPORT_INPUT().qvol_enabled;
  assignInt(o, "bdf_import", qvolKey, bdf.qvol_enabled);
  const std::string source = textOf(o, "material_source", "MATERIAL_SOURCE");
  if (!source.empty()) bdf.material_source = source;
  const std::string fallback = textOf(o, "bdf_material_fallback", "BDF_MATERIAL_FALLBACK");
  if (!fallback.empty()) bdf.bdf_material_fallback = fallback;
  // Both spellings fill the same map, upper case last: {"13": 1} in the lower-case map and {"13":
  // 2} in the upper-case one leave 13 -> 2. For the texts above, the lower-case spelling wins
  // instead.
  _json_read_int_int_map_if_exists(o, "property_to_material", bdf.property_to_material);
  _json_read_int_int_map_if_exists(o, "PROPERTY_TO_MATERIAL", bdf.property_to_material);
  _json_read_int_int_map_if_exists(o, "property_to_region", bdf.property_to_region);
  _json_read_int_int_map_if_exists(o, "PROPERTY_TO_REGION", bdf.property_to_region);
  // These calls take no output map: they write to conditions.bdf_import_input.bulk_sections, which
  // belongs to the record bdf refers to.
  _json_read_int_string_map_if_exists(o, "bulk_sections");
  _json_read_int_string_map_if_exists(o, "BULK_SECTIONS");
  // The first spelling that holds an array is used alone, even if that array is empty; the lists
  // are not merged.
  for (const char* key : {"exclude_property_ids", "ignored_property_ids", "EXCLUDE_PROPERTY_IDS"}) {
    const Json::Value* list = member(o, key);
    if (list == nullptr || !list->isArray()) continue;
    bdf.exclude_property_ids = _json_to_int_vector(o, key, std::string("bdf_import/") + key);
    break;
  }
  validJson["bdf_import"] = o;
}

// at carries the array indexes, so a negative current in the third phase of the first source is
// refused at thermal_volume_heat_sources[0]/phases[2]/current_rms. Each field's own initial value
// serves as its fallback.
config::THERMAL_VOLUME_HEAT_SOURCE_PHASE readPhase(const Json::Value& phase, const std::string& at) {
  if (!phase.isObject())
    errorJsonReader("thermal_volume_heat_sources phase must be an object.", phase);
  config::THERMAL_VOLUME_HEAT_SOURCE_PHASE entry;
  entry.name = _json_string_or_empty(phase, "name");
  entry.property_ids = _json_to_int_vector(phase, "property_ids", at + "/property_ids");
  entry.current_rms = notNegativeOr(phase, at, "current_rms", entry.current_rms, "an RMS current is not negative");
  entry.phase_resistance =
      notNegativeOr(phase, at, "phase_resistance", entry.phase_resistance, "a resistance is not negative");
  return entry;
}

config::THERMAL_VOLUME_HEAT_SOURCE readHeatSource(const Json::Value& element, const std::string& at) {
  if (!element.isObject())
    errorJsonReader("thermal_volume_heat_sources entry must be an object.", element);
  // An absent key keeps the fresh request's default, the declared one.
  config::THERMAL_VOLUME_HEAT_SOURCE request;
  request.name = _json_string_or_empty(element, "name");
  request.mode = _json_string_or_empty(element, "mode");
  request.current_waveform = _json_string_or_empty(element, "current_waveform");
  assignDouble(element, at, "frequency", request.frequency);
  assignDouble(element, at, "total_heat", request.total_heat);
  assignDouble(element, at, "qvol", request.qvol);
  assignDouble(element, at, "modeled_fraction", request.modeled_fraction);
  // A heat or a share below 0 has no meaning: refused where it is written,
  // before the request is applied to the mesh.
  io::refuseBelowDeclaredLeast(element, at, *io::settings::declaredBlock("thermal_volume_heat_sources"));
  assignDouble(element, at, "modeled_length_ratio", request.modeled_length_ratio);
  assignDouble(element, at, "coil_fill_factor", request.coil_fill_factor);
  assignInt(element, at, "turns_per_slot", request.turns_per_slot);
  assignInt(element, at, "slots", request.slots);
  assignInt(element, at, "poles", request.poles);
  if (const Json::Value* target = objectMember(element, "target")) {
    request.target_property_ids = _json_to_int_vector(*target, "property_ids", at + "/target/property_ids");
  }
  const std::string distribution = _json_string_or_empty(element, "distribution");
  // An empty text keeps the default distribution, whereas name, mode and current_waveform above
  // are assigned whatever the lookup returns.
  if (!distribution.empty()) request.distribution = distribution;
  const Json::Value* phases = member(element, "phases");
  if (phases != nullptr && phases->isArray()) {
    for (Json::ArrayIndex i = 0; i < phases->size(); ++i)
      request.phases.push_back(readPhase((*phases)[i], at + "/phases[" + std::to_string(i) + "]"));
  }
  return request;
}

void readVolumeHeatSources(const Json::Value& document) {
  config::THERMAL_VOLUME_HEAT_SOURCES_INPUT& input = conditions.thermal_volume_heat_sources_input;
  // Requests, results and totals are cleared before the early return, so a document without this
  // block leaves none from an earlier reading.
  input.thermal_volume_heat_sources.clear();
  input.heat_source_results.clear();
  input.total_bdf_qvol_heat = 0.0;
  input.total_json_volume_heat = 0.0;
  input.total_volume_heat = 0.0;
  const Json::Value* list = member(document, "thermal_volume_heat_sources");
  if (list == nullptr || !list->isArray()) return;
  // Requests are stored one at a time: if entry 2 is refused, entries 0 and 1 are already in the
  // record, but the echo below is not reached.
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    input.thermal_volume_heat_sources.push_back(
        readHeatSource((*list)[i], "thermal_volume_heat_sources[" + std::to_string(i) + "]"));
  }
  validJson["thermal_volume_heat_sources"] = *list;
}

}  // namespace

// Adds to out and never clears it. An id already present takes the new value, and names such as
// "13" and "013" mean the same id.
void _json_read_int_int_map_if_exists(const Json::Value& object, const char* key,
                                      std::map<int, int>& out) {
  const Json::Value* map = objectMember(object, key);
  if (map == nullptr) return;
  for (auto it = map->begin(); it != map->end(); ++it) {
    const std::string name = it.name();
    int id = 0;
    if (!integerKey(name, id))
      errorJsonReader("bdf_import map key must be an integer: " + name, *map);
    out[id] = _json_to_int(*it, 0, std::string("bdf_import/") + key + "/" + name);
  }
}

void _json_read_int_string_map_if_exists(const Json::Value& object, const char* key) {
  const Json::Value* map = objectMember(object, key);
  if (map == nullptr) return;
  std::map<int, std::string>& out = conditions.bdf_import_input.bulk_sections;
  for (auto it = map->begin(); it != map->end(); ++it) {
    const std::string name = it.name();
    int id = 0;
    if (!integerKey(name, id)) {
      errorJsonReader("bdf_import bulk section key must be an integer: " + name, *map);
    }
    // An array or object has no text form: the refusal names where it stands.
    if (it->isArray() || it->isObject())
      io::refuseInput(std::string("bdf_import/") + key + "/" + name,
                      std::string("it is ") + io::jsonKindOf(*it) + "; it must be a text");
    // asString also turns a number or a switch into text, so 5 is stored as "5"; for an array or
    // object it would throw the library's own error, without the path.
    out[id] = it->asString();
  }
}

// The reset must come before readBdfImport, whose maps it would otherwise empty.
// readVolumeHeatSources clears its own record.
void readJsonMeshImportAndVolumeHeatBlocks() {
  resetBdfImport(conditions.bdf_import_input);
  readMesh(inputJson);
  readBdfImport(inputJson);
  readVolumeHeatSources(inputJson);
}
