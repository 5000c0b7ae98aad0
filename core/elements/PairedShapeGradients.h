#pragma once
// det J and the global shape-function gradients of an element at every point
// of a rule, two points per step: each lane of a pair gets the operations of
// ShapeFunctions::Jacobian_and_gradients in the same order, so every value
// has the same bits as that function gives point by point, at about half the
// instructions. The rule's local gradients are laid out in pairs once per
// type and rule.
#include <vector>

#include "core/elements/ShapeFunctions.h"

namespace fem {

class PairedShapeGradients {
 public:
  typedef double Pair __attribute__((vector_size(16)));

  // The rule's points (xi, eta, zeta of `points` points) for elements of `type`.
  PairedShapeGradients(const ElementType* type, const double* xi, const double* eta, const double* zeta,
                       int points);

  int pairs() const { return (points_ + 1) / 2; }
  int points() const { return points_; }

  // Points 2q and 2q + 1 (the last pair of an odd rule repeats its point)
  // of the element whose node coordinates are X: det J of each in det[lane]
  // and dN_i/dx_c in gradient[lane][c][i].
  void evaluate(int q, const double (*X)[3], double det[2], double (*gradient)[3][ShapeFunctions::MAX_NODES]) const;
  // det J of points 2q and 2q + 1 and the gradient of the node values
  // there: gradient[lane][c] = sum_i values[i] dN_i/dx_c, summed node by
  // node from evaluate's gradients, without storing them.
  void valueGradients(int q, const double (*X)[3], const double* values, double det[2], double (*gradient)[3]) const;
  // det J alone of points 2q and 2q + 1, as evaluate gives it.
  void determinants(int q, const double (*X)[3], double det[2]) const;

 private:
  int nodes_ = 0;
  int points_ = 0;
  const std::vector<Pair>* table_ = nullptr;  // [(pair * nodes + i) * 3 + r]
};

}  // namespace fem
