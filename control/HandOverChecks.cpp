#include "control/HandOverChecks.h"

#include "control/SolvePhase.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"

namespace controller {

namespace {

[[noreturn]] void refusePlan(const std::string& reason) { utility::refuse(utility::Error::INPUT_ERROR, reason); }

std::string handOverReason(const char* fingerprintFile, const ModelFingerprint& now) {
  ModelFingerprint stored;
  if (!readFingerprint(fingerprintFile, stored))
    return std::string("no ") + fingerprintFile + " says which model it was made for";
  const std::string difference = fingerprintDifference(stored, now);
  return difference.empty() ? "" : "it was made for another model: " + difference;
}

// Thermal runs whose system holds more than the numbered conduction model:
// the network's unknowns, the gap couplings and the interface split are set
// up by the system build itself.
bool coupledThermalRun(const config::Conditions& record) {
  const config::THERMAL_NETWORK_INPUT& t = record.thermal_network_input;
  return record.ANALYSIS_TYPE == 1 &&
         (t.enabled != 0 || !t.gap_thermal_couplings.empty() || !t.interface_thermal_resistances.empty());
}

// The order analysis reads the outer velocity as one whole circle: the
// modes of a cyclic sector fill it only when copied around it first.
void refuseUnexpandedSectorOrders(const config::Conditions& record, const SolvePlan& plan) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  if (record.SOLVE_EQUATION != 1 || cyclic.ENABLED == 0 || cyclic.AUTO_DETECT == 0 ||
      record.motor_nvh_input.motor_nvh_circumferential_fft.EXPAND_TO_FULL_CIRCLE != 0)
    return;
  for (const VibrationLink link : plan.chain)
    if (link == VibrationLink::CIRCUMFERENTIAL_ORDERS)
      refusePlan("MOTOR_NVH_CIRCUMFERENTIAL_FFT needs EXPAND_TO_FULL_CIRCLE 1 (and SOURCE_ANGLE_DEG the sector's "
                 "angle) on the modes of a cyclic sector (STRUCTURAL_CYCLIC_SECTOR_BC on): without it the order "
                 "analysis takes the sector for the whole circle");
}

}  // namespace

void requireHandOverOf(const char* what, const char* fingerprintFile, const ModelFingerprint& now,
                       const char* remedy) {
  const std::string reason = handOverReason(fingerprintFile, now);
  if (!reason.empty())
    utility::refuse(utility::Error::INPUT_ERROR,
                    std::string(what) + " cannot be used (" + remedy + "): " + reason);
}

void refuseUnrunnablePlan(const config::Conditions& record, const std::string& inputPath, const std::string& meshPath) {
  const bool pre = record.PRE_PROCESSING == 1;
  const bool make = record.MAKE_SYSTEM_MATRICES == 1;
  const bool solve = record.SOLVE_EQUATION == 1;
  const bool modalRun = record.ANALYSIS_TYPE == 2 && record.structural_input.structural_modal.ENABLED != 0;
  const bool post = record.POST_PROCESSING == 1 && !modalRun;
  const SolvePlan plan = planSolvePhase(record);
  const bool chainStartsAtResponse = !plan.chain.empty() && plan.chain.front() == VibrationLink::FREQUENCY_RESPONSE;
  bool meshLinks = plan.toothForceMapping || plan.nodalForceMapping;
  for (const VibrationLink link : plan.chain)
    meshLinks = meshLinks || link == VibrationLink::FREQUENCY_RESPONSE || link == VibrationLink::OUTER_VELOCITY;
  if (record.ANALYSIS_TYPE == 2) refuseUnexpandedSectorOrders(record, plan);

  if (!pre) {
    if (make)
      refusePlan("MAKE_SYSTEM_MATRICES 1 needs PRE_PROCESSING 1: the system is numbered and assembled on the mesh "
                 "that the run's preprocessing loads");
    if (post)
      refusePlan("POST_PROCESSING 1 needs PRE_PROCESSING 1: the solution is post-processed on the mesh that the "
                 "run's preprocessing loads");
    if (solve && meshLinks)
      refusePlan("SOLVE_EQUATION 1 with force mapping, frequency response or outer velocity on needs "
                 "PRE_PROCESSING 1: those steps work on the mesh that the run's preprocessing loads");
    return;
  }
  if (post && !make && coupledThermalRun(record))
    refusePlan("POST_PROCESSING 1 of an earlier solution needs MAKE_SYSTEM_MATRICES 1 in a thermal run with a "
               "thermal network, gap couplings or interface resistances: the system build sets up their "
               "unknowns and couplings");

  // What this run reads that an earlier run made, against this run's model.
  const ModelFingerprint now = currentModel(inputPath, meshPath);
  if (now.mesh.empty()) return;  // preprocessing ends the run with the mesh's reason
  const bool solveReadsSystem = solve && (plan.linearSolve || (!plan.chain.empty() &&
                                                               plan.chain.front() == VibrationLink::MODAL_SOLVE));
  const bool solutionWritten = solve && plan.linearSolve;
  if (solveReadsSystem && !make)
    requireHandOverOf("SOLVE_EQUATION: system_matrices", kSystemFingerprintFile, now,
                      "turn on MAKE_SYSTEM_MATRICES to build this model's system");
  if (solve && chainStartsAtResponse)
    requireHandOverOf("MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk", kModalFingerprintFile, now,
                      "turn on STRUCTURAL_MODAL to solve this model's modes");
  if (post && !solutionWritten)
    requireHandOverOf("POST_PROCESSING: solution", kSolutionFingerprintFile, now,
                      "turn on SOLVE_EQUATION to solve this model");
}

}  // namespace controller
