#include "control/SolvePhase.h"

#include <map>
#include <string>
#include <vector>

#include "assembly/UnanchoredParts.h"

#include "control/ChainSettings.h"
#include "control/ContactPasses.h"
#include "control/EarlierOutputsLeft.h"
#include "control/HandOverChecks.h"
#include "control/MainController.h"
#include "control/RunFingerprint.h"
#include "control/SolveSteps.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "post/RunStepFiles.h"

namespace controller {

SolvePlan planSolvePhase(const config::Conditions& record) {
  SolvePlan plan;
  plan.matrixType = record.json_runtime_parameters.MATRIX_ASYMMETRICITY != 0 ? 1 : 0;
  if (record.ANALYSIS_TYPE != 2) {
    plan.linearSolve = true;
    return plan;
  }
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  plan.toothForceMapping = nvh.tooth_force_mapping.ENABLED != 0;
  plan.nodalForceMapping = nvh.motor_nvh_nodal_force.ENABLED != 0;
  const std::pair<VibrationLink, bool> links[] = {
      {VibrationLink::MODAL_SOLVE, record.structural_input.structural_modal.ENABLED != 0},
      {VibrationLink::FREQUENCY_RESPONSE, nvh.motor_nvh_frequency_response.ENABLED != 0},
      {VibrationLink::OUTER_VELOCITY, nvh.motor_nvh_outer_velocity.ENABLED != 0},
      {VibrationLink::CIRCUMFERENTIAL_ORDERS, nvh.motor_nvh_circumferential_fft.ENABLED != 0},
      {VibrationLink::RADIATION, nvh.motor_nvh_acoustic_radiation.ENABLED != 0},
  };
  // The phase ends after the nodal mapping: every switched-on link is
  // passed over, as after a switched-off one.
  if (plan.nodalForceMapping && nvh.motor_nvh_nodal_force.FORCE_MAPPING_ONLY != 0) {
    plan.endAfterNodalForceMapping = true;
    for (const auto& link : links)
      if (link.second) plan.passedOver.push_back(link.first);
    return plan;
  }
  bool stopped = false;
  for (const auto& link : links) {
    if (stopped) {
      if (link.second) plan.passedOver.push_back(link.first);
    } else if (link.second) {
      plan.chain.push_back(link.first);
    } else if (!plan.chain.empty()) {
      stopped = true;
      plan.stoppedAt = link.first;
    }
  }
  plan.linearSolve = plan.chain.empty();
  return plan;
}

void MainController::solveEquations() {
  fem::Mesh* const phaseMesh = runMesh();
  const SolvePlan plan = planSolvePhase(conditions);
  // Reduced forces an earlier run's force mapping wrote: their digest
  // outlives the removal of the chain's earlier fingerprint.
  const std::string earlierForces = reducedForcesFromEarlierRun(conditions);
  const ModelFingerprint* const forceTables = earlierChainTablesFound ? &earlierChainTables : nullptr;
  if (!plan.endAfterNodalForceMapping) solve_steps::removeChainOutputs(plan.chain);
  if (conditions.ANALYSIS_TYPE == 2) disownEarlierOutputs(conditions, plan, {inputDocumentName(), meshFileName});
  // The force mappings sum the forces onto the unknowns' numbers: a run
  // that did not build the system numbers them as post-processing alone
  // does, which is how the build numbers them.
  if (plan.toothForceMapping) {
    numberUnknownsOnce();
    solve_steps::runToothForceMapping(runMesh());
    ModelFingerprint made = runFingerprint();
    made.settings = toothForceSettings(conditions);
    vouchForForceTables(made, {io::kToothForceReducedTable.file});
  }
  if (plan.nodalForceMapping) {
    numberUnknownsOnce();
    solve_steps::runNodalForceMapping(runMesh());
    // Only tables this run wrote: a spectrum it was not asked for may be
    // an earlier run's.
    std::vector<std::string> reduced;
    for (const std::string& name : post::stepFilesOf(conditions, io::kNodalForceStep).writes)
      if (name == io::kNodalForceReducedTable.file || name == io::kNodalForceSpectrumTable.file)
        reduced.push_back(name);
    ModelFingerprint made = runFingerprint();
    made.settings = nodalForceSettings(conditions);
    vouchForForceTables(made, reduced);
  }
  if (plan.endAfterNodalForceMapping) return;
  // The chain's tables a later run may start from: those an earlier run
  // vouched for (this run started after the link that wrote them) keep
  // their recorded digests; each link of this run vouches for its own.
  ModelFingerprint chainTables;
  if (!plan.chain.empty()) {
    // The outer velocity finds the nodes of the response's unknowns by
    // their numbers; the response's own start numbers them below.
    if (plan.chain.front() == VibrationLink::OUTER_VELOCITY) numberUnknownsOnce();
    requireChainHandOverOf(conditions, plan.chain.front(), runFingerprint());
    readFingerprint(kVibrationFingerprintFile, chainTables);
  }
  if (!earlierForces.empty() && forceTables != nullptr) {
    const auto vouched = forceTables->files.find(earlierForces);
    if (vouched != forceTables->files.end()) chainTables.files[vouched->first] = vouched->second;
    // With the settings they were mapped with, checked to be this run's.
    const auto mapped = forceTables->settings.find(settingShapingForces(earlierForces));
    if (mapped != forceTables->settings.end()) chainTables.settings.insert(*mapped);
  }
  // The settings each link of this run shaped its tables with; an earlier
  // table stays vouched for only while those that shaped it are alike.
  std::map<std::string, std::string> settingsOfRun;
  std::vector<std::string> tablesWritten;
  const auto vouchForTables = [&](VibrationLink link) {
    const std::vector<std::string> writes = solve_steps::linkFiles(conditions, link).writes;
    tablesWritten.insert(tablesWritten.end(), writes.begin(), writes.end());
    for (const auto& [name, text] : linkSettings(conditions, link, chainTables.settings)) settingsOfRun[name] = text;
    ModelFingerprint fingerprint = runFingerprint();
    fingerprint.settings = settingsOfRun;
    carryEarlierTables(chainTables, fingerprint);
    vouchFor(fingerprint, tablesWritten);
    fingerprint.files.erase(kVibrationFingerprintFile);
    writeFingerprint(kVibrationFingerprintFile, fingerprint);
  };
  const char* const kSolveModes = "turn on STRUCTURAL_MODAL to solve this model's modes";
  for (size_t i = 0; i < plan.chain.size(); ++i) {
    switch (plan.chain[i]) {
      case VibrationLink::MODAL_SOLVE: {
        // Modes of a system on disk: its free rigid motions are found, and
        // forces mapped by this run's numbering summed, on the unknowns as
        // the build numbered them.
        if (conditions.MAKE_SYSTEM_MATRICES != 1)
          numberAsTheSystemOnDisk("SOLVE_EQUATION: system_matrices", modalSolveReads(), {kMassMatrixSetting});
        const bool solved = solve_steps::runModalSolve();
        passFingerprint(kSystemFingerprintFile, kModalFingerprintFile, modalHandOverFiles(),
                        withSettings({}, conditions, {kModalSolveSetting}).settings);
        const bool responseNext =
            i + 1 < plan.chain.size() && plan.chain[i + 1] == VibrationLink::FREQUENCY_RESPONSE;
        if (!responseNext) return;
        if (!solved) {
          utility::Checker::printCheck("MOTOR_NVH_FREQUENCY_RESPONSE: skipped because modal solve failed.\n");
          return;
        }
        break;
      }
      case VibrationLink::FREQUENCY_RESPONSE:
        if (i == 0) {
          // The modes on disk: this model's, numbered as this run numbers.
          const std::vector<std::string> modes = frequencyResponseModeReads(conditions);
          requireHandOverOf("MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk", kModalFingerprintFile,
                            runFingerprint(), kSolveModes, modes);
          numberUnknownsOnce();
          requireHandOverOf("MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk", kModalFingerprintFile,
                            runFingerprint(), kSolveModes, modes);
        }
        // The reduced forces once more, now against the numbering the
        // response works in.
        if (!earlierForces.empty())
          requireReducedForceHandOver(conditions, forceTables, runFingerprint());
        solve_steps::runFrequencyResponse(runMesh());
        vouchForTables(VibrationLink::FREQUENCY_RESPONSE);
        break;
      case VibrationLink::OUTER_VELOCITY:
        solve_steps::runOuterVelocity(runMesh());
        vouchForTables(VibrationLink::OUTER_VELOCITY);
        break;
      case VibrationLink::CIRCUMFERENTIAL_ORDERS:
        solve_steps::runCircumferentialOrders();
        vouchForTables(VibrationLink::CIRCUMFERENTIAL_ORDERS);
        break;
      case VibrationLink::RADIATION:
        solve_steps::runRadiation();
        break;
    }
  }
  if (plan.linearSolve) {
    // A system on disk is checked as the whole run checks its own.
    if (conditions.MAKE_SYSTEM_MATRICES != 1)
      numberAsTheSystemOnDisk("SOLVE_EQUATION: system_matrices", linearSolveReads(), {kLinearSolveSetting});
    const bool checkedOnMesh = unknownsNumbered && phaseMesh != nullptr;
    // A scalar system must not be singular.
    if (conditions.ANALYSIS_TYPE != 2 && conditions.thermal_network_input.enabled == 0)
      matrix::refuseUnanchoredParts(phaseMesh);
    // Every linear solve of the phase, each contact pass's included, goes
    // through this one entry.
    const auto linearSolve = [&] { solve_steps::runLinearSolve(phaseMesh, plan.matrixType); };
    if (contactPassesApply()) {
      runContactPasses(phaseMesh, linearSolve);
      // The passes rewrote the system files with the last set's springs.
      vouchForSystem(true);
    } else {
      linearSolve();
    }
    // A later solve without a mesh relies on the checks made here.
    if (checkedOnMesh) recordSystemChecked();
    passFingerprint(kSystemFingerprintFile, kSolutionFingerprintFile, solutionHandOverFiles(),
                    withSettings({}, conditions, {kLinearSolveSetting}).settings);
  }
}

}  // namespace controller
