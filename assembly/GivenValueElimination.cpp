/*
 * Subtracts from the right-hand side what one element's given scalar values contribute to its
 * unknowns' equations, walking the packed lower triangle so that each coupling is met once.
 */
#include "assembly/GivenValueElimination.h"

#include "core/elements/ElementType.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace matrix {

// b must already have its full size, since its length bounds the rows; shares add to what it
// holds.
void eliminateGivenValues(const fem::VolumeElement& element, const double* K, std::vector<double>& b) {
  const int size = static_cast<int>(b.size());
  int n = element.elementType->no_nodes;
  if (element.no_nodes() < n) n = element.no_nodes();
  for (int a = 0; a < n; ++a) {
    const fem::Node* nodeA = element.nodes[a];
    if (nodeA == nullptr || !nodeA->potential) continue;
    const auto& rowVariables = nodeA->potential->variables;
    for (int bIndex = 0; bIndex <= a; ++bIndex) {
      const fem::Node* nodeB = element.nodes[bIndex];
      if (nodeB == nullptr || !nodeB->potential) continue;
      const auto& colVariables = nodeB->potential->variables;
      // Row a starts after a (a + 1) / 2 entries: a = 2, bIndex = 1 reads K[4].
      const double k = K[a * (a + 1) / 2 + bIndex];
      for (size_t l = 0; l < rowVariables.size(); ++l) {
        const fem::Variable& P = rowVariables[l];
        // Within one node, stopping at l keeps a pair from being subtracted twice, as (l, m) and
        // (m, l).
        const size_t last = bIndex == a ? l + 1 : colVariables.size();
        for (size_t m = 0; m < last; ++m) {
          const fem::Variable& R = colVariables[m];
          const fem::Variable* unknown = nullptr;
          if (P.type == fem::Variable::SCALAR_GIVEN && R.type == fem::Variable::SCALAR_UNKNOWN)
            unknown = &R;
          else if (P.type == fem::Variable::SCALAR_UNKNOWN && R.type == fem::Variable::SCALAR_GIVEN)
            unknown = &P;
          if (unknown == nullptr) continue;
          const int row = unknown->number();
          if (row < 1 || row > size) continue;
          // Numbers are 1-based, so unknown 1 lands in b[0].
          b[row - 1] -= P.value * k * R.value;
        }
      }
    }
  }
}

}  // namespace matrix
