// The film matrix of a boundary face against integrals taken here: each face
// type's shape functions solved from its polynomial space at its nodes, the
// rules of the same degree written out (3 Gauss-Legendre points per
// direction, Radon's 7 points on the triangle) and a 10-point Gauss-Legendre
// rule (collapsed onto the triangle) for the integrals themselves.
#include "assembly/FaceMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "GaussLegendre.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/Node.h"

namespace {

using Point = std::array<double, 3>;

struct FaceKind {
  const char* name;
  bool triangle;
  std::vector<std::array<double, 2>> nodes;  // local coordinates in the face's node order
  std::vector<std::array<int, 2>> powers;    // the monomials x^a y^b its shape functions span
};

const FaceKind kTri3{"tri3", true, {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}};
const FaceKind kTri6{"tri6",
                     true,
                     {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}},
                     {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}}};
const FaceKind kQuad4{"quad4", false, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
// Mid-side nodes of 1-2, 4-3, 1-4, 2-3.
const FaceKind kQuad8{"quad8",
                      false,
                      {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}},
                      {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {2, 1}, {1, 2}}};
const FaceKind kQuad9{"quad9",
                      false,
                      {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, 0}},
                      {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {2, 1}, {1, 2}, {2, 2}}};

// Shape functions: the coefficients C with sum_m C[m][i] x^a_m y^b_m = N_i,
// N_i one at node i and zero at the others (V C = I, V the monomials at the nodes).
struct Shapes {
  const FaceKind& kind;
  std::vector<std::vector<double>> C;

  explicit Shapes(const FaceKind& k) : kind(k) {
    const std::size_t n = k.nodes.size();
    std::vector<std::vector<double>> V(n, std::vector<double>(2 * n, 0.0));
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t m = 0; m < n; ++m)
        V[r][m] = std::pow(k.nodes[r][0], k.powers[m][0]) * std::pow(k.nodes[r][1], k.powers[m][1]);
      V[r][n + r] = 1.0;
    }
    for (std::size_t c = 0; c < n; ++c) {  // Gauss-Jordan with partial pivoting
      std::size_t pivot = c;
      for (std::size_t r = c + 1; r < n; ++r)
        if (std::fabs(V[r][c]) > std::fabs(V[pivot][c])) pivot = r;
      std::swap(V[c], V[pivot]);
      const double d = V[c][c];
      for (double& v : V[c]) v /= d;
      for (std::size_t r = 0; r < n; ++r) {
        if (r == c) continue;
        const double f = V[r][c];
        for (std::size_t l = 0; l < 2 * n; ++l) V[r][l] -= f * V[c][l];
      }
    }
    C.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t m = 0; m < n; ++m)
      for (std::size_t i = 0; i < n; ++i) C[m][i] = V[m][n + i];
  }

  // N_i and its derivatives at (u, v).
  void at(double u, double v, std::vector<double>& N, std::vector<double>& Nu, std::vector<double>& Nv) const {
    const std::size_t n = kind.nodes.size();
    N.assign(n, 0.0);
    Nu.assign(n, 0.0);
    Nv.assign(n, 0.0);
    for (std::size_t m = 0; m < n; ++m) {
      const int a = kind.powers[m][0], b = kind.powers[m][1];
      const double p = std::pow(u, a) * std::pow(v, b);
      const double pu = a > 0 ? a * std::pow(u, a - 1) * std::pow(v, b) : 0.0;
      const double pv = b > 0 ? b * std::pow(u, a) * std::pow(v, b - 1) : 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        N[i] += C[m][i] * p;
        Nu[i] += C[m][i] * pu;
        Nv[i] += C[m][i] * pv;
      }
    }
  }
};

struct RulePoint {
  double u, v, w;
};

std::vector<RulePoint> productRule(bool triangle, int n) {
  const testsupport::LineRule g = testsupport::gaussLegendre01(n);
  std::vector<RulePoint> rule;
  for (std::size_t i = 0; i < g.x.size(); ++i)
    for (std::size_t j = 0; j < g.x.size(); ++j) {
      const double a = g.x[i], b = g.x[j], w = g.w[i] * g.w[j];
      if (triangle)
        rule.push_back({a, b * (1.0 - a), w * (1.0 - a)});  // collapsed onto the triangle
      else
        rule.push_back({2.0 * a - 1.0, 2.0 * b - 1.0, 4.0 * w});
    }
  return rule;
}

// Radon's degree-5 rule on the triangle of area 1/2.
std::vector<RulePoint> radonRule() {
  const double s = std::sqrt(15.0);
  std::vector<RulePoint> rule{{1.0 / 3.0, 1.0 / 3.0, 9.0 / 80.0}};
  for (const double a : {(6.0 - s) / 21.0, (6.0 + s) / 21.0}) {
    const double w = (a < 0.2 ? 155.0 - s : 155.0 + s) / 2400.0;
    rule.push_back({a, a, w});
    rule.push_back({1.0 - 2.0 * a, a, w});
    rule.push_back({a, 1.0 - 2.0 * a, w});
  }
  return rule;
}

// The integrals of the face through the nodes, by this rule.
struct Integrals {
  double area = 0.0;
  std::vector<double> w, M;
};

Integrals integrate(const Shapes& shapes, const std::vector<Point>& x, const std::vector<RulePoint>& rule) {
  const std::size_t n = x.size();
  Integrals r;
  r.w.assign(n, 0.0);
  r.M.assign(n * n, 0.0);
  std::vector<double> N, Nu, Nv;
  for (const RulePoint& p : rule) {
    shapes.at(p.u, p.v, N, Nu, Nv);
    Point a{}, b{};
    for (std::size_t k = 0; k < n; ++k)
      for (int c = 0; c < 3; ++c) {
        a[c] += Nu[k] * x[k][c];
        b[c] += Nv[k] * x[k][c];
      }
    const Point cross{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double dA = p.w * std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    r.area += dA;
    for (std::size_t i = 0; i < n; ++i) {
      r.w[i] += dA * N[i];
      for (std::size_t j = 0; j < n; ++j) r.M[i * n + j] += dA * N[i] * N[j];
    }
  }
  return r;
}

// A place on the face: its local coordinates mapped into a tilted plane
// (a triangle affinely, a quadrilateral bilinearly onto a skew one), lifted
// off the plane by a paraboloid when curved.
Point place(const FaceKind& kind, double u, double v, bool curved) {
  double s, t;
  if (kind.triangle) {
    s = 2.0 * u + 0.4 * v;
    t = 0.3 * u + 1.5 * v;
  } else {
    const double corners[4][2] = {{0.0, 0.0}, {2.0, 0.3}, {1.7, 1.6}, {0.2, 1.1}};
    const double weights[4] = {(1 - u) * (1 - v) / 4, (1 + u) * (1 - v) / 4, (1 + u) * (1 + v) / 4,
                               (1 - u) * (1 + v) / 4};
    s = t = 0.0;
    for (int k = 0; k < 4; ++k) {
      s += weights[k] * corners[k][0];
      t += weights[k] * corners[k][1];
    }
  }
  const double lift = curved ? 0.03 * s * s - 0.02 * s * t + 0.025 * t * t : 0.0;
  const Point origin{0.4, -1.2, 2.0}, e1{0.6, 0.8, 0.0}, e2{-0.48, 0.36, 0.8}, normal{0.64, -0.48, 0.6};
  Point x;
  for (int c = 0; c < 3; ++c) x[c] = origin[c] + s * e1[c] + t * e2[c] + lift * normal[c];
  return x;
}

class FaceMatrixTest : public testing::Test {
 protected:
  void SetUp() override { fem::SurfaceElementType::initializeElementType(); }
};

TEST_F(FaceMatrixTest, EveryFaceTypeGivesASymmetricMatrixWhoseRowsSumToTheirWeights) {
  constexpr double h = 7.5;
  struct Case {
    const FaceKind& kind;
    bool curved;
    // How far the face type's own rule may fall from the integral: zero
    // (round-off) where the integrand is a polynomial of its degree (plane
    // faces; three nodes always span one), the rule's error on this
    // paraboloid otherwise.
    double ruleError;
  };
  const Case cases[] = {
      {kTri3, false, 0.0},  {kTri6, false, 0.0}, {kQuad4, false, 0.0}, {kQuad8, false, 0.0},
      {kQuad9, false, 0.0}, {kTri3, true, 0.0},  {kTri6, true, 5e-5},   {kQuad4, true, 1e-8},
      {kQuad8, true, 5e-5}, {kQuad9, true, 5e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.name) + (c.curved ? " curved" : " planar"));
    const int n = static_cast<int>(c.kind.nodes.size());
    std::vector<Point> x;
    std::vector<fem::Node> nodes;
    nodes.reserve(static_cast<std::size_t>(n));
    for (const auto& local : c.kind.nodes) {
      x.push_back(place(c.kind, local[0], local[1], c.curved));
      nodes.emplace_back(static_cast<int>(x.size()), x.back()[0], x.back()[1], x.back()[2]);
    }
    fem::Node* pointers[matrix::MAX_FACE_NODES] = {};
    for (int k = 0; k < n; ++k) pointers[k] = &nodes[static_cast<std::size_t>(k)];

    const fem::SurfaceElementType* type = matrix::faceTypeOf(n);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->no_nodes, n);
    EXPECT_EQ(type->no_vertices, c.kind.triangle ? 3 : 4);

    matrix::FaceMatrix face;
    ASSERT_TRUE(matrix::integrateFace(pointers, n, h, face));
    EXPECT_TRUE(face.integrated);
    EXPECT_TRUE(face.rowsMatchWeights);
    ASSERT_EQ(face.n, n);

    const Shapes shapes(c.kind);
    const Integrals exact = integrate(shapes, x, productRule(c.kind.triangle, 10));
    const Integrals sameRule = integrate(shapes, x, c.kind.triangle ? radonRule() : productRule(false, 3));
    const double scale = h * exact.area;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
      double row = 0.0;
      for (int j = 0; j < n; ++j) {
        const double m = face.at(i, j);
        row += m;
        EXPECT_NEAR(m, face.at(j, i), 1e-15 * scale);
        EXPECT_NEAR(m, h * sameRule.M[static_cast<std::size_t>(i * n + j)], 1e-14 * scale);
        EXPECT_NEAR(m, h * exact.M[static_cast<std::size_t>(i * n + j)], (1e-14 + c.ruleError) * scale);
      }
      // The invariant: a row moves the heat its weight reports.
      EXPECT_NEAR(row, face.w[i], 1e-14 * scale);
      EXPECT_NEAR(face.w[i], h * sameRule.w[static_cast<std::size_t>(i)], 1e-14 * scale);
      EXPECT_NEAR(face.w[i], h * exact.w[static_cast<std::size_t>(i)], (1e-14 + c.ruleError) * scale);
      total += row;
    }
    EXPECT_NEAR(face.area, sameRule.area, 1e-14 * exact.area);
    EXPECT_NEAR(face.area, exact.area, (1e-14 + c.ruleError) * exact.area);
    EXPECT_NEAR(total, h * face.area, 1e-14 * scale);
    if (!c.curved) {
      // Planar faces: the area of the plane figure (a triangle, a skew quadrilateral).
      const double planeArea = c.kind.triangle ? 0.5 * (2.0 * 1.5 - 0.4 * 0.3)
                                               : 0.5 * std::fabs((1.7 - 0.0) * (1.1 - 0.3) - (0.2 - 2.0) * (1.6 - 0.0));
      EXPECT_NEAR(face.area, planeArea, 1e-14 * planeArea);
    }
  }
}

TEST_F(FaceMatrixTest, NodeCountsWithoutAFaceTypeIntegrateNothing) {
  fem::Node nodes[10];
  for (int k = 0; k < 10; ++k) nodes[k].x = k;
  fem::Node* pointers[10];
  for (int k = 0; k < 10; ++k) pointers[k] = &nodes[k];
  for (const int n : {0, 1, 2, 5, 7, 10, -1}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(matrix::faceTypeOf(n), nullptr);
    matrix::FaceMatrix face;
    face.area = 1.0;
    EXPECT_FALSE(matrix::integrateFace(pointers, n, 2.0, face));
    EXPECT_FALSE(face.integrated);
    EXPECT_EQ(face.area, 0.0);
    for (double w : face.w) EXPECT_EQ(w, 0.0);
    for (double m : face.M) EXPECT_EQ(m, 0.0);
  }
  matrix::FaceMatrix face;
  EXPECT_FALSE(matrix::integrateFace(nullptr, 4, 2.0, face));
  EXPECT_FALSE(face.integrated);
}

TEST_F(FaceMatrixTest, RowsMissTheirWeightsOnlyWhereTheGeometryIsNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  fem::Node nodes[4] = {fem::Node(1, 0.0, 0.0, 0.0), fem::Node(2, 1.0, 0.0, 0.0), fem::Node(3, 1.0, 1.0, 0.0),
                        fem::Node(4, 0.0, 1.0, 0.0)};
  fem::Node* pointers[4] = {&nodes[0], &nodes[1], &nodes[2], &nodes[3]};
  matrix::FaceMatrix face;
  // A coefficient that is not finite is the film's, not the face's: it
  // shows in the matrix.
  EXPECT_TRUE(matrix::integrateFace(pointers, 4, nan, face));
  EXPECT_TRUE(std::isnan(face.at(0, 0)));
  EXPECT_EQ(face.area, 1.0);

  nodes[2].z = nan;
  EXPECT_FALSE(matrix::integrateFace(pointers, 4, 1.0, face));
  EXPECT_TRUE(face.integrated);
  EXPECT_FALSE(face.rowsMatchWeights);
}

}  // namespace
