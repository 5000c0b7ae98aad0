#pragma once
// The top-level objects "mesh" (a bulk-data mesh named in short form),
// "bdf_import" (the options of the bulk-data thermal import) and
// "thermal_volume_heat_sources" (volume heat requests), read into
// conditions.bdf_import_input, conditions.thermal_volume_heat_sources_input
// and the record's mesh type and path.
#include <json/json.h>

#include <map>

// The step itself is readJsonMeshImportAndVolumeHeatBlocks
// (input/JsonBlockReaders.h): it reads the three objects of the held
// document in this order, echoing what it accepts into validJson, and
// rejects a map key without an integer or a heat request or phase that is
// no object through errorJsonReader.

// Enters the members of object[key] (when that is an object) into `out`:
// each member name read as an integer (leading blanks, sign and digits;
// trailing characters ignored), each value by _json_to_int with fallback 0.
// Entries of other keys are kept. A name without an integer is an error.
void _json_read_int_int_map_if_exists(const Json::Value& object, const char* key,
                                      std::map<int, int>& out);

// The same for the bulk-section names of conditions.bdf_import_input; the
// values are read with the JSON library's text conversion.
void _json_read_int_string_map_if_exists(const Json::Value& object, const char* key);
