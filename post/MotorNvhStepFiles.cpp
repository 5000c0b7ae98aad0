#include "post/MotorNvhStepFiles.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/config/MotorNvhInput.h"
#include "core/io/RunFailure.h"
#include "post/ChainTables.h"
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

// Whether the switch `key` of a chain block (a table's switchKey) is on.
bool switchedOn(const config::MOTOR_NVH_INPUT& nvh, const std::string& key) {
  if (key == "TIME_FFT") return nvh.motor_nvh_nodal_force.TIME_FFT != 0;
  if (key == "FORCE_CIRCUMFERENTIAL_ORDER") return nvh.motor_nvh_nodal_force.FORCE_CIRCUMFERENTIAL_ORDER != 0;
  if (key == "WRITE_REDUCED_RESPONSE") return nvh.motor_nvh_frequency_response.WRITE_REDUCED_RESPONSE != 0;
  if (key == "WRITE_EXPANDED_OUTER_VELOCITY")
    return nvh.motor_nvh_circumferential_fft.WRITE_EXPANDED_OUTER_VELOCITY != 0;
  return true;
}

// The name the document gives under `key` (a table's nameKey).
const std::string& nameGiven(const config::MOTOR_NVH_INPUT& nvh, const std::string& key) {
  static const std::string none;
  if (key == "EXPANDED_OUTER_VELOCITY_FILE") return nvh.motor_nvh_circumferential_fft.EXPANDED_OUTER_VELOCITY_FILE;
  return none;
}

// The step's files: the tables the chain's table declares for it, those
// its switches turn on, under the names they are written to.
utility::StepFiles stepTables(const config::MOTOR_NVH_INPUT& nvh, const char* step) {
  utility::StepFiles files{{}, {}, step};
  for (const ChainTable* table : chainTablesOf(step)) {
    if (table->switchKey != nullptr && !switchedOn(nvh, table->switchKey)) continue;
    if (table->nameKey != nullptr)
      files.writeKeyed(table->nameKey, nameGiven(nvh, table->nameKey));
    else
      files.writes.push_back(table->file);
  }
  return files;
}

}  // namespace

utility::StepFiles toothForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh) {
  utility::StepFiles files = stepTables(nvh, "TOOTH_FORCE_MAPPING");
  files.readKeyed("FORCE_FILE", nvh.tooth_force_mapping.FORCE_FILE);
  return files;
}

utility::StepFiles nodalForceMappingFiles(const config::MOTOR_NVH_INPUT& nvh) {
  utility::StepFiles files = stepTables(nvh, "MOTOR_NVH_NODAL_FORCE");
  files.readKeyed("FORCE_FILE", nvh.motor_nvh_nodal_force.FORCE_FILE);
  return files;
}

utility::StepFiles frequencyResponseFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_FREQUENCY_RESPONSE& s = nvh.motor_nvh_frequency_response;
  // Not written, the response vectors of an earlier run are the input a
  // later link may read.
  utility::StepFiles files = stepTables(nvh, "MOTOR_NVH_FREQUENCY_RESPONSE");
  files.readKeyed("MODAL_FREQUENCY_FILE", s.MODAL_FREQUENCY_FILE);
  files.readKeyed("MODAL_MODE_FILE", s.MODAL_MODE_FILE);
  files.readKeyed("REDUCED_FORCE_FILE", s.REDUCED_FORCE_FILE);
  return files;
}

utility::StepFiles outerVelocityFiles(const config::MOTOR_NVH_INPUT& nvh) {
  utility::StepFiles files = stepTables(nvh, "MOTOR_NVH_OUTER_VELOCITY");
  files.readKeyed("RESPONSE_FILE", nvh.motor_nvh_outer_velocity.RESPONSE_FILE);
  return files;
}

utility::StepFiles circumferentialOrderFiles(const config::MOTOR_NVH_INPUT& nvh) {
  utility::StepFiles files = stepTables(nvh, "MOTOR_NVH_CIRCUMFERENTIAL_FFT");
  files.readKeyed("OUTER_VELOCITY_FILE", nvh.motor_nvh_circumferential_fft.OUTER_VELOCITY_FILE);
  return files;
}

utility::StepFiles radiationFiles(const config::MOTOR_NVH_INPUT& nvh) {
  const config::MOTOR_NVH_ACOUSTIC_RADIATION& s = nvh.motor_nvh_acoustic_radiation;
  utility::StepFiles files = stepTables(nvh, "MOTOR_NVH_ACOUSTIC_RADIATION");
  files.writes.push_back(kRadiationFiles[3]);  // the warning of a radius out of range, no table
  files.readKeyed("ORDER_SPECTRUM_FILE", s.ORDER_SPECTRUM_FILE);
  files.readKeyed("OUTER_VELOCITY_FILE", s.OUTER_VELOCITY_FILE);
  return files;
}

std::vector<OutputSwitchedOff> outputsSwitchedOff(const config::MOTOR_NVH_INPUT& nvh, const std::string& step) {
  std::vector<OutputSwitchedOff> off;
  for (const ChainTable* table : chainTablesOf(step)) {
    if (table->switchKey == nullptr || switchedOn(nvh, table->switchKey)) continue;
    const std::string file = table->nameKey != nullptr ? nameGiven(nvh, table->nameKey) : table->file;
    if (!file.empty()) off.push_back({file, table->switchKey});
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
