#pragma once
// A phase's gap pairings and couplings, formed once for every report of the
// phase that reads them: the post-processing's boundary heat, connectivity,
// pairing, coupling, flow and case reports all take the same ones, so the
// coupling is worked out once per phase however many reports it feeds.
#include <string>
#include <vector>

#include "core/config/ThermalNetworkInput.h"
#include "thermal_analysis/GapFacePairing.h"
#include "thermal_analysis/GapThermalCoupling.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct GapCouplingsOfPhase {
  bool paired = false;  // the pairing ran; false: pairingError says why
  std::string pairingError;
  std::vector<GapFacePairRow> pairs;
  std::vector<GapPairSummary> pairSummaries;
  bool assembled = false;  // the couplings were formed; false: error says why
  std::string error;
  GapCouplingRows rows;
  std::vector<GapThermalCouplingSummary> summaries;
  std::vector<GapFaceHeatWeights> faceHeat;
  std::vector<GapHeldNodeWeights> heldRows;
};

// The pairings of the input, then its couplings over the unknowns the
// system build numbered (no matrix is stamped).
GapCouplingsOfPhase formGapCouplings(fem::Mesh* mesh, const config::THERMAL_NETWORK_INPUT& input);

}  // namespace thermal_analysis
