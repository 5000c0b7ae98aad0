#pragma once
// One run of a step of the motor vibration chain, and the names of the
// force links' reports. The run's owner of files (io::RunFiles) alone
// decides what the step removes and abandons: the earlier copies of the
// files the step writes go when it starts, save a file the run reads, and
// the files it put in place go when it ends without success.
#include <memory>
#include <string>

#include "core/io/StepFileTable.h"
#include "core/io/StepFiles.h"

namespace io {
class RunFiles;
}  // namespace io

namespace motor_nvh {

// Report names of the force links, written by their own steps (entries of
// the run's one table of step files).
inline constexpr const char* kToothForceNodesFile = io::kToothForceNodesTable.file;
inline constexpr const char* kToothForceSummaryFile = io::kToothForceSummaryTable.file;
inline constexpr const char* kToothForceReducedFile = io::kToothForceReducedTable.file;
inline constexpr const char* kNodalForceSummaryFile = io::kNodalForceSummaryTable.file;
inline constexpr const char* kNodalForceNodesFile = io::kNodalForceNodesTable.file;
inline constexpr const char* kNodalForceReducedFile = io::kNodalForceReducedTable.file;
inline constexpr const char* kNodalForceSpectrumFile = io::kNodalForceSpectrumTable.file;
inline constexpr const char* kForceOrdersFile = io::kForceOrdersTable.file;
inline constexpr const char* kForceOrderSummaryFile = io::kForceOrderSummaryTable.file;
inline constexpr const char* kForceOrderGridFile = io::kForceOrderGridTable.file;

// One run of a step (its files as post::stepFilesOf gives them): its
// earlier files are removed when it starts, and the files it has written
// when it ends without success (a false result or an exception), so a
// failed step leaves none of its files behind. A step driven outside a run
// (alone, as a unit test drives it) makes an owner of its own from its
// files: the files it reads are then guarded as a run's are.
class StepRun {
 public:
  explicit StepRun(const utility::StepFiles& files);
  ~StepRun();
  StepRun(const StepRun&) = delete;
  StepRun& operator=(const StepRun&) = delete;

  // The step's result; its files stay only when it succeeded.
  bool finish(bool succeeded);

 private:
  std::unique_ptr<io::RunFiles> ownOwner;
  bool succeeded = false;
};

}  // namespace motor_nvh
