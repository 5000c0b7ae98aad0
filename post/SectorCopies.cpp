/*
 * Works out how many copies of a sector fill a target angle and hands back any misfit as text, so
 * the caller must look at the text before using copies, which may already be partly filled in when
 * a check fails.
 */
#include "post/SectorCopies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/config/Conditions.h"
#include "linalg/CircleAngle.h"
#include "linalg/CyclicModeExpansion.h"

namespace motor_nvh {

using math::kPi;

double sectorToleranceDeg() {
  return solver::cyclicAngleToleranceDeg(conditions.structural_input.structural_cyclic_sector_bc.ANGLE_TOLERANCE_DEG);
}

std::string sectorCopies(double sourceDeg, double targetDeg, int expansionSign, bool expand,
                         const char* sourceKey, const char* targetKey, SectorCopies& copies,
                         double toleranceDeg) {
  copies = SectorCopies();
  copies.alternate = expansionSign < 0;
  // Without expansion this goes out unchecked: a zero or negative sector comes back as 1e-12, not
  // as an error.
  copies.angle = std::max(sourceDeg * kPi / 180.0, 1e-12);
  if (!expand) return "";
  char text[256];
  if (!std::isfinite(sourceDeg) || !(sourceDeg > 0.0)) {
    std::snprintf(text, sizeof text, "%s = %g is not a positive angle", sourceKey, sourceDeg);
    return text;
  }
  if (!std::isfinite(targetDeg)) {
    std::snprintf(text, sizeof text, "%s = %g is not finite", targetKey, targetDeg);
    return text;
  }
  const double ratio = std::max(targetDeg * kPi / 180.0, copies.angle) / copies.angle;
  if (ratio > kMaxCircleCount) {
    std::snprintf(text, sizeof text, "a sector of %g degrees would need %.0f copies to fill %g degrees (at most %.0f)",
                  sourceDeg, ratio, targetDeg, kMaxCircleCount);
    return text;
  }
  // The limit above keeps the rounded ratio within int.
  const long long count = std::llround(ratio);
  copies.count = count < 2 ? 1 : static_cast<int>(count);
  // A sector of 50 degrees against 360 has the ratio 7.2: 7 copies fill 350 and miss by 10. A
  // target below the sector is raised to it, so one copy passes.
  const double filled = copies.count * sourceDeg, target = std::max(targetDeg, sourceDeg);
  if (std::fabs(filled - target) > toleranceDeg) {
    std::snprintf(text, sizeof text,
                  "%d copies of a sector of %s = %.15g degrees fill %.15g degrees, not the %.15g of %s: they would "
                  "overlap or leave a gap",
                  copies.count, sourceKey, sourceDeg, filled, target, targetKey);
    return text;
  }
  return "";
}

}  // namespace motor_nvh
