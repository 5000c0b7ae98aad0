/*
 * Ties a step's files to one object's lifetime: leaving the step by an early return or an
 * exception counts as failure unless finish(true) came first.
 */
#include "post/MotorNvhStepFiles.h"

#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/RunFiles.h"
#include "core/io/StepFileTable.h"

namespace motor_nvh {

StepRun::StepRun(const utility::StepFiles& files) {
  // An owner already in place is used as it is, without a second plan.
  if (!io::RunFiles::inPlace()) {
    ownOwner = std::make_unique<io::RunFiles>();
    ownOwner->plan(files.reads, files.writes);
  }
  const std::string left = io::RunFiles::beginStep(files.writes);
  if (!left.empty()) utility::failRun(left);
}

StepRun::~StepRun() {
  if (succeeded) return;
  for (const std::string& left : io::RunFiles::abandonStep())
    utility::Checker::printCheck("%s; it is no result of this failed step\n", left.c_str());
}

bool StepRun::finish(bool result) {
  succeeded = result;
  return result;
}

}  // namespace motor_nvh
