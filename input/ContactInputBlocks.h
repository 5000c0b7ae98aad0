#pragma once
// The node-to-surface contact input of "13_Boundary_Conditions":
// "CONTACT_SETTINGS" and "CONTACT_PAIRS", read into conditions.contact_input.
#include <json/json.h>

namespace io {

// `boundaryConditions` is the "13_Boundary_Conditions" object. The pair list
// is emptied first; pairs store their resolved settings.
void readContactInputBlocks(const Json::Value& boundaryConditions);

}  // namespace io
