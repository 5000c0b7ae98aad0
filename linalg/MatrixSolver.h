#pragma once
#include "linalg/Vector.h"

class MatrixSolver {
 public:
  virtual ~MatrixSolver() = default;
  // Returns the number of iterations done, or -1 on a non-finite residual.
  virtual int solve(Vector* b, Vector* x) = 0;
};
