#pragma once
// How often a modelled sector is repeated to fill a target angle, for the
// links that expand a sector model to the full circle.
#include <string>

namespace motor_nvh {

struct SectorCopies {
  int count = 1;
  double angle = 0.0;  // radians between copies
  bool alternate = false;  // anti-periodic: odd copies change sign
};

// Copies of a sector of sourceDeg degrees that fill targetDeg degrees
// (llround of the ratio, 1 below 2). Empty text on success; otherwise the
// reason the setting cannot be used (keys name the settings in it), checked
// before anything is allocated: a sector that is not a positive finite
// angle, a target that is not finite, more than a million copies, or copies
// that do not fill the target once: their count times the sector differs
// from the target by more than toleranceDeg, so they would overlap or
// leave a gap.
std::string sectorCopies(double sourceDeg, double targetDeg, int expansionSign, bool expand,
                         const char* sourceKey, const char* targetKey, SectorCopies& copies,
                         double toleranceDeg);

// The angle within which copies must fill their target: the cyclic
// detection's ANGLE_TOLERANCE_DEG (at least 1e-12 rad), the tolerance the
// sector's own cut faces were matched with.
double sectorToleranceDeg();

// More grid points or sector copies than this cannot be meant; they would
// take memory or time without end.
constexpr double kMaxCircleCount = 1e6;

}  // namespace motor_nvh
