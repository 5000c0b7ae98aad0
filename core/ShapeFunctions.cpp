/*
 * Converts the shape function gradients of a volume element from local to global coordinates at
 * one local point. The element type writes its local gradients into localGradientBuffer, the
 * Jacobian step combines them with the node coordinates X into a determinant and inverseJacobian,
 * and the gradient step applies that matrix node by node. Both buffers outlive the call, so the
 * next evaluation overwrites them and the order of the three steps is fixed.
 */
#include "core/ShapeFunctions.h"

namespace fem {

double ShapeFunctions::Jacobian_and_gradients(const ElementType* type, const double (*X)[3],
                                              double xi, double eta, double zeta,
                                              double (*dNdx)[3]) {
  type->localGradients(xi, eta, zeta, localGradientBuffer);
  const double det = Jacobian_of_volumeElement(type->no_nodes, X, localGradientBuffer, inverseJacobian);
  Gradient_func_of_volumeElement(type->no_nodes, localGradientBuffer, inverseJacobian, dNdx);
  return det;
}

double ShapeFunctions::Jacobian_of_volumeElement(int n, const double (*X)[3], const double (*dN)[3],
                                                 double (*M)[3]) {
  // Row r is the local direction and column c the global axis: J[r][c] is the derivative of
  // coordinate c along local direction r.
  double J[3][3] = {};
  for (int i = 0; i < n; ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) J[r][c] += dN[i][r] * X[i][c];

  // The sign is kept: a mirrored node order gives a negative determinant.
  const double det = (J[0][0] * J[1][1] * J[2][2] + J[0][1] * J[1][2] * J[2][0] +
                      J[0][2] * J[1][0] * J[2][1]) -
                     (J[0][2] * J[1][1] * J[2][0] + J[0][0] * J[1][2] * J[2][1] +
                      J[0][1] * J[1][0] * J[2][2]);
  // M = cofactor matrix / det, the transpose of J's inverse.
  const double r = 1.0 / det;
  // M[r][c] is the derivative of local coordinate r by global coordinate c. For J = diag(2, 1, 1),
  // det is 2 and M[0][0] is 0.5.
  M[0][0] = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) * r;
  M[0][1] = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) * r;
  M[0][2] = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) * r;
  M[1][0] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) * r;
  M[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) * r;
  M[1][2] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) * r;
  M[2][0] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) * r;
  M[2][1] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) * r;
  M[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) * r;
  return det;
}

void ShapeFunctions::Gradient_func_of_volumeElement(int n, const double (*dN)[3],
                                                    const double (*M)[3], double (*dNdx)[3]) {
  // Chain rule: column c of M weights the three local derivatives, which is why M is stored
  // transposed.
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      dNdx[i][c] = M[0][c] * dN[i][0] + M[1][c] * dN[i][1] + M[2][c] * dN[i][2];
}

}  // namespace fem
