/*
 * Integrates the stiffness and loads of single elements by Gauss quadrature. For volume elements,
 * computeKe and the two load methods clear their output, test that the element can be integrated,
 * and then call evaluate at each Gauss point, which leaves its gradients and shape values in the
 * kernel's members for the sum that follows. One kernel object must therefore not be used by two
 * threads at once. The plane functions keep their work arrays local and take their Jacobian from
 * planeJacobian. Element results have three unknowns per node, in the plane case too.
 */
#include "assembly/StructuralElasticKernel.h"

#include <cmath>

#include "assembly/StructuralModel.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/elements/GaussIntegrator.h"
#include "core/io/Logs.h"
#include "core/config/MaterialProperty.h"
#include "core/mesh/Node.h"
#include "core/mesh/SurfaceElement.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/SurfaceShapeFunctions.h"
#include "core/mesh/VolumeElement.h"
#include "core/elements/VolumeElementType.h"

namespace matrix {

namespace {

bool hasAllNodes(const fem::Element& element, int n) {
  if (element.no_nodes() < n) return false;
  for (int i = 0; i < n; ++i)
    if (element.nodes[i] == nullptr) return false;
  return true;
}

int nodeCount(const fem::Element& element) {
  return element.elementType != nullptr ? element.elementType->no_nodes : 0;
}

// A volume element with a Gauss rule and all its (at most 27) nodes.
bool integrable(const fem::VolumeElement& element, int n) {
  const fem::VolumeElementType* type = element.volumeType();
  return type != nullptr && type->gaussIntegrator != nullptr && n >= 1 && n <= fem::ShapeFunctions::MAX_NODES &&
         hasAllNodes(element, n);
}

// Strain row of engineering strains (exx, eyy, ezz, gxy, gyz, gzx) that
// component k of a node with gradient g contributes.
void strainColumn(const double* g, int k, double* b) {
  // For k = 0 the result is (g[0], 0, 0, g[1], 0, g[2]): a displacement in x stretches along x and
  // shears against y and z. The shears are engineering strains, so no factor 1/2 appears.
  for (int s = 0; s < 6; ++s) b[s] = 0.0;
  if (k == 0) {
    b[0] = g[0];
    b[3] = g[1];
    b[5] = g[2];
  } else if (k == 1) {
    b[1] = g[1];
    b[3] = g[0];
    b[4] = g[2];
  } else {
    b[2] = g[2];
    b[4] = g[1];
    b[5] = g[0];
  }
}

}  // namespace

StructuralElasticKernel::StructuralElasticKernel() : gradients{}, N{} {}

// The element must have passed integrable, since its type and Gauss rule are dereferenced
// unchecked. The call overwrites gradients, and N where the type supplies shape functions, so
// callers use them up before moving to the next point.
bool StructuralElasticKernel::evaluate(fem::VolumeElement* element, int p, double& dV) {
  const fem::VolumeElementType* type = element->volumeType();
  const math::GaussIntegrator3D* rule = type->gaussIntegrator.get();
  const double detJ =
      shapeFunctions.Jacobian_and_gradients(element, rule->xi[p], rule->eta[p], rule->zeta[p], gradients);
  // A flat or broken element has no stiffness to offer and would put NaN or
  // a singular block into the system: the mesh is refused where it enters.
  if (detJ == 0.0 || !std::isfinite(detJ)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "**** Element No. %d has a zero or non-finite Jacobian determinant (det J = %g) at Gauss point %d; "
                  "the mesh is refused ****",
                  element->id, detJ, p + 1);
    utility::refuse(utility::Error::MESH_ERROR, text);
  }
  // Mirrored node order only flips the sign of det J; the element's
  // stiffness is the same, so it is integrated with |det J|.
  if (detJ < 0.0 && lastInverted != element) {
    // Remembering the last inverted element makes it count once, although det J may be negative at
    // each of its Gauss points.
    lastInverted = element;
    ++invertedElements;
  }
  dV = std::fabs(detJ) * rule->weight[p];
  if (type->shapeFunctions != nullptr) type->shapeFunctions(rule->xi[p], rule->eta[p], rule->zeta[p], N);
  return true;
}

void StructuralElasticKernel::computeKe(fem::VolumeElement* element, double* Ke, int* count) {
  const int n = nodeCount(*element);
  const int m = 3 * n;
  *count = m * (m + 1) / 2;
  // Clearing comes before the checks, so the early returns below still leave a full zero matrix.
  // With 8 nodes, m = 24 and count = 24 * 25 / 2 = 300.
  for (int k = 0; k < *count; ++k) Ke[k] = 0.0;
  const fem::MaterialProperty* material = element->materialProperty;
  if (material == nullptr) {
    utility::Error::printError("StructuralElasticKernel: no material for element %d\n", element->id);
    return;
  }
  if (!integrable(*element, n)) return;
  const fem::VolumeElementType* type = element->volumeType();
  double D[6][6];
  material->getD(D);
  double B[81][6];
  double DB[81][6];
  for (int p = 0; p < type->gaussIntegrator->no_points; ++p) {
    double dV = 0.0;
    evaluate(element, p, dV);
    // B and DB are stored by unknown: r = 7 is node 2, component 1. DB already contains the weight
    // dV, so the second pass over the unknowns is a plain dot product of six strains.
    for (int r = 0; r < m; ++r) {
      strainColumn(gradients[r / 3], r % 3, B[r]);
      for (int s = 0; s < 6; ++s) {
        double sum = 0.0;
        for (int t = 0; t < 6; ++t) sum += D[s][t] * B[r][t];
        DB[r][s] = sum * dV;
      }
    }
    for (int r = 0; r < m; ++r) {
      // Row r of the packed triangle starts after 1 + 2 + ... + r values, so row 3 starts at index
      // 6 and holds 4 values. Computing only c <= r is enough because the matrix is symmetric
      // whenever D is.
      double* row = Ke + r * (r + 1) / 2;
      for (int c = 0; c <= r; ++c) {
        double sum = 0.0;
        for (int s = 0; s < 6; ++s) sum += B[r][s] * DB[c][s];
        row[c] += sum;
      }
    }
  }
}

void StructuralElasticKernel::computeCentrifugalRhs(fem::VolumeElement* element, double* f,
                                                    const double* omega, const double* axis_point) {
  const int n = nodeCount(*element);
  for (int k = 0; k < 3 * n; ++k) f[k] = 0.0;
  const fem::MaterialProperty* material = element->materialProperty;
  const double w2 = omega[0] * omega[0] + omega[1] * omega[1] + omega[2] * omega[2];
  // The test of w2 also protects the division by length further down. The output is already zero
  // here, so an element without material, density or rotation simply has no load.
  if (material == nullptr || material->density == 0.0 || w2 == 0.0) return;
  if (!integrable(*element, n)) return;
  const fem::VolumeElementType* type = element->volumeType();
  const double length = std::sqrt(w2);
  const double e[3] = {omega[0] / length, omega[1] / length, omega[2] / length};
  for (int p = 0; p < type->gaussIntegrator->no_points; ++p) {
    double dV = 0.0;
    evaluate(element, p, dV);
    // Starting from minus the axis point and adding the interpolated position gives the vector
    // from the axis point to the Gauss point.
    double r[3] = {-axis_point[0], -axis_point[1], -axis_point[2]};
    for (int j = 0; j < n; ++j) {
      r[0] += N[j] * element->nodes[j]->x;
      r[1] += N[j] * element->nodes[j]->y;
      r[2] += N[j] * element->nodes[j]->z;
    }
    // Taking away the part along the axis leaves the perpendicular offset: for an axis along z, r
    // = (3, 4, 5) gives along = 5 and the offset (3, 4, 0). The choice of point on the axis
    // therefore does not change the load.
    const double along = r[0] * e[0] + r[1] * e[1] + r[2] * e[2];
    const double s = dV * material->density * w2;
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < 3; ++k) f[3 * j + k] += N[j] * s * (r[k] - along * e[k]);
  }
}

// No material is looked up, since b is already a force per volume. The shape values share it out
// among the nodes, and an element that cannot be integrated keeps a zero load.
void StructuralElasticKernel::computeBodyForceRhs(fem::VolumeElement* element, double* f, const double* b) {
  const int n = nodeCount(*element);
  for (int k = 0; k < 3 * n; ++k) f[k] = 0.0;
  if (!integrable(*element, n)) return;
  const fem::VolumeElementType* type = element->volumeType();
  for (int p = 0; p < type->gaussIntegrator->no_points; ++p) {
    double dV = 0.0;
    evaluate(element, p, dV);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < 3; ++k) f[3 * j + k] += N[j] * dV * b[k];
  }
}

bool planeShapeFunctions(int n, double xi, double eta, double* N, double (*dN)[2]) {
  return fem::surfaceShapeFunctions(n, xi, eta, N, dN);
}

double planeJacobian(const fem::Element& element, int n, const double (*dN)[2], double J[4]) {
  // The nodes are dereferenced unchecked, so callers test hasAllNodes first. The sign is kept: a
  // clockwise node order gives a negative determinant, and callers take the absolute value where
  // they need an area.
  J[0] = J[1] = J[2] = J[3] = 0.0;
  for (int i = 0; i < n; ++i) {
    const fem::Node& node = *element.nodes[i];
    J[0] += dN[i][0] * node.x;
    J[1] += dN[i][1] * node.x;
    J[2] += dN[i][0] * node.y;
    J[3] += dN[i][1] * node.y;
  }
  return J[0] * J[3] - J[1] * J[2];
}

void planeElasticity(const fem::MaterialProperty* material, double D[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[i][j] = 0.0;
  if (material == nullptr || material->youngsModulus == 0.0) return;
  const double E = material->youngsModulus;
  const double nu = material->poissonRatio;
  if (conditions.structural_input.structural_2d.PLANE_STRESS != 0) {
    // With E = 200 and nu = 0.25, d = 213.33, the coupling term is 53.33 and the shear term is 80,
    // which equals E / (2 (1 + nu)).
    const double d = E / (1.0 - nu * nu);
    D[0][0] = D[1][1] = d;
    D[0][1] = D[1][0] = nu * d;
    D[2][2] = 0.5 * (1.0 - nu) * d;
  } else {
    // The same E = 200 and nu = 0.25 give d = 320, diagonal 240, coupling 80 and again shear 80.
    // The factor 1 - 2 nu goes to zero as nu nears 0.5, so nu has to stay below that.
    const double d = E / ((1.0 + nu) * (1.0 - 2.0 * nu));
    D[0][0] = D[1][1] = (1.0 - nu) * d;
    D[0][1] = D[1][0] = nu * d;
    D[2][2] = 0.5 * (1.0 - 2.0 * nu) * d;
  }
}

bool computeSurface2DKe(fem::SurfaceElement* element, std::vector<double>& Ke) {
  if (element == nullptr || !isPlaneElement(*element)) return false;
  const fem::SurfaceElementType* type = element->surfaceType();
  const int n = type->no_nodes;
  const int m = 3 * n;
  Ke.assign(static_cast<std::size_t>(m) * m, 0.0);
  // True here means only that the element is a plane element: with more than nine nodes, the size
  // of the local arrays, or with a node missing, Ke is returned full size but zero.
  if (n > 9 || !hasAllNodes(*element, n)) return true;
  double D[3][3];
  planeElasticity(element->materialProperty, D);
  const double t = structural2DThickness();
  const math::GaussIntegrator2D& rule = *type->gaussIntegrator;
  double N[9];
  double dN[9][2];
  for (int p = 0; p < rule.no_points; ++p) {
    planeShapeFunctions(n, rule.xi[p], rule.eta[p], N, dN);
    double J[4];
    const double det = planeJacobian(*element, n, dN, J);
    // The gradients below divide by det, so a point with a zero determinant is left out of the
    // sum.
    if (det == 0.0) continue;
    const double xXi = J[0], xEta = J[1], yXi = J[2], yEta = J[3];
    const double s = std::fabs(det) * t * rule.weight[p];
    // B columns (exx, eyy, gxy) of x and y of every node.
    double B[18][3] = {};
    for (int a = 0; a < n; ++a) {
      // The inverse Jacobian turns the local gradients into x and y gradients. It needs the signed
      // det, while the weight s uses its absolute value; together they give a mirrored element the
      // same stiffness.
      const double gx = (dN[a][0] * yEta - dN[a][1] * yXi) / det;
      const double gy = (dN[a][1] * xXi - dN[a][0] * xEta) / det;
      B[2 * a][0] = gx;
      B[2 * a][2] = gy;
      B[2 * a + 1][1] = gy;
      B[2 * a + 1][2] = gx;
    }
    for (int i = 0; i < 2 * n; ++i) {
      double DBi[3];
      for (int r = 0; r < 3; ++r) DBi[r] = D[r][0] * B[i][0] + D[r][1] * B[i][1] + D[r][2] * B[i][2];
      // Spreads the two in-plane unknowns per node over the three-per-node numbering: i = 5 is y
      // of node 2 and lands in row 3 * 2 + 1 = 7. Rows and columns 2, 5, 8 and so on are never
      // written and stay zero.
      const int row = 3 * (i / 2) + i % 2;
      for (int j = 0; j < 2 * n; ++j) {
        const int col = 3 * (j / 2) + j % 2;
        Ke[static_cast<std::size_t>(row) * m + col] +=
            s * (B[j][0] * DBi[0] + B[j][1] * DBi[1] + B[j][2] * DBi[2]);
      }
    }
  }
  return true;
}

bool computePlaneCentrifugalRhs(const fem::SurfaceElement& element, const double* omega, const double* axis_point,
                                std::vector<double>& f) {
  // Cleared before the first test, so that a false return cannot leave the load of an earlier
  // element in f.
  f.clear();
  if (!isPlaneElement(element)) return false;
  const fem::MaterialProperty* material = element.materialProperty;
  const double w2 = omega[0] * omega[0] + omega[1] * omega[1] + omega[2] * omega[2];
  if (material == nullptr || material->density == 0.0 || w2 == 0.0) return false;
  const fem::SurfaceElementType* type = element.surfaceType();
  const int n = type->no_nodes;
  if (n > 9 || !hasAllNodes(element, n)) return false;
  f.assign(static_cast<std::size_t>(3 * n), 0.0);
  const double length = std::sqrt(w2);
  const double e[3] = {omega[0] / length, omega[1] / length, omega[2] / length};
  const double t = structural2DThickness();
  const math::GaussIntegrator2D& rule = *type->gaussIntegrator;
  double N[9];
  double dN[9][2];
  for (int p = 0; p < rule.no_points; ++p) {
    planeShapeFunctions(n, rule.xi[p], rule.eta[p], N, dN);
    double x[3] = {-axis_point[0], -axis_point[1], -axis_point[2]};
    for (int i = 0; i < n; ++i) {
      const fem::Node& node = *element.nodes[i];
      x[0] += N[i] * node.x;
      x[1] += N[i] * node.y;
      // Unlike the Jacobian, the position includes z, so an axis tilted out of the plane gets the
      // correct offset; the force may then have a z component.
      x[2] += N[i] * node.z;
    }
    double J[4];
    // No gradients are formed here, so a zero determinant only makes s zero and the point needs no
    // special case.
    const double s = std::fabs(planeJacobian(element, n, dN, J)) * material->density * w2 * t * rule.weight[p];
    const double along = x[0] * e[0] + x[1] * e[1] + x[2] * e[2];
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) f[static_cast<std::size_t>(3 * i + k)] += N[i] * s * (x[k] - along * e[k]);
  }
  return true;
}

}  // namespace matrix
