#pragma once
// A node's solved temperature: its unknown's value factor times the solved
// value, or (when asked) its given value. False when it has neither.
#include <vector>

#include "core/mesh/Node.h"

namespace thermal_analysis {

inline bool solvedNodeTemperature(const fem::Node& node, const std::vector<double>& solution, bool givenToo,
                                  double& temperature) {
  if (!node.potential) return false;
  if (const fem::Variable* unknown = node.potential->findVariable(fem::Variable::SCALAR_UNKNOWN)) {
    const int e = unknown->number();
    if (e >= 1 && static_cast<std::size_t>(e) <= solution.size()) {
      temperature = unknown->value * solution[static_cast<std::size_t>(e - 1)];
      return true;
    }
  }
  if (!givenToo) return false;
  if (const fem::Variable* given = node.potential->findVariable(fem::Variable::SCALAR_GIVEN)) {
    temperature = given->value;
    return true;
  }
  return false;
}

}  // namespace thermal_analysis
