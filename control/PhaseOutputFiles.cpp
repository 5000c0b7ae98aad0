#include "control/PhaseOutputFiles.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "control/ChainSettings.h"
#include "control/RunFingerprint.h"
#include "control/SolvePhase.h"
#include "control/SolveSteps.h"
#include "core/config/Conditions.h"
#include "core/io/RunFailure.h"
#include "core/io/RunFileRemoval.h"
#include "core/io/StepFileTable.h"
#include "post/RunStepFiles.h"

namespace controller {

namespace {

namespace fs = std::filesystem;

// A file's name as written, "./a" as "a". Links and absolute paths are
// compared on the file system by the run's plan and its gate.
std::string normalName(const std::string& path) { return fs::path(path).lexically_normal().string(); }

bool writtenByOneOf(const std::vector<StepFiles>& steps, const std::string& path) {
  for (const StepFiles& step : steps)
    if (std::find(step.writes.begin(), step.writes.end(), path) != step.writes.end()) return true;
  return false;
}

// A chain started on an earlier run's tables shaped by reduced forces (the
// response's, or the reduced forces themselves) reads the force file that
// the mapping read: its bytes are a recorded setting of those tables, so it
// is one of the run's reads, taken from outside, under the mapping's key.
std::vector<StepFiles> recordedForceFile(const config::Conditions& record, const SolvePlan& plan,
                                         const SolveStepFiles& files) {
  if (plan.chain.empty() || plan.chain.front() == VibrationLink::MODAL_SOLVE) return {};
  if (plan.chain.front() == VibrationLink::FREQUENCY_RESPONSE && files.earlierReducedForces.empty()) return {};
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  const std::string setting = settingShapingForces(nvh.motor_nvh_frequency_response.REDUCED_FORCE_FILE);
  const bool tooth = setting == kToothForcesSetting;
  if (setting.empty() || (tooth ? plan.toothForceMapping : plan.nodalForceMapping)) return {};
  const StepFiles mapping = post::stepFilesOf(record, tooth ? io::kToothForceStep : io::kNodalForceStep);
  StepFiles forceFile{{}, {}, mapping.step};
  // Empty, it is no file; the recorded setting then differs and says so.
  for (const utility::KeyedFile& read : mapping.keyedReads)
    if (!read.path.empty()) forceFile.readKeyed(read.key.c_str(), read.path);
  return {forceFile};
}

// The solve phase's steps in run order: the force links, the force file of
// a later start, the vibration chain, or the linear solve.
void appendSolveSteps(const config::Conditions& record, std::vector<StepFiles>& steps) {
  const SolvePlan plan = planSolvePhase(record);
  const SolveStepFiles files = solveStepFiles(record, plan);
  for (const std::vector<StepFiles>* part : {&files.forceMappings, &files.recordedSettings, &files.chain})
    steps.insert(steps.end(), part->begin(), part->end());
  if (plan.linearSolve && !plan.endAfterNodalForceMapping)
    steps.push_back(post::stepFilesOf(record, io::kLinearSolveStep));
}

}  // namespace

SolveStepFiles solveStepFiles(const config::Conditions& record, const SolvePlan& plan) {
  SolveStepFiles files;
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  if (plan.toothForceMapping) files.forceMappings.push_back(post::stepFilesOf(record, io::kToothForceStep));
  if (plan.nodalForceMapping) files.forceMappings.push_back(post::stepFilesOf(record, io::kNodalForceStep));
  if (plan.endAfterNodalForceMapping) return files;
  const std::string& forces = nvh.motor_nvh_frequency_response.REDUCED_FORCE_FILE;
  if (plan.inChain(VibrationLink::FREQUENCY_RESPONSE) && !writtenByOneOf(files.forceMappings, forces))
    files.earlierReducedForces = forces;
  files.recordedSettings = recordedForceFile(record, plan, files);
  for (const VibrationLink link : plan.chain) files.chain.push_back(solve_steps::linkFiles(record, link));
  return files;
}

std::vector<StepFiles> switchedOnSteps(const config::Conditions& record) {
  std::vector<StepFiles> steps;
  if (record.PRE_PROCESSING == 1) steps.push_back(post::stepFilesOf(record, io::kPreprocessingStep));
  if (record.MAKE_SYSTEM_MATRICES == 1) steps.push_back(post::stepFilesOf(record, io::kSystemBuildStep));
  if (record.SOLVE_EQUATION == 1) appendSolveSteps(record, steps);
  // A structural modal run's results are the modal files of its solve.
  const bool modalRun = record.ANALYSIS_TYPE == 2 && record.structural_input.structural_modal.ENABLED != 0;
  if (record.POST_PROCESSING == 1 && !modalRun) steps.push_back(post::stepFilesOf(record, io::kPostprocessingStep));
  return steps;
}

namespace {

// The files written by switched-on steps, less the run's inputs, compared by
// name.
struct RunFiles {
  std::vector<std::string> results;
  std::vector<std::string> inputs;
};

RunFiles runFiles(const config::Conditions& record, const std::vector<const char*>& keep) {
  RunFiles files;
  std::set<std::string> inputs, written;
  auto addInput = [&](const std::string& path) {
    if (!path.empty() && !written.count(normalName(path)) && inputs.insert(normalName(path)).second)
      files.inputs.push_back(path);
  };
  for (const char* kept : keep)
    if (kept != nullptr) addInput(kept);
  std::vector<std::string> writtenInOrder;
  for (const StepFiles& step : switchedOnSteps(record)) {
    for (const std::string& file : step.reads) addInput(file);
    for (const std::string& file : step.writes)
      if (written.insert(normalName(file)).second) writtenInOrder.push_back(file);
  }
  for (const std::string& file : writtenInOrder)
    if (!inputs.count(normalName(file))) files.results.push_back(file);
  return files;
}

}  // namespace

std::vector<std::string> earlierResults(const config::Conditions& record, const std::vector<const char*>& keep) {
  return runFiles(record, keep).results;
}

void removeEarlierResults(const config::Conditions& record, const std::vector<const char*>& keep) {
  const RunFiles files = runFiles(record, keep);
  // Every result that can go goes, even after one that cannot: the run then
  // fails, and what it leaves of an earlier run must not pass for current.
  std::string firstLeft;
  // Another spelling of a file the run reads was refused by the plan, and
  // the gate keeps every such file from removal.
  for (const std::string& path : files.results) {
    const std::string left = io::removeRunFile(path);
    if (firstLeft.empty()) firstLeft = left;
  }
  if (!firstLeft.empty()) utility::failRun(firstLeft);
}

}  // namespace controller
