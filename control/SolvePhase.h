#pragma once
// What phase 4 runs, decided from the run's switches before anything runs.
#include <algorithm>
#include <vector>

namespace config {
class Conditions;
}  // namespace config

namespace controller {

// The links of the structural vibration chain, in chain order.
enum class VibrationLink { MODAL_SOLVE, FREQUENCY_RESPONSE, OUTER_VELOCITY, CIRCUMFERENTIAL_ORDERS, RADIATION };

struct SolvePlan {
  bool toothForceMapping = false;
  bool nodalForceMapping = false;
  bool endAfterNodalForceMapping = false;  // FORCE_MAPPING_ONLY
  // From the first switched-on link up to the first switched-off one after it.
  std::vector<VibrationLink> chain;
  bool inChain(VibrationLink link) const { return std::find(chain.begin(), chain.end(), link) != chain.end(); }
  // The switched-on links after that switched-off one (`stoppedAt`), or
  // every switched-on link when the phase ends after the nodal mapping
  // (`endAfterNodalForceMapping`): they do not run.
  std::vector<VibrationLink> passedOver;
  VibrationLink stoppedAt = VibrationLink::MODAL_SOLVE;
  bool linearSolve = false;
  int matrixType = 0;  // 1 when MATRIX_ASYMMETRICITY is non-zero
};

SolvePlan planSolvePhase(const config::Conditions& record);

}  // namespace controller
