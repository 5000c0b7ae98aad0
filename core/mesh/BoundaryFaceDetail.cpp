/*
 * Computes the corner keys by which faces are matched, and the area, centroid and normal of a
 * single face. Geometry comes from the surface integration points first; when these give nothing
 * usable, a segment or triangle-fan formula over the corners takes over. In both ways the normal's
 * sign is settled last, against the reference point when there is one.
 */
#include "core/mesh/BoundaryFaceDetail.h"

#include <algorithm>
#include <cmath>

#include "core/config/MaterialProperty.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/Element.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/SurfaceIntegrationPoint.h"

namespace fem {
namespace boundary_face_detail {

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalise(double* v) {
  const double length = std::sqrt(dot(v, v));
  // A zero vector stays zero instead of becoming NaN, which is how a degenerate face keeps a zero
  // normal.
  if (length > 0.0)
    for (int c = 0; c < 3; ++c) v[c] /= length;
}

void coordinates(const Node* node, double* x) {
  x[0] = node->x;
  x[1] = node->y;
  x[2] = node->z;
}

// Gauss-rule geometry; false when there is no rule or the face is degenerate.
bool integratedGeometry(SurfaceElementType* type, Node* const* nodes, int n,
                        const double* reference, double* centroid, double* normal, double& area) {
  double c0[3] = {0.0, 0.0, 0.0};
  int corners = 0;
  for (int i = 0; i < n; ++i) {
    if (nodes[i] == nullptr) continue;
    c0[0] += nodes[i]->x;
    c0[1] += nodes[i]->y;
    c0[2] += nodes[i]->z;
    ++corners;
  }
  if (corners > 0)
    for (double& c : c0) c /= corners;
  // v runs from the reference point to the mean corner, and so gives the outward side; without a
  // reference it is not used.
  double v[3] = {c0[0], c0[1], c0[2]};
  if (reference != nullptr)
    for (int c = 0; c < 3; ++c) v[c] -= reference[c];

  SurfaceIntegrationPoints points;
  if (!compute_surface_integration_points(type, nodes, points, reference != nullptr ? v : nullptr))
    return false;
  double sum = 0.0;
  double weighted[3] = {0.0, 0.0, 0.0};
  double direction[3] = {0.0, 0.0, 0.0};
  for (const SurfaceIntegrationPoint& p : points) {
    sum += p.weight;
    for (int c = 0; c < 3; ++c) {
      weighted[c] += p.weight * p.position[c];
      direction[c] += p.weight * p.normal[c];
    }
  }
  // Written as a negated comparison so that a NaN sum is rejected too. The outputs are assigned
  // only after this point, so a failed attempt leaves them untouched.
  if (points.empty() || !(sum > 0.0)) return false;
  area = sum;
  for (int c = 0; c < 3; ++c) centroid[c] = weighted[c] / sum;
  normalise(direction);
  if (reference != nullptr && dot(direction, v) < 0.0)
    for (double& c : direction) c = -c;
  for (int c = 0; c < 3; ++c) normal[c] = direction[c];
  return true;
}

}  // namespace

std::vector<int> sortedVertexKey(Node* const* nodes, int n) {
  std::vector<int> key;
  if (nodes == nullptr) return key;
  for (int i = 0; i < n; ++i)
    if (nodes[i] != nullptr) key.push_back(nodes[i]->id);
  // Sorting has to come first, since unique drops only neighbouring repeats: corners 7 3 9 9
  // become 3 7 9.
  std::sort(key.begin(), key.end());
  key.erase(std::unique(key.begin(), key.end()), key.end());
  return key;
}

int keyCornerCount(const SurfaceElementType* type) {
  if (type == nullptr) return 0;
  return type->no_vertices > 0 ? type->no_vertices : type->no_nodes;
}

int elementMaterialId(const Element& element) {
  if (!element.materialAssigned) return element.materialNumber;
  return element.materialProperty != nullptr ? element.materialProperty->id : 0;
}

void computeFaceGeometry(SurfaceElementType* type, Node* const* nodes, int n,
                         const double* reference, double* centroid, double* normal, double& area) {
  if (type != nullptr && nodes != nullptr && n > 2 &&
      integratedGeometry(type, nodes, n, reference, centroid, normal, area))
    return;

  // The fallback adds into these outputs, so they must start from zero; the early returns below
  // also leave them as the zero result.
  area = 0.0;
  for (int c = 0; c < 3; ++c) centroid[c] = normal[c] = 0.0;
  if (nodes == nullptr || n <= 1 || nodes[0] == nullptr) return;

  if (n == 2) {
    if (nodes[1] == nullptr) return;
    double a[3], b[3];
    coordinates(nodes[0], a);
    coordinates(nodes[1], b);
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    for (int c = 0; c < 3; ++c) centroid[c] = 0.5 * (a[c] + b[c]);
    // For a two-node face the area is the segment's length.
    area = std::sqrt(dot(d, d));
    // The segment's direction turned a quarter in the xy plane: d = (2, 0, 0) gives (0, 2, 0),
    // scaled to unit length further down.
    normal[0] = -d[1];
    normal[1] = d[0];
    normal[2] = 0.0;
  } else {
    for (int i = 0; i < n; ++i) {
      if (nodes[i] == nullptr) continue;
      centroid[0] += nodes[i]->x / n;
      centroid[1] += nodes[i]->y / n;
      centroid[2] += nodes[i]->z / n;
    }
    double p0[3];
    coordinates(nodes[0], p0);
    // A fan of triangles from node 0: a unit square with corners in order gives two triangles of
    // area 0.5, so the area is 1.
    for (int i = 1; i + 1 < n; ++i) {
      if (nodes[i] == nullptr || nodes[i + 1] == nullptr) continue;
      double p1[3], p2[3];
      coordinates(nodes[i], p1);
      coordinates(nodes[i + 1], p2);
      const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
      const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
      area += 0.5 * std::sqrt(dot(cross, cross));
      // Cross products are summed unscaled, so larger triangles weigh more in the normal. The
      // square's two add up to (0, 0, 2), which becomes (0, 0, 1).
      for (int c = 0; c < 3; ++c) normal[c] += cross[c];
    }
  }
  normalise(normal);
  if (reference != nullptr) {
    const double away[3] = {centroid[0] - reference[0], centroid[1] - reference[1],
                            centroid[2] - reference[2]};
    // A normal pointing towards the reference is reversed, so the node order does not decide the
    // side; a zero product keeps the order's own direction.
    if (dot(normal, away) < 0.0)
      for (int c = 0; c < 3; ++c) normal[c] = -normal[c];
  }
}

}  // namespace boundary_face_detail
}  // namespace fem
