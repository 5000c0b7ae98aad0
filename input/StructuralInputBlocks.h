#pragma once
// The structural keys of "13_Boundary_Conditions": fixed displacements,
// cyclic-sector and radial-support constraints, loads, the plane switch and
// the modal settings, read into conditions.structural_input.
#include <json/json.h>

namespace io {

// `boundaryConditions` is the "13_Boundary_Conditions" object. The lists are
// emptied first; absent keys keep their fields.
void readStructuralInputBlocks(const Json::Value& boundaryConditions);

}  // namespace io
