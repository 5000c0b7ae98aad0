#pragma once
// Preconditioned conjugate gradients. Stops when the relative residual
// ||b - A x|| / ||b|| falls below `tolerance` or after `maxIterations` + 1
// iterations; logs every iteration to the check log.
#include "linalg/Matrix.h"
#include "linalg/MatrixSolver.h"
#include "linalg/Preconditioner.h"

class ICCGSolver : public MatrixSolver {
 public:
  double tolerance = 0.0;
  int maxIterations = 0;

  ICCGSolver(Matrix* matrix, Preconditioner* preconditioner);
  int solve(Vector* b, Vector* x) override;

  // Relative residual after the last solve (infinite before any iteration),
  // so a caller can tell a converged solve from one stopped by the limit.
  double relativeError() const { return lastRelativeError; }

 private:
  Matrix* matrix;
  Preconditioner* preconditioner;
  Vector residual, direction, precondResidual, matrixProduct;
  int n;
  double lastRelativeError;
};
