#pragma once
// What the field post-processing and the heat reports share about a scalar
// solution: the value of a node, and the gradient of the node values over a
// volume element as the Gauss-weighted mean over its integration points.
#include <vector>

#include "core/elements/ShapeGradientLanes.h"

namespace math {
class GaussIntegrator3D;
}

namespace fem {
class Node;
class VolumeElement;
}  // namespace fem

namespace thermal_network {

// scale x solution[e-1] for a scalar unknown whose number e lies in the
// vector; else the value of a scalar-given variable; else 0 (also for a
// null node or a node without degrees of freedom).
double nodeScalarValue(const fem::Node* node, const std::vector<double>& solution);

// Whether the element can be evaluated: a volume catalogue type and at least
// that type's count of nodes, none of them null. Anything else would make
// the Jacobian read coordinates that do not exist.
bool evaluableVolumeElement(const fem::VolumeElement* element);

enum class GradientRule {
  GaussMean,    // mean over the points with det J x weight > 0
  CentrePoint,  // no such point: evaluated at the local point (0, 0, 0)
  Degenerate,   // det J at (0, 0, 0) is not positive either: gradient 0
};

// grad = sum_l value_l grad N_l, averaged over the Gauss points weighted by
// det J x weight; `values` holds one entry per element node in local order.
// The element must be evaluable.
GradientRule meanScalarGradient(const fem::VolumeElement& element, const double* values, double gradient[3]);

// meanScalarGradient over the elements of a pass: the rule's local
// gradients in lanes are taken once per type met, not looked up again for
// every element. A rule is not replaced within a pass.
class MeanScalarGradients {
 public:
  GradientRule operator()(const fem::VolumeElement& element, const double* values, double gradient[3]);

 private:
  const fem::ElementType* type_ = nullptr;
  const math::GaussIntegrator3D* rule_ = nullptr;
  fem::ShapeGradientLanes lanes_{nullptr, nullptr, nullptr, nullptr, 0};
  // det J and the gradient of the values at every group of the rule's points.
  std::vector<fem::ShapeGradientLanes::Values> det_;
  std::vector<fem::ShapeGradientLanes::Values> gradients_;  // [3 group + c]
};

// The rule meanScalarGradient takes for the element, from its geometry alone
// (det J, no gradients): for a caller that needs only to know whether the
// element has a gradient. The element must be evaluable.
GradientRule scalarGradientRule(const fem::VolumeElement& element);

}  // namespace thermal_network
