/*
 * Checks that the angle used to copy a sector around the circle fits the sector itself, and ends
 * the run if not. cyclicSectorText turns the detected sector into KEY=value text;
 * refuseSourceAngleOffRecordedSector reads such text back from the vibration fingerprint and
 * passes the angle to refuseSourceAngleOffSector, which compares. Writer and reader must therefore
 * agree on the keys SECTOR_DEG and AXIS_POINT.
 */
#include "control/RecordedSector.h"

#include <cmath>
#include <cstdio>

#include "control/RunFingerprint.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "linalg/CyclicModeExpansion.h"

namespace controller {

std::string cyclicSectorText(const config::Conditions& record) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  // The negated comparison makes a NaN angle count as no sector, like zero or a negative one.
  if (record.ANALYSIS_TYPE != 2 || cyclic.ENABLED == 0 || !(cyclic.detected_sector_deg > 0.0))
    return SettingText().add("SECTOR", "NONE").text;
  return SettingText()
      .add("SECTOR_DEG", cyclic.detected_sector_deg)
      .addPoint("AXIS_POINT", {cyclic.AXIS_POINT[0], cyclic.AXIS_POINT[1]})
      .text;
}

void refuseSourceAngleOffSector(const config::Conditions& record, double sectorDeg, const std::string& sector) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const double source = record.motor_nvh_input.motor_nvh_circumferential_fft.SOURCE_ANGLE_DEG;
  const int copies = solver::cyclicSectorCount(1, sectorDeg);
  // The detection matched the cut faces within this angle (at least 1e-12 rad).
  const double tolerance = solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG);
  // The error adds up over the copies: a 90 degree sector has 4, so a source angle of 90.01 leaves
  // the last copy 0.04 degrees off, and that sum is held against the tolerance. A NaN angle fails
  // the comparison and is refused.
  if (copies * std::fabs(source - sectorDeg) <= tolerance) return;
  char text[768];
  std::snprintf(text, sizeof text,
                "MOTOR_NVH_CIRCUMFERENTIAL_FFT: SOURCE_ANGLE_DEG %.15g differs from the angle of %s, %.15g deg "
                "(STRUCTURAL_CYCLIC_SECTOR_BC): with EXPAND_TO_FULL_CIRCLE 1 the sector's copies, turned by "
                "SOURCE_ANGLE_DEG, would not tile the circle once as its %d copies turned by %.15g deg do",
                source, sector.c_str(), sectorDeg, copies, sectorDeg);
  utility::refuse(utility::Error::INPUT_ERROR, text);
}

void refuseSourceAngleOffRecordedSector(const config::Conditions& record) {
  ModelFingerprint stored;
  if (record.motor_nvh_input.motor_nvh_circumferential_fft.EXPAND_TO_FULL_CIRCLE == 0 ||
      !readFingerprint(kVibrationFingerprintFile, stored))
    return;  // nothing copied, or no tables to stand for a sector
  const auto found = stored.settings.find(kCyclicSectorSetting);
  // A fingerprint without this setting gives nothing to compare with, so the run goes on.
  if (found == stored.settings.end()) return;
  // Zero means no sector: it remains for "SECTOR=NONE", which has no SECTOR_DEG key, and is
  // restored when the number cannot be parsed. Either way the check below is skipped.
  double sector = 0.0;
  std::string axis = "?";
  for (const auto& pair : settingKeyValues(found->second)) {
    if (pair.first == "SECTOR_DEG" && std::sscanf(pair.second.c_str(), "%lf", &sector) != 1) sector = 0.0;
    if (pair.first == "AXIS_POINT") axis = pair.second;
  }
  if (sector > 0.0)
    refuseSourceAngleOffSector(record, sector,
                               "the cyclic sector about AXIS_POINT (" + axis + ") whose modes made the tables on disk "
                               "(recorded in " + kVibrationFingerprintFile + ")");
}

}  // namespace controller
