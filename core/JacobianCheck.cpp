/*
 * Evaluates det J of a volume element point by point and turns the signs met into a verdict.
 * checkJacobian starts from DEGENERATE and replaces it only after every point has passed, so each
 * early return is a refusal. degenerateElementMessage prints the range collected on the way; it is
 * 0 to 0 when the check ended before the first point.
 */
#include "core/JacobianCheck.h"

#include <cmath>
#include <cstdio>

#include "core/GaussIntegrator.h"
#include "core/Node.h"
#include "core/ShapeFunctions.h"
#include "core/VolumeElement.h"
#include "core/VolumeElementType.h"

namespace fem {

JacobianCheck checkJacobian(const VolumeElement& element) {
  JacobianCheck check;
  check.state = JacobianState::DEGENERATE;
  const VolumeElementType* type = element.volumeType();
  if (type == nullptr || element.elementType == nullptr) return check;
  const int n = element.elementType->no_nodes;
  // X below has room for MAX_NODES rows, and the loops read the first n nodes, so both bounds must
  // hold before gathering.
  if (n <= 0 || n > ShapeFunctions::MAX_NODES || element.no_nodes() < n) return check;
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return check;

  // det J alone decides the verdict: the inverse and the global gradients
  // are not needed here, and the coordinates are gathered once per element.
  ShapeFunctions shapes;
  double X[ShapeFunctions::MAX_NODES][3];
  double J[3][3];
  ShapeFunctions::gatherCoordinates(n, element.nodes.data(), X);
  const math::GaussIntegrator3D* rule = type->gaussIntegrator.get();
  const bool hasRule = rule != nullptr && rule->no_points > 0;
  if (!hasRule && element.elementType->center == nullptr) return check;
  const double* centre = element.elementType->center;
  const int points = hasRule ? rule->no_points : 1;
  bool positive = false;
  bool negative = false;
  for (int p = 0; p < points; ++p) {
    const double xi = hasRule ? rule->xi[p] : centre[0];
    const double eta = hasRule ? rule->eta[p] : centre[1];
    const double zeta = hasRule ? rule->zeta[p] : centre[2];
    element.elementType->localGradientsAt(xi, eta, zeta, shapes.nextRulePoint,
                                          shapes.localGradientBuffer);
    const double detJ = ShapeFunctions::Jacobian_matrix(n, X, shapes.localGradientBuffer, J);
    // The first point seeds both bounds. NaN compares false with everything, so without the isnan
    // test it would not reach the message.
    if (p == 0 || detJ < check.minimum || std::isnan(detJ)) check.minimum = detJ;
    if (p == 0 || detJ > check.maximum || std::isnan(detJ)) check.maximum = detJ;
    // Stops at the first unusable point, so the range covers only the points up to it.
    if (!std::isfinite(detJ) || detJ == 0.0) return check;
    (detJ > 0.0 ? positive : negative) = true;
  }
  // Values 0.5 and -0.1 stay DEGENERATE, while -0.5 and -0.1 give INVERTED.
  if (positive && negative) return check;
  check.state = negative ? JacobianState::INVERTED : JacobianState::VALID;
  return check;
}

std::string degenerateElementMessage(const VolumeElement& element, const JacobianCheck& check) {
  char text[256];
  std::snprintf(text, sizeof text,
                "ERROR: element %d cannot be integrated: det J ranges from %.6g to %.6g over its "
                "Gauss points (zero, not finite or changing sign)",
                element.id, check.minimum, check.maximum);
  return text;
}

}  // namespace fem
