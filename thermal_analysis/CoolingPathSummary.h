#pragma once
// Every path by which heat leaves or crosses the finite-element model of a
// network run: the film-coefficient ports, the gap couplings and the
// interface resistances, each with its conductance, the temperatures on
// both sides, its heat and that heat's share of the volume heat.
#include <string>
#include <vector>

#include "core/config/InterfaceResistanceRows.h"
#include "thermal_analysis/GapCouplingFlows.h"
#include "thermal_analysis/GapHModelResult.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"

namespace thermal_analysis {

struct ThermalCoolingPathSummaryRow {
  std::string path_type;
  std::string path_name;
  std::string coupling_category;
  std::string coupling_mode;
  std::string source_surface;
  std::string target_name;
  double area = 0.0;
  double h_equiv = 0.0;
  double total_conductance = 0.0;
  double equivalent_resistance = 0.0;
  double source_average_temperature = 0.0;
  double target_average_temperature = 0.0;
  double temperature_difference = 0.0;
  double heat_flow = 0.0;
  double heat_flow_fraction_of_total_qvol = 0.0;
  GapHModelResult model;
};

// What the gap coupling rows are made of; without it (or with empty lists)
// the table has no gap rows.
struct GapCoolingPaths {
  const std::vector<config::GapPairingDiagnosticSpec>* pairings = nullptr;
  const std::vector<GapThermalCouplingSummary>* summaries = nullptr;
  const std::vector<GapThermalCouplingFlowRow>* flows = nullptr;
  const std::vector<GapThermalCouplingFlowSummary>* flowSummaries = nullptr;
};

// Port rows, then gap rows, then interface rows, each group in the order of
// its input list. totalQvol is the volume heat the shares refer to.
bool computeThermalCoolingPathSummary(const std::vector<thermal_network::FEMHPortResult>& ports,
                                      const std::vector<config::InterfaceThermalResistanceSummary>& interfaceSummaries,
                                      const std::vector<InterfaceThermalResistanceFlowRow>& interfaceFlows,
                                      const std::vector<InterfaceThermalResistanceFlowSummary>& interfaceFlowSummaries,
                                      double totalQvol, std::vector<ThermalCoolingPathSummaryRow>& rows,
                                      const GapCoolingPaths& gaps = GapCoolingPaths());

// "thermal_cooling_path_summary.csv".
bool writeThermalCoolingPathSummaryCsv(const char* path, const std::vector<ThermalCoolingPathSummaryRow>& rows);

}  // namespace thermal_analysis
