#pragma once
// Dense generalised eigen solver for small verification models: Cholesky
// reduction of M to a standard problem, classical Jacobi rotations, then the
// shared mode selection, mass normalisation and residuals.
#include "linalg/EigenModeRecords.h"

namespace solver {

class DenseEigenModeSolver : public EigenModeSolverBase {
 public:
  // Empty result (modeCount 0, solverName set) for bad input, an M that is
  // not positive definite, a dimension beyond the memory limit, or when no
  // mode passes the selection.
  EigenModeResult solve(const EigenModeProblem& problem,
                        const EigenModeSolverSettings& settings) override;

  // Bytes of the six n x n arrays a dense solve holds at its peak (the
  // problem's two matrices and four work arrays).
  static double workingBytes(int n);
  // The dense path refuses dimensions whose arrays would exceed 2 GB.
  static constexpr double kMaxWorkingBytes = 2147483648.0;
  static bool fitsInMemory(int n) { return workingBytes(n) <= kMaxWorkingBytes; }

  static bool runUnitTests();
};

}  // namespace solver
