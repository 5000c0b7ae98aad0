#include "core/elements/VolumeShapeFunctions.h"

#include "core/elements/ShapeFunctionFactors.h"
#include "core/elements/VolumeElementTables.h"

namespace fem {

namespace {
using table::VolumeElementTables;
using namespace shape_factors;

// Volume coordinates of the tetrahedron.
void volumeCoordinates(double xi, double eta, double zeta, double L[4]) {
  L[0] = 1.0 - xi - eta - zeta;
  L[1] = xi;
  L[2] = eta;
  L[3] = zeta;
}
const double kVolumeGradient[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Mid nodes 5-10 of the 10-node tetrahedron join these corner pairs (0-based).
const int kTetraEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {1, 3}};

// Collapsed coordinates of the pyramid; u = v = 0 at the apex itself.
void pyramidCoordinates(double xi, double eta, double zeta, double& u, double& v) {
  if (zeta == 1.0) {
    u = v = 0.0;
  } else {
    u = xi / (1.0 - zeta);
    v = eta / (1.0 - zeta);
  }
}
}  // namespace

// ---- 8-node hexahedron ------------------------------------------------------

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_LH(double xi, double eta,
                                                                     double zeta, double* N) {
  const double* c = VolumeElementTables::node_local_coordinates_L_H;
  for (int i = 0; i < 8; ++i, c += 3)
    N[i] = (1 + xi * c[0]) * (1 + eta * c[1]) * (1 + zeta * c[2]) / 8.0;
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_LH(double xi, double eta,
                                                                             double zeta,
                                                                             double (*dN)[3]) {
  const double* c = VolumeElementTables::node_local_coordinates_L_H;
  for (int i = 0; i < 8; ++i, c += 3) {
    const double a = 1 + xi * c[0], b = 1 + eta * c[1], d = 1 + zeta * c[2];
    dN[i][0] = c[0] * b * d / 8.0;
    dN[i][1] = a * c[1] * d / 8.0;
    dN[i][2] = a * b * c[2] / 8.0;
  }
}

// ---- 20-node serendipity hexahedron -----------------------------------------

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_QH(double xi, double eta,
                                                                     double zeta, double* N) {
  const double* c = VolumeElementTables::node_local_coordinates_Q_H;
  for (int i = 0; i < 20; ++i, c += 3) {
    const double a = 1 + xi * c[0], b = 1 + eta * c[1], d = 1 + zeta * c[2];
    if (i < 8)
      N[i] = a * b * d * (xi * c[0] + eta * c[1] + zeta * c[2] - 2) / 8.0;
    else if (c[0] == 0)
      N[i] = (1 - xi * xi) * b * d / 4.0;
    else if (c[1] == 0)
      N[i] = a * (1 - eta * eta) * d / 4.0;
    else
      N[i] = a * b * (1 - zeta * zeta) / 4.0;
  }
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_QH(double xi, double eta,
                                                                             double zeta,
                                                                             double (*dN)[3]) {
  const double* c = VolumeElementTables::node_local_coordinates_Q_H;
  for (int i = 0; i < 20; ++i, c += 3) {
    const double a = 1 + xi * c[0], b = 1 + eta * c[1], d = 1 + zeta * c[2];
    if (i < 8) {
      const double s = xi * c[0] + eta * c[1] + zeta * c[2] - 2;
      dN[i][0] = c[0] * b * d * (s + a) / 8.0;
      dN[i][1] = a * c[1] * d * (s + b) / 8.0;
      dN[i][2] = a * b * c[2] * (s + d) / 8.0;
    } else if (c[0] == 0) {
      dN[i][0] = -2 * xi * b * d / 4.0;
      dN[i][1] = (1 - xi * xi) * c[1] * d / 4.0;
      dN[i][2] = (1 - xi * xi) * b * c[2] / 4.0;
    } else if (c[1] == 0) {
      dN[i][0] = c[0] * (1 - eta * eta) * d / 4.0;
      dN[i][1] = -2 * eta * a * d / 4.0;
      dN[i][2] = a * (1 - eta * eta) * c[2] / 4.0;
    } else {
      dN[i][0] = c[0] * b * (1 - zeta * zeta) / 4.0;
      dN[i][1] = a * c[1] * (1 - zeta * zeta) / 4.0;
      dN[i][2] = -2 * zeta * a * b / 4.0;
    }
  }
}

// ---- 27-node Lagrange hexahedron --------------------------------------------

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_QH2(double xi, double eta,
                                                                      double zeta, double* N) {
  const double* c = VolumeElementTables::node_local_coordinates_Q_H2;
  for (int i = 0; i < 27; ++i, c += 3)
    N[i] = lagrange(xi, c[0]) * lagrange(eta, c[1]) * lagrange(zeta, c[2]);
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_QH2(double xi,
                                                                              double eta,
                                                                              double zeta,
                                                                              double (*dN)[3]) {
  const double* c = VolumeElementTables::node_local_coordinates_Q_H2;
  for (int i = 0; i < 27; ++i, c += 3) {
    const double a = lagrange(xi, c[0]), b = lagrange(eta, c[1]), d = lagrange(zeta, c[2]);
    dN[i][0] = lagrangeDerivative(xi, c[0]) * b * d;
    dN[i][1] = a * lagrangeDerivative(eta, c[1]) * d;
    dN[i][2] = a * b * lagrangeDerivative(zeta, c[2]);
  }
}

// ---- 6-node prism -------------------------------------------------------------

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_LP(double xi, double eta,
                                                                     double zeta, double* N) {
  double L[3];
  areaCoordinates(xi, eta, L);
  for (int k = 0; k < 3; ++k) {
    N[k] = L[k] * (1 - zeta) / 2.0;
    N[k + 3] = L[k] * (1 + zeta) / 2.0;
  }
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_LP(double xi, double eta,
                                                                             double zeta,
                                                                             double (*dN)[3]) {
  double L[3];
  areaCoordinates(xi, eta, L);
  for (int k = 0; k < 3; ++k) {
    for (int r = 0; r < 2; ++r) {
      dN[k][r] = kAreaGradient[k][r] * (1 - zeta) / 2.0;
      dN[k + 3][r] = kAreaGradient[k][r] * (1 + zeta) / 2.0;
    }
    dN[k][2] = -L[k] / 2.0;
    dN[k + 3][2] = L[k] / 2.0;
  }
}

// ---- 15-node prism ------------------------------------------------------------

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_QP(double xi, double eta,
                                                                     double zeta, double* N) {
  double L[3];
  areaCoordinates(xi, eta, L);
  for (int k = 0; k < 3; ++k) {
    // corners k (bottom, zeta_i = -1) and k + 3 (top, zeta_i = 1)
    N[k] = L[k] * (1 - zeta) * (2 * L[k] - zeta - 2) / 2.0;
    N[k + 3] = L[k] * (1 + zeta) * (2 * L[k] + zeta - 2) / 2.0;
    const int l = (k + 1) % 3;  // mid nodes 7-9 / 10-12 on edges 1-2, 2-3, 3-1
    N[6 + k] = 2 * L[k] * L[l] * (1 - zeta);
    N[9 + k] = 2 * L[k] * L[l] * (1 + zeta);
    N[12 + k] = L[k] * (1 - zeta * zeta);
  }
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_QP(double xi, double eta,
                                                                             double zeta,
                                                                             double (*dN)[3]) {
  double L[3];
  areaCoordinates(xi, eta, L);
  for (int k = 0; k < 3; ++k) {
    const int l = (k + 1) % 3;
    for (int r = 0; r < 2; ++r) {
      const double gk = kAreaGradient[k][r], gl = kAreaGradient[l][r];
      dN[k][r] = gk * (1 - zeta) * (4 * L[k] - zeta - 2) / 2.0;
      dN[k + 3][r] = gk * (1 + zeta) * (4 * L[k] + zeta - 2) / 2.0;
      dN[6 + k][r] = 2 * (gk * L[l] + L[k] * gl) * (1 - zeta);
      dN[9 + k][r] = 2 * (gk * L[l] + L[k] * gl) * (1 + zeta);
      dN[12 + k][r] = gk * (1 - zeta * zeta);
    }
    dN[k][2] = -L[k] * (2 * L[k] - 2 * zeta - 1) / 2.0;
    dN[k + 3][2] = L[k] * (2 * L[k] + 2 * zeta - 1) / 2.0;
    dN[6 + k][2] = -2 * L[k] * L[l];
    dN[9 + k][2] = 2 * L[k] * L[l];
    dN[12 + k][2] = -2 * zeta * L[k];
  }
}

// ---- 4-node tetrahedron -------------------------------------------------------

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_L_Tetra(double xi, double eta,
                                                                          double zeta, double* N) {
  volumeCoordinates(xi, eta, zeta, N);
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_L_Tetra(
    double, double, double, double (*dN)[3]) {
  for (int i = 0; i < 4; ++i)
    for (int r = 0; r < 3; ++r) dN[i][r] = kVolumeGradient[i][r];
}

// ---- 10-node tetrahedron ------------------------------------------------------

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_Q_Tetra(double xi, double eta,
                                                                          double zeta, double* N) {
  double L[4];
  volumeCoordinates(xi, eta, zeta, L);
  for (int k = 0; k < 4; ++k) N[k] = L[k] * (2 * L[k] - 1);
  for (int e = 0; e < 6; ++e) N[4 + e] = 4 * L[kTetraEdges[e][0]] * L[kTetraEdges[e][1]];
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_Q_Tetra(
    double xi, double eta, double zeta, double (*dN)[3]) {
  double L[4];
  volumeCoordinates(xi, eta, zeta, L);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) dN[k][r] = (4 * L[k] - 1) * kVolumeGradient[k][r];
    for (int e = 0; e < 6; ++e) {
      const int a = kTetraEdges[e][0], b = kTetraEdges[e][1];
      dN[4 + e][r] = 4 * (kVolumeGradient[a][r] * L[b] + L[a] * kVolumeGradient[b][r]);
    }
  }
}

// ---- 5-node pyramid -----------------------------------------------------------
// With u = xi / (1 - zeta), v = eta / (1 - zeta) the derivatives follow from
// du/dxi = 1 / (1 - zeta) and du/dzeta = u / (1 - zeta); the factors of
// 1 - zeta cancel in closed form.

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_L_Pyramid(double xi, double eta,
                                                                            double zeta,
                                                                            double* N) {
  if (zeta == 1.0) {
    N[0] = 1;
    for (int i = 1; i < 5; ++i) N[i] = 0;
    return;
  }
  double u, v;
  pyramidCoordinates(xi, eta, zeta, u, v);
  const double* c = VolumeElementTables::node_local_coordinates_L_Pyramid;
  N[0] = zeta;
  for (int i = 1; i < 5; ++i)
    N[i] = (1 + u * c[3 * i]) * (1 + v * c[3 * i + 1]) * (1 - zeta) / 4.0;
}

void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_L_Pyramid(
    double xi, double eta, double zeta, double (*dN)[3]) {
  double u, v;
  pyramidCoordinates(xi, eta, zeta, u, v);
  const double* c = VolumeElementTables::node_local_coordinates_L_Pyramid;
  dN[0][0] = 0;
  dN[0][1] = 0;
  dN[0][2] = 1;
  for (int i = 1; i < 5; ++i) {
    const double ui = c[3 * i], vi = c[3 * i + 1];
    dN[i][0] = ui * (1 + v * vi) / 4.0;
    dN[i][1] = vi * (1 + u * ui) / 4.0;
    dN[i][2] = (u * ui * v * vi - 1) / 4.0;
  }
}

// ---- 13-node pyramid ----------------------------------------------------------
// The rational pyramid: with w = 1 - zeta its space is the quadratics plus
// xi^2 eta / w, xi eta^2 / w and xi eta / w. It holds every quadratic field,
// each triangular face carries the 6-node triangle's functions and the base
// the 8-node quadrilateral's, so it meets tetrahedra, wedges and hexahedra
// of second order without a gap. A base corner at (xi_i, eta_i) is
// (w + xi xi_i)(w + eta eta_i)(xi xi_i + eta eta_i - 1) / (4 w): on the face
// eta eta_i = w this is L (2 L - 1) with L = (w + xi xi_i) / 2 the face's
// own area coordinate. Written with u = xi / w, v = eta / w every gradient is
// a polynomial in u, v, w.

void NodalShapeFunctionsOfVolumeElements::nodal_shape_functions_of_Q_Pyramid(double xi, double eta,
                                                                            double zeta,
                                                                            double* N) {
  if (zeta == 1.0) {
    N[0] = 1;
    for (int i = 1; i < 13; ++i) N[i] = 0;
    return;
  }
  double u, v;
  pyramidCoordinates(xi, eta, zeta, u, v);
  const double* c = VolumeElementTables::node_local_coordinates_Q_Pyramid;
  const double w = 1 - zeta;
  N[0] = zeta * (2 * zeta - 1);
  for (int i = 1; i < 5; ++i) {  // base corners
    const double ui = c[3 * i], vi = c[3 * i + 1];
    N[i] = (1 + u * ui) * (1 + v * vi) * w * (xi * ui + eta * vi - 1) / 4.0;
  }
  for (int i = 5; i < 7; ++i)  // base mid nodes on edges parallel to xi
    N[i] = (w - xi * u) * (1 + v * c[3 * i + 1]) * w / 2.0;
  for (int i = 7; i < 9; ++i)  // base mid nodes on edges parallel to eta
    N[i] = (w - eta * v) * (1 + u * c[3 * i]) * w / 2.0;
  for (int i = 9; i < 13; ++i) {  // mid nodes of the edges to the apex: use their base corner
    const double ui = c[3 * (i - 8)], vi = c[3 * (i - 8) + 1];
    N[i] = (1 + u * ui) * (1 + v * vi) * zeta * w;
  }
}

// At the apex u = v = w = 0: the rows are the limits along the axis, the
// apex's own (0, 0, 3), a base corner's (-xi_i, -eta_i, 1) / 4, a base mid
// node's zero and an apex-edge mid node's (xi_i, eta_i, -1).
void LocalGradientsNodalShapeFunctionsOfVolumeElements::local_gradients_of_Q_Pyramid(
    double xi, double eta, double zeta, double (*dN)[3]) {
  double u, v;
  pyramidCoordinates(xi, eta, zeta, u, v);
  const double* c = VolumeElementTables::node_local_coordinates_Q_Pyramid;
  const double w = 1 - zeta;
  dN[0][0] = 0;
  dN[0][1] = 0;
  dN[0][2] = 4 * zeta - 1;
  for (int i = 1; i < 5; ++i) {
    const double ui = c[3 * i], vi = c[3 * i + 1];
    const double A = 1 + u * ui, B = 1 + v * vi;
    dN[i][0] = ui * B * (2 * xi * ui + eta * vi - zeta) / 4.0;
    dN[i][1] = vi * A * (xi * ui + 2 * eta * vi - zeta) / 4.0;
    dN[i][2] = -(1 - u * ui * v * vi) * (xi * ui + eta * vi - 1) / 4.0;
  }
  for (int i = 5; i < 7; ++i) {
    const double vi = c[3 * i + 1];
    dN[i][0] = -xi * (1 + v * vi);
    dN[i][1] = vi * w * (1 - u * u) / 2.0;
    dN[i][2] = -w * (2 + v * vi * (1 + u * u)) / 2.0;
  }
  for (int i = 7; i < 9; ++i) {
    const double ui = c[3 * i];
    dN[i][0] = ui * w * (1 - v * v) / 2.0;
    dN[i][1] = -eta * (1 + u * ui);
    dN[i][2] = -w * (2 + u * ui * (1 + v * v)) / 2.0;
  }
  for (int i = 9; i < 13; ++i) {
    const double ui = c[3 * (i - 8)], vi = c[3 * (i - 8) + 1];
    const double A = 1 + u * ui, B = 1 + v * vi;
    dN[i][0] = zeta * ui * B;
    dN[i][1] = zeta * vi * A;
    dN[i][2] = w * A * B - zeta * (1 - u * ui * v * vi);
  }
}

}  // namespace fem
