#pragma once
// The link of the motor vibration chain from the surface motion to its
// circumferential orders: per frequency, the normal velocity (or
// displacement) of the outer nodes, a modelled sector repeated around the
// circle when asked, resampled on an even angle grid and transformed over
// the angle into orders -K..K.
namespace motor_nvh {

// True when switched off or when at least one frequency was analysed. A
// failure names its reason on the check log and standard error.
bool runConfiguredCircumferentialOrderAnalysis();

extern const char* const kCircumferentialOrderFiles[2];

}  // namespace motor_nvh
