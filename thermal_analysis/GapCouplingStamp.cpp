#include "thermal_analysis/GapCouplingStamp.h"

#include <cmath>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_network/CoupledSystemRows.h"

namespace thermal_analysis {

namespace {

std::string number(double value) { return io::Converter::toString(value, "%.6g"); }

// Why a coupling has no accepted face pair, for its refusal.
std::string noAcceptedPairReason(const GapThermalCouplingSummary& s) {
  const std::string head = "Thermal gap coupling '" + s.coupling_name + "' has no accepted face pair: ";
  if (s.source_face_count == 0) return head + "its source surface '" + s.source_surface + "' has no faces.";
  if (s.target_face_count == 0) return head + "its target surface '" + s.target_surface + "' has no faces.";
  return head + "none of the " + std::to_string(s.source_face_count) + " faces of its source surface '" +
         s.source_surface + "' has a face of its target surface '" + s.target_surface + "' (" +
         std::to_string(s.target_face_count) + " faces) within the limits of pairing '" + s.pairing_name + "'.";
}

std::string percent(double part, double whole) { return number(whole > 0.0 ? 100.0 * part / whole : 0.0) + " %"; }

// The gap pairs places of equal angle about the z axis and height: a
// coupling whose source surface faces its target nowhere on that radius (two
// blocks stacked along the axis) couples nothing.
bool facesNowhere(const GapThermalCouplingSummary& s) {
  return s.accepted_face_pair_count > 0 && s.assembled_face_pair_count == 0 &&
         s.unfaced_face_pair_count == s.skipped_face_pair_count;
}

// A coupling that stamps nothing (no accepted pair, or every accepted pair
// skipped) would leave the gap out of the solve while the run reports
// success. A coupling that stamps less or more than its source surface, or
// whose source surface partly faces no target face, or whose places lie
// much farther apart along the radius than the gap is wide (a model off the
// z axis), carries a different heat than the user's h and surfaces say.
void checkCouplingsStamped(const std::vector<GapThermalCouplingSummary>& summaries) {
  for (const GapThermalCouplingSummary& s : summaries) {
    if (s.accepted_face_pair_count == 0) utility::refuse(utility::Error::MATRIX_ERROR, noAcceptedPairReason(s));
    if (facesNowhere(s))
      utility::refuse(utility::Error::MATRIX_ERROR,
                      "Thermal gap coupling '" + s.coupling_name + "' couples nothing: no point of its source surface '" +
                          s.source_surface + "' faces its target surface '" + s.target_surface +
                          "' along its radius about the z axis (a gap couples surfaces that face each other across "
                          "the radius, as a rotor faces its stator bore).");
    const int otherSkips = s.skipped_face_pair_count - s.unfaced_face_pair_count;
    if (otherSkips > 0) {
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
    if (s.uncoupled_area > 0.0)
      utility::warn("thermal gap coupling '" + s.coupling_name + "': an area of " + number(s.uncoupled_area) +
                    " of its source surface '" + s.source_surface + "' (" +
                    percent(s.uncoupled_area, s.source_surface_area) + " of its " + number(s.source_surface_area) +
                    ") faces no face of its target surface '" + s.target_surface +
                    "' along its radius about the z axis and is not coupled.");
    const double reached = s.assembled_area_sum + s.uncoupled_area;
    if (std::fabs(reached - s.source_surface_area) > 0.01 * std::fabs(s.source_surface_area))
      utility::warn("thermal gap coupling '" + s.coupling_name + "' stamped an area of " +
                    number(s.assembled_area_sum) + " while its source surface '" + s.source_surface + "' has " +
                    number(s.source_surface_area) + " (" + std::to_string(s.assembled_face_pair_count) + " of " +
                    std::to_string(s.source_face_count) + " source faces stamped).");
    if (s.far_area > 0.0)
      utility::warn("thermal gap coupling '" + s.coupling_name + "': an area of " + number(s.far_area) +
                    " of its source surface '" + s.source_surface + "' (" +
                    percent(s.far_area, s.assembled_area_sum) + " of the area coupled) lies up to " +
                    number(s.max_node_match_distance) + " from its target surface '" + s.target_surface +
                    "' along its radius about the z axis, more than " + number(s.far_width) + " (twice " +
                    (s.far_from_limit ? "max_gap_distance" : "the median distance") +
                    "): the gap pairs places at equal angle and height about the z axis; put the machine's axis "
                    "on the z axis.");
  }
}

}  // namespace

void stampGapThermalCouplings(fem::Mesh* mesh, thermal_network::CoupledSystemRows& block, std::vector<double>& rhs,
                              std::vector<thermal_network::ThermalMatrixDiagnostics>& diagnostics) {
  const config::THERMAL_NETWORK_INPUT& input = conditions.thermal_network_input;
  if (input.gap_thermal_couplings.empty()) return;
  GapCouplingRows rows;
  std::vector<GapThermalCouplingSummary> summaries;
  std::string error;
  if (!assembleGapThermalCouplings(mesh, input.gap_thermal_couplings, input.gap_pairing_diagnostics,
                                   input.surface_groups, input.thermal_surface_groups, block.dimension(), &block,
                                   rows, summaries, error, nullptr, &rhs))
    utility::refuse(utility::Error::MATRIX_ERROR, "Thermal gap coupling assembly failed: " + error);
  writeGapThermalCouplingAssemblyCsv(io::kGapCouplingAssemblyTable, rows);
  writeGapThermalCouplingSummaryCsv(io::kGapCouplingSummaryTable, summaries);
  checkCouplingsStamped(summaries);
  diagnostics.push_back(block.diagnostics("fem_dense_after_gap_thermal_coupling"));
  utility::Checker::printCheck("Thermal gap couplings stamped: %d couplings\n", static_cast<int>(summaries.size()));
}

}  // namespace thermal_analysis
