#pragma once
#include "linalg/Vector.h"

// Symmetric scaling of a matrix and of the vectors of its system.
class Scaler {
 public:
  virtual ~Scaler() = default;
  virtual Vector* precondition(Vector* b) = 0;
  // Copies as many leading entries of in as out holds, then scales out (null out: nothing, null).
  virtual Vector* precondition(Vector* in, Vector* out) = 0;
  virtual Vector* postcondition(Vector* x) = 0;
  virtual void scale() = 0;
};
