#pragma once
// The files each step of the motor vibration chain reads and writes, one
// list per step. The step removes its earlier files from this list when it
// starts, and the run's file plan removes them from the same list before the
// run's first phase, so a run that fails early leaves no earlier result of a
// step it has switched on.
#include <string>
#include <vector>

#include "core/io/StepFiles.h"

namespace config {
struct MOTOR_NVH_INPUT;
}  // namespace config

namespace motor_nvh {

// Report names of the force links, written by their own steps.
extern const char kToothForceNodesFile[];
extern const char kToothForceSummaryFile[];
extern const char kToothForceReducedFile[];
extern const char kNodalForceSummaryFile[];
extern const char kNodalForceNodesFile[];
extern const char kNodalForceReducedFile[];
extern const char kNodalForceSpectrumFile[];
extern const char kForceOrdersFile[];
extern const char kForceOrderSummaryFile[];
extern const char kForceOrderGridFile[];

utility::StepFiles toothForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh);
utility::StepFiles nodalForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh);
utility::StepFiles frequencyResponseFiles(const config::MOTOR_NVH_INPUT& nvh);
utility::StepFiles outerVelocityFiles(const config::MOTOR_NVH_INPUT& nvh);
utility::StepFiles circumferentialOrderFiles(const config::MOTOR_NVH_INPUT& nvh);
utility::StepFiles radiationFiles(const config::MOTOR_NVH_INPUT& nvh);

// A file a step writes only when a switch of its block asks for it, and
// that switch (`WRITE_REDUCED_RESPONSE`), off in this run.
struct OutputSwitchedOff {
  std::string file;
  std::string key;
};
// The files the step `step` (its switch, as StepFiles::step names it) does
// not write because a switch of its block is off; none for a step without
// such files.
std::vector<OutputSwitchedOff> outputsSwitchedOff(const config::MOTOR_NVH_INPUT& nvh, const std::string& step);

// Removes the step's written files from the working directory; a file that
// is not there is no error, and a directory of that name stays, as does a
// file the step reads.
void removeWrittenFiles(const utility::StepFiles& step);

// One run of a step: its earlier files are removed when it starts, and the
// files it has written when it ends without success (a false result or an
// exception), so a failed step leaves none of its files behind.
class StepRun {
 public:
  explicit StepRun(utility::StepFiles files);
  ~StepRun();
  StepRun(const StepRun&) = delete;
  StepRun& operator=(const StepRun&) = delete;

  // The step's result; its files stay only when it succeeded.
  bool finish(bool succeeded);

 private:
  utility::StepFiles files;
  bool succeeded = false;
};

}  // namespace motor_nvh
