#pragma once
#include <vector>

#include "core/elements/Variable.h"

namespace fem {

// The degrees of freedom that hang on one node, in insertion order.
class Potential {
 public:
  Potential() = default;

  int no_variables() const { return static_cast<int>(variables.size()); }

  // First variable of the type, or null. Valid until the next append.
  // Inline: asked for every node of every element in the build and the
  // post-processing.
  Variable* findVariable(Variable::VARIABLE_TYPE type) {
    for (Variable& v : variables)
      if (v.type == type) return &v;
    return nullptr;
  }
  const Variable* findVariable(Variable::VARIABLE_TYPE type) const {
    for (const Variable& v : variables)
      if (v.type == type) return &v;
    return nullptr;
  }

  // Overwrites the value of an existing variable of the type (its number is
  // kept); otherwise appends {number, type, value}.
  void setVariables(Variable::VARIABLE_TYPE type, int number, double value);

  // Writes the numbers of every variable of the type to out[index...] and
  // returns the next free index.
  int setPotentialNumber(Variable::VARIABLE_TYPE type, int index, int* out) const;

  // Writes the x, then y, then z displacement unknown numbers.
  int setStructuralUnknownDOFNumbers(int index, int* out) const;

  std::vector<Variable> variables;
};

}  // namespace fem
