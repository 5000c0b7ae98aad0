#pragma once
// The one-dimensional and triangle factors that the surface and the volume
// shape functions are built from.

namespace fem {
namespace shape_factors {

// One-dimensional quadratic Lagrange factor through -1, 0, 1 for the node at
// `at`, and its derivative.
inline double lagrange(double s, double at) {
  if (at < 0) return 0.5 * s * (s - 1.0);
  if (at > 0) return 0.5 * s * (s + 1.0);
  return 1.0 - s * s;
}
inline double lagrangeDerivative(double s, double at) {
  if (at < 0) return s - 0.5;
  if (at > 0) return s + 0.5;
  return -2.0 * s;
}

// Area coordinates of a triangle: L1 = 1 - xi - eta, L2 = xi, L3 = eta, and
// their (d/dxi, d/deta).
inline void areaCoordinates(double xi, double eta, double L[3]) {
  L[0] = 1.0 - xi - eta;
  L[1] = xi;
  L[2] = eta;
}
constexpr double kAreaGradient[3][2] = {{-1, -1}, {1, 0}, {0, 1}};

}  // namespace shape_factors
}  // namespace fem
