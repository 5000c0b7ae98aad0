#pragma once
#include <vector>

namespace fem {

class ElementType;
class Node;

// One Gauss point of a surface element or element face in global space.
struct SurfaceIntegrationPoint {
  double xi = 0.0;
  double eta = 0.0;
  double position[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};  // unit; zero at a degenerate point
  double weight = 0.0;                 // Gauss weight times |dX/dxi x dX/deta|
  double shape_values[9] = {};         // entries past the node count are 0
};

// Most points of a surface type's Gauss rule (the 3 x 3 quadrilateral rule).
constexpr int kMaxSurfaceIntegrationPoints = 9;

// The points of one face held in place, for the loops over many faces:
// filling them allocates nothing.
struct SurfaceIntegrationPoints {
  int count = 0;
  SurfaceIntegrationPoint point[kMaxSurfaceIntegrationPoints];
  const SurfaceIntegrationPoint* begin() const { return point; }
  const SurfaceIntegrationPoint* end() const { return point + count; }
  bool empty() const { return count == 0; }
};

// Fills one entry per point of the type's Gauss rule, in rule order. The
// normal follows the node order (right-hand rule over xi, then eta) and is
// reversed where it points against referenceDirection (when given). Null
// node pointers contribute nothing. Returns false, with no points, when the
// type is not a surface type with a Gauss rule, nodes is null, or the node
// count is not between 3 and 9.
bool compute_surface_integration_points(const ElementType* type, Node* const* nodes,
                                        SurfaceIntegrationPoints& points, const double* referenceDirection);

// The same into a vector, which is cleared first.
bool compute_surface_integration_points(const ElementType* type, Node* const* nodes,
                                        std::vector<SurfaceIntegrationPoint>& points,
                                        const double* referenceDirection);

}  // namespace fem
