#include "thermal_network/ElementScalarGradient.h"

#include "core/Node.h"
#include "core/ShapeFunctions.h"
#include "core/VolumeElement.h"
#include "core/VolumeElementType.h"

namespace thermal_network {

double nodeScalarValue(const fem::Node* node, const std::vector<double>& solution) {
  if (node == nullptr || !node->potential) return 0.0;
  const fem::Potential& potential = *node->potential;
  const fem::Variable* unknown = potential.findVariable(fem::Variable::SCALAR_UNKNOWN);
  if (unknown != nullptr) {
    const int e = unknown->number();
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
  if (n < 1 || n > fem::ShapeFunctions::MAX_NODES || element->no_nodes() < n) return false;
  for (int l = 0; l < n; ++l)
    if (element->nodes[static_cast<std::size_t>(l)] == nullptr) return false;
  return true;
}

GradientRule meanScalarGradient(const fem::VolumeElement& element, const double* values,
                                double gradient[3]) {
  const fem::VolumeElementType* type = element.volumeType();
  const int n = type->no_nodes;
  fem::ShapeFunctions shapes;
  double dNdx[fem::ShapeFunctions::MAX_NODES][3];
  const auto pointGradient = [&](double g[3]) {
    g[0] = g[1] = g[2] = 0.0;
    for (int l = 0; l < n; ++l)
      for (int c = 0; c < 3; ++c) g[c] += values[l] * dNdx[l][c];
  };

  double sum[3] = {0.0, 0.0, 0.0};
  double total = 0.0;
  const math::GaussIntegrator3D* rule = type->gaussIntegrator.get();
  const int points = rule != nullptr ? rule->no_points : 0;
  for (int g = 0; g < points; ++g) {
    const double det = shapes.Jacobian_and_gradients(&element, rule->xi[g], rule->eta[g],
                                                      rule->zeta[g], dNdx);
    const double w = det * rule->weight[g];
    if (!(w > 0.0)) continue;
    double point[3];
    pointGradient(point);
    for (int c = 0; c < 3; ++c) sum[c] += w * point[c];
    total += w;
  }
  if (total > 0.0) {
    for (int c = 0; c < 3; ++c) gradient[c] = sum[c] / total;
    return GradientRule::GaussMean;
  }
  const double det = shapes.Jacobian_and_gradients(&element, 0.0, 0.0, 0.0, dNdx);
  if (!(det > 0.0)) {
    gradient[0] = gradient[1] = gradient[2] = 0.0;
    return GradientRule::Degenerate;
  }
  pointGradient(gradient);
  return GradientRule::CentrePoint;
}

}  // namespace thermal_network
