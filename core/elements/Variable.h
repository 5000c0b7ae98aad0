#pragma once
#include "core/elements/Object.h"

namespace fem {

// One degree of freedom of a node. The inherited id is the 1-based equation
// number (0: none); value is a scale factor for an unknown type and the
// prescribed value for a given type.
class Variable : public Object {
 public:
  enum VARIABLE_TYPE {
    SCALAR_UNKNOWN = 0,
    SCALAR_GIVEN = 1,
    DISPLACEMENT_X_UNKNOWN = 2,
    DISPLACEMENT_Y_UNKNOWN = 3,
    DISPLACEMENT_Z_UNKNOWN = 4,
    DISPLACEMENT_X_GIVEN = 5,
    DISPLACEMENT_Y_GIVEN = 6,
    DISPLACEMENT_Z_GIVEN = 7,
  };

  Variable() = default;
  explicit Variable(int number) : Object(number) {}
  Variable(int number, VARIABLE_TYPE variableType) : Object(number), type(variableType) {}
  Variable(int number, VARIABLE_TYPE variableType, double variableValue)
      : Object(number), type(variableType), value(variableValue) {}

  int number() const { return id; }

  VARIABLE_TYPE type = SCALAR_UNKNOWN;
  double value = 1.0;
};

}  // namespace fem
