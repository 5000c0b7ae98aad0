#pragma once
// Preconditioned BiCGStab for asymmetric systems; same logging and stop rule
// as ICCGSolver.
#include "linalg/Matrix.h"
#include "linalg/MatrixSolver.h"
#include "linalg/Preconditioner.h"

class ILUBiCGStabSolver : public MatrixSolver {
 public:
  double tolerance = 0.0;
  int maxIterations = 0;

  ILUBiCGStabSolver(Matrix* matrix, Preconditioner* preconditioner);
  int solve(Vector* b, Vector* x) override;

 private:
  Matrix* matrix;
  Preconditioner* preconditioner;
  Vector r, rHat, p, v, sHat, work;
};
