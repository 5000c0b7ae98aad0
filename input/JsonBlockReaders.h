#pragma once
// The readers of the JSON input document's blocks, called by the input
// phase in this order when a document is held: the header and required
// blocks, then readJsonRuntimeParameters for everything else. They fill
// `conditions`, extend the echo `validJson`, and end the reading by
// exception on rejected input (input/JsonInputErrors.h).
#include <json/json.h>

bool _read_metaData();
bool _readBlock1_Execution_Control();
bool _readBlock2_Analysis_Type();
bool _readBlock10_1_Input_Files();

// False at once (reading nothing) for legacy card input; otherwise reads
// "3_Potential_Gauge_Conditions" to "12_Geometry", the head of
// "13_Boundary_Conditions" and then hands over to the steps below.
bool readJsonRuntimeParameters();

// Steps of readJsonRuntimeParameters, each reading its own settings. The
// first three get the "13_Boundary_Conditions" object and run only when it
// is an object, in this order; the last two always run, in this order.
void readJsonStructuralSettings(const Json::Value& boundaryConditions);
void readJsonMotorNvhSettings(const Json::Value& boundaryConditions);
void readJsonContactSettings(const Json::Value& boundaryConditions);
// "mesh", "bdf_import" and "thermal_volume_heat_sources".
void readJsonMeshImportAndVolumeHeatBlocks();
// "thermal_network" or "14_Thermal_Network".
void readJsonThermalNetworkBlock();
