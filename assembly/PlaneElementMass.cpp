/*
 * Builds the mass matrix of one plane element from the shape values and weights at its surface
 * integration points. Elements without density, or that cannot be integrated, leave early with an
 * outcome that says so and add nothing. The consistent form integrates every node pair; the lumped
 * form gathers row sums and diagonals in one pass and then picks one of them for the whole
 * element, never a mix.
 */
#include "assembly/PlaneElementMass.h"

#include <algorithm>

#include "assembly/StructuralModel.h"
#include "core/config/MaterialProperty.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/SurfaceElement.h"
#include "core/mesh/SurfaceIntegrationPoint.h"

namespace matrix {

namespace {

// A row sum below this share of the element's mass per node is no usable
// mass: a 6-node triangle's zero corners round to tiny positives.
constexpr double kClearlyPositive = 1e-12;

}  // namespace

PlaneMassOutcome computePlaneElementMass(const fem::SurfaceElement& element, PlaneMassKind kind, double thickness,
                                         std::vector<double>& M) {
  const fem::MaterialProperty* material = element.materialProperty;
  const double rho = material != nullptr ? material->density : 0.0;
  // The negated test also turns away a NaN density.
  if (!(rho > 0.0) || !isPlaneElement(element)) return PlaneMassOutcome::NO_MASS;
  const int n = element.surfaceType()->no_nodes;
  const std::size_t m = static_cast<std::size_t>(3 * n);
  // The buffer grows but never shrinks, so one can serve many elements; the leading part is
  // cleared because a previous element may have left values there.
  if (M.size() < m * m) M.resize(m * m);
  std::fill(M.begin(), M.begin() + static_cast<std::ptrdiff_t>(m * m), 0.0);

  std::vector<fem::SurfaceIntegrationPoint> points;
  if (element.no_nodes() < n ||
      !fem::compute_surface_integration_points(element.elementType, element.nodes.data(), points, nullptr) ||
      points.empty())
    return PlaneMassOutcome::NO_POINTS;
  const double scale = thickness * rho;
  const auto set = [&M, m](int i, int j, double v) {
    // The same value goes to x and y, and the z entries stay at the zero filled in above. With n =
    // 3, pair (1, 2) lands at 9 * 3 + 6 = 33 and 9 * 4 + 7 = 43.
    M[m * static_cast<std::size_t>(3 * i) + static_cast<std::size_t>(3 * j)] = v;
    M[m * static_cast<std::size_t>(3 * i + 1) + static_cast<std::size_t>(3 * j + 1)] = v;
  };

  if (kind == PlaneMassKind::CONSISTENT) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double Mij = 0.0;
        for (const fem::SurfaceIntegrationPoint& p : points) Mij += p.weight * p.shape_values[i] * p.shape_values[j];
        set(i, j, scale * Mij);
      }
    return PlaneMassOutcome::ROW_SUM;
  }

  std::vector<double> rowSums(static_cast<std::size_t>(n), 0.0), diagonal(static_cast<std::size_t>(n), 0.0);
  double area = 0.0;
  for (const fem::SurfaceIntegrationPoint& p : points) {
    area += p.weight;
    for (int i = 0; i < n; ++i) {
      rowSums[static_cast<std::size_t>(i)] += p.weight * p.shape_values[i];
      diagonal[static_cast<std::size_t>(i)] += p.weight * p.shape_values[i] * p.shape_values[i];
    }
  }
  // One unusable row sum is enough to switch the whole element to the scaled diagonal.
  const bool rowSumsUsable = std::all_of(rowSums.begin(), rowSums.end(), [area, n](double mi) {
    return mi > kClearlyPositive * area / n;
  });
  double diagonalSum = 0.0;
  for (double d : diagonal) diagonalSum += d;
  const bool hrz = !rowSumsUsable && diagonalSum > 0.0;
  for (int i = 0; i < n; ++i) {
    // Scaling by area / diagonalSum makes the entries add up to the area: diagonals 1 and 3 with
    // area 8 become 2 and 6.
    const double mi = hrz ? diagonal[static_cast<std::size_t>(i)] * area / diagonalSum : rowSums[static_cast<std::size_t>(i)];
    set(i, i, scale * mi);
  }
  return hrz ? PlaneMassOutcome::HRZ : PlaneMassOutcome::ROW_SUM;
}

}  // namespace matrix
