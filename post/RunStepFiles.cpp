/*
 * Turns the table of step files into the file names one run uses. Each entry first passes its
 * switch, then takes its fixed name or the one the configuration gives under its key. stepFilesOf
 * gathers the outputs that pass together with the files read, and outputsSwitchedOff those that do
 * not, through the same two lookups, so both judge an output alike. The lookups go by key text and
 * work on the record passed in, keeping no state between calls.
 */
#include "post/RunStepFiles.h"

#include "core/config/Conditions.h"
#include "core/io/StepFileTable.h"

namespace post {

namespace {

// Whether the switch `key` of a step's block (an entry's switchKey) is on.
bool switchedOn(const config::MOTOR_NVH_INPUT& nvh, const std::string& key) {
  if (key == "TIME_FFT") return nvh.motor_nvh_nodal_force.TIME_FFT != 0;
  if (key == "FORCE_CIRCUMFERENTIAL_ORDER") return nvh.motor_nvh_nodal_force.FORCE_CIRCUMFERENTIAL_ORDER != 0;
  if (key == "WRITE_REDUCED_RESPONSE") return nvh.motor_nvh_frequency_response.WRITE_REDUCED_RESPONSE != 0;
  if (key == "WRITE_EXPANDED_OUTER_VELOCITY")
    return nvh.motor_nvh_circumferential_fft.WRITE_EXPANDED_OUTER_VELOCITY != 0;
  // A key without a line above counts as on, so a new switch takes effect here once it has its own
  // comparison.
  return true;
}

// The name the document gives under `key` of the block of `step` (an
// entry's nameKey, or a key a step reads a file under).
const std::string& nameGiven(const config::MOTOR_NVH_INPUT& nvh, const std::string& step, const std::string& key) {
  // Static because a reference to it is returned: a key without a line below yields this empty
  // name, which must outlive the call.
  static const std::string none;
  // Two blocks have a key of this name, so the step decides which is meant; the same holds for
  // OUTER_VELOCITY_FILE below.
  if (key == "FORCE_FILE")
    return step == io::kToothForceStep ? nvh.tooth_force_mapping.FORCE_FILE : nvh.motor_nvh_nodal_force.FORCE_FILE;
  if (key == "MODAL_FREQUENCY_FILE") return nvh.motor_nvh_frequency_response.MODAL_FREQUENCY_FILE;
  if (key == "MODAL_MODE_FILE") return nvh.motor_nvh_frequency_response.MODAL_MODE_FILE;
  if (key == "REDUCED_FORCE_FILE") return nvh.motor_nvh_frequency_response.REDUCED_FORCE_FILE;
  if (key == "RESPONSE_FILE") return nvh.motor_nvh_outer_velocity.RESPONSE_FILE;
  if (key == "EXPANDED_OUTER_VELOCITY_FILE") return nvh.motor_nvh_circumferential_fft.EXPANDED_OUTER_VELOCITY_FILE;
  if (key == "ORDER_SPECTRUM_FILE") return nvh.motor_nvh_acoustic_radiation.ORDER_SPECTRUM_FILE;
  if (key == "OUTER_VELOCITY_FILE")
    return step == io::kRadiationStep ? nvh.motor_nvh_acoustic_radiation.OUTER_VELOCITY_FILE
                                      : nvh.motor_nvh_circumferential_fft.OUTER_VELOCITY_FILE;
  return none;
}

}  // namespace

bool readsCyclicSigns(const config::Conditions& record) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  return cyclic.ENABLED != 0 && cyclic.AUTO_DETECT != 0;
}

utility::StepFiles stepFilesOf(const config::Conditions& record, const std::string& step, bool fingerprints) {
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  utility::StepFiles files{{}, {}, step};
  for (const io::StepFile* file : io::filesWrittenBy(step, fingerprints)) {
    // The switch comes before the name: a file switched off is left out even when its key names
    // one.
    if (file->switchKey != nullptr && !switchedOn(nvh, file->switchKey)) continue;
    if (file->nameKey != nullptr)
      files.writeKeyed(file->nameKey, nameGiven(nvh, step, file->nameKey));
    else
      files.writes.push_back(file->file);
  }
  for (const io::TableKey* key : io::keysReadBy(step)) files.readKeyed(key->key, nameGiven(nvh, step, key->key));
  // A read not marked ALWAYS depends on the cyclic signs, the one condition tested here.
  for (const io::StepRead* read : io::filesReadBy(step))
    if (read->when == io::StepRead::ALWAYS || readsCyclicSigns(record)) files.reads.push_back(read->file);
  return files;
}

std::vector<OutputSwitchedOff> outputsSwitchedOff(const config::Conditions& record, const std::string& step) {
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  std::vector<OutputSwitchedOff> off;
  for (const io::StepFile* file : io::filesWrittenBy(step)) {
    if (file->switchKey == nullptr || switchedOn(nvh, file->switchKey)) continue;
    const std::string name = file->nameKey != nullptr ? nameGiven(nvh, step, file->nameKey) : file->file;
    // An output without a name is passed over, as there is no file to report.
    if (!name.empty()) off.push_back({name, file->switchKey});
  }
  return off;
}

}  // namespace post
