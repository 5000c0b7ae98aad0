#pragma once
// The link of the motor vibration chain from forces to motion: the modes of
// the structure superposed under each reduced force vector at its own
// frequency, giving the complex displacement and velocity of every
// structural unknown.
#include <string>
#include <vector>

namespace config {
struct MOTOR_NVH_FREQUENCY_RESPONSE;
}
namespace fem {
class Mesh;
}

namespace motor_nvh {

// True when switched off or when all its files were written. A failure
// names its reason on the check log and standard error.
bool runConfiguredModalFrequencyResponse(fem::Mesh* mesh);

// The damping ratio the response gives a mode of angular frequency omega
// (rad/s): Rayleigh's under DAMPING_TYPE 1 for omega above 0, else
// DAMPING_RATIO.
double modalDampingRatio(const config::MOTOR_NVH_FREQUENCY_RESPONSE& s, double omega);

// The files of the link, removed when it starts (and by the solve phase
// before the first link runs) and when it fails; the response vectors only
// when the link writes them.
extern const char* const kFrequencyResponseFiles[3];

}  // namespace motor_nvh
