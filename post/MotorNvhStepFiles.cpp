#include "post/MotorNvhStepFiles.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/config/MotorNvhInput.h"
#include "core/io/RunFailure.h"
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

utility::StepFiles toothForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh) {
  utility::StepFiles files{
      {}, {kToothForceNodesFile, kToothForceSummaryFile, kToothForceReducedFile}, "TOOTH_FORCE_MAPPING"};
  files.readKeyed("FORCE_FILE", nvh.tooth_force_mapping.FORCE_FILE);
  return files;
}

utility::StepFiles nodalForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_NODAL_FORCE& s = nvh.motor_nvh_nodal_force;
  utility::StepFiles files{
      {}, {kNodalForceSummaryFile, kNodalForceNodesFile, kNodalForceReducedFile}, "MOTOR_NVH_NODAL_FORCE"};
  files.readKeyed("FORCE_FILE", s.FORCE_FILE);
  if (s.TIME_FFT != 0) files.writes.push_back(kNodalForceSpectrumFile);
  if (s.FORCE_CIRCUMFERENTIAL_ORDER != 0)
    files.writes.insert(files.writes.end(), {kForceOrdersFile, kForceOrderSummaryFile, kForceOrderGridFile});
  return files;
}

utility::StepFiles frequencyResponseFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_FREQUENCY_RESPONSE& s = nvh.motor_nvh_frequency_response;
  utility::StepFiles files{
      {}, {kFrequencyResponseFiles[0], kFrequencyResponseFiles[1]}, "MOTOR_NVH_FREQUENCY_RESPONSE"};
  files.readKeyed("MODAL_FREQUENCY_FILE", s.MODAL_FREQUENCY_FILE);
  files.readKeyed("MODAL_MODE_FILE", s.MODAL_MODE_FILE);
  files.readKeyed("REDUCED_FORCE_FILE", s.REDUCED_FORCE_FILE);
  // Not written, the response vectors of an earlier run are the input a
  // later link may read.
  if (s.WRITE_REDUCED_RESPONSE != 0) files.writes.push_back(kFrequencyResponseFiles[2]);
  return files;
}

utility::StepFiles outerVelocityFiles(const config::MOTOR_NVH_INPUT& nvh) {
  utility::StepFiles files{{}, {kOuterVelocityFiles[0], kOuterVelocityFiles[1]}, "MOTOR_NVH_OUTER_VELOCITY"};
  files.readKeyed("RESPONSE_FILE", nvh.motor_nvh_outer_velocity.RESPONSE_FILE);
  return files;
}

utility::StepFiles circumferentialOrderFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& s = nvh.motor_nvh_circumferential_fft;
  utility::StepFiles files{
      {}, {kCircumferentialOrderFiles[0], kCircumferentialOrderFiles[1]}, "MOTOR_NVH_CIRCUMFERENTIAL_FFT"};
  files.readKeyed("OUTER_VELOCITY_FILE", s.OUTER_VELOCITY_FILE);
  if (s.WRITE_EXPANDED_OUTER_VELOCITY != 0)
    files.writeKeyed("EXPANDED_OUTER_VELOCITY_FILE", s.EXPANDED_OUTER_VELOCITY_FILE);
  return files;
}

utility::StepFiles radiationFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_ACOUSTIC_RADIATION& s = nvh.motor_nvh_acoustic_radiation;
  utility::StepFiles files{{},
                           {kRadiationFiles[0], kRadiationFiles[1], kRadiationFiles[2], kRadiationFiles[3]},
                           "MOTOR_NVH_ACOUSTIC_RADIATION"};
  files.readKeyed("ORDER_SPECTRUM_FILE", s.ORDER_SPECTRUM_FILE);
  files.readKeyed("OUTER_VELOCITY_FILE", s.OUTER_VELOCITY_FILE);
  return files;
}

std::vector<OutputSwitchedOff> outputsSwitchedOff(const config::MOTOR_NVH_INPUT& nvh, const std::string& step) {
  std::vector<OutputSwitchedOff> off;
  if (step == nodalForceMappingFiles(nvh).step) {
    const config::MOTOR_NVH_NODAL_FORCE& s = nvh.motor_nvh_nodal_force;
    if (s.TIME_FFT == 0) off.push_back({kNodalForceSpectrumFile, "TIME_FFT"});
    if (s.FORCE_CIRCUMFERENTIAL_ORDER == 0)
      for (const char* file : {kForceOrdersFile, kForceOrderSummaryFile, kForceOrderGridFile})
        off.push_back({file, "FORCE_CIRCUMFERENTIAL_ORDER"});
  } else if (step == frequencyResponseFiles(nvh).step) {
    if (nvh.motor_nvh_frequency_response.WRITE_REDUCED_RESPONSE == 0)
      off.push_back({kFrequencyResponseFiles[2], "WRITE_REDUCED_RESPONSE"});
  } else if (step == circumferentialOrderFiles(nvh).step) {
    const config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& s = nvh.motor_nvh_circumferential_fft;
    if (s.WRITE_EXPANDED_OUTER_VELOCITY == 0 && !s.EXPANDED_OUTER_VELOCITY_FILE.empty())
      off.push_back({s.EXPANDED_OUTER_VELOCITY_FILE, "WRITE_EXPANDED_OUTER_VELOCITY"});
  }
  return off;
}

namespace {

bool readByStep(const utility::StepFiles& step, const std::string& path) {
  for (const std::string& read : step.reads) {
    std::error_code ec;
    if (read == path || std::filesystem::equivalent(read, path, ec)) return true;
  }
  return false;
}

}  // namespace

void removeWrittenFiles(const utility::StepFiles& step) {
  // A name the step also reads is its input, refused by the step, never
  // removed.
  for (const std::string& name : step.writes)
    if (!readByStep(step, name)) utility::removeEarlierFile(name.c_str());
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
