/*
 * Fills the point and weight arrays of the quadrature rules while an integrator is being
 * constructed. Product rules are computed into the object's own storage, one column after another,
 * and the public pointers aim into it; triangle and tetrahedron rules point straight at the static
 * tables. Consumers read both kinds in the same way. Code that resizes the storage must set the
 * pointers again afterwards.
 */
#include "core/elements/GaussIntegrator.h"

namespace math {

// Compares the key, not the number of points, so -3 and 3 select different three-point rules. An
// unknown key falls back to entry 0 without any signal.
int GaussIntegrator::triangleRuleIndex(int count) {
  for (int k = 0; k < 7; ++k)
    if (triGauss[k].count == count) return k;
  return 0;
}

int GaussIntegrator::tetraRuleIndex(int count) {
  for (int k = 0; k < 3; ++k)
    if (tetraGauss[k].count == count) return k;
  return 0;
}

GaussIntegrator1D::GaussIntegrator1D() {
  const LineRule& rule = quadGauss[no_gaussPointsOf1d - 1];
  no_points = rule.no_points;
  storage.assign(rule.points, rule.points + no_points);
  storage.insert(storage.end(), rule.weights, rule.weights + no_points);
  // The pointers are taken only after both appends, since insert may reallocate and would leave an
  // earlier pointer dangling.
  points = storage.data();
  weights = storage.data() + no_points;
}

GaussIntegrator2D::GaussIntegrator2D(TYPE ruleType) : type(ruleType) {
  if (ruleType == QUADRILATERAL) createQuadGaussIntegrator();
  else if (ruleType == TRIANGLE) createTriangleGaussIntegrator();
}

void GaussIntegrator2D::createQuadGaussIntegrator() {
  const int n = no_gaussPointsOf1d;
  const LineRule& line = quadGauss[n - 1];
  no_points = n * n;
  storage.assign(3 * no_points, 0.0);
  double* x = storage.data();
  double* e = x + no_points;
  double* w = e + no_points;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int k = i * n + j;  // xi varies fastest
      x[k] = line.points[j];
      e[k] = line.points[i];
      // Each line rule's weights sum to 2, so these sum to 4, the area of the square.
      w[k] = line.weights[j] * line.weights[i];
    }
  xi = x;
  eta = e;
  weight = w;
}

void GaussIntegrator2D::createTriangleGaussIntegrator() {
  const TriangleRule& rule = triGauss[triangleRuleIndex(no_gaussPointsOfTriangle)];
  // The points stay in the static tables, so the object needs no storage of its own for this rule.
  storage.clear();
  no_points = rule.no_points;
  xi = rule.xi;
  eta = rule.eta;
  weight = rule.weight;
}

GaussIntegrator3D::GaussIntegrator3D(TYPE ruleType) : type(ruleType) {
  switch (ruleType) {
    case HEXAHEDRON: createHexaGaussIntegrator(); break;
    case PRISM: createPrismGaussIntegrator(); break;
    case TETRAHEDRON: createTetraGaussIntegrator(); break;
    case PYRAMID: createPyramidGaussIntegrator(); break;
  }
}

// Lays the four columns end to end: for 27 points the storage has 108 doubles and the weights
// start at index 81. The public pointers are set here, so a caller only writes values through the
// returned columns. A further call makes earlier columns invalid.
GaussIntegrator3D::Columns GaussIntegrator3D::allocate(int count) {
  no_points = count;
  storage.assign(4 * count, 0.0);
  double* first = storage.data();
  const Columns columns{first, first + count, first + 2 * count, first + 3 * count};
  xi = columns.xi;
  eta = columns.eta;
  zeta = columns.zeta;
  weight = columns.weight;
  return columns;
}

void GaussIntegrator3D::createHexaGaussIntegrator() {
  const int n = no_gaussPointsOf1d;
  const LineRule& line = quadGauss[n - 1];
  const auto [x, e, z, w] = allocate(n * n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < n; ++l) {
        // The innermost index drives xi and the outermost drives zeta: i = 1, j = 0, l = 2 gives k
        // = 11.
        const int k = (i * n + j) * n + l;
        x[k] = line.points[l];
        e[k] = line.points[j];
        z[k] = line.points[i];
        w[k] = line.weights[l] * (line.weights[j] * line.weights[i]);
      }
}

void GaussIntegrator3D::createPrismGaussIntegrator() {
  const int n = no_gaussPointsOf1d;
  const LineRule& line = quadGauss[n - 1];
  const TriangleRule& tri = triGauss[triangleRuleIndex(no_gaussPointsOfTriangle)];
  const int m = tri.no_points;
  const auto [x, e, z, w] = allocate(n * m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      // The triangle points of one zeta layer are consecutive. Three layers of 7 points make 21,
      // and i = 2, j = 3 gives k = 17.
      const int k = i * m + j;
      x[k] = tri.xi[j];
      e[k] = tri.eta[j];
      z[k] = line.points[i];
      w[k] = tri.weight[j] * line.weights[i];
    }
}

void GaussIntegrator3D::createTetraGaussIntegrator() {
  const TetraRule& rule = tetraGauss[tetraRuleIndex(no_gaussPointsOfTetra)];
  storage.clear();
  no_points = rule.no_points;
  xi = rule.xi;
  eta = rule.eta;
  zeta = rule.zeta;
  weight = rule.weight;
}

// A hexahedron rule collapsed onto the pyramid with base [-1, 1]^2 at
// zeta = 0 and apex at zeta = 1: the base square shrinks by t = 1 - zeta,
// so the volume factor is t^2 / 2 (the 1/2 from mapping s to zeta).
void GaussIntegrator3D::createPyramidGaussIntegrator() {
  const int n = no_gaussPointsOf1d;
  const LineRule& line = quadGauss[n - 1];
  const auto [x, e, z, w] = allocate(n * n * n);
  for (int i = 0; i < n; ++i) {
    const double s = line.points[i];
    // Half-width of the square at this height. Gauss points lie strictly inside (-1, 1), so t
    // stays above 0 and no point falls on the apex.
    const double t = (1.0 - s) / 2.0;
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < n; ++l) {
        const int k = (i * n + j) * n + l;
        z[k] = (1.0 + s) / 2.0;
        x[k] = line.points[l] * t;
        e[k] = line.points[j] * t;
        // In the middle layer s = 0, so zeta and t are both 0.5 and the factor t * t / 2 is 0.125.
        // Over the whole rule the weights add up to 4/3, the volume of this pyramid.
        w[k] = line.weights[l] * line.weights[j] * line.weights[i] * t * t / 2.0;
      }
  }
}

}  // namespace math
