/*
 * Declares the renumbering of a sparse symmetric system before its solve and the mapping back of
 * its solution.
 */
#pragma once
#include "linalg/MatrixRenumbering.h"

namespace matrix {

class SparseMatrixRenumbering : public MatrixRenumbering {
 public:
  bool precondition(SparseSymmetricMatrix& matrix, Vector& rhs, int mode, std::vector<int>& perm,
                    bool& usedFallback) override;
  void postcondition(Vector& x, const std::vector<int>& perm) override;
};

}  // namespace matrix
