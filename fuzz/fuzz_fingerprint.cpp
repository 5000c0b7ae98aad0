// Fingerprint files: the first byte picks a system fingerprint, compared
// with a model and checked against the hand-over it vouches for, or the
// vibration chain's, which a force mapping extends.
#include <string>

#include "FuzzSupport.h"
#include "control/RunFingerprint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  if (size == 0) return 0;
  const bool vibration = (data[0] & 1) != 0;
  const char* name = vibration ? controller::kVibrationFingerprintFile : controller::kSystemFingerprintFile;
  fuzzsupport::writeInput(name, data + 1, size - 1);
  fuzzsupport::writeInput("system_matrices", reinterpret_cast<const uint8_t*>("matrix"), 6);
  fuzzsupport::refusalIsFine([&] {
    controller::ModelFingerprint now;
    now.mesh = "mesh";
    now.model = "model";
    if (vibration) {
      controller::vouchForForceTables(now, {"system_matrices"});
      return;
    }
    controller::ModelFingerprint stored;
    if (!controller::readFingerprint(name, stored)) return;
    controller::fingerprintDifference(stored, now);
    controller::vouchedFileDifference(stored, name, controller::systemHandOverFiles());
  });
  return 0;
}
