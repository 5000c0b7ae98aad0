#pragma once
// Scales A to D A D with d_i = 1/sqrt(a_ii) in place, so the diagonal becomes
// 1; the right-hand side is scaled by D before and the solution after the
// solve. Shares the matrix's arrays, so the matrix must outlive it.
#include <functional>
#include <string>
#include <vector>

#include "linalg/Scaler.h"

class SparseSymmetricMatrix;

class DiagonalScaler : public Scaler {
 public:
  DiagonalScaler(int dim, int* rowStart, int* diagIndex, int* col, double* lower, double* upper);

  Vector* precondition(Vector* b) override;
  Vector* precondition(Vector* in, Vector* out) override;
  Vector* postcondition(Vector* x) override;
  void scale() override;

  const std::vector<double>& factors() const { return scaleFactor; }

 private:
  int dim;
  int* rowStart;
  int* diagIndex;
  int* col;
  double* lower;
  double* upper;  // mirrored values of an asymmetric matrix, else null
  std::vector<double> scaleFactor;
  bool isAsymmetric;
};

// Why a system cannot be scaled, and so not solved: "" when every diagonal
// is finite and above 0. Otherwise names the first row that is not (a zero
// diagonal: nothing holds that unknown) and how many there are; describe
// tells what a 1-based equation stands for ("node 3, displacement y"; "" or
// no function: nothing known).
std::string unscalableDiagonalReason(const SparseSymmetricMatrix& matrix,
                                     const std::function<std::string(int equation)>& describe);
