#pragma once
// The first link of the motor vibration chain: electromagnetic nodal forces
// of an ORMEL result file summed onto the structural unknowns, one reduced
// force vector per time step, then their time spectrum and circumferential
// orders when those are switched on.
#include <string>

namespace config {
struct MOTOR_NVH_NODAL_FORCE;
}
namespace fem {
class Mesh;
}

namespace motor_nvh {

// True when switched off or when at least one force record met a mesh node.
bool runConfiguredNodalForceMapping(fem::Mesh* mesh);

// Empty when the settings' FORCE_FILE opens for reading (or none is named);
// otherwise why not, naming the file and the path looked for.
std::string unreadableForceFileReason(const config::MOTOR_NVH_NODAL_FORCE& settings);
// The same for the FORCE_FILE of any vibration block, named by block.
std::string unreadableForceFileReason(const char* block, const std::string& file);

}  // namespace motor_nvh
