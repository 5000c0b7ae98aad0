/*
 * Sets plane coefficients and tests points against a plane with the run's tolerance.
 */
#include "core/config/Plane.h"

#include "core/config/Conditions.h"

namespace fem {

void Plane::setPlane(const double* abc, double planeD, double planeValue) {
  a = abc[0];
  b = abc[1];
  c = abc[2];
  d = planeD;
  value = planeValue;
}

bool PlaneSet::checkPointOnPlane(const double* point, const Plane* plane) const {
  // For the plane 2x = 0, x = 0.00006 gives r = 0.00012 and r * r = 1.44e-8, outside the default
  // 1e-8.
  const double r = plane->a * point[0] + plane->b * point[1] + plane->c * point[2] + plane->d;
  return r * r < ::conditions.distance_judge_squared;
}

}  // namespace fem
