/*
 * Computes, for one surface element or element face, the global position, normal, area weight and
 * shape values at each Gauss point of its type's rule. The generic type is first matched against
 * the surface catalogue, then the shape values and local gradients for that type are taken from a
 * table kept across calls. Each point sums these over the face's nodes, and the cross product of
 * the two tangents yields both normal and weight. The vector overload runs the fixed-size one and
 * copies its points.
 */
#include "core/mesh/SurfaceIntegrationPoint.h"

#include <cmath>

#include "core/elements/SurfaceElementType.h"
#include "core/elements/SurfaceShapeFunctions.h"
#include "core/mesh/Node.h"

namespace fem {

namespace {

// The downcast is valid only for an object that is itself a catalogue entry, so the range check
// guards the lookup and the address comparison proves the type.
const SurfaceElementType* asSurfaceType(const ElementType* type) {
  if (type == nullptr) return nullptr;
  const int typeId = type->id;
  if (typeId < 0 || typeId >= SurfaceElementType::no_surfaceElementTypes ||
      SurfaceElementType::surfaceElementTypeSet[typeId] != type)
    return nullptr;
  return static_cast<const SurfaceElementType*>(type);
}

// Shape values and local gradients of a type at the points of its rule.
// They depend on the type alone, so they are evaluated once per type (and
// again only should the type be given another rule), not once per face.
// 5 and 7 nodes have no family and give zeros.
struct RuleShapes {
  const math::GaussIntegrator2D* rule = nullptr;
  int nodes = 0;
  double N[kMaxSurfaceIntegrationPoints][9];
  double dN[kMaxSurfaceIntegrationPoints][9][2];
};

// The caller must already have checked that the rule exists and has no more points than the table
// holds, since neither is tested here.
const RuleShapes& shapesOf(const SurfaceElementType& type) {
  static RuleShapes shapes[SurfaceElementType::MAX_TYPES];
  RuleShapes& held = shapes[type.id];
  const math::GaussIntegrator2D* rule = type.gaussIntegrator.get();
  // An unfilled slot has a null rule, which cannot match the non-null rule of a valid call, so the
  // first use fills it.
  if (held.rule == rule && held.nodes == type.no_nodes) return held;
  for (int k = 0; k < rule->no_points; ++k) {
    for (int i = 0; i < 9; ++i) held.N[k][i] = held.dN[k][i][0] = held.dN[k][i][1] = 0.0;
    surfaceShapeFunctions(type.no_nodes, rule->xi[k], rule->eta[k], held.N[k], held.dN[k]);
  }
  held.rule = rule;
  held.nodes = type.no_nodes;
  return held;
}

static_assert(math::GaussIntegrator::no_gaussPointsOf1d * math::GaussIntegrator::no_gaussPointsOf1d <=
                  kMaxSurfaceIntegrationPoints &&
              math::GaussIntegrator::no_gaussPointsOfTriangle <= kMaxSurfaceIntegrationPoints,
              "a surface rule's points fit the held points");

}  // namespace

bool compute_surface_integration_points(const ElementType* type, Node* const* nodes,
                                        SurfaceIntegrationPoints& points, const double* referenceDirection) {
  // Cleared before the checks so that every false return leaves an empty set.
  points.count = 0;
  const SurfaceElementType* surface = asSurfaceType(type);
  if (surface == nullptr || !surface->gaussIntegrator || nodes == nullptr) return false;
  const int n = surface->no_nodes;
  if (n < 3 || n > 9) return false;
  const math::GaussIntegrator2D& rule = *surface->gaussIntegrator;
  // Has to come before shapesOf, which writes one table row per rule point.
  if (rule.no_points > kMaxSurfaceIntegrationPoints) return false;
  const RuleShapes& shapes = shapesOf(*surface);

  for (int k = 0; k < rule.no_points; ++k) {
    // Every field of the point is written: a held set is reused face after face.
    SurfaceIntegrationPoint& point = points.point[k];
    point.xi = rule.xi[k];
    point.eta = rule.eta[k];
    const double* N = shapes.N[k];
    const double(*dN)[2] = shapes.dN[k];
    double position[3] = {0.0, 0.0, 0.0};
    double tangentXi[3] = {0.0, 0.0, 0.0};
    double tangentEta[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
      const Node* node = nodes[i];
      if (node == nullptr) continue;
      const double x = node->x, y = node->y, z = node->z;
      position[0] += N[i] * x;
      position[1] += N[i] * y;
      position[2] += N[i] * z;
      tangentXi[0] += dN[i][0] * x;
      tangentXi[1] += dN[i][0] * y;
      tangentXi[2] += dN[i][0] * z;
      tangentEta[0] += dN[i][1] * x;
      tangentEta[1] += dN[i][1] * y;
      tangentEta[2] += dN[i][1] * z;
    }
    // The cross product's length is the area scale and its direction the normal: tangents (1,0,0)
    // and (0,2,0) give (0,0,2), so the jacobian is 2 and the normal (0,0,1).
    const double cross[3] = {tangentXi[1] * tangentEta[2] - tangentXi[2] * tangentEta[1],
                             tangentXi[2] * tangentEta[0] - tangentXi[0] * tangentEta[2],
                             tangentXi[0] * tangentEta[1] - tangentXi[1] * tangentEta[0]};
    const double squared = cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2];
    const double jacobian = std::sqrt(squared);
    for (int c = 0; c < 3; ++c) {
      point.position[c] = position[c];
      // Parallel or vanishing tangents give a zero cross product; it is kept undivided, so the
      // normal is zero rather than NaN and the weight is 0.
      point.normal[c] = squared > 0.0 ? cross[c] / jacobian : cross[c];
    }
    point.weight = rule.weight[k] * jacobian;
    // Only the normal turns; the weight keeps its sign, and a normal exactly perpendicular to the
    // reference stays as it is.
    if (referenceDirection != nullptr &&
        point.normal[0] * referenceDirection[0] + point.normal[1] * referenceDirection[1] +
                point.normal[2] * referenceDirection[2] <
            0.0)
      for (double& c : point.normal) c = -c;
    for (int i = 0; i < 9; ++i) point.shape_values[i] = i < n ? N[i] : 0.0;
  }
  // A rule without points still returns true, with an empty range.
  points.count = rule.no_points > 0 ? rule.no_points : 0;
  return true;
}

bool compute_surface_integration_points(const ElementType* type, Node* const* nodes,
                                        std::vector<SurfaceIntegrationPoint>& points,
                                        const double* referenceDirection) {
  points.clear();
  SurfaceIntegrationPoints held;
  if (!compute_surface_integration_points(type, nodes, held, referenceDirection)) return false;
  points.assign(held.begin(), held.end());
  return true;
}

}  // namespace fem
