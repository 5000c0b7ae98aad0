#pragma once
// Renumbering of the unknowns of a sparse symmetric system: reverse
// Cuthill-McKee or approximate minimum degree (SuiteSparse AMD, validated
// strictly, falling back to RCM). perm[new] = old, 0-based.
#include <memory>
#include <vector>

#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace matrix {

// The neighbour lists of the unknowns in one array (row-compressed): list v
// is neighbours[start[v]] .. neighbours[start[v + 1] - 1], ascending, without
// v itself. One array instead of a vector per unknown: a system of a few
// hundred thousand unknowns would otherwise make as many small allocations.
struct Adjacency {
  std::vector<int> start{0};
  std::vector<int> neighbours;
  int size() const { return static_cast<int>(start.size()) - 1; }
  int degree(int v) const { return start[v + 1] - start[v]; }
  const int* begin(int v) const { return neighbours.data() + start[v]; }
  const int* end(int v) const { return neighbours.data() + start[v + 1]; }
};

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
  static void buildAdjacencyFromSparse(SparseSymmetricMatrix& matrix, Adjacency& adj);
  static void computeRcmOrder(const Adjacency& adj, std::vector<int>& perm);
  static bool computeAmdOrder(const Adjacency& adj, std::vector<int>& perm);
  static bool applyPermutationToSparseSymmetric(SparseSymmetricMatrix& matrix, const std::vector<int>& perm);
  static void permuteRhs(Vector& b, const std::vector<int>& perm);
  static void backmapSolution(Vector& x, const std::vector<int>& perm);
};

}  // namespace matrix
