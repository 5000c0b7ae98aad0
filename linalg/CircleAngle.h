#pragma once
// Angles about an axis, for every part of the engine that works around the
// circle: the cyclic sector's copies, the gap's projection and pairing, the
// vibration links' orders.
#include <cmath>

namespace math {

constexpr double kPi = 3.14159265358979323846264338327950;
constexpr double kTwoPi = 2.0 * kPi;

// An angle in [0, 2 pi); fmod keeps it bounded for any finite input, where
// adding or taking 2 pi in a loop would never end for a huge one. Callers
// leave out angles that are not finite before they get here.
inline double wrapAngle(double angle) {
  double a = std::fmod(angle, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a + 0.0;  // no "-0" in a report
}

// An angle in [-pi, pi): the turn from one direction to another, the
// shorter way. The remainder is exact, so an angle already in range comes
// back unchanged; one that is not finite comes back as NaN.
inline double signedAngle(double angle) {
  double a = std::remainder(angle, kTwoPi);
  if (a >= kPi) a -= kTwoPi;
  return a;
}

}  // namespace math
