#pragma once
// The heat each gap coupling carries in the solved run: per stamped face
// pair from the source side to the target side, per coupling the totals,
// and the case line that sets the gap heat beside the mean temperatures of
// its two sides (rotor: the source surface, stator: the target surface) and
// the run's global heat balance.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "thermal_analysis/GapSideTemperatures.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_network/ThermalFEMBoundaryHeatReport.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"
#include "thermal_network/ThermalFEMVolumeHeat.h"
#include "thermal_network/ThermalNetworkBalance.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct GapThermalCouplingFlowRow {
  std::string coupling_name, pairing_name, coupling_category, coupling_mode;
  int pair_id = 0, source_face_index = 0, target_face_index = 0;
  int source_component_id = -1, target_component_id = -1;
  std::string source_bulk_section, target_bulk_section;
  double source_average_temperature = 0.0, target_average_temperature = 0.0, temperature_difference = 0.0;
  double pair_conductance = 0.0, heat_source_to_target = 0.0;
};

struct GapThermalCouplingFlowSummary {
  std::string coupling_name, pairing_name, coupling_category, coupling_mode;
  int assembled_face_pair_count = 0;
  double total_heat_source_to_target = 0.0, min_pair_heat = 0.0, max_pair_heat = 0.0, avg_pair_heat = 0.0;
};

// Each face pair's nodes carry the thermal component and bulk sections of
// the component maps; false only when the maps cannot be built.
bool computeGapThermalCouplingFlows(const GapCouplingRows& assemblyRows, const std::vector<double>& solution,
                                    fem::Mesh* mesh, std::vector<GapThermalCouplingFlowRow>& rows,
                                    std::vector<GapThermalCouplingFlowSummary>& summaries, std::string& error);
bool computeGapThermalCouplingFlows(const std::vector<GapThermalCouplingAssemblyRow>& assemblyRows,
                                    const std::vector<double>& solution, fem::Mesh* mesh,
                                    std::vector<GapThermalCouplingFlowRow>& rows,
                                    std::vector<GapThermalCouplingFlowSummary>& summaries, std::string& error);

bool writeGapThermalCouplingFlowsCsv(const char* path, const std::vector<GapThermalCouplingFlowRow>& rows);
bool writeGapThermalCouplingFlowSummaryCsv(const char* path,
                                           const std::vector<GapThermalCouplingFlowSummary>& summaries);

// What the case summary sets each coupling beside.
struct GapCaseInputs {
  const std::vector<thermal_network::FEMHPortResult>* ports = nullptr;
  const thermal_network::ThermalFEMVolumeHeatReport* volume = nullptr;
  const thermal_network::ThermalFEMBoundaryHeatReport* boundary = nullptr;
  const thermal_network::ThermalNetworkBalance* network = nullptr;
  double networkHeatInput = 0.0;  // the network's own HEAT
};

bool writeGapThermalCouplingCaseSummaryCsv(const char* path, const GapCaseInputs& inputs,
                                           const std::vector<config::GapThermalCouplingSpec>& couplings,
                                           const std::vector<GapThermalCouplingSummary>& summaries,
                                           const std::vector<GapThermalCouplingFlowSummary>& flowSummaries,
                                           const std::map<std::string, GapSideTemperatures>& sides);

}  // namespace thermal_analysis
