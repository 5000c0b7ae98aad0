#include "core/mesh/JacobianCheck.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/elements/GaussIntegrator.h"
#include "core/elements/ShapeGradientLanes.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace fem {

namespace {

// Rules of more points are checked point by point.
constexpr int MAX_POINTS = 64;

// det J of the element's corners as the first-order partner's element, at
// that type's centre; 0 for a type that is its own first-order partner.
double cornerDeterminant(const VolumeElement& element) {
  const ElementType* type = element.elementType;
  const ElementType* corners = type->firstOrderElementType;
  if (corners == nullptr || corners == type || corners->center == nullptr || corners->no_nodes > type->no_nodes)
    return 0.0;
  const int n = corners->no_nodes;
  double X[ShapeFunctions::MAX_NODES][3];
  ShapeFunctions::gatherCoordinates(n, element.nodes.data(), X);
  ShapeFunctions shapes;
  corners->localGradientsAt(corners->center[0], corners->center[1], corners->center[2], shapes.nextRulePoint,
                            shapes.localGradientBuffer);
  double J[3][3];
  return ShapeFunctions::Jacobian_matrix(n, X, shapes.localGradientBuffer, J);
}

}  // namespace

JacobianCheck checkJacobian(const VolumeElement& element) { return JacobianChecker()(element); }

JacobianCheck JacobianChecker::operator()(const VolumeElement& element) {
  JacobianCheck check;
  check.state = JacobianState::DEGENERATE;
  const VolumeElementType* type = element.volumeType();
  if (type == nullptr || element.elementType == nullptr) return check;
  const int n = element.elementType->no_nodes;
  if (n <= 0 || n > ShapeFunctions::MAX_NODES || element.no_nodes() < n) return check;
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return check;

  const math::GaussIntegrator3D* rule = type->gaussIntegrator.get();
  const bool hasRule = rule != nullptr && rule->no_points > 0;
  if (!hasRule && element.elementType->center == nullptr) return check;
  const double* centre = element.elementType->center;
  const int points = hasRule ? rule->no_points : 1;

  // det J alone decides the verdict: the inverse and the global gradients
  // are not needed, the coordinates are gathered once per element and the
  // determinants come four points at a time.
  double X[ShapeFunctions::MAX_NODES][3];
  ShapeFunctions::gatherCoordinates(n, element.nodes.data(), X);
  JacobianRange range;
  if (points <= MAX_POINTS) {
    const math::GaussIntegrator3D* lanesRule = hasRule ? rule : nullptr;
    if (type_ != element.elementType || rule_ != lanesRule || lanes_.points() != points) {
      lanes_ = hasRule ? ShapeGradientLanes(element.elementType, rule->xi, rule->eta, rule->zeta, points)
                       : ShapeGradientLanes(element.elementType, &centre[0], &centre[1], &centre[2], 1);
      type_ = element.elementType;
      rule_ = lanesRule;
    }
    // All points are judged in one sweep, in the rule's order (a group's
    // lanes, then the next group's): the verdict of judging them one by one.
    ShapeGradientLanes::Values detJ[MAX_POINTS / ShapeGradientLanes::LANES];
    lanes_.determinants(X, detJ);
    double values[MAX_POINTS];
    std::memcpy(values, detJ, static_cast<std::size_t>(points) * sizeof(double));
    range.addAll(values, points);
  } else {
    ShapeFunctions shapes;
    double J[3][3];
    for (int p = 0; p < points; ++p) {
      element.elementType->localGradientsAt(rule->xi[p], rule->eta[p], rule->zeta[p], shapes.nextRulePoint,
                                            shapes.localGradientBuffer);
      if (!range.add(ShapeFunctions::Jacobian_matrix(n, X, shapes.localGradientBuffer, J))) break;
    }
  }
  return range.withCorners(cornerDeterminant(element));
}

std::string degenerateElementMessage(const VolumeElement& element, const JacobianCheck& check) {
  return degenerateElementMessage(element.id, check);
}

std::string degenerateElementMessage(int elementId, const JacobianCheck& check) {
  char text[384];
  if (check.state == JacobianState::AGAINST_CORNERS) {
    std::snprintf(text, sizeof text,
                  "ERROR: element %d is turned inside out by its mid-side nodes: det J ranges from %.6g to "
                  "%.6g over its Gauss points, and its corners alone give %.6g; a mid-side node stands on "
                  "another edge than the element's node order puts it",
                  elementId, check.minimum, check.maximum, check.corners);
    return text;
  }
  std::snprintf(text, sizeof text,
                "ERROR: element %d cannot be integrated: det J ranges from %.6g to %.6g over its "
                "Gauss points (zero, not finite or changing sign)",
                elementId, check.minimum, check.maximum);
  if (check.corners == 0.0) return text;
  // Its corners alone make a sound element: the mid-side nodes bend it over.
  char cause[384];
  std::snprintf(cause, sizeof cause,
                ", while its corners alone give %.6g: the likely cause is the order of its mid-side nodes, "
                "written in another order than the mesh format's (as another program orders them), so that a "
                "mid-side node stands on another edge than its place names",
                check.corners);
  return std::string(text) + cause;
}

}  // namespace fem
