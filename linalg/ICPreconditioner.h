#pragma once
// Incomplete Cholesky factor on the matrix's own pattern (IC(0)):
// M = (D + L) D^-1 (D + L)^T. The diagonal is shifted by alpha = 1, 1.01, ...
// until every pivot is positive and finite. The DIAGONAL form keeps the
// matrix's own off-diagonal values as L and computes only the pivots D:
// a little weaker, but it lets the iteration apply the preconditioned
// operator at the cost of one product (see EisenstatICCGSolver). The
// PIVOTS form computes the same pivots but keeps only 1/d_i by row (n values
// instead of a full-length array of which that iteration reads the pivots).
#include <vector>

#include "linalg/Preconditioner.h"

class SparseSymmetricMatrix;

class ICPreconditioner : public Preconditioner {
 public:
  static constexpr int MAX_ATTEMPTS = 1000;

  enum Form { FULL, DIAGONAL, PIVOTS };

  explicit ICPreconditioner(SparseSymmetricMatrix& matrix, Form form = FULL);

  Vector* precondition(Vector* v) override;
  Vector* precondition(Vector* in, Vector* out) override;
  Vector* postcondition(Vector* v) override { return v; }
  void writeLower(const char* path) override;
  bool decompose() override;

  // l_ij off the diagonal, 1/d_i at each diagonal position; PIVOTS: 1/d_i by row.
  const std::vector<double>& getFactor() const { return factor; }
  int getAttempts() const { return attempts; }

 private:
  bool factorise(double alpha, int& badRow, double& badPivot);
  bool factoriseDiagonal(double alpha, int& badRow, double& badPivot);
  bool factorisePivots(double alpha, int& badRow, double& badPivot);

  int dim;
  int len;
  const int* rowStart;
  const int* diagIndex;
  const int* col;
  const double* values;
  std::vector<double> factor;
  int attempts = 0;
  Form form;
};
