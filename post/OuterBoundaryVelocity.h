#pragma once
// The link of the motor vibration chain from the structural response to the
// surface: the complex response of the outermost nodes of a plane model
// projected onto their outward radial direction about CENTER, per frequency,
// with the arc-length weighted root mean square of the normal velocity.
namespace fem {
class Mesh;
}

namespace motor_nvh {

// True when switched off or when at least one frequency was written. A
// failure names its reason on the check log and standard error.
bool runConfiguredOuterBoundaryVelocity(fem::Mesh* mesh);

extern const char* const kOuterVelocityFiles[2];

}  // namespace motor_nvh
