/*
 * Reads nodal values out of a solution vector and averages their gradient over a volume element.
 * Callers check an element for evaluability first, since the gradient functions dereference its
 * type and nodes unchecked. The mean runs over the integration points and falls back to the local
 * origin when none of them counts. A separate query follows the same decisions without computing
 * gradients, so the two must change together.
 */
#include "thermal_network/ElementScalarGradient.h"

#include "core/elements/ShapeGradientLanes.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace thermal_network {

double nodeScalarValue(const fem::Node* node, const std::vector<double>& solution) {
  if (node == nullptr || !node->potential) return 0.0;
  const fem::Potential& potential = *node->potential;
  const fem::Variable* unknown = potential.findVariable(fem::Variable::SCALAR_UNKNOWN);
  if (unknown != nullptr) {
    const int e = unknown->number();
    // Equation numbers start at 1: number 3 with scale 2 and solution[2] = 5 gives 10. A number
    // outside the vector falls through to the given value below.
    if (e >= 1 && static_cast<std::size_t>(e) <= solution.size())
      return unknown->value * solution[static_cast<std::size_t>(e - 1)];
  }
  const fem::Variable* given = potential.findVariable(fem::Variable::SCALAR_GIVEN);
  return given != nullptr ? given->value : 0.0;
}

bool evaluableVolumeElement(const fem::VolumeElement* element) {
  if (element == nullptr) return false;
  const fem::VolumeElementType* type = element->volumeType();
  if (type == nullptr || type->localGradients == nullptr) return false;
  const int n = type->no_nodes;
  // The upper bound protects the coordinate and gradient arrays below, which are sized by
  // MAX_NODES.
  if (n < 1 || n > fem::ShapeFunctions::MAX_NODES || element->no_nodes() < n) return false;
  for (int l = 0; l < n; ++l)
    if (element->nodes[static_cast<std::size_t>(l)] == nullptr) return false;
  return true;
}

GradientRule meanScalarGradient(const fem::VolumeElement& element, const double* values, double gradient[3]) {
  // A temporary object keeps nothing between calls, so the lanes are set up each time; loops over
  // many elements should hold their own MeanScalarGradients.
  return MeanScalarGradients()(element, values, gradient);
}

// Uses the members as a cache and as scratch space, so one object must not serve two threads at
// once.
GradientRule MeanScalarGradients::operator()(const fem::VolumeElement& element, const double* values,
                                             double gradient[3]) {
  const fem::VolumeElementType* type = element.volumeType();
  const int n = type->no_nodes;
  // The coordinates are gathered once for all points of the rule, whose
  // Jacobians are formed four points at a time; the points are then added
  // one after the other, in the rule's order.
  double X[fem::ShapeFunctions::MAX_NODES][3];
  fem::ShapeFunctions::gatherCoordinates(n, element.nodes.data(), X);
  double sum[3] = {0.0, 0.0, 0.0};
  double total = 0.0;
  const math::GaussIntegrator3D* rule = type->gaussIntegrator.get();
  const int points = rule != nullptr ? rule->no_points : 0;
  if (points > 0) {
    constexpr int LANES = fem::ShapeGradientLanes::LANES;
    // Only the latest type is kept: runs of elements of one type reuse the lanes, while
    // alternating types rebuild them at every change. The buffers are sized here as well, because
    // their length depends on the group count.
    if (type_ != type || rule_ != rule || lanes_.points() != points) {
      lanes_ = fem::ShapeGradientLanes(type, rule->xi, rule->eta, rule->zeta, points);
      type_ = type;
      rule_ = rule;
      det_.resize(static_cast<std::size_t>(lanes_.groups()));
      gradients_.resize(3 * static_cast<std::size_t>(lanes_.groups()));
    }
    // Each point's gradient, sum_l values[l] dN_l/dx node by node.
    lanes_.valueGradients(X, values, det_.data(), gradients_.data());
    for (int q = 0; q < lanes_.groups(); ++q) {
      const fem::ShapeGradientLanes::Values& det = det_[q];
      const fem::ShapeGradientLanes::Values* g = &gradients_[3 * static_cast<std::size_t>(q)];
      for (int lane = 0; lane < lanes_.pointsIn(q); ++lane) {
        // Weights are stored point by point while determinants come in groups, so with four lanes,
        // group 2 and lane 1 take weight[9].
        const double w = det.lane[lane] * rule->weight[LANES * q + lane];
        // Points with a zero, negative or NaN weight are left out of both the sums and the total,
        // so they cannot distort the mean.
        if (!(w > 0.0)) continue;
        sum[0] += w * g[0].lane[lane];
        sum[1] += w * g[1].lane[lane];
        sum[2] += w * g[2].lane[lane];
        total += w;
      }
    }
  }
  if (total > 0.0) {
    // Two points of weight 1 and 3 with components 2 and 6 give (2 + 18) / 4 = 5.
    for (int c = 0; c < 3; ++c) gradient[c] = sum[c] / total;
    return GradientRule::GaussMean;
  }
  fem::ShapeFunctions shapes;
  double dNdx[fem::ShapeFunctions::MAX_NODES][3];
  // Reached without a rule or when no point had a positive weight; a single evaluation needs no
  // weighting.
  const double det = shapes.Jacobian_and_gradients(type, X, 0.0, 0.0, 0.0, dNdx);
  if (!(det > 0.0)) {
    gradient[0] = gradient[1] = gradient[2] = 0.0;
    return GradientRule::Degenerate;
  }
  double g0 = 0.0, g1 = 0.0, g2 = 0.0;
  for (int l = 0; l < n; ++l) {
    const double v = values[l];
    g0 += v * dNdx[l][0];
    g1 += v * dNdx[l][1];
    g2 += v * dNdx[l][2];
  }
  gradient[0] = g0;
  gradient[1] = g1;
  gradient[2] = g2;
  return GradientRule::CentrePoint;
}

GradientRule scalarGradientRule(const fem::VolumeElement& element) {
  const fem::VolumeElementType* type = element.volumeType();
  const int n = type->no_nodes;
  fem::ShapeFunctions shapes;
  double X[fem::ShapeFunctions::MAX_NODES][3];
  fem::ShapeFunctions::gatherCoordinates(n, element.nodes.data(), X);
  double J[3][3];
  // det J as the mean takes it (the same local gradients, the same sums),
  // without the inverse and the gradients: one point with a positive weight
  // decides.
  const math::GaussIntegrator3D* rule = type->gaussIntegrator.get();
  const int points = rule != nullptr ? rule->no_points : 0;
  for (int g = 0; g < points; ++g) {
    type->localGradientsAt(rule->xi[g], rule->eta[g], rule->zeta[g], shapes.nextRulePoint,
                           shapes.localGradientBuffer);
    const double det = fem::ShapeFunctions::Jacobian_matrix(n, X, shapes.localGradientBuffer, J);
    // The mean's total is positive exactly when some point passes this test, so the first hit
    // settles the answer.
    if (det * rule->weight[g] > 0.0) return GradientRule::GaussMean;
  }
  // The same fallback point as in the mean, tested with the same sign condition.
  type->localGradientsAt(0.0, 0.0, 0.0, shapes.nextRulePoint, shapes.localGradientBuffer);
  const double det = fem::ShapeFunctions::Jacobian_matrix(n, X, shapes.localGradientBuffer, J);
  return det > 0.0 ? GradientRule::CentrePoint : GradientRule::Degenerate;
}

}  // namespace thermal_network
