#pragma once
// The four network result files of a coupled thermal run. Each writer takes
// its output path (null: false), creates the file anew and returns whether
// it was written; text cells go through the one CSV quoting rule.
#include <vector>

#include "core/ThermalNetworkModel.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"

namespace thermal_network {

// The files below, in the order a run writes them; the thermal phase that
// writes them removes them first, so a failed evaluation leaves none stale.
extern const char* const NETWORK_RESULT_FILES[4];
void removeNetworkResultFiles();

bool writeThermalNetworkNodeTemperaturesCsv(const char* path, const NetworkModel& model,
                                            const std::vector<double>& temperatures);
bool writeThermalNetworkElementFlowsCsv(const char* path, const std::vector<ThermalNetworkElementFlow>& flows);
bool writeFEMHPortResultsCsv(const char* path, const std::vector<FEMHPortResult>& results);
bool writeThermalNetworkBalanceCsv(const char* path, const ThermalNetworkBalance& balance);

}  // namespace thermal_network
