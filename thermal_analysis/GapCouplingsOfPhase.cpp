/*
 * Runs the face pairing first and hands its pairs to the coupling assembly, collecting both
 * outcomes in one result.
 */
#include "thermal_analysis/GapCouplingsOfPhase.h"

namespace thermal_analysis {

GapCouplingsOfPhase formGapCouplings(fem::Mesh* mesh, const config::THERMAL_NETWORK_INPUT& input) {
  GapCouplingsOfPhase gap;
  gap.paired = computeGapPairingDiagnostics(mesh, input.gap_pairing_diagnostics, input.surface_groups,
                                            input.thermal_surface_groups, gap.pairs, gap.pairSummaries,
                                            gap.pairingError);
  // With no couplings requested, assembled is true even if the pairing failed, so users of the
  // pairs must check paired themselves.
  if (input.gap_thermal_couplings.empty()) {
    gap.assembled = true;
    return gap;
  }
  if (!gap.paired) {
    // Copied so that error explains a false assembled here too.
    gap.error = gap.pairingError;
    return gap;
  }
  gap.assembled = assembleGapThermalCouplingsOfPairs(
      mesh, input.gap_thermal_couplings, input.gap_pairing_diagnostics, input.surface_groups,
      input.thermal_surface_groups, gap.pairs, input.fem_unknown_count, nullptr, gap.rows, gap.summaries, gap.error,
      &gap.faceHeat, nullptr, &gap.heldRows);
  return gap;
}

}  // namespace thermal_analysis
