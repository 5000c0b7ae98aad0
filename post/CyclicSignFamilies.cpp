#include "post/CyclicSignFamilies.h"

#include <cmath>

#include "core/config/Conditions.h"
#include "post/MotorNvhCsv.h"

namespace motor_nvh {

const char kResponseSplitColumns[] =
    "periodic_displacement_real,periodic_displacement_imag,periodic_velocity_real,periodic_velocity_imag,"
    "antiperiodic_displacement_real,antiperiodic_displacement_imag,antiperiodic_velocity_real,"
    "antiperiodic_velocity_imag";
const char kOuterVelocitySplitColumns[] =
    "periodic_un_real,periodic_un_imag,periodic_vn_real,periodic_vn_imag,antiperiodic_un_real,antiperiodic_un_imag,"
    "antiperiodic_vn_real,antiperiodic_vn_imag";

bool readModeCyclicSigns(const std::string& path, std::vector<ModeCyclicSign>& rows) {
  rows.clear();
  return readColumns("MOTOR_NVH_FREQUENCY_RESPONSE", path, {"mode_id", "frequency_hz", "cyclic_sign"},
                     [&](const CsvRow& cells) {
    ModeCyclicSign row;
    row.mode_id = cells.integer(0);
    row.frequency_hz = cells.real(1);
    row.sign = cells.integer(2);
    if (row.mode_id <= 0 || row.sign < -1 || row.sign > 1) return;
    rows.push_back(row);
  });
}

bool cyclicSectorDetected() {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
  return cyclic.ENABLED != 0 && cyclic.detected_sector_deg > 0.0;
}

bool headerCarriesSplit(const std::string& path, const char* columns) { return headerNames(path, columns); }

}  // namespace motor_nvh
