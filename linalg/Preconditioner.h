#pragma once
#include "linalg/Vector.h"

// Applies M^-1 of a preconditioner M.
class Preconditioner {
 public:
  virtual ~Preconditioner() = default;
  virtual Vector* precondition(Vector* v) = 0;
  // Copies as many leading entries of in as out holds, then applies M^-1 to out
  // (null out: nothing, null).
  virtual Vector* precondition(Vector* in, Vector* out) = 0;
  virtual Vector* postcondition(Vector* v) = 0;
  virtual void writeLower(const char* path) = 0;
  // Computes the factor; false when no usable factor was found.
  virtual bool decompose() = 0;
};
