/*
 * Reads mode signs from a table by column name, and tells from the run's conditions and a file's
 * header whether a sector and its split are present.
 */
#include "post/CyclicSignFamilies.h"

#include <cmath>

#include "core/config/Conditions.h"
#include "post/MotorNvhCsv.h"

namespace motor_nvh {

bool readModeCyclicSigns(const std::string& path, std::vector<ModeCyclicSign>& rows) {
  // Cleared before the read, so a failed open leaves no rows of an earlier call.
  rows.clear();
  return readColumns("MOTOR_NVH_FREQUENCY_RESPONSE", path, {"mode_id", "frequency_hz", "cyclic_sign"},
                     [&](const CsvRow& cells) {
    ModeCyclicSign row;
    row.mode_id = cells.integer(0);
    row.frequency_hz = cells.real(1);
    row.sign = cells.integer(2);
    // Sign 0 is kept for the caller to tell apart; a sign of 2 or a mode_id of 0 drops the row
    // without a report.
    if (row.mode_id <= 0 || row.sign < -1 || row.sign > 1) return;
    rows.push_back(row);
  });
}

bool cyclicSectorDetected() {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
  // ENABLED alone is not enough: a detected angle of 0 still gives false.
  return cyclic.ENABLED != 0 && cyclic.detected_sector_deg > 0.0;
}

bool headerCarriesSplit(const std::string& path, const char* columns) { return headerNames(path, columns); }

}  // namespace motor_nvh
