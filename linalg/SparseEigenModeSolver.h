#pragma once
// Sparse generalised eigen solver: a few of the lowest modes of K x = lambda M x
// by Spectra, in shift-invert mode (factorising K - sigma M) or in Cholesky
// mode (factorising M), with the dense solver's selection rules.
#include "linalg/EigenModeRecords.h"

namespace solver {

class SparseEigenModeSolver {
 public:
  // Empty result (modeCount 0, solverName set) for n < 3, mismatched
  // matrices, a failed factorisation, non-convergence, any std::exception
  // raised while solving, or when no mode passes the selection.
  EigenModeResult solve(const SparseEigenModeProblem& problem, const EigenModeSolverSettings& settings);

  static bool runUnitTests();
};

// Spectra's standard symmetric solver on its own, on diag(1..6).
class SpectraEigenSmokeTest {
 public:
  static bool run();
};

}  // namespace solver
