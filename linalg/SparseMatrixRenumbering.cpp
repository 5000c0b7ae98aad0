/*
 * Reorders a sparse symmetric system before its solve and returns the solution to the original
 * numbering afterwards. precondition derives an AMD or RCM order from the adjacency of the matrix
 * and applies that one order to matrix and right-hand side. postcondition needs the same perm to
 * undo it.
 */
#include "linalg/SparseMatrixRenumbering.h"

#include "core/io/Logs.h"

namespace matrix {

using utility::Checker;
using utility::Outputter;

bool SparseMatrixRenumbering::precondition(SparseSymmetricMatrix& m, Vector& rhs, int mode,
                                           std::vector<int>& perm, bool& usedFallback) {
  usedFallback = false;
  perm.clear();
  if (mode == 0) return false;
  Adjacency adj;
  buildAdjacencyFromSparse(m, adj);
  bool haveAmd = false;
  if (mode == 2) {
    if (computeAmdOrder(adj, perm)) {
      if (isValidPermutation(perm)) {
        haveAmd = true;
      } else {
        Checker::printCheck("AMD returned an invalid permutation. Falling back to RCM.\n");
      }
    }
  }
  // Reached for every nonzero mode other than 2, and for mode 2 when AMD fails or returns no valid
  // permutation; only the latter counts as a fallback.
  if (!haveAmd) {
    computeRcmOrder(adj, perm);
    if (mode == 2) usedFallback = true;
  }
  if (perm.empty() || !isValidPermutation(perm)) {
    Checker::printCheck("Renumbering failed due to invalid permutation.\n");
    return false;
  }
  // The right-hand side is permuted only after the matrix has been, so both stay in the same
  // order.
  if (applyPermutationToSparseSymmetric(m, perm)) {
    permuteRhs(rhs, perm);
    if (mode == 2 && !usedFallback) {
      Outputter::printOutput("Renumbering mode: AMD\n");
    } else if (mode == 2) {
      Outputter::printOutput("Renumbering mode: AMD requested, RCM applied as fallback\n");
    } else {
      Outputter::printOutput("Renumbering mode: RCM\n");
    }
    return true;
  }
  Checker::printCheck("Renumbering permutation could not be applied to matrix structure.\n");
  if (mode == 2) {
    std::vector<int> rcm;
    computeRcmOrder(adj, rcm);
    if (isValidPermutation(rcm) && applyPermutationToSparseSymmetric(m, rcm)) {
      permuteRhs(rhs, rcm);
      perm = rcm;
      usedFallback = true;
      Outputter::printOutput("Renumbering mode: AMD requested, RCM applied as fallback\n");
      return true;
    }
  }
  return false;
}

void SparseMatrixRenumbering::postcondition(Vector& x, const std::vector<int>& perm) { backmapSolution(x, perm); }

}  // namespace matrix
