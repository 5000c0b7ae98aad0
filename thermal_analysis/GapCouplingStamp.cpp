#include "thermal_analysis/GapCouplingStamp.h"

#include <cfloat>
#include <cstdio>
#include <string>

#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/RunRefusal.h"
#include "core/Warning.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_network/CoupledSystemRows.h"

namespace thermal_network {

namespace {

std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A coupling whose accepted pairs all fail to stamp would leave the gap out
// of the solve while the run reports success; the usual cause is a node
// match tolerance below the gap width.
void checkCouplingsStamped(const std::vector<GapThermalCouplingSummary>& summaries) {
  for (const GapThermalCouplingSummary& s : summaries) {
    if (s.accepted_face_pair_count == 0 || s.skipped_face_pair_count == 0) continue;
    const std::string counts = std::to_string(s.assembled_face_pair_count) + " of " +
                               std::to_string(s.accepted_face_pair_count) + " accepted face pairs";
    const std::string distance = s.smallest_node_match_distance < DBL_MAX
                                     ? number(s.smallest_node_match_distance)
                                     : std::string("none (no node match was measured)");
    if (s.assembled_face_pair_count == 0)
      utility::refuse(utility::Error::MATRIX_ERROR,
                      "Thermal gap coupling '" + s.coupling_name + "' stamped none of its " +
                          std::to_string(s.accepted_face_pair_count) +
                          " accepted face pairs: node_match_tolerance=" + number(s.node_match_tolerance) +
                          ", smallest node match distance found=" + distance +
                          " (see thermal_gap_coupling_assembly.csv for each pair's skip reason).");
    utility::warn("thermal gap coupling '" + s.coupling_name + "' stamped " + counts + "; " +
                  std::to_string(s.skipped_face_pair_count) +
                  " were skipped (node_match_tolerance=" + number(s.node_match_tolerance) +
                  ", smallest node match distance found=" + distance + ").");
  }
}

}  // namespace

void stampGapThermalCouplings(fem::Mesh* mesh, CoupledSystemRows& block,
                              std::vector<ThermalMatrixDiagnostics>& diagnostics) {
  const controller::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
  if (input.gap_thermal_couplings.empty()) return;
  std::vector<GapThermalCouplingAssemblyRow> rows;
  std::vector<GapThermalCouplingSummary> summaries;
  std::string error;
  if (!assembleGapThermalCouplings(mesh, input.gap_thermal_couplings, input.gap_pairing_diagnostics,
                                   input.surface_groups, input.thermal_surface_groups, block.dimension(), &block,
                                   rows, summaries, error))
    utility::refuse(utility::Error::MATRIX_ERROR, "Thermal gap coupling assembly failed: " + error);
  writeGapThermalCouplingAssemblyCsv("thermal_gap_coupling_assembly.csv", rows);
  writeGapThermalCouplingSummaryCsv("thermal_gap_coupling_summary.csv", summaries);
  checkCouplingsStamped(summaries);
  diagnostics.push_back(block.diagnostics("fem_dense_after_gap_thermal_coupling"));
  utility::Checker::printCheck("Thermal gap couplings stamped: %d couplings\n", static_cast<int>(summaries.size()));
}

}  // namespace thermal_network
