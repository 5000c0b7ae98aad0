#pragma once
// The pairs of scalar variables an element matrix couples, and the
// couplings between given values and unknowns moved to the right-hand side:
// b_row -= P k R for each such pair (row: the unknown's number).
#include <cstddef>
#include <vector>

#include "core/elements/ElementType.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace matrix {

// visit(P, R, k, offDiagonal) for every pair of variables P of node a and R
// of node b <= a (of a node with itself only R up to P), k the packed entry
// (a, b) of K, offDiagonal false for a variable with itself alone: rows a,
// then columns b, then each node's variables in order.
template <class Visit>
void forEachVariablePair(const fem::VolumeElement& element, const double* K, Visit&& visit) {
  const int n = element.elementType->no_nodes < element.no_nodes() ? element.elementType->no_nodes
                                                                   : element.no_nodes();
  for (int a = 0; a < n; ++a) {
    const fem::Node* nodeA = element.nodes[a];
    if (nodeA == nullptr || !nodeA->potential) continue;
    const auto& rowVariables = nodeA->potential->variables;
    for (int b = 0; b <= a; ++b) {
      const fem::Node* nodeB = element.nodes[b];
      if (nodeB == nullptr || !nodeB->potential) continue;
      const auto& colVariables = nodeB->potential->variables;
      const double k = K[a * (a + 1) / 2 + b];
      for (std::size_t l = 0; l < rowVariables.size(); ++l) {
        const std::size_t last = b == a ? l + 1 : colVariables.size();
        for (std::size_t m = 0; m < last; ++m) visit(rowVariables[l], colVariables[m], k, b != a || m != l);
      }
    }
  }
}

// The pair's share of the right-hand side when one of P and R is a given
// value and the other an unknown numbered 1 .. b.size(); nothing otherwise.
inline void eliminateGivenValue(const fem::Variable& P, const fem::Variable& R, double k, std::vector<double>& b) {
  const fem::Variable* unknown = nullptr;
  if (P.type == fem::Variable::SCALAR_GIVEN && R.type == fem::Variable::SCALAR_UNKNOWN)
    unknown = &R;
  else if (P.type == fem::Variable::SCALAR_UNKNOWN && R.type == fem::Variable::SCALAR_GIVEN)
    unknown = &P;
  if (unknown == nullptr) return;
  const int row = unknown->number();
  if (row < 1 || row > static_cast<int>(b.size())) return;
  b[static_cast<std::size_t>(row - 1)] -= P.value * k * R.value;
}

// Every such share of the element. K: its packed lower triangle (entry
// (a, b), b <= a, at a (a + 1) / 2 + b), at least as many values as its
// type's nodes need.
inline void eliminateGivenValues(const fem::VolumeElement& element, const double* K, std::vector<double>& b) {
  forEachVariablePair(element, K, [&b](const fem::Variable& P, const fem::Variable& R, double k, bool) {
    eliminateGivenValue(P, R, k, b);
  });
}

}  // namespace matrix
