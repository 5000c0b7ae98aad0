#pragma once
// The six motor-vibration objects of "13_Boundary_Conditions", read into
// conditions.motor_nvh_input: tooth-force mapping, nodal force, frequency
// response, outer velocity, circumferential orders, acoustic radiation.
#include <json/json.h>

namespace io {

// `boundaryConditions` is the "13_Boundary_Conditions" object. The tooth list
// is emptied first; an absent object keeps its group as it is.
void readMotorNvhInputBlock(const Json::Value& boundaryConditions);

}  // namespace io
