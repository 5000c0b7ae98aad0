#pragma once
// Conjugate gradients preconditioned by the diagonal form of the shifted
// incomplete Cholesky factor, M = (D + L) D^-1 (D + L)^T with L the strict
// lower triangle of A. The iteration runs on the split system
// S^-1 (D + L)^-1 A (D + U)^-1 S^-1 y = S^-1 (D + L)^-1 b (S = D^-1/2,
// U = L^T), whose operator costs one backward and one forward half-sweep
// over L (Eisenstat's form): about half the work of a product plus two full
// sweeps per iteration. The sweeps run on the matrix's own storage.
// The preconditioned residual steers the iteration; the solve stops only
// when the true relative residual ||b - A x|| / ||b|| is below `tolerance`,
// checked against the matrix itself. When rounding stops the true residual
// from falling (ResidualStagnation over the checks, or a split residual
// spent to zero), the solve ends with the best iterate and its true
// residual; the caller compares that with the tolerance.
#include <vector>

#include "linalg/MatrixSolver.h"

class SparseSymmetricMatrix;

class EisenstatICCGSolver : public MatrixSolver {
 public:
  double tolerance = 0.0;
  int maxIterations = 0;

  // 1 / d_i of the factor (all positive): either n values by row (the
  // PIVOTS form) or a full-length factor with them at the diagonal positions
  // (the DIAGONAL form). With len == n both read alike.
  EisenstatICCGSolver(SparseSymmetricMatrix& matrix, const std::vector<double>& inversePivots);
  // Starts from x; returns the iterations done, or -1 on a non-finite residual.
  int solve(Vector* b, Vector* x) override;

  // True relative residual after the last solve (infinite before any).
  double relativeError() const { return lastRelativeError; }
  // True when the last solve ended above the tolerance because its true
  // residual had stopped falling (not because it ran out of iterations).
  bool stagnated() const { return lastStagnated; }

 private:
  // t := (D + U)^-1 t, U = L^T, by columns of the stored lower triangle.
  void backward(double* t) const;
  // z := (D + L)^-1 z in place.
  void forward(double* z) const;
  // The operator's product q = S^-1 [t + (D + L)^-1 (S^-1 p - (2D - diag A) t)]
  // for t = (D + U)^-1 S^-1 p, given in tz; tz is overwritten by the sweep's
  // own unknowns (one array: row i reads only the rows before it). Returns p . q.
  double forwardApply(const double* p, double* tz, double* q) const;
  // x and product are work vectors of length n, allocated once per solve.
  double trueResidual(const double* b, double bb, const std::vector<double>& x0,
                      const std::vector<double>& y, Vector& x, Vector& product);

  SparseSymmetricMatrix& matrix;
  int n;
  // By row: 1/d_i, sqrt(d_i) (S^-1) and 2 d_i - a_ii. The sweeps read the
  // matrix's own values: no scaled copy of it is made.
  std::vector<double> inversePivot;
  std::vector<double> rootPivot;
  std::vector<double> diagonalGap;
  double lastRelativeError;
  bool lastStagnated = false;
};
