/*
 * Judges a plane element by collecting det J at each point of its surface rule and comparing the
 * result with the determinant of its corners alone. Elements that cannot be evaluated return the
 * verdict of an empty range before any point is visited.
 */
#include "assembly/PlaneJacobianCheck.h"

#include "assembly/StructuralElasticKernel.h"
#include "assembly/StructuralModel.h"
#include "core/elements/GaussIntegrator.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/SurfaceElement.h"

namespace matrix {

namespace {

// det J of a second-order plane element's corners alone (the linear
// triangle or bilinear quadrilateral on them) at their centre; 0 for a
// first-order element.
double cornerDeterminant(const fem::SurfaceElement& element, int n) {
  // The corners must be the first nodes of the element, since only the leading 3 or 4 are used.
  // The centre is (1/3, 1/3) on the triangle and (0, 0) on the quadrilateral.
  const int corners = n == 6 ? 3 : (n == 8 || n == 9) ? 4 : 0;
  if (corners == 0) return 0.0;
  const double centre = corners == 3 ? 1.0 / 3.0 : 0.0;
  double N[9];
  double dN[9][2];
  double J[4];
  if (!planeShapeFunctions(corners, centre, centre, N, dN)) return 0.0;
  return planeJacobian(element, corners, dN, J);
}

}  // namespace

fem::JacobianCheck checkPlaneJacobian(const fem::SurfaceElement& element) {
  fem::JacobianRange range;
  if (!isPlaneElement(element)) return range.verdict();
  const fem::SurfaceElementType* type = element.surfaceType();
  const int n = type->no_nodes;
  if (n > 9 || element.no_nodes() < n) return range.verdict();
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return range.verdict();
  const math::GaussIntegrator2D& rule = *type->gaussIntegrator;
  double N[9];
  double dN[9][2];
  double J[4];
  for (int p = 0; p < rule.no_points; ++p) {
    // A fresh range drops whatever earlier points gathered, so a failed evaluation gives the empty
    // verdict.
    if (!planeShapeFunctions(n, rule.xi[p], rule.eta[p], N, dN)) return fem::JacobianRange().verdict();
    // A refused value ends the walk, as later points are not needed.
    if (!range.add(planeJacobian(element, n, dN, J))) break;
  }
  return range.withCorners(cornerDeterminant(element, n));
}

}  // namespace matrix
