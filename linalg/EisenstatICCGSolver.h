#pragma once
// Conjugate gradients preconditioned by the diagonal form of the shifted
// incomplete Cholesky factor, M = (D + L) D^-1 (D + L)^T with L the strict
// lower triangle of A. The iteration runs on the split system
// W^-1 S A S W^-T y = W^-1 S b (S = D^-1/2, W = I + S L S), whose operator
// costs one backward and one forward half-sweep over L (Eisenstat's form):
// about half the work of a product plus two full sweeps per iteration.
// The preconditioned residual steers the iteration; the solve stops only
// when the true relative residual ||b - A x|| / ||b|| is below `tolerance`,
// checked against the matrix itself. When rounding stops the true residual
// from falling (a few checks without progress, or a split residual spent to
// zero), the solve ends with the best iterate and its true residual; the
// caller compares that with the tolerance.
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

 private:
  void forward(double* v) const;   // v := W^-1 v
  void backward(double* v) const;  // v := W^-T v
  // q = t + W^-1 (p - K t) in one forward sweep; returns p . q.
  double forwardApply(const double* p, const double* t, double* q) const;
  // x and product are work vectors of length n, allocated once per solve.
  double trueResidual(const double* b, double bb, const std::vector<double>& x0,
                      const std::vector<double>& y, Vector& x, Vector& product);

  SparseSymmetricMatrix& matrix;
  int n;
  // S L S at the matrix's own positions (its columns and row starts serve
  // unchanged); at each diagonal position 2 - a_ii s_i^2, the diagonal
  // W + W^T - (S A S).
  std::vector<double> values;
  std::vector<double> scale;  // S
  double lastRelativeError;
};
