#include "control/PhaseSequence.h"

#include "control/HandOverChecks.h"
#include "control/PhaseOutputFiles.h"
#include "control/PlanInputs.h"
#include "control/RunFileRoles.h"
#include "control/Stopwatch.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/RunFiles.h"
#include "core/io/WrittenFile.h"

namespace controller {

namespace {

// One phase between its stopwatch lines; the elapsed time is the total of
// the phases so far.
template <typename Phase>
void timedPhase(io::RunFiles& files, const char* startLine, const char* completedLine, Phase phase) {
  files.beginPhase();
  watch.start(startLine);
  phase();
  // A file of the phase not written whole fails the run: nothing of it is
  // left, and the phase is not reported completed.
  const std::string failedWrite = io::runWriteFailure();
  if (!failedWrite.empty()) utility::failRun(failedWrite);
  watch.stop();
  utility::Checker::writeCheck("%s", completedLine);
  utility::Checker::writeDouble("elapsed time was: %.2f seconds\n", watch.totalSeconds);
}

}  // namespace

namespace {

void runPhases(MainController& controller, io::RunFiles& files);

// A failed run leaves nothing its failing phase wrote beside its logs as if
// it were a result: what that phase put in place goes, as its earlier
// copies went before the first phase. The completed phases' hand-overs stay,
// vouched for by their fingerprints.
void abandonFailedRun(io::RunFiles& files) {
  for (const std::string& left : files.abandonRun())
    utility::Checker::printCheck("%s; it is no result of this failed run\n", left.c_str());
}

}  // namespace

void runPhaseSequence(MainController& controller) {
  // The owner guards a run's files from outside, and keeps its failed
  // writes and what it put in place, only while the run lasts.
  io::RunFiles files;
  try {
    runPhases(controller, files);
  } catch (...) {
    abandonFailedRun(files);
    // A run ended before it knew its files still holds its logs.
    releaseHeldLogsOfEndedRun(controller.inputFileName != nullptr ? controller.inputFileName : "",
                              controller.meshFileName != nullptr ? controller.meshFileName : "",
                              controller.logDirectory);
    throw;
  }
}

namespace {

void runPhases(MainController& controller, io::RunFiles& files) {
  watch.reset();
  timedPhase(files, "start readInputData\n", "readInputData has been completed\n",
             [&] { controller.readInputData(); });
  // The switches are read after phase 1: they are this run's own.
  // A run that cannot do what it asks is refused before it removes anything.
  // From then on no write or removal of the run reaches a file it reads.
  const std::vector<std::string> reads = refuseSharedRunFiles(
      conditions, {controller.inputDocumentName(), controller.meshFileName, controller.logDirectory});
  io::guardReadFiles(reads);
  // No file the run reads carries a log's name: the logs it holds open now.
  // A run that cannot keep its logs fails before it removes or writes
  // anything else.
  const std::string logsLeftShut = utility::openHeldLogs();
  if (!logsLeftShut.empty()) utility::failRun(logsLeftShut);
  // Every input of the plan is opened, or its absence refused, before any
  // file is removed or written.
  refuseUnopenedInputs(conditions, controller.meshFileName);
  refuseUnrunnablePlan(conditions, controller.inputDocumentName(), controller.meshFileName);
  controller.earlierChainTablesFound = readFingerprint(kVibrationFingerprintFile, controller.earlierChainTables);
  // From here on what the run puts in place is its result, abandoned if it fails.
  files.plan(reads, earlierResults(conditions, {controller.inputFileName, controller.meshFileName}));
  removeEarlierResults(conditions, {controller.inputFileName, controller.meshFileName});
  if (conditions.PRE_PROCESSING == 1) {
    timedPhase(files, "start preprocessing\n", "preprocessing has been completed\n",
               [&] { controller.preprocess(); });
  }
  if (conditions.MAKE_SYSTEM_MATRICES == 1) {
    timedPhase(files, "start makingSystemMatrices\n", "makingSystemMatrices has been completed\n",
               [&] { controller.makeSystemMatrices(); });
  }
  if (conditions.SOLVE_EQUATION == 1) {
    timedPhase(files, "start solvingEquations\n", "solvingEquations has been completed\n",
               [&] { controller.solveEquations(); });
  }
  if (conditions.POST_PROCESSING == 1) {
    timedPhase(files, "start postprocessing\n", "postprocessing has been completed\n",
               [&] { controller.postprocess(); });
  }
}

}  // namespace

}  // namespace controller
