// Placeholders for the block readers that are not written yet: they read
// nothing, so their settings keep the record's defaults. Each is removed
// from this file when its real reader is added.
#include "input/JsonBlockReaders.h"

void readJsonStructuralSettings(const Json::Value&) {}
void readJsonMotorNvhSettings(const Json::Value&) {}
void readJsonContactSettings(const Json::Value&) {}
void readJsonMeshImportAndVolumeHeatBlocks() {}
void readJsonThermalNetworkBlock() {}
