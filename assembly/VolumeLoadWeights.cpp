#include "assembly/VolumeLoadWeights.h"

#include <cmath>

#include "core/GaussIntegrator.h"
#include "core/Node.h"
#include "core/ShapeFunctions.h"
#include "core/VolumeElement.h"
#include "core/VolumeElementType.h"

namespace matrix {

namespace {

bool hasAllNodes(const fem::VolumeElement& element, int n) {
  if (element.no_nodes() < n) return false;
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return false;
  return true;
}

// Integrates N_i |det J| with the type's own rule, as the element matrix
// does; false when no positive finite volume comes out.
bool consistentWeights(const fem::VolumeElement& element, std::vector<double>& w) {
  const fem::VolumeElementType* type = element.volumeType();
  const math::GaussIntegrator3D* rule = type != nullptr ? type->gaussIntegrator.get() : nullptr;
  const int n = static_cast<int>(w.size());
  if (rule == nullptr || rule->no_points <= 0 || type->shapeFunctions == nullptr ||
      n > fem::ShapeFunctions::MAX_NODES || !hasAllNodes(element, n))
    return false;
  fem::ShapeFunctions shapes;
  double N[fem::ShapeFunctions::MAX_NODES];
  double sum[fem::ShapeFunctions::MAX_NODES] = {};
  double volume = 0.0;
  for (int p = 0; p < rule->no_points; ++p) {
    // Only det J enters: the weights need no gradients.
    const double detJ = shapes.Jacobian_determinant(&element, rule->xi[p], rule->eta[p], rule->zeta[p]);
    const double dV = std::fabs(detJ * rule->weight[p]);
    type->shapeFunctions(rule->xi[p], rule->eta[p], rule->zeta[p], N);
    for (int i = 0; i < n; ++i) sum[i] += N[i] * dV;
    volume += dV;
  }
  if (!(volume > 0.0) || !std::isfinite(volume)) return false;
  for (int i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] = sum[i] / volume;
  return true;
}

}  // namespace

std::vector<double> volumeLoadWeights(const fem::VolumeElement& element) {
  const fem::ElementType* type = element.elementType;
  if (type == nullptr || type->no_nodes <= 0) return {};
  const int n = type->no_nodes;
  std::vector<double> w(static_cast<std::size_t>(n), 1.0 / n);
  if (!consistentWeights(element, w)) w.assign(static_cast<std::size_t>(n), 1.0 / n);
  return w;
}

}  // namespace matrix
