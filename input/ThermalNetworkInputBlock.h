#pragma once
// The thermal network ("thermal_network" or "14_Thermal_Network") and the
// thermal analysis requests (automatic surface groups, gap pairing
// diagnostics, gap and surface couplings, interface resistances), read into
// conditions.thermal_network_input and validated.
#include <json/json.h>

#include <string>

// The step itself is readJsonThermalNetworkBlock (input/JsonBlockReaders.h):
// it resets the network input, reads the network object of the held
// document with the request arrays of the top level and of the network
// object, validates the network and sets its switch, and echoes the network
// object into validJson. Every rejection ends the reading through
// errorJsonReader.

// object[key], else object[key2], as text (_json_string_or_empty); an empty
// result is the error "No required thermal_network key found: " + key,
// followed by " at " + at (the object's path) when at is given.
std::string _json_required_string(const Json::Value& object, const char* key,
                                  const char* key2 = nullptr, const std::string& at = "");
// "value", else "VALUE", by _json_to_double with fallback 0, a text refused
// naming at + "/value"; neither present is the error "No required
// thermal_network key found: value at " + at.
double _json_required_double(const Json::Value& object, const std::string& at);

// Each object element of a non-empty array becomes one spec appended to its
// list in conditions.thermal_network_input; other elements are skipped. A
// value refused names its path, at + "[i]/key".
void _readAutoSurfaceGroupsArray(const Json::Value& array, const std::string& at);
void _readGapPairingDiagnosticsArray(const Json::Value& array, const std::string& at);
void _readInterfaceThermalResistancesArray(const Json::Value& array, const std::string& at);
void _readGapThermalCouplingsArray(const Json::Value& array, const std::string& at,
                                   const std::string& category);
