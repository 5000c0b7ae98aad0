#pragma once
// Preconditioned conjugate gradients. Stops when the true relative residual
// ||b - A x|| / ||b|| falls below `tolerance`, when it has stopped falling
// above it (ResidualStagnation; the best iterate is returned), or after
// `maxIterations` iterations (at least one); logs every iteration to the
// check log.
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
  // True when the last solve ended above the tolerance because its true
  // residual had stopped falling (not because it ran out of iterations).
  bool stagnated() const { return lastStagnated; }

 private:
  Matrix* matrix;
  Preconditioner* preconditioner;
  Vector residual, direction, precondResidual, matrixProduct;
  // ||b - A x|| / ||b||; uses the product vector as work space.
  double trueResidual(const Vector* b, Vector* x, double bb);

  int n;
  double lastRelativeError;
  bool lastStagnated = false;
};
