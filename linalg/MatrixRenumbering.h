#pragma once
// Renumbering of the unknowns of a sparse symmetric system: reverse
// Cuthill-McKee or approximate minimum degree (SuiteSparse AMD, validated
// strictly, falling back to RCM). perm[new] = old, 0-based.
#include <memory>
#include <vector>

#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace matrix {

class MatrixRenumbering {
 public:
  virtual ~MatrixRenumbering() = default;
  // mode 0: nothing; 2: AMD; any other: RCM. Returns whether the system was renumbered.
  virtual bool precondition(SparseSymmetricMatrix& matrix, Vector& rhs, int mode, std::vector<int>& perm,
                            bool& usedFallback) = 0;
  virtual void postcondition(Vector& x, const std::vector<int>& perm) = 0;

  static std::unique_ptr<MatrixRenumbering> create();

  static bool isValidPermutation(const std::vector<int>& perm);
  static bool normalizeOneBasedPermutation(std::vector<int>& perm);
  static bool repairPartialPermutation(std::vector<int>& perm);
  static void logInvalidPermutationDetails(const std::vector<int>& perm);
  static void buildAdjacencyFromSparse(SparseSymmetricMatrix& matrix, std::vector<std::vector<int>>& adj);
  static void computeRcmOrder(const std::vector<std::vector<int>>& adj, std::vector<int>& perm);
  static bool computeAmdOrder(const std::vector<std::vector<int>>& adj, std::vector<int>& perm);
  static bool applyPermutationToSparseSymmetric(SparseSymmetricMatrix& matrix, const std::vector<int>& perm);
  static void permuteRhs(Vector& b, const std::vector<int>& perm);
  static void backmapSolution(Vector& x, const std::vector<int>& perm);
};

}  // namespace matrix
