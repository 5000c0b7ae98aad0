#pragma once
// Incomplete LU factor on the matrix's pattern (ILU(0)), M = L U: L unit
// lower, U stored transposed with 1/d_i on the diagonal.
#include <vector>

#include "linalg/Preconditioner.h"

class SparseAsymmetricMatrix;

class ILUPreconditioner : public Preconditioner {
 public:
  static constexpr int MAX_ATTEMPTS = 1000;

  explicit ILUPreconditioner(SparseAsymmetricMatrix& matrix);

  Vector* precondition(Vector* v) override;
  Vector* precondition(Vector* in, Vector* out) override;
  Vector* postcondition(Vector* v) override { return v; }
  void writeLower(const char* path) override;
  bool decompose() override;

 private:
  bool factorise(double alpha, int& badRow, double& badPivot);

  int dim, len;
  const int* rowStart;
  const int* diagIndex;
  const int* col;
  const double* lower;
  const double* upper;
  std::vector<double> lowerFactor;
  std::vector<double> upperFactor;
};
