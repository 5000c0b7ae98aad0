#pragma once

namespace thermal_network {

// The heat balance of the lumped network: heat entering it through HEAT
// elements and ports (positive input) against the heat leaving into its
// fixed-temperature nodes (positive output). All zero in a run without a
// network.
struct ThermalNetworkBalance {
  double totalHeatInput = 0.0;
  double heatIntoFixedTemperatureNodes = 0.0;
  double residualInputMinusOutput = 0.0;
  double relativeResidual = 0.0;
};

}  // namespace thermal_network
