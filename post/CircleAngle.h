#pragma once
// Angles about the machine axis, shared by the links that work around the
// circle.
#include <cmath>

namespace motor_nvh {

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

}  // namespace motor_nvh
