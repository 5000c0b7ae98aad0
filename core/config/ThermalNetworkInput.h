#pragma once
// The thermal-network settings of the run configuration record: the lumped
// network, named surfaces, the analysis requests and the interface-split
// results that later phases store for still later ones.
#include <map>
#include <string>
#include <vector>

#include "core/config/InterfaceResistanceRows.h"
#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalNetworkModel.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace config {

struct THERMAL_NETWORK_INPUT {
  int enabled = 0;
  int fem_unknown_count = 0;
  config::NetworkModel network_model;
  std::map<std::string, int> surface_groups;
  std::vector<config::AutoSurfaceGroupSpec> auto_surface_groups;
  std::map<std::string, config::ThermalSurfaceGroup> thermal_surface_groups;
  std::vector<config::GapPairingDiagnosticSpec> gap_pairing_diagnostics;
  std::vector<config::GapThermalCouplingSpec> gap_thermal_couplings;
  std::vector<config::InterfaceThermalResistanceSpec> interface_thermal_resistances;
  std::vector<config::InterfaceThermalResistanceNodePairRow> interface_resistance_node_pairs;
  std::vector<config::InterfaceThermalResistanceNodeSplitRow> interface_resistance_node_splits;
  std::vector<config::InterfaceThermalResistanceSummary> interface_resistance_summaries;
};

}  // namespace config
