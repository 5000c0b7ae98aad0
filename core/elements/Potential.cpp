/*
 * Keeps one node's list of unknowns and gathers their numbers into a caller's flat array.
 */
#include "core/elements/Potential.h"

namespace fem {

void Potential::setVariables(Variable::VARIABLE_TYPE type, int number, double value) {
  if (Variable* existing = findVariable(type)) {
    existing->value = value;
    return;
  }
  variables.emplace_back(number, type, value);
}

int Potential::setPotentialNumber(Variable::VARIABLE_TYPE type, int index, int* out) const {
  for (const Variable& v : variables)
    if (v.type == type) out[index++] = v.id;
  // Without a match index comes back unchanged: x and z unknowns alone, starting at 5, fill out[5]
  // and out[6] and return 7.
  return index;
}

int Potential::setStructuralUnknownDOFNumbers(int index, int* out) const {
  index = setPotentialNumber(Variable::DISPLACEMENT_X_UNKNOWN, index, out);
  index = setPotentialNumber(Variable::DISPLACEMENT_Y_UNKNOWN, index, out);
  return setPotentialNumber(Variable::DISPLACEMENT_Z_UNKNOWN, index, out);
}

}  // namespace fem
