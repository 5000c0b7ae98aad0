#pragma once
// A report-only estimate of the conductance across a gap from the face
// pairs of a pairing and the film coefficient given with it; the solved
// system is not touched.
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "thermal_analysis/GapFacePairing.h"

namespace thermal_analysis {

struct GapThermalDiagnosticRow {
  std::string pairing_name;
  int pair_id = 0, accepted = 0, source_face_index = 0, target_face_index = 0;
  double effective_pair_area = 0.0, h_equiv = 0.0, gap_thickness = 0.0, k_gap = 0.0;
  double pair_conductance = 0.0, pair_resistance = 0.0;
  double source_r = 0.0, target_r = 0.0, source_theta = 0.0, target_theta = 0.0;
  double delta_r = 0.0, delta_theta = 0.0, delta_z = 0.0, normal_dot = 0.0;
};

struct GapThermalSummary {
  std::string pairing_name, mode;
  int accepted_pair_count = 0;
  double accepted_effective_area_sum = 0.0, h_equiv = 0.0, k_gap = 0.0, gap_thickness = 0.0;
  double total_conductance = 0.0, equivalent_resistance = 0.0;
  double min_pair_conductance = 0.0, max_pair_conductance = 0.0, avg_pair_conductance = 0.0;
};

bool computeGapThermalDiagnostics(const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                  const std::vector<GapFacePairRow>& pairRows,
                                  std::vector<GapThermalDiagnosticRow>& rows, std::vector<GapThermalSummary>& summaries,
                                  std::string& error);

bool writeGapThermalDiagnosticsCsv(const char* path, const std::vector<GapThermalDiagnosticRow>& rows);
bool writeGapThermalSummaryCsv(const char* path, const std::vector<GapThermalSummary>& summaries);

}  // namespace thermal_analysis
