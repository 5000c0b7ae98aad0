#pragma once
#include "linalg/Vector.h"

class MatrixSolver {
 public:
  virtual ~MatrixSolver() = default;
  // Returns the number of iterations done, or -1 on a non-finite residual.
  virtual int solve(Vector* b, Vector* x) = 0;

 protected:
  // Logs iteration `it` (0-based) with its relative error: every line to the
  // check log, every 20th and the last also to the console and the output
  // log. True when the iteration ends the solve (converged or out of
  // iterations), after the closing iteration count has been written.
  static bool reportIteration(int it, double relativeError, double tolerance, int maxIterations);
};
