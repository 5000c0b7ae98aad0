#include "control/HandOverChecks.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "core/io/ReadableFile.h"
#include "core/io/StepFileTable.h"
#include "core/io/TextLines.h"

#include "control/ChainSettings.h"
#include "control/PhaseOutputFiles.h"
#include "control/RecordedSector.h"
#include "control/RunFileRoles.h"
#include "control/SolvePhase.h"
#include "control/SolveSteps.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"
#include "post/RunStepFiles.h"

namespace controller {

namespace {

[[noreturn]] void refusePlan(const std::string& reason) { utility::refuse(utility::Error::INPUT_ERROR, reason); }

// `stored` null: no fingerprint was found in fingerprintFile.
std::string handOverReason(const ModelFingerprint* stored, const char* fingerprintFile, const ModelFingerprint& now,
                           const std::vector<std::string>& reads) {
  if (stored == nullptr) return std::string("no ") + fingerprintFile + " says which model it was made for";
  const std::string difference = fingerprintDifference(*stored, now);
  if (!difference.empty()) return "it was made for another model: " + difference;
  const std::string settings = settingsDifference(*stored, now);
  if (!settings.empty()) return "it was made with other settings: " + settings;
  return vouchedFileDifference(*stored, fingerprintFile, reads);
}

std::string handOverReason(const char* fingerprintFile, const ModelFingerprint& now,
                           const std::vector<std::string>& reads) {
  ModelFingerprint stored;
  const bool found = readFingerprint(fingerprintFile, stored);
  return handOverReason(found ? &stored : nullptr, fingerprintFile, now, reads);
}

bool present(const char* path) {
  std::FILE* file = io::openRead(path);
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// The first of files read in order of preference that the reader opens.
void addFirstPresent(std::vector<std::string>& reads, std::initializer_list<const char*> preference) {
  for (const char* path : preference)
    if (present(path)) {
      reads.push_back(path);
      return;
    }
}

// Thermal runs whose system holds more than the numbered conduction model:
// the network's unknowns, the gap couplings and the interface split are set
// up by the system build itself.
bool coupledThermalRun(const config::Conditions& record) {
  const config::THERMAL_NETWORK_INPUT& t = record.thermal_network_input;
  return record.ANALYSIS_TYPE == 1 &&
         (t.enabled != 0 || !t.gap_thermal_couplings.empty() || !t.interface_thermal_resistances.empty());
}

// A system on disk that a fingerprint claims, solved without this run's
// mesh: the modal solve keeps the free rigid motions out on the mesh, and
// the linear solve relies on an earlier solve having checked the system
// against it (every part anchored, every rigid motion held).
void refuseSystemUncheckedWithoutMesh(const config::Conditions& record, bool modal) {
  if (modal)
    refusePlan("STRUCTURAL_MODAL on the system on disk needs PRE_PROCESSING 1: its free rigid motions are kept out "
               "of the eigenproblem, and its mode shapes written, on the mesh that the run's preprocessing loads");
  ModelFingerprint stored;
  if (readFingerprint(kSystemFingerprintFile, stored) && stored.checked) return;
  // A network holds parts of the model that no anchoring check of the mesh
  // sees; the whole run solves such a system on its mesh all the same.
  const std::string checks = record.ANALYSIS_TYPE == 2 ? " (every part held against every rigid motion)"
                             : record.ANALYSIS_TYPE == 1 && record.thermal_network_input.enabled != 0
                                 ? ""
                                 : " (every part anchored)";
  refusePlan("SOLVE_EQUATION: system_matrices cannot be used without PRE_PROCESSING 1: no solve has checked it "
             "against this model's mesh" +
             checks + ", and this run loads no mesh to check it on");
}

// The order analysis reads the outer velocity as one whole circle: the
// modes of a cyclic sector fill it only when copied around it first.
void refuseUnexpandedSectorOrders(const config::Conditions& record, const SolvePlan& plan) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  if (record.SOLVE_EQUATION != 1 || cyclic.ENABLED == 0 || cyclic.AUTO_DETECT == 0 ||
      record.motor_nvh_input.motor_nvh_circumferential_fft.EXPAND_TO_FULL_CIRCLE != 0)
    return;
  if (plan.inChain(VibrationLink::CIRCUMFERENTIAL_ORDERS))
    refusePlan("MOTOR_NVH_CIRCUMFERENTIAL_FFT needs EXPAND_TO_FULL_CIRCLE 1 (and SOURCE_ANGLE_DEG the sector's "
               "angle) on the modes of a cyclic sector (STRUCTURAL_CYCLIC_SECTOR_BC on): without it the order "
               "analysis takes the sector for the whole circle");
}

// In the middle of the chain a link reads the tables the links before it
// wrote in this run: a table of that name an earlier run left was made
// from another response, with other settings or for another model. Only
// the chain's first link reads an earlier run's tables, as vouched for.
// The reduced forces are the force links' hand-over, checked on their own.
void refuseChainReadsNotMadeByThisRun(const config::Conditions& record, const SolveStepFiles& steps) {
  if (steps.chain.empty()) return;
  std::vector<std::string> handed = steps.chain.front().reads;
  std::vector<std::pair<std::string, post::OutputSwitchedOff>> switchedOff;
  for (size_t i = 0; i < steps.chain.size(); ++i) {
    const utility::StepFiles& link = steps.chain[i];
    for (const utility::KeyedFile& read : link.keyedReads) {
      if (i == 0 || read.key == "REDUCED_FORCE_FILE" || namesOneOf(handed, read.path)) continue;
      const std::string what = link.step + ": " + read.key + " \"" + read.path + "\" is no table of this run: ";
      for (const auto& [step, off] : switchedOff)
        if (namesOneOf({off.file}, read.path))
          refusePlan(what + step + " writes it only with " + off.key + " 1, and in the middle of the chain a link " +
                     "reads the tables the links before it write in this run; turn on " + off.key);
      refusePlan(what + "in the middle of the chain a link reads the tables the links before it write in this " +
                 "run, and none of them writes it; name the table of the link before it, or start the chain at " +
                 link.step + " to read an earlier run's");
    }
    handed.insert(handed.end(), link.writes.begin(), link.writes.end());
    for (const post::OutputSwitchedOff& off : post::outputsSwitchedOff(record, link.step))
      switchedOff.emplace_back(link.step, off);
  }
}

// The table of the run that `written`, a name a step writes, is; null for a
// name no table is written under.
const io::StepFile* tableWrittenAs(const utility::StepFiles& step, const std::string& written) {
  for (const utility::KeyedFile& keyed : step.keyedWrites)
    if (keyed.path == written)
      for (const io::StepFile* table : io::chainTablesOf(step.step))
        if (table->nameKey != nullptr && keyed.key == table->nameKey) return table;
  return io::chainTableNamed(fileKey(written));
}

// A link reads a table by its header, never another kind by column
// position: a key naming a table this run writes is refused when that
// table is of another kind than the key reads, one naming a file on disk
// when its header is no header of such a table, and one naming no file by
// the name of a table of another kind. Before anything is removed, so a
// wrong name costs no earlier result.
void refuseTablesOfAnotherKind(const SolveStepFiles& planned) {
  if (planned.chain.empty()) return;
  std::vector<utility::StepFiles> steps = planned.forceMappings;
  steps.insert(steps.end(), planned.chain.begin(), planned.chain.end());
  for (const utility::StepFiles& reader : planned.chain) {
    for (const utility::KeyedFile& read : reader.keyedReads) {
      const io::TableKey* key = io::chainTableKey(reader.step, read.key);
      if (key == nullptr) continue;
      const io::StepFile* written = nullptr;
      for (const utility::StepFiles& step : steps)
        for (const std::string& name : step.writes)
          if (written == nullptr && namesOneOf({name}, read.path)) written = tableWrittenAs(step, name);
      if (written != nullptr) {
        if (!io::readsKindOf(*key, *written))
          refusePlan(io::wrongTableReason(*key, read.path, written, written->header));
        continue;
      }
      std::error_code error;
      if (!std::filesystem::exists(read.path, error)) {
        // Absent, a name of one of the run's tables is that table.
        const io::StepFile* named = io::chainTableNamed(fileKey(read.path));
        if (named != nullptr && !io::readsKindOf(*key, *named))
          refusePlan(io::wrongTableReason(*key, read.path, named, named->header));
        continue;
      }
      if (!std::filesystem::is_regular_file(read.path, error)) continue;  // refused as no regular file
      io::TextLines in(read.path);
      std::string header;
      if (!in.isOpen()) continue;
      in.next(header);
      bool known = false;
      for (const io::StepFile* table : key->reads) known = known || io::isHeaderOf(*table, header);
      if (!known)
        refusePlan(io::wrongTableReason(*key, read.path,
                                               io::chainTableOfHeader(header, fileKey(read.path)), header));
    }
  }
}

// The tables a chain started after `madeBy` reads were made with the
// settings of `madeBy` and the links before it: they must be this run's.
// A fingerprint of another model, or none, is refused by the hand-over
// check that follows.
void requireChainSettingsOf(const char* what, const config::Conditions& record, VibrationLink madeBy,
                            const ModelFingerprint& now) {
  ModelFingerprint stored;
  if (!readFingerprint(kVibrationFingerprintFile, stored) || !fingerprintDifference(stored, now).empty()) return;
  std::string remedy;
  const std::string difference = chainSettingsDifference(stored, record, settingsShapingTablesOf(madeBy), remedy);
  if (!difference.empty())
    refusePlan(std::string(what) + " cannot be used (" + remedy + " to compute the tables with this run's " +
               "settings): it was made with other settings: " + difference);
}

}  // namespace

std::vector<std::string> linearSolveReads() {
  std::vector<std::string> reads;
  addFirstPresent(reads, {io::kSystemMatricesFile, io::kMatrixMarketFile});
  addFirstPresent(reads, {io::kLoadVectorFile, io::kLoadMatrixMarketFile, "RHS.dat"});
  return reads;
}

std::vector<std::string> modalSolveReads() { return {io::kSystemMatricesFile, io::kMassMatrixFile}; }

std::vector<std::string> solutionReads() {
  std::vector<std::string> reads;
  addFirstPresent(reads, {io::kSolutionFile, io::kSolutionMatrixMarketFile});
  return reads;
}

std::vector<std::string> frequencyResponseModeReads(const config::Conditions& record) {
  const config::MOTOR_NVH_FREQUENCY_RESPONSE& response = record.motor_nvh_input.motor_nvh_frequency_response;
  std::vector<std::string> reads{response.MODAL_FREQUENCY_FILE, response.MODAL_MODE_FILE};
  // A sector's response takes each mode's cyclic sign from the modal run.
  if (post::readsCyclicSigns(record)) reads.push_back(io::kCyclicExpansionTable);
  return reads;
}

void requireChainHandOverOf(const config::Conditions& record, VibrationLink firstLink, const ModelFingerprint& now) {
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  switch (firstLink) {
    case VibrationLink::OUTER_VELOCITY:
      requireChainSettingsOf("MOTOR_NVH_OUTER_VELOCITY: the response on disk", record,
                             VibrationLink::FREQUENCY_RESPONSE, now);
      requireHandOverOf("MOTOR_NVH_OUTER_VELOCITY: the response on disk", kVibrationFingerprintFile, now,
                        "turn on MOTOR_NVH_FREQUENCY_RESPONSE to compute this model's response",
                        {nvh.motor_nvh_outer_velocity.RESPONSE_FILE});
      return;
    case VibrationLink::CIRCUMFERENTIAL_ORDERS:
      requireChainSettingsOf("MOTOR_NVH_CIRCUMFERENTIAL_FFT: the outer velocity on disk", record,
                             VibrationLink::OUTER_VELOCITY, now);
      requireHandOverOf("MOTOR_NVH_CIRCUMFERENTIAL_FFT: the outer velocity on disk", kVibrationFingerprintFile, now,
                        "turn on MOTOR_NVH_OUTER_VELOCITY to compute this model's outer velocity",
                        {nvh.motor_nvh_circumferential_fft.OUTER_VELOCITY_FILE});
      refuseSourceAngleOffRecordedSector(record);
      return;
    case VibrationLink::RADIATION:
      requireChainSettingsOf("MOTOR_NVH_ACOUSTIC_RADIATION: the orders on disk", record,
                             VibrationLink::CIRCUMFERENTIAL_ORDERS, now);
      requireHandOverOf("MOTOR_NVH_ACOUSTIC_RADIATION: the orders on disk", kVibrationFingerprintFile, now,
                        "turn on MOTOR_NVH_CIRCUMFERENTIAL_FFT to compute this model's orders",
                        {nvh.motor_nvh_acoustic_radiation.ORDER_SPECTRUM_FILE,
                         nvh.motor_nvh_acoustic_radiation.OUTER_VELOCITY_FILE});
      return;
    default:
      return;
  }
}

std::string reducedForcesFromEarlierRun(const config::Conditions& record) {
  return solveStepFiles(record, planSolvePhase(record)).earlierReducedForces;
}

void requireReducedForceHandOver(const config::Conditions& record, const ModelFingerprint* stored,
                                 const ModelFingerprint& now) {
  const std::string forces = reducedForcesFromEarlierRun(record);
  if (forces.empty()) return;
  std::string reason;
  // Made for this model, they must also have been mapped with this run's
  // settings of the mapping that wrote them.
  const std::string madeWith = settingShapingForces(forces);
  if (stored != nullptr && fingerprintDifference(*stored, now).empty() && !madeWith.empty()) {
    std::string remedy;
    const std::string difference = chainSettingsDifference(*stored, record, {madeWith}, remedy);
    if (!difference.empty()) reason = "it was made with other settings: " + difference;
  }
  if (reason.empty()) reason = handOverReason(stored, kVibrationFingerprintFile, now, {forces});
  if (reason.empty()) return;
  const char* const remedy = forces == io::kToothForceReducedTable.file
                                 ? "turn on TOOTH_FORCE_MAPPING to compute this model's reduced forces"
                                 : "turn on MOTOR_NVH_NODAL_FORCE to compute this model's reduced forces";
  utility::refuse(utility::Error::INPUT_ERROR, std::string("MOTOR_NVH_FREQUENCY_RESPONSE: the reduced forces on "
                                                           "disk cannot be used (") +
                                                   remedy + "): " + reason);
}

void requireHandOverOf(const char* what, const char* fingerprintFile, const ModelFingerprint& now,
                       const char* remedy, const std::vector<std::string>& reads) {
  const std::string reason = handOverReason(fingerprintFile, now, reads);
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
  // The solve phase's files as planned, asked for once.
  const SolveStepFiles steps = solveStepFiles(record, plan);
  if (solve) refuseTablesOfAnotherKind(steps);
  if (solve) refuseChainReadsNotMadeByThisRun(record, steps);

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
  } else if (post && !make && coupledThermalRun(record)) {
    refusePlan("POST_PROCESSING 1 of an earlier solution needs MAKE_SYSTEM_MATRICES 1 in a thermal run with a "
               "thermal network, gap couplings or interface resistances: the system build sets up their "
               "unknowns and couplings");
  }

  // What this run reads that an earlier run made, against this run's model;
  // read whole, so a device or a FIFO in its place is refused first.
  refuseIrregularEarlierFiles(record);
  const ModelFingerprint now = currentModel(inputPath, meshPath);
  if (pre && now.mesh.empty()) return;  // preprocessing ends the run with the mesh's reason
  // Every table the run takes from an earlier run is there before its
  // fingerprint is asked whether it vouches for it.
  refuseUnopenedReads(record);
  const bool modalFirst = !plan.chain.empty() && plan.chain.front() == VibrationLink::MODAL_SOLVE;
  const bool solutionWritten = solve && plan.linearSolve;
  // A run without preprocessing ties no mesh to the system: one that no
  // fingerprint claims (a system written outside this program) is solved as
  // given; one that a fingerprint claims must be this document's.
  const bool systemClaimed = pre || present(kSystemFingerprintFile);
  if (solve && !make && (plan.linearSolve || modalFirst) && systemClaimed) {
    requireHandOverOf("SOLVE_EQUATION: system_matrices", kSystemFingerprintFile,
                      withSettings(now, record, {modalFirst ? kMassMatrixSetting : kLinearSolveSetting}),
                      "turn on MAKE_SYSTEM_MATRICES to build this model's system",
                      modalFirst ? modalSolveReads() : linearSolveReads());
    if (!pre) refuseSystemUncheckedWithoutMesh(record, modalFirst);
  }
  if (solve && chainStartsAtResponse)
    requireHandOverOf("MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk", kModalFingerprintFile,
                      withSettings(now, record, {kMassMatrixSetting, kModalSolveSetting}),
                      "turn on STRUCTURAL_MODAL to solve this model's modes", frequencyResponseModeReads(record));
  if (solve && !plan.chain.empty()) requireChainHandOverOf(record, plan.chain.front(), now);
  if (solve) {
    ModelFingerprint forces;
    const bool found = readFingerprint(kVibrationFingerprintFile, forces);
    requireReducedForceHandOver(record, found ? &forces : nullptr, now);
  }
  if (post && !solutionWritten)
    requireHandOverOf("POST_PROCESSING: solution", kSolutionFingerprintFile,
                      withSettings(now, record, {kLinearSolveSetting}),
                      "turn on SOLVE_EQUATION to solve this model", solutionReads());
}

}  // namespace controller
