#pragma once
// The four network result files of a coupled thermal run. Each writer takes
// its output path (null: false), creates the file anew and returns whether
// it was written; text cells go through the one CSV quoting rule.
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"

namespace thermal_network {

bool writeThermalNetworkNodeTemperaturesCsv(const char* path, const config::NetworkModel& model,
                                            const std::vector<double>& temperatures);
bool writeThermalNetworkElementFlowsCsv(const char* path, const std::vector<ThermalNetworkElementFlow>& flows);
bool writeFEMHPortResultsCsv(const char* path, const std::vector<FEMHPortResult>& results);
bool writeThermalNetworkBalanceCsv(const char* path, const ThermalNetworkBalance& balance);

}  // namespace thermal_network
