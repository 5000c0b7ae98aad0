#pragma once
#include <map>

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
  // Network node id -> heat into that fixed-temperature node: the terms
  // heatIntoFixedTemperatureNodes sums.
  std::map<int, double> heatIntoFixedNode;
  // The scale of relativeResidual (see HeatPassingThrough.h): the size of
  // the HEAT inputs plus, node by node and port by port, the positive parts
  // of what leaves the network (into a fixed node, back into the conduction
  // model).
  double heatPassingThrough = 0.0;
};

}  // namespace thermal_network
