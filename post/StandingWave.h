#pragma once
// The two halves of a standing wave: orders n and -n of equal amplitude,
// travelling apart. Their amplitudes differ by rounding alone, which must not
// decide the dominant order: of the two, the positive order is named. The
// two modes of a degenerate pair of a ring are resolved only to about the
// square root of the rounding unit, and which basis of the pair the eigen
// solver returns tilts the halves by as much; the tie is that wide.
#include <algorithm>
#include <cmath>

namespace motor_nvh {

// True when orders a and b are n and -n (n != 0) with amplitudes equal to
// 1e-8 relative.
inline bool halvesOfAStandingWave(int a, double amplitudeA, int b, double amplitudeB) {
  return a != 0 && a == -b &&
         std::fabs(amplitudeA - amplitudeB) <= 1e-8 * std::max(std::fabs(amplitudeA), std::fabs(amplitudeB));
}

}  // namespace motor_nvh
