#pragma once
// Incomplete Cholesky IC(0) of a network or coupled matrix, L D L^T on the
// matrix's own pattern. When a pivot is not positive the diagonal is raised
// by 1 % and the factorisation starts again, at most 1000 times.
#include <vector>

#include "linalg/Preconditioner.h"

class SparseSymmetricMatrix;

namespace thermal_network {

class ThermalNetworkICPreconditioner : public Preconditioner {
 public:
  static constexpr int MAX_ATTEMPTS = 1000;

  explicit ThermalNetworkICPreconditioner(SparseSymmetricMatrix& matrix);

  Vector* precondition(Vector* v) override;
  Vector* precondition(Vector* in, Vector* out) override;
  Vector* postcondition(Vector* v) override { return v; }
  void writeLower(const char*) override {}
  // False when every attempt met a pivot that is not positive and finite;
  // the factor is then unusable.
  bool decompose() override;

  double shift() const { return lastShift; }
  int attempts() const { return attemptCount; }

 private:
  bool attempt(double shiftValue);

  int dim;
  int len;
  const int* rowStart;
  const int* diagIndex;
  const int* col;
  const double* lower;
  std::vector<double> factor;  // L at off-diagonal positions, 1/d at the diagonal
  double lastShift = 1.0;
  int attemptCount = 0;
};

}  // namespace thermal_network
