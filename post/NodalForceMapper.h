#pragma once
// The first link of the motor vibration chain: electromagnetic nodal forces
// of an ORMEL result file summed onto the structural unknowns, one reduced
// force vector per time step, then their time spectrum and circumferential
// orders when those are switched on.
namespace fem {
class Mesh;
}

namespace motor_nvh {

// True when switched off or when at least one force record met a mesh node.
bool runConfiguredNodalForceMapping(fem::Mesh* mesh);

}  // namespace motor_nvh
