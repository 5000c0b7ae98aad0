/*
 * Checks numerical integration rules by summing weight times monomial over their points and
 * comparing the sum with the integral known in closed form. The moment helpers give the exact
 * values and sumOver forms the sums. The static tables are tested directly first; the rules held
 * by integrator objects are then viewed through Rule3 and passed to integrate, so plane and solid
 * shapes share one loop. Further tests fix the rule lookup, the point order, and which objects
 * share or copy table storage. One test writes the line tables to a file when an environment
 * variable names it.
 */
#include "core/elements/GaussIntegrator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

using math::GaussIntegrator;
using math::GaussIntegrator2D;
using math::GaussIntegrator3D;

namespace {

// The recursion ends at n <= 1, so factorial(0) is 1 and the zero exponents in the moments below
// need no special case.
double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

// Integrals over [-1, 1] and over the reference shapes, in closed form.
double lineMoment(int a) { return a % 2 ? 0.0 : 2.0 / (a + 1); }
// The triangle has corners (0,0), (1,0) and (0,1): a = b = 0 gives 1/2, its area, and a = 1, b = 0
// gives 1/6.
double triangleMoment(int a, int b) { return factorial(a) * factorial(b) / factorial(a + b + 2); }
double tetraMoment(int a, int b, int c) {
  return factorial(a) * factorial(b) * factorial(c) / factorial(a + b + c + 3);
}
// Pyramid with base [-1,1]^2 at zeta = 0 and apex (0,0,1): the section at
// height zeta is the square of half-width 1 - zeta.
double pyramidMoment(int a, int b, int c) {
  // Integrating over the section at height zeta leaves (1 - zeta)^(a+b+2) times the two line
  // moments; integrating that times zeta^c from 0 to 1 gives the factorials. With zero exponents
  // this is 2 * 2 * 2 / 6 = 4/3, the volume.
  return lineMoment(a) * lineMoment(b) * factorial(c) * factorial(a + b + 2) / factorial(a + b + c + 3);
}

double sumOver(int n, const std::function<double(int)>& term) {
  double s = 0;
  for (int k = 0; k < n; ++k) s += term(k);
  return s;
}

}  // namespace

TEST(GaussIntegrator, LegendreRulesIntegrateMonomialsUpToDegree2nMinus1) {
  for (int n = 1; n <= 12; ++n) {
    // The n-point rule sits at index n - 1. The count is asserted before the loops below read n
    // points and weights from it.
    const auto& rule = GaussIntegrator::quadGauss[n - 1];
    ASSERT_EQ(rule.no_points, n);
    for (int k = 0; k + 1 < n; ++k) EXPECT_LT(rule.points[k], rule.points[k + 1]) << n;
    // At a = 0 std::pow returns 1 even for a point at 0, so the first pass checks that the weights
    // sum to 2.
    for (int a = 0; a <= 2 * n - 1; ++a) {
      const double q = sumOver(n, [&](int k) { return rule.weights[k] * std::pow(rule.points[k], a); });
      EXPECT_NEAR(q, lineMoment(a), 1e-14) << "n=" << n << " a=" << a;
    }
    // Degree 2n is not exact, so these are genuinely n-point rules.
    const double q = sumOver(n, [&](int k) { return rule.weights[k] * std::pow(rule.points[k], 2 * n); });
    // For n = 1 the rule is the midpoint with weight 2, which gives 0 for x^2 where the integral
    // is 2/3. The gap shrinks quickly as n grows, hence the small threshold.
    EXPECT_GT(std::fabs(q - lineMoment(2 * n)), 1e-10) << n;
  }
}

// Writes the Gauss-Legendre tables for tests/core/elements/test_gauss_tables.py,
// which compares them with numpy; skipped unless that test asks for it.
TEST(GaussTablesExport, WritesLegendreTables) {
  const char* path = std::getenv("VELOSTRA_GAUSS_TABLE_FILE");
  // GTEST_SKIP returns from the test body, so no file is opened when the variable is unset.
  if (path == nullptr) GTEST_SKIP() << "run by tests/core/elements/test_gauss_tables.py";
  FILE* out = std::fopen(path, "w");
  ASSERT_NE(out, nullptr);
  for (int n = 1; n <= 12; ++n) {
    const auto& rule = GaussIntegrator::quadGauss[n - 1];
    // One line per point: n, point, weight. Seventeen significant digits let a reader recover the
    // same double.
    for (int k = 0; k < rule.no_points; ++k)
      std::fprintf(out, "%d %.17g %.17g\n", n, rule.points[k], rule.weights[k]);
  }
  std::fclose(out);
}

TEST(GaussIntegrator, TriangleTablesAreExactToTheirDegree) {
  // Entry order of the table and the degree each rule integrates exactly.
  const int keys[7] = {1, -3, 3, 4, 6, 7, 12};
  // The degrees are matched to the keys by position, so a new table entry needs a value in both
  // arrays and a larger loop bound.
  const int degrees[7] = {1, 2, 2, 3, 4, 5, 6};
  for (int e = 0; e < 7; ++e) {
    const auto& rule = GaussIntegrator::triGauss[e];
    SCOPED_TRACE("entry " + std::to_string(e));
    EXPECT_EQ(rule.count, keys[e]);
    // The loop runs to no_points and not to count, because count is a lookup key and can be
    // negative, as in the entry with key -3.
    for (int k = 0; k < rule.no_points; ++k) {
      EXPECT_GE(rule.xi[k], 0.0);
      EXPECT_GE(rule.eta[k], 0.0);
      // The slack allows for rounding in the sum at points lying on the slanting edge.
      EXPECT_LE(rule.xi[k] + rule.eta[k], 1.0 + 1e-15);
    }
    // Covers the monomials of total degree up to the limit; degree 2 gives six pairs (a, b), from
    // (0,0) to (2,0).
    for (int a = 0; a <= degrees[e]; ++a)
      for (int b = 0; a + b <= degrees[e]; ++b) {
        const double q = sumOver(rule.no_points, [&](int k) {
          return rule.weight[k] * std::pow(rule.xi[k], a) * std::pow(rule.eta[k], b);
        });
        EXPECT_NEAR(q, triangleMoment(a, b), 1e-14) << a << " " << b;
      }
  }
}

TEST(GaussIntegrator, TetrahedronTablesAreExactToTheirDegree) {
  const int degrees[3] = {1, 2, 3};
  for (int e = 0; e < 3; ++e) {
    const auto& rule = GaussIntegrator::tetraGauss[e];
    SCOPED_TRACE("entry " + std::to_string(e));
    // The three exponents together stay within the degree, so the degree 3 entry is checked on 20
    // monomials.
    for (int a = 0; a <= degrees[e]; ++a)
      for (int b = 0; a + b <= degrees[e]; ++b)
        for (int c = 0; a + b + c <= degrees[e]; ++c) {
          const double q = sumOver(rule.no_points, [&](int k) {
            return rule.weight[k] * std::pow(rule.xi[k], a) * std::pow(rule.eta[k], b) *
                   std::pow(rule.zeta[k], c);
          });
          EXPECT_NEAR(q, tetraMoment(a, b, c), 1e-15) << a << " " << b << " " << c;
        }
  }
}

// The expected results are positions in the tables, not point counts: key 7 stands at index 5 of
// the triangle keys listed above. Keys -3 and 3 must lead to different entries.
TEST(GaussIntegrator, RuleSelectionByCount) {
  EXPECT_EQ(GaussIntegrator::triangleRuleIndex(7), 5);
  EXPECT_EQ(GaussIntegrator::triangleRuleIndex(-3), 1);
  EXPECT_EQ(GaussIntegrator::triangleRuleIndex(3), 2);
  EXPECT_EQ(GaussIntegrator::triangleRuleIndex(5), 0);  // no entry: the 1-point rule
  EXPECT_EQ(GaussIntegrator::tetraRuleIndex(4), 1);
  EXPECT_EQ(GaussIntegrator::tetraRuleIndex(5), 2);
  // A tetrahedron count without an entry also falls back to index 0.
  EXPECT_EQ(GaussIntegrator::tetraRuleIndex(3), 0);
}

// A view of a rule's arrays that owns nothing; the integrator it was taken from must outlive it.
struct Rule3 {
  int n;
  const double *xi, *eta, *zeta, *w;
};

// For plane rules zeta is 0 at the points: with c = 0 the last factor is pow(0, 0) = 1 and drops
// out.
static double integrate(const Rule3& r, int a, int b, int c) {
  return sumOver(r.n, [&](int k) {
    return r.w[k] * std::pow(r.xi[k], a) * std::pow(r.eta[k], b) * std::pow(r.zeta[k], c);
  });
}

// Each rule in force against exact moments of its shape: `exact(a, b, c)`
// says which monomials the rule must integrate exactly.
TEST(GaussIntegrator, RulesInForceIntegrateTheirShapesExactly) {
  struct Case {
    const char* name;
    int points;
    double volume;
    // The lambdas capture the integrators below by reference, so a case may be run only while
    // those locals exist.
    std::function<Rule3()> rule;
    std::function<bool(int, int, int)> exact;
    std::function<double(int, int, int)> moment;
  };
  GaussIntegrator2D quad(GaussIntegrator2D::QUADRILATERAL), tri(GaussIntegrator2D::TRIANGLE);
  GaussIntegrator3D hexa(GaussIntegrator3D::HEXAHEDRON), prism(GaussIntegrator3D::PRISM),
      tetra(GaussIntegrator3D::TETRAHEDRON), pyramid(GaussIntegrator3D::PYRAMID);
  // Stands in for the zeta array of plane rules and must have at least as many entries as such a
  // rule has points; 9 is the largest count expected here.
  static const double zeros[64] = {};
  auto of2 = [&](const GaussIntegrator2D& g) { return Rule3{g.no_points, g.xi, g.eta, zeros, g.weight}; };
  auto of3 = [&](const GaussIntegrator3D& g) { return Rule3{g.no_points, g.xi, g.eta, g.zeta, g.weight}; };
  // The point counts follow from products: 9 = 3 * 3, 27 = 3 * 3 * 3, and 21 = 7 triangle points
  // times 3 along the prism. The three-point line rule is exact to degree 5, which sets the limits
  // per direction.
  const std::vector<Case> cases = {
      {"quadrilateral", 9, 4, [&] { return of2(quad); },
       [](int a, int b, int c) { return a <= 5 && b <= 5 && c == 0; },
       [](int a, int b, int) { return lineMoment(a) * lineMoment(b); }},
      {"triangle", 7, 0.5, [&] { return of2(tri); },
       [](int a, int b, int c) { return a + b <= 5 && c == 0; },
       [](int a, int b, int) { return triangleMoment(a, b); }},
      {"hexahedron", 27, 8, [&] { return of3(hexa); },
       [](int a, int b, int c) { return a <= 5 && b <= 5 && c <= 5; },
       [](int a, int b, int c) { return lineMoment(a) * lineMoment(b) * lineMoment(c); }},
      {"prism", 21, 1, [&] { return of3(prism); },
       [](int a, int b, int c) { return a + b <= 5 && c <= 5; },
       [](int a, int b, int c) { return triangleMoment(a, b) * lineMoment(c); }},
      {"tetrahedron", 4, 1.0 / 6, [&] { return of3(tetra); },
       [](int a, int b, int c) { return a + b + c <= 2; }, tetraMoment},
      // Collapsed 3-point rule: xi^a eta^b zeta^c becomes a polynomial of
      // degree a + b + c + 2 in the collapsed direction, exact up to 5.
      {"pyramid", 27, 4.0 / 3, [&] { return of3(pyramid); },
       [](int a, int b, int c) { return a + b + c <= 3; }, pyramidMoment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rule3 r = c.rule();
    EXPECT_EQ(r.n, c.points);
    EXPECT_NEAR(integrate(r, 0, 0, 0), c.volume, 1e-14);
    // Guards against a predicate that accepts nothing, which would let the case pass without
    // testing a monomial.
    int checked = 0;
    for (int a = 0; a <= 6; ++a)
      for (int b = 0; b <= 6; ++b)
        for (int z = 0; z <= 6; ++z)
          if (c.exact(a, b, z)) {
            EXPECT_NEAR(integrate(r, a, b, z), c.moment(a, b, z), 1e-14) << a << " " << b << " " << z;
            ++checked;
          }
    EXPECT_GT(checked, 0);
  }
  // The pyramid rule's zeta moments: 8 k! / (k + 3)!, exact for k <= 3 only.
  const Rule3 p = of3(pyramid);
  // This is pyramidMoment(0, 0, k) written out: 4 * k! * 2! / (k + 3)!. At k = 0 it is 8/6 = 4/3.
  for (int k = 0; k <= 3; ++k) EXPECT_NEAR(integrate(p, 0, 0, k), 8 * factorial(k) / factorial(k + 3), 1e-15);
  EXPECT_NEAR(integrate(p, 0, 0, 1), 1.0 / 3, 1e-15);
  // For k = 4 the collapsed integrand has degree 4 + 2 = 6, one more than three points integrate
  // exactly, so a clear error must remain.
  EXPECT_GT(std::fabs(integrate(p, 0, 0, 4) - 8 * factorial(4) / factorial(7)), 1e-8);
  for (int k = 0; k < p.n; ++k) EXPECT_LT(p.zeta[k], 1.0);  // no point at the apex
}

TEST(GaussIntegrator, PointOrderOfProductRules) {
  GaussIntegrator3D hexa(GaussIntegrator3D::HEXAHEDRON);
  const double s = std::sqrt(0.6);
  EXPECT_DOUBLE_EQ(hexa.xi[0], -s);
  EXPECT_DOUBLE_EQ(hexa.eta[0], -s);
  EXPECT_DOUBLE_EQ(hexa.zeta[0], -s);
  // The outer points of the three-point rule are at ±sqrt(0.6) with weight 5/9, and a corner point
  // multiplies three of them: (5/9)^3 = 125/729.
  EXPECT_DOUBLE_EQ(hexa.weight[0], 125.0 / 729.0);
  EXPECT_DOUBLE_EQ(hexa.xi[1], 0.0);  // xi varies fastest
  EXPECT_DOUBLE_EQ(hexa.eta[1], -s);
  EXPECT_DOUBLE_EQ(hexa.zeta[1], -s);
  GaussIntegrator2D quad(GaussIntegrator2D::QUADRILATERAL);
  EXPECT_DOUBLE_EQ(quad.xi[1], 0.0);
  EXPECT_DOUBLE_EQ(quad.eta[1], -s);
  // Triangle and tetrahedron rules share the tables rather than copying them.
  GaussIntegrator2D tri(GaussIntegrator2D::TRIANGLE);
  // Both sides are pointers, so this compares addresses and would fail for a copy with equal
  // values.
  EXPECT_EQ(tri.xi, GaussIntegrator::tri_p7);
  GaussIntegrator3D tetra(GaussIntegrator3D::TETRAHEDRON);
  EXPECT_EQ(tetra.xi, GaussIntegrator::tetra_p4);
  EXPECT_EQ(tetra.no_points, 4);
}

TEST(GaussIntegrator, UnknownTypeGivesNoPoints) {
  // The rule types hold every int, so 7 and 9 are types no rule has.
  static_assert(std::is_same_v<std::underlying_type_t<GaussIntegrator2D::TYPE>, int>);
  static_assert(std::is_same_v<std::underlying_type_t<GaussIntegrator3D::TYPE>, int>);
  GaussIntegrator2D flat(GaussIntegrator2D::TYPE{7});
  GaussIntegrator3D solid(GaussIntegrator3D::TYPE{9});
  EXPECT_EQ(flat.no_points, 0);
  EXPECT_EQ(solid.no_points, 0);
}

TEST(GaussIntegrator, OneDimensionalRuleCopiesTheThreePointRule) {
  math::GaussIntegrator1D line;
  ASSERT_EQ(line.no_points, 3);
  // Different addresses with equal values, checked below, show that the object holds its own copy.
  EXPECT_NE(line.points, GaussIntegrator::p3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(line.points[k], GaussIntegrator::p3[k]);
    EXPECT_EQ(line.weights[k], GaussIntegrator::w3[k]);
  }
}
