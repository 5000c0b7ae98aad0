#include "thermal_analysis/GapCouplingStamp.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_network/CoupledSystemRows.h"

namespace thermal_analysis {

namespace {

std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Why a coupling has no accepted face pair, for its refusal.
std::string noAcceptedPairReason(const GapThermalCouplingSummary& s) {
  const std::string head = "Thermal gap coupling '" + s.coupling_name + "' has no accepted face pair: ";
  if (s.source_face_count == 0) return head + "its source surface '" + s.source_surface + "' has no faces.";
  if (s.target_face_count == 0) return head + "its target surface '" + s.target_surface + "' has no faces.";
  return head + "none of the " + std::to_string(s.source_face_count) + " faces of its source surface '" +
         s.source_surface + "' has a face of its target surface '" + s.target_surface + "' (" +
         std::to_string(s.target_face_count) + " faces) within the limits of pairing '" + s.pairing_name + "'.";
}

// A coupling that stamps nothing (no accepted pair, or every accepted pair
// skipped) would leave the gap out of the solve while the run reports
// success. A coupling that stamps less or more than its source surface, or
// whose points find no target face on their radius, carries a different
// heat than the user's h and surfaces say.
void checkCouplingsStamped(const std::vector<GapThermalCouplingSummary>& summaries) {
  for (const GapThermalCouplingSummary& s : summaries) {
    if (s.accepted_face_pair_count == 0) utility::refuse(utility::Error::MATRIX_ERROR, noAcceptedPairReason(s));
    if (s.skipped_face_pair_count > 0) {
      if (s.assembled_face_pair_count == 0)
        utility::refuse(utility::Error::MATRIX_ERROR,
                        "Thermal gap coupling '" + s.coupling_name + "' stamped none of its " +
                            std::to_string(s.accepted_face_pair_count) +
                            " accepted face pairs (see thermal_gap_coupling_assembly.csv for each pair's skip "
                            "reason).");
      utility::warn("thermal gap coupling '" + s.coupling_name + "' stamped " +
                    std::to_string(s.assembled_face_pair_count) + " of " +
                    std::to_string(s.accepted_face_pair_count) + " accepted face pairs; " +
                    std::to_string(s.skipped_face_pair_count) +
                    " were skipped (see thermal_gap_coupling_assembly.csv for each pair's skip reason).");
    }
    if (std::fabs(s.assembled_area_sum - s.source_surface_area) > 0.01 * std::fabs(s.source_surface_area))
      utility::warn("thermal gap coupling '" + s.coupling_name + "' stamped an area of " +
                    number(s.assembled_area_sum) + " while its source surface '" + s.source_surface + "' has " +
                    number(s.source_surface_area) + " (" + std::to_string(s.assembled_face_pair_count) + " of " +
                    std::to_string(s.source_face_count) + " source faces stamped).");
    if (s.off_surface_point_count > 0)
      utility::warn("thermal gap coupling '" + s.coupling_name + "': " + std::to_string(s.off_surface_point_count) +
                    " of " + std::to_string(s.integration_point_count) +
                    " integration points of its source surface '" + s.source_surface +
                    "' meet no face of its target surface '" + s.target_surface +
                    "' on their radius; each is coupled to the nearest place of its paired target face.");
  }
}

}  // namespace

void stampGapThermalCouplings(fem::Mesh* mesh, thermal_network::CoupledSystemRows& block, std::vector<double>& rhs,
                              std::vector<thermal_network::ThermalMatrixDiagnostics>& diagnostics) {
  const config::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
  if (input.gap_thermal_couplings.empty()) return;
  std::vector<GapThermalCouplingAssemblyRow> rows;
  std::vector<GapThermalCouplingSummary> summaries;
  std::string error;
  if (!assembleGapThermalCouplings(mesh, input.gap_thermal_couplings, input.gap_pairing_diagnostics,
                                   input.surface_groups, input.thermal_surface_groups, block.dimension(), &block,
                                   rows, summaries, error, nullptr, &rhs))
    utility::refuse(utility::Error::MATRIX_ERROR, "Thermal gap coupling assembly failed: " + error);
  writeGapThermalCouplingAssemblyCsv("thermal_gap_coupling_assembly.csv", rows);
  writeGapThermalCouplingSummaryCsv("thermal_gap_coupling_summary.csv", summaries);
  checkCouplingsStamped(summaries);
  diagnostics.push_back(block.diagnostics("fem_dense_after_gap_thermal_coupling"));
  utility::Checker::printCheck("Thermal gap couplings stamped: %d couplings\n", static_cast<int>(summaries.size()));
}

}  // namespace thermal_analysis
