#pragma once
// What the field post-processing and the heat reports share about a scalar
// solution: the value of a node, and the gradient of the node values over a
// volume element as the Gauss-weighted mean over its integration points.
#include <vector>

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

// The rule meanScalarGradient takes for the element, from its geometry alone
// (det J, no gradients): for a caller that needs only to know whether the
// element has a gradient. The element must be evaluable.
GradientRule scalarGradientRule(const fem::VolumeElement& element);

}  // namespace thermal_network
