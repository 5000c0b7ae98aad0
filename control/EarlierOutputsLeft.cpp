/*
 * Works out which outputs of the switched-on vibration steps this run will not write, and
 * withdraws an earlier run's vouching for them. The list is built first, from the plan and the
 * switches, whether or not the files exist. The second pass then logs those found on disk and
 * drops their keys from the stored vibration fingerprint, which is rewritten only if that changed
 * it.
 */
#include "control/EarlierOutputsLeft.h"

#include <filesystem>
#include <system_error>

#include "control/PhaseOutputFiles.h"
#include "control/RunFingerprint.h"
#include "control/SolveSteps.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "post/RunStepFiles.h"

namespace controller {

namespace {

namespace fs = std::filesystem;

// "A, B and C"
std::string listed(const std::vector<std::string>& names) {
  // The last name is joined by " and ", which is tested before the comma: two names give "A and
  // B", a single one stays bare and an empty list gives an empty text.
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// Where the chain stops before the passed-over links, and why.
std::string chainStop(const SolvePlan& plan) {
  // Tested first, so stoppedAt is read only when a switched-off link ended the chain.
  if (plan.endAfterNodalForceMapping)
    return "chain stops at " + std::string(io::kNodalForceStep) +
           ", whose FORCE_MAPPING_ONLY is on";
  return "chain stops at " + std::string(solve_steps::linkStep(plan.stoppedAt)) + ", which is off";
}

}  // namespace

std::vector<EarlierOutput> outputsThisRunLeaves(const config::Conditions& record, const SolvePlan& plan,
                                                const std::vector<std::string>& taken) {
  // A file the run takes as input is kept off the list, even when it bears the name of an output
  // that is switched off.
  std::vector<std::string> reads = taken;
  for (const StepFiles& step : switchedOnSteps(record)) reads.insert(reads.end(), step.reads.begin(), step.reads.end());
  std::vector<EarlierOutput> left;
  const auto leave = [&](const std::string& file, const std::string& step, const std::string& reason) {
    // The fingerprint files can stand among a link's writes but are the record of vouching itself,
    // so they are not listed as left outputs.
    const bool fingerprint = file == kVibrationFingerprintFile || file == kModalFingerprintFile;
    if (!file.empty() && !fingerprint && !namesOneOf(reads, file))
      left.push_back({file, step, reason});
  };
  std::vector<std::string> steps;
  if (plan.toothForceMapping) steps.push_back(io::kToothForceStep);
  if (plan.nodalForceMapping) steps.push_back(io::kNodalForceStep);
  // Links of a chain that FORCE_MAPPING_ONLY ends do not run, so their output switches are not
  // asked.
  if (!plan.endAfterNodalForceMapping)
    for (const VibrationLink link : plan.chain) steps.push_back(std::string(solve_steps::linkStep(link)));
  for (const std::string& step : steps)
    for (const post::OutputSwitchedOff& off : post::outputsSwitchedOff(record, step))
      leave(off.file, step, off.key + " is 0");
  // After FORCE_MAPPING_ONLY the chain's tables stay as the run found
  // them: forces mapped again alike leave them vouched for.
  if (plan.passedOver.empty() || plan.endAfterNodalForceMapping) return left;
  const std::string stop = "the " + chainStop(plan);
  for (const VibrationLink link : plan.passedOver) {
    const StepFiles files = solve_steps::linkFiles(record, link);
    // A passed-over link leaves its planned writes and its switched-off outputs alike; both get
    // the chain's stop as reason, since turning on the output's own switch would not make the link
    // run.
    for (const std::string& file : files.writes) leave(file, files.step, stop);
    for (const post::OutputSwitchedOff& off : post::outputsSwitchedOff(record, files.step))
      leave(off.file, files.step, stop);
  }
  return left;
}

void disownEarlierOutputs(const config::Conditions& record, const SolvePlan& plan,
                          const std::vector<std::string>& taken) {
  if (!plan.passedOver.empty()) {
    std::vector<std::string> links;
    for (const VibrationLink link : plan.passedOver) links.push_back(std::string(solve_steps::linkStep(link)));
    utility::warn(listed(links) + (links.size() == 1 ? " is" : " are") + " switched on but " +
                  (links.size() == 1 ? "does" : "do") + " not run: the vibration " + chainStop(plan) +
                  (plan.endAfterNodalForceMapping
                       ? " (FORCE_MAPPING_ONLY ends the solve phase after the force mappings)"
                       : " (a chain runs from its first switched-on link up to the first switched-off one)"));
  }
  const std::vector<EarlierOutput> left = outputsThisRunLeaves(record, plan, taken);
  if (left.empty()) return;
  ModelFingerprint tables;
  std::error_code ec;
  // The file type is tested first, so a device or FIFO under that name is not opened.
  const bool vouching =
      fs::is_regular_file(kVibrationFingerprintFile, ec) && readFingerprint(kVibrationFingerprintFile, tables);
  bool disowned = false;
  for (const EarlierOutput& output : left) {
    // The erase stands left of || so that it runs for each output; the other way round, the first
    // hit would short-circuit the rest. It also comes before the existence test, so a key goes
    // even when its file has been deleted.
    disowned = tables.files.erase(fileKey(output.file)) != 0 || disowned;
    if (!fs::exists(output.file, ec) || fs::is_directory(output.file, ec)) continue;
    utility::Checker::printCheck("%s is an earlier run's: %s does not write it in this run (%s), and no "
                                 "fingerprint of this run vouches for it\n",
                                 output.file.c_str(), output.step.c_str(), output.reason.c_str());
  }
  // Without a fingerprint that was read in full there is nothing to correct, and writing tables
  // would create or replace the file with incomplete contents.
  if (vouching && disowned) writeFingerprint(kVibrationFingerprintFile, tables);
}

}  // namespace controller
