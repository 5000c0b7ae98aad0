#include "core/elements/SurfaceShapeFunctions.h"

#include "core/elements/ShapeFunctionFactors.h"
#include "core/elements/SurfaceElementTables.h"

namespace fem {

namespace {
using table::SurfaceElementTables;
using namespace shape_factors;
}  // namespace

void NodalShapeFunctionsOSurfaceElements::nodal_shape_functions_of_LQ(double xi, double eta,
                                                                     double* N) {
  const double* c = SurfaceElementTables::node_local_coordinates_L_Q;
  for (int i = 0; i < 4; ++i, c += 2) N[i] = (1 + xi * c[0]) * (1 + eta * c[1]) / 4.0;
}

void LocalGradientsNodalShapeFunctionsOfSurfaceElements::local_gradients_of_LQ(double xi, double eta,
                                                                              double (*dN)[2]) {
  const double* c = SurfaceElementTables::node_local_coordinates_L_Q;
  for (int i = 0; i < 4; ++i, c += 2) {
    dN[i][0] = c[0] * (1 + eta * c[1]) / 4.0;
    dN[i][1] = (1 + xi * c[0]) * c[1] / 4.0;
  }
}

void NodalShapeFunctionsOSurfaceElements::nodal_shape_functions_of_QQ(double xi, double eta,
                                                                     double* N) {
  const double* c = SurfaceElementTables::node_local_coordinates_Q_Q;
  for (int i = 0; i < 8; ++i, c += 2) {
    const double a = 1 + xi * c[0], b = 1 + eta * c[1];
    if (i < 4)
      N[i] = a * b * (xi * c[0] + eta * c[1] - 1) / 4.0;
    else if (c[0] == 0)
      N[i] = (1 - xi * xi) * b / 2.0;
    else
      N[i] = a * (1 - eta * eta) / 2.0;
  }
}

void LocalGradientsNodalShapeFunctionsOfSurfaceElements::local_gradients_of_QQ(double xi, double eta,
                                                                              double (*dN)[2]) {
  const double* c = SurfaceElementTables::node_local_coordinates_Q_Q;
  for (int i = 0; i < 8; ++i, c += 2) {
    const double a = 1 + xi * c[0], b = 1 + eta * c[1];
    if (i < 4) {
      const double s = xi * c[0] + eta * c[1] - 1;
      dN[i][0] = c[0] * b * (s + a) / 4.0;
      dN[i][1] = a * c[1] * (s + b) / 4.0;
    } else if (c[0] == 0) {
      dN[i][0] = -xi * b;
      dN[i][1] = (1 - xi * xi) * c[1] / 2.0;
    } else {
      dN[i][0] = c[0] * (1 - eta * eta) / 2.0;
      dN[i][1] = -a * eta;
    }
  }
}

void NodalShapeFunctionsOSurfaceElements::nodal_shape_functions_of_QQ2(double xi, double eta,
                                                                      double* N) {
  const double* c = SurfaceElementTables::node_local_coordinates_Q_Q2;
  for (int i = 0; i < 9; ++i, c += 2) N[i] = lagrange(xi, c[0]) * lagrange(eta, c[1]);
}

void LocalGradientsNodalShapeFunctionsOfSurfaceElements::local_gradients_of_QQ2(double xi,
                                                                               double eta,
                                                                               double (*dN)[2]) {
  const double* c = SurfaceElementTables::node_local_coordinates_Q_Q2;
  for (int i = 0; i < 9; ++i, c += 2) {
    dN[i][0] = lagrangeDerivative(xi, c[0]) * lagrange(eta, c[1]);
    dN[i][1] = lagrange(xi, c[0]) * lagrangeDerivative(eta, c[1]);
  }
}

void NodalShapeFunctionsOSurfaceElements::nodal_shape_functions_of_LT(double xi, double eta,
                                                                     double* N) {
  areaCoordinates(xi, eta, N);
}

void LocalGradientsNodalShapeFunctionsOfSurfaceElements::local_gradients_of_LT(double, double,
                                                                              double (*dN)[2]) {
  for (int i = 0; i < 3; ++i) {
    dN[i][0] = kAreaGradient[i][0];
    dN[i][1] = kAreaGradient[i][1];
  }
}

void NodalShapeFunctionsOSurfaceElements::nodal_shape_functions_of_QT(double xi, double eta,
                                                                     double* N) {
  double L[3];
  areaCoordinates(xi, eta, L);
  for (int k = 0; k < 3; ++k) {
    N[k] = L[k] * (2 * L[k] - 1);
    N[3 + k] = 4 * L[k] * L[(k + 1) % 3];  // mid nodes of edges 1-2, 2-3, 3-1
  }
}

void LocalGradientsNodalShapeFunctionsOfSurfaceElements::local_gradients_of_QT(double xi, double eta,
                                                                              double (*dN)[2]) {
  double L[3];
  areaCoordinates(xi, eta, L);
  for (int k = 0; k < 3; ++k) {
    const int l = (k + 1) % 3;
    for (int r = 0; r < 2; ++r) {
      dN[k][r] = (4 * L[k] - 1) * kAreaGradient[k][r];
      dN[3 + k][r] = 4 * (kAreaGradient[k][r] * L[l] + L[k] * kAreaGradient[l][r]);
    }
  }
}

bool surfaceShapeFunctions(int n, double xi, double eta, double* N, double (*dN)[2]) {
  for (int i = 0; i < n && i < 9; ++i) N[i] = dN[i][0] = dN[i][1] = 0.0;
  using Values = NodalShapeFunctionsOSurfaceElements;
  using Gradients = LocalGradientsNodalShapeFunctionsOfSurfaceElements;
  switch (n) {
    case 3:
      Values::nodal_shape_functions_of_LT(xi, eta, N);
      Gradients::local_gradients_of_LT(xi, eta, dN);
      return true;
    case 4:
      Values::nodal_shape_functions_of_LQ(xi, eta, N);
      Gradients::local_gradients_of_LQ(xi, eta, dN);
      return true;
    case 6:
      Values::nodal_shape_functions_of_QT(xi, eta, N);
      Gradients::local_gradients_of_QT(xi, eta, dN);
      return true;
    case 8:
      Values::nodal_shape_functions_of_QQ(xi, eta, N);
      Gradients::local_gradients_of_QQ(xi, eta, dN);
      return true;
    case 9:
      Values::nodal_shape_functions_of_QQ2(xi, eta, N);
      Gradients::local_gradients_of_QQ2(xi, eta, dN);
      return true;
    default:
      return false;
  }
}

}  // namespace fem
