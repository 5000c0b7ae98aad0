/*
 * Ends a structural run whose detected sector does not fit a whole number of times into the
 * circle: solver::sectorTilesCircle decides, and the code here settles when to ask and words the
 * refusal.
 */
#include "control/CyclicSectorTiling.h"

#include <cstdio>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "linalg/CyclicModeExpansion.h"

namespace controller {

void refuseSectorNotDividingCircle(const config::Conditions& record) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const double sector = cyclic.detected_sector_deg;
  // Written as !(sector > 0.0), the test also returns on NaN, which sector <= 0.0 would let
  // through; the 360.0 / sector below therefore has a positive divisor.
  if (record.ANALYSIS_TYPE != 2 || cyclic.ENABLED == 0 || !(sector > 0.0)) return;
  if (solver::sectorTilesCircle(sector, cyclic.ANGLE_TOLERANCE_DEG)) return;
  char text[640];
  // A sector of 50 deg, for example, is reported with 360/50 = 7.2.
  std::snprintf(text, sizeof text,
                "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the detected sector (theta from %.6f deg to %.6f deg, "
                "sector=%.6f deg) does not divide the circle: 360/%.6f = %.6f is not a whole number of sectors "
                "within ANGLE_TOLERANCE_DEG (%g deg), so its copies would overlap or leave a gap and its cut faces "
                "are no cyclic symmetry of a machine; model a sector of 360/N deg or turn the switch off",
                cyclic.detected_theta_min_deg, cyclic.detected_theta_max_deg, sector, sector, 360.0 / sector,
                solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG));
  utility::refuse(utility::Error::INPUT_ERROR, text);
}

}  // namespace controller
