/*
 * Assembles and solves small dense systems held row by row in flat vectors. Bar stamps add to the
 * matrix and load, fixed values are then imposed, and the solver eliminates downwards and
 * substitutes back upwards. Fix a node only after the last stamp touching it, because a later
 * stamp would add to its unit row and break the fixed value.
 */
#include "thermal_network/DenseLinearSystem.h"

#include <cmath>
#include <utility>

namespace thermal_network {

bool solveDenseLinearSystem(std::vector<double> a, std::vector<double> b, int n, std::vector<double>& x) {
  x.assign(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0);
  if (n < 1) return true;
  const std::size_t size = static_cast<std::size_t>(n);
  if (a.size() != size * size || b.size() != size) return false;
  for (std::size_t k = 0; k < size; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < size; ++i)
      if (std::fabs(a[i * size + k]) > std::fabs(a[pivot * size + k])) pivot = i;
    // Negated so that a NaN pivot is refused too.
    if (!(std::fabs(a[pivot * size + k]) > 1e-14)) return false;
    if (pivot != k) {
      for (std::size_t j = 0; j < size; ++j) std::swap(a[k * size + j], a[pivot * size + j]);
      std::swap(b[k], b[pivot]);
    }
    for (std::size_t i = k + 1; i < size; ++i) {
      const double m = a[i * size + k] / a[k * size + k];
      if (m == 0.0) continue;
      for (std::size_t j = k; j < size; ++j) a[i * size + j] -= m * a[k * size + j];
      b[i] -= m * b[k];
    }
  }
  for (std::size_t r = size; r-- > 0;) {
    double sum = b[r];
    for (std::size_t j = r + 1; j < size; ++j) sum -= a[r * size + j] * x[j];
    x[r] = sum / a[r * size + r];
  }
  return true;
}

void stamp1DBarElement(std::vector<double>& k, std::vector<double>& f, int n, int i, int j, double xi, double xj,
                       double conductivity, double area, double q) {
  const double length = xj - xi;
  // With xi = 0, xj = 2, conductivity 3, area 4 and q 5, g is 6 and each node receives 20.
  const double g = conductivity * area / length;
  k[i * n + i] += g;
  k[j * n + j] += g;
  k[i * n + j] -= g;
  k[j * n + i] -= g;
  const double half = q * area * length / 2.0;
  f[i] += half;
  f[j] += half;
}

void applyDirichlet(std::vector<double>& k, std::vector<double>& f, int n, int index, double value) {
  // This must run before the next loop, which zeroes the column read here.
  for (int r = 0; r < n; ++r)
    if (r != index) f[r] -= k[r * n + index] * value;
  for (int c = 0; c < n; ++c) {
    k[index * n + c] = 0.0;
    k[c * n + index] = 0.0;
  }
  k[index * n + index] = 1.0;
  f[index] = value;
}

}  // namespace thermal_network
