/*
 * Turns local shape-function gradients at one point into global ones. Jacobian_and_gradients fills
 * localGradientBuffer, derives inverseJacobian from it and then multiplies the two, so concurrent
 * evaluations need separate objects. The other functions work on their arguments alone.
 */
#include "core/elements/ShapeFunctions.h"

namespace fem {

double ShapeFunctions::Jacobian_and_gradients(const ElementType* type, const double (*X)[3],
                                              double xi, double eta, double zeta,
                                              double (*dNdx)[3]) {
  type->localGradientsAt(xi, eta, zeta, nextRulePoint, localGradientBuffer);
  const double det = Jacobian_of_volumeElement(type->no_nodes, X, localGradientBuffer, inverseJacobian);
  Gradient_func_of_volumeElement(type->no_nodes, localGradientBuffer, inverseJacobian, dNdx);
  return det;
}

double ShapeFunctions::Jacobian_matrix(int n, const double (*X)[3], const double (*dN)[3],
                                       double (*J)[3]) {
  double det;
  Jacobian_sums<double>(
      n,
      [dN, X](int i, double& a, double& b, double& c, double& x, double& y, double& z) {
        a = dN[i][0], b = dN[i][1], c = dN[i][2];
        x = X[i][0], y = X[i][1], z = X[i][2];
      },
      J, det);
  return det;
}

double ShapeFunctions::Jacobian_of_volumeElement(int n, const double (*X)[3], const double (*dN)[3],
                                                 double (*M)[3]) {
  // A separate J is needed because inverse_transpose still reads J's entries while it writes M.
  double J[3][3];
  const double det = Jacobian_matrix(n, X, dN, J);
  // For J = diag(2, 4, 5), det is 40 and M[0][0] = 4 * 5 / 40 = 0.5, so a local xi gradient of 0.5
  // becomes 0.25 in x.
  inverse_transpose<double>(J, det, M);
  return det;
}

void ShapeFunctions::Gradient_func_of_volumeElement(int n, const double (*dN)[3],
                                                    const double (*M)[3], double (*dNdx)[3]) {
  // M read once into registers (the compiler cannot rule out that dNdx
  // overlaps it); the same products and sums as dNdx[i][c] = sum_r M[r][c] dN[i][r].
  const double m00 = M[0][0], m01 = M[0][1], m02 = M[0][2], m10 = M[1][0], m11 = M[1][1],
               m12 = M[1][2], m20 = M[2][0], m21 = M[2][1], m22 = M[2][2];
  for (int i = 0; i < n; ++i) {
    // The row is read whole before dNdx is written, so dNdx may be the dN array itself.
    const double a = dN[i][0], b = dN[i][1], c = dN[i][2];
    dNdx[i][0] = m00 * a + m10 * b + m20 * c;
    dNdx[i][1] = m01 * a + m11 * b + m21 * c;
    dNdx[i][2] = m02 * a + m12 * b + m22 * c;
  }
}

}  // namespace fem
