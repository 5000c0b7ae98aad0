#include "post/MotorNvhStepFiles.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/config/MotorNvhInput.h"
#include "post/CircumferentialOrderAnalysis.h"
#include "post/CylindricalRadiation.h"
#include "post/ModalFrequencyResponse.h"
#include "post/OuterBoundaryVelocity.h"

namespace motor_nvh {

const char kToothForceNodesFile[] = "tooth_force_mapping_nodes.csv";
const char kToothForceSummaryFile[] = "tooth_force_mapping_summary.csv";
const char kToothForceReducedFile[] = "tooth_force_reduced_vectors.csv";
const char kNodalForceSummaryFile[] = "motor_nvh_nodal_force_summary.csv";
const char kNodalForceNodesFile[] = "motor_nvh_nodal_force_nodes.csv";
const char kNodalForceReducedFile[] = "motor_nvh_nodal_force_reduced_vectors.csv";
const char kNodalForceSpectrumFile[] = "motor_nvh_nodal_force_fft_reduced_vectors.csv";
const char kForceOrdersFile[] = "motor_nvh_force_circumferential_orders.csv";
const char kForceOrderSummaryFile[] = "motor_nvh_force_circumferential_order_summary.csv";
const char kForceOrderGridFile[] = "motor_nvh_force_circumferential_grid.csv";

namespace {

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

utility::StepFiles toothForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh) {
  return {{nvh.tooth_force_mapping.FORCE_FILE},
          {kToothForceNodesFile, kToothForceSummaryFile, kToothForceReducedFile}};
}

utility::StepFiles nodalForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_NODAL_FORCE& s = nvh.motor_nvh_nodal_force;
  utility::StepFiles files{{s.FORCE_FILE}, {kNodalForceSummaryFile, kNodalForceNodesFile, kNodalForceReducedFile}};
  if (s.TIME_FFT != 0) files.writes.push_back(kNodalForceSpectrumFile);
  if (s.FORCE_CIRCUMFERENTIAL_ORDER != 0)
    files.writes.insert(files.writes.end(), {kForceOrdersFile, kForceOrderSummaryFile, kForceOrderGridFile});
  return files;
}

utility::StepFiles frequencyResponseFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_FREQUENCY_RESPONSE& s = nvh.motor_nvh_frequency_response;
  utility::StepFiles files{{s.MODAL_FREQUENCY_FILE, s.MODAL_MODE_FILE, s.REDUCED_FORCE_FILE},
                           {kFrequencyResponseFiles[0], kFrequencyResponseFiles[1]}};
  // Not written, the response vectors of an earlier run are the input a
  // later link may read.
  if (s.WRITE_REDUCED_RESPONSE != 0) files.writes.push_back(kFrequencyResponseFiles[2]);
  return files;
}

utility::StepFiles outerVelocityFiles(const config::MOTOR_NVH_INPUT& nvh) {
  return {{nvh.motor_nvh_outer_velocity.RESPONSE_FILE}, {kOuterVelocityFiles[0], kOuterVelocityFiles[1]}};
}

utility::StepFiles circumferentialOrderFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& s = nvh.motor_nvh_circumferential_fft;
  utility::StepFiles files{{s.OUTER_VELOCITY_FILE}, {kCircumferentialOrderFiles[0], kCircumferentialOrderFiles[1]}};
  // An expanded file that names the input is refused by the step, never
  // written: it stays the input.
  if (s.WRITE_EXPANDED_OUTER_VELOCITY != 0 && !sameFile(s.EXPANDED_OUTER_VELOCITY_FILE, s.OUTER_VELOCITY_FILE))
    files.writes.push_back(s.EXPANDED_OUTER_VELOCITY_FILE);
  return files;
}

utility::StepFiles radiationFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_ACOUSTIC_RADIATION& s = nvh.motor_nvh_acoustic_radiation;
  return {{s.ORDER_SPECTRUM_FILE, s.OUTER_VELOCITY_FILE},
          {kRadiationFiles[0], kRadiationFiles[1], kRadiationFiles[2], kRadiationFiles[3]}};
}

void removeWrittenFiles(const utility::StepFiles& step) {
  // unlink, not remove: a directory of that name is not ours to delete.
  for (const std::string& name : step.writes) ::unlink(name.c_str());
}

StepRun::StepRun(utility::StepFiles stepFiles) : files(std::move(stepFiles)) { removeWrittenFiles(files); }

StepRun::~StepRun() {
  if (!succeeded) removeWrittenFiles(files);
}

bool StepRun::finish(bool result) {
  succeeded = result;
  return result;
}

}  // namespace motor_nvh
