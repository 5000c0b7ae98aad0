#pragma once
// The reduced DOF id of a node's free displacement: the 1-based equation
// number of its unknown of that direction, the row of the system matrices
// and of the mode shapes.
#include "core/elements/Potential.h"
#include "core/mesh/Node.h"

namespace motor_nvh {

// 0 when the node has no such unknown (no degrees of freedom, a fixed
// displacement, or no equation number).
inline int reducedDofId(const fem::Node& node, fem::Variable::VARIABLE_TYPE type) {
  if (node.potential == nullptr) return 0;
  const fem::Variable* variable = node.potential->findVariable(type);
  return variable != nullptr && variable->number() >= 1 ? variable->number() : 0;
}

}  // namespace motor_nvh
