#pragma once
// The two one-row balances that close the books of a thermal run.
// "thermal_global_heat_balance.csv": the volume heat that entered the solved
// system against the heat leaving the conduction model by kind of boundary,
// and against what finally leaves the network into its fixed temperatures.
// Its header names and column order are read back by the Python API.
// "thermal_coupled_heat_balance.csv": the conduction model's heat against
// what its ports pass to the network and what leaves the network.
#include "thermal_network/ThermalFEMBoundaryHeatReport.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"
#include "thermal_network/ThermalFEMVolumeHeat.h"
#include "thermal_network/ThermalNetworkBalance.h"

namespace thermal_network {

// Heat in (volume heat and the network's own HEAT) less heat out (films,
// fixed temperatures, given fluxes and the network's fixed temperatures),
// and that residual over the heat passing through the model
// (HeatPassingThrough.h; the ports lie inside this balance).
struct GlobalHeatResidual {
  double input = 0.0, output = 0.0, residual = 0.0, relative = 0.0;
};
GlobalHeatResidual globalHeatResidual(const thermal_network::ThermalFEMVolumeHeatReport& volume,
                                      const ThermalFEMBoundaryHeatReport& boundary,
                                      const thermal_network::ThermalNetworkBalance& network,
                                      double networkHeatInput);

// One header line and one data line. False for a null path or a file that
// cannot be written. networkHeatInput is the heat the network's own HEAT
// elements put into it: it leaves through the network's fixed temperatures
// too, so the global balance counts it as input.
bool writeThermalGlobalHeatBalanceCsv(const char* path,
                                      const thermal_network::ThermalFEMVolumeHeatReport& volume,
                                      const ThermalFEMBoundaryHeatReport& boundary,
                                      const thermal_network::ThermalNetworkBalance& network,
                                      double networkHeatInput = 0.0);

}  // namespace thermal_network

namespace thermal_network {

// One header line and one data line. False for a null path or a file that
// cannot be written. Its global residual is the global balance's: every
// path out of the model (boundary's fixed temperatures, films and fluxes,
// the network's fixed temperatures) against the volume heat and
// networkHeatInput (as above).
bool writeThermalCoupledHeatBalanceCsv(const char* path, const ThermalFEMVolumeHeatReport& volume,
                                       const thermal_network::ThermalFEMBoundaryHeatReport& boundary,
                                       const ThermalFEMHCoupledResult& result, double networkHeatInput = 0.0);

}  // namespace thermal_network
