// Jacobians and global gradients of every volume type on mapped elements.
#include "core/elements/ShapeFunctions.h"

#include <cmath>
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "core/elements/VolumeElementType.h"
#include "GaussLegendre.h"

using fem::ShapeFunctions;
using fem::VolumeElementType;

namespace {

// Volume of each reference shape, by type id.
double referenceVolume(const VolumeElementType& t) {
  switch (t.gaussIntegrator->type) {
    case math::GaussIntegrator3D::HEXAHEDRON: return 8.0;
    case math::GaussIntegrator3D::PRISM: return 1.0;
    case math::GaussIntegrator3D::TETRAHEDRON: return 1.0 / 6.0;
    case math::GaussIntegrator3D::PYRAMID: return 4.0 / 3.0;
  }
  return 0;
}

struct Affine {
  Eigen::Matrix3d A;
  Eigen::Vector3d b;
  Eigen::Vector3d operator()(const Eigen::Vector3d& p) const { return A * p + b; }
};

Affine someAffineMap() {
  Affine m;
  m.A << 2.0, 0.3, -0.4,  //
      0.1, 1.5, 0.2,      //
      -0.3, 0.25, 0.8;
  m.b << 10.0, -3.0, 0.5;
  return m;
}

// Node coordinates of the type's reference nodes under `map`.
template <class Map>
void mapNodes(const VolumeElementType& t, const Map& map, double (*X)[3]) {
  for (int i = 0; i < t.no_nodes; ++i) {
    const Eigen::Vector3d p(t.nodeLocalCoordinates[3 * i], t.nodeLocalCoordinates[3 * i + 1],
                            t.nodeLocalCoordinates[3 * i + 2]);
    const Eigen::Vector3d x = map(p);
    for (int r = 0; r < 3; ++r) X[i][r] = x[r];
  }
}

std::vector<const VolumeElementType*> volumeTypes() {
  VolumeElementType::initializeElementType();
  return {VolumeElementType::volumeElementTypeSet, VolumeElementType::volumeElementTypeSet + 10};
}

}  // namespace

// On an affine image x = A p + b: det J = det A (the volume ratio) at every
// Gauss point, the rule integrates the image's volume, sum_i x_i (x) grad N_i
// is the identity, and gradients of linear fields (and of quadratic fields
// where the family is complete to degree 2) are exact.
TEST(ShapeFunctions, AffineImagesOfEveryType) {
  const Affine map = someAffineMap();
  const double detA = map.A.determinant();
  const Eigen::Vector3d g(0.7, -1.1, 2.3);  // f = g . x + 4
  const Eigen::Matrix3d H = (Eigen::Matrix3d() << 1.0, 0.5, -0.2, 0.5, -2.0, 0.3, -0.2, 0.3, 0.6).finished();
  for (const VolumeElementType* t : volumeTypes()) {
    SCOPED_TRACE(t->name);
    const bool quadratic = t->firstOrderElementType != t;
    double X[27][3];
    mapNodes(*t, map, X);
    ShapeFunctions work;
    const auto& rule = *t->gaussIntegrator;
    double volume = 0;
    for (int k = 0; k < rule.no_points; ++k) {
      double dNdx[27][3];
      const double det = work.Jacobian_and_gradients(t, X, rule.xi[k], rule.eta[k], rule.zeta[k], dNdx);
      EXPECT_NEAR(det, detA, 1e-12);
      volume += rule.weight[k] * det;
      Eigen::Matrix3d identity = Eigen::Matrix3d::Zero();
      Eigen::Vector3d linearGradient = Eigen::Vector3d::Zero(), quadraticGradient = Eigen::Vector3d::Zero();
      for (int i = 0; i < t->no_nodes; ++i) {
        const Eigen::Vector3d x(X[i][0], X[i][1], X[i][2]), d(dNdx[i][0], dNdx[i][1], dNdx[i][2]);
        identity += x * d.transpose();
        linearGradient += (g.dot(x) + 4.0) * d;
        quadraticGradient += (0.5 * x.dot(H * x)) * d;
      }
      EXPECT_LT((identity - Eigen::Matrix3d::Identity()).norm(), 1e-12);
      EXPECT_LT((linearGradient - g).norm(), 1e-11);
      if (quadratic) {
        // The exact gradient at the Gauss point's image.
        const Eigen::Vector3d x = map(Eigen::Vector3d(rule.xi[k], rule.eta[k], rule.zeta[k]));
        EXPECT_LT((quadraticGradient - H * x).norm(), 1e-9);
      }
    }
    EXPECT_NEAR(volume, detA * referenceVolume(*t), 1e-12);
  }
}

// A curved image (quadratic perturbation of every node) still gives
// sum_i x_i (x) grad N_i = I at arbitrary points, and the node-pointer form
// agrees with the coordinate form.
TEST(ShapeFunctions, CurvedImagesAndNodePointers) {
  struct Point {
    double x, y, z;
  };
  for (const VolumeElementType* t : volumeTypes()) {
    SCOPED_TRACE(t->name);
    auto curved = [](const Eigen::Vector3d& p) {
      return Eigen::Vector3d(p[0] + 0.05 * p[1] * p[1], p[1] - 0.04 * p[0] * p[2], p[2] + 0.03 * p[0] * p[0]);
    };
    double X[27][3];
    mapNodes(*t, curved, X);
    std::vector<Point> points(t->no_nodes);
    std::vector<const Point*> pointers(t->no_nodes);
    for (int i = 0; i < t->no_nodes; ++i) {
      points[i] = {X[i][0], X[i][1], X[i][2]};
      pointers[i] = &points[i];
    }
    const double c[3] = {t->center[0] * 0.9 + 0.01, t->center[1] * 0.9 + 0.02, t->center[2] * 0.9 + 0.03};
    ShapeFunctions work, other;
    double dNdx[27][3], viaPointers[27][3];
    const double det = work.Jacobian_and_gradients(t, X, c[0], c[1], c[2], dNdx);
    EXPECT_GT(det, 0);
    EXPECT_EQ(other.Jacobian_and_gradients(t, pointers.data(), c[0], c[1], c[2], viaPointers), det);
    Eigen::Matrix3d identity = Eigen::Matrix3d::Zero();
    for (int i = 0; i < t->no_nodes; ++i)
      for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(viaPointers[i][r], dNdx[i][r]);
        for (int s = 0; s < 3; ++s) identity(r, s) += X[i][r] * dNdx[i][s];
      }
    EXPECT_LT((identity - Eigen::Matrix3d::Identity()).norm(), 1e-12);
    // M is the transposed inverse of J = sum_i dN_i (x) x_i.
    Eigen::Matrix3d J = Eigen::Matrix3d::Zero();
    for (int i = 0; i < t->no_nodes; ++i)
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) J(r, s) += work.localGradientBuffer[i][r] * X[i][s];
    EXPECT_NEAR(J.determinant(), det, 1e-12);
    Eigen::Matrix3d M;
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s) M(r, s) = work.inverseJacobian[r][s];
    EXPECT_LT((M - J.inverse().transpose()).norm(), 1e-12);
  }
}

TEST(ShapeFunctions, ReferenceCubeScaledReversedAndCollapsed) {
  const VolumeElementType& hexa = *volumeTypes()[0];
  const double* ref = hexa.nodeLocalCoordinates;
  double X[8][3], dNdx[8][3];
  ShapeFunctions work;
  for (int i = 0; i < 8; ++i)
    for (int r = 0; r < 3; ++r) X[i][r] = ref[3 * i + r];
  EXPECT_DOUBLE_EQ(work.Jacobian_and_gradients(&hexa, X, 0.2, -0.3, 0.4, dNdx), 1.0);
  for (int i = 0; i < 8; ++i)
    for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(dNdx[i][r], work.localGradientBuffer[i][r]);

  const double a = 1.7;  // cube of edge 2a
  for (int i = 0; i < 8; ++i)
    for (int r = 0; r < 3; ++r) X[i][r] = a * ref[3 * i + r];
  EXPECT_NEAR(work.Jacobian_and_gradients(&hexa, X, 0.1, 0.2, 0.3, dNdx), a * a * a, 1e-14);

  // Top face listed first: an inverted element, reported as it is.
  for (int i = 0; i < 8; ++i)
    for (int r = 0; r < 3; ++r) X[i][r] = ref[3 * ((i + 4) % 8) + r];
  EXPECT_DOUBLE_EQ(work.Jacobian_and_gradients(&hexa, X, 0, 0, 0, dNdx), -1.0);

  for (int i = 0; i < 8; ++i) X[i][0] = 1.0, X[i][1] = 2.0, X[i][2] = 3.0;
  EXPECT_EQ(work.Jacobian_and_gradients(&hexa, X, 0, 0, 0, dNdx), 0.0);
  EXPECT_FALSE(std::isfinite(dNdx[0][0]));
}

// Each type's own rule makes the conduction matrix K = sum w detJ B^T B of a
// distorted element singular only in the constant mode (rank N - 1). A single
// Gauss point would leave the 10-node tetrahedron with rank 3.
TEST(ShapeFunctions, ConductionMatricesHaveOnlyTheConstantNullMode) {
  const Affine map = someAffineMap();
  for (const VolumeElementType* t : volumeTypes()) {
    SCOPED_TRACE(t->name);
    double X[27][3];
    mapNodes(*t, map, X);
    const int n = t->no_nodes;
    Eigen::MatrixXd K = Eigen::MatrixXd::Zero(n, n);
    ShapeFunctions work;
    const auto& rule = *t->gaussIntegrator;
    for (int k = 0; k < rule.no_points; ++k) {
      double dNdx[27][3];
      const double det = work.Jacobian_and_gradients(t, X, rule.xi[k], rule.eta[k], rule.zeta[k], dNdx);
      Eigen::MatrixXd B(3, n);
      for (int i = 0; i < n; ++i)
        for (int r = 0; r < 3; ++r) B(r, i) = dNdx[i][r];
      K += rule.weight[k] * det * B.transpose() * B;
    }
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(K);
    const Eigen::VectorXd values = eigen.eigenvalues();
    EXPECT_LT(std::fabs(values[0]), 1e-10 * values[n - 1]);
    EXPECT_GT(values[1], 1e-6 * values[n - 1]) << "rank below N - 1";
  }
}

namespace {

// A pyramid of straight edges that is neither right nor square: a
// parallelogram base and the apex off its centre.
Affine leaningPyramid() {
  Affine m;
  m.A << 0.05, 0.015, 0.02,  //
      -0.01, 0.04, -0.015,    //
      0.005, 0.01, 0.06;
  m.b << 0.1, 0.2, -0.05;
  return m;
}

// The ten monomials of degree 2 or less in x, y, z with their gradients.
struct Monomial {
  int a, b;  // x_a x_b; -1 stands for the factor 1
  double value(const Eigen::Vector3d& x) const { return (a < 0 ? 1.0 : x[a]) * (b < 0 ? 1.0 : x[b]); }
  Eigen::Vector3d gradient(const Eigen::Vector3d& x) const {
    Eigen::Vector3d g = Eigen::Vector3d::Zero();
    if (a >= 0) g[a] += b < 0 ? 1.0 : x[b];
    if (b >= 0) g[b] += a < 0 ? 1.0 : x[a];
    return g;
  }
};

std::vector<Monomial> quadraticMonomials() {
  std::vector<Monomial> all{{-1, -1}};
  for (int a = 0; a < 3; ++a) all.push_back({a, -1});
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b) all.push_back({a, b});
  return all;
}

}  // namespace

// Interpolated at its nodes, each of the ten monomials of degree 2 in the
// physical coordinates comes back with its value and its gradient at any
// point of a leaning pyramid, near the apex included.
TEST(ShapeFunctions, ThirteenNodePyramidHoldsEveryQuadraticInPhysicalCoordinates) {
  const VolumeElementType& t = *volumeTypes()[9];
  ASSERT_EQ(&t, &VolumeElementType::PYRAMID_N13E8);
  const Affine map = leaningPyramid();
  double X[27][3];
  mapNodes(t, map, X);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0), side(-1.0, 1.0);
  for (int k = 0; k < 40; ++k) {
    const double zeta = k < 5 ? 1 - std::pow(10.0, -2 - k) : unit(rng);
    const Eigen::Vector3d p(side(rng) * (1 - zeta), side(rng) * (1 - zeta), zeta);
    const Eigen::Vector3d x = map(p);
    double N[27], dNdx[27][3];
    t.shapeFunctions(p[0], p[1], p[2], N);
    ShapeFunctions work;
    work.Jacobian_and_gradients(&t, X, p[0], p[1], p[2], dNdx);
    for (const Monomial& m : quadraticMonomials()) {
      SCOPED_TRACE("x" + std::to_string(m.a) + " x" + std::to_string(m.b) + " at zeta " + std::to_string(zeta));
      double value = 0;
      Eigen::Vector3d gradient = Eigen::Vector3d::Zero();
      for (int i = 0; i < t.no_nodes; ++i) {
        const double nodal = m.value(Eigen::Vector3d(X[i][0], X[i][1], X[i][2]));
        value += N[i] * nodal;
        gradient += nodal * Eigen::Vector3d(dNdx[i][0], dNdx[i][1], dNdx[i][2]);
      }
      EXPECT_NEAR(value, m.value(x), 1e-14);
      EXPECT_LT((gradient - m.gradient(x)).norm(), 1e-12);
    }
  }
}

// On a pyramid of straight edges the gradients of either pyramid are
// polynomials of the collapsed coordinates of low degree: the types' own
// 27-point rules integrate their conduction matrices exactly, as a collapsed
// rule of 8 points a direction does.
TEST(ShapeFunctions, PyramidRulesIntegrateStraightPyramidsExactly) {
  VolumeElementType::initializeElementType();
  const Affine map = leaningPyramid();
  const testsupport::LineRule line = testsupport::gaussLegendre01(8);
  for (const VolumeElementType* t : {&VolumeElementType::PYRAMID_N5E8, &VolumeElementType::PYRAMID_N13E8}) {
    SCOPED_TRACE(t->name);
    double X[27][3];
    mapNodes(*t, map, X);
    const int n = t->no_nodes;
    auto add = [&](Eigen::MatrixXd& K, double xi, double eta, double zeta, double weight) {
      ShapeFunctions work;
      double dNdx[27][3];
      const double det = work.Jacobian_and_gradients(t, X, xi, eta, zeta, dNdx);
      Eigen::MatrixXd B(3, n);
      for (int i = 0; i < n; ++i)
        for (int r = 0; r < 3; ++r) B(r, i) = dNdx[i][r];
      K += weight * det * B.transpose() * B;
    };
    Eigen::MatrixXd own = Eigen::MatrixXd::Zero(n, n), fine = Eigen::MatrixXd::Zero(n, n);
    const auto& rule = *t->gaussIntegrator;
    for (int k = 0; k < rule.no_points; ++k) add(own, rule.xi[k], rule.eta[k], rule.zeta[k], rule.weight[k]);
    // xi = (2a - 1) w, eta = (2b - 1) w, zeta = 1 - w: volume factor 4 w^2.
    for (std::size_t i = 0; i < line.x.size(); ++i)
      for (std::size_t j = 0; j < line.x.size(); ++j)
        for (std::size_t l = 0; l < line.x.size(); ++l) {
          const double w = line.x[l];
          add(fine, (2 * line.x[i] - 1) * w, (2 * line.x[j] - 1) * w, 1 - w,
              4 * w * w * line.w[i] * line.w[j] * line.w[l]);
        }
    EXPECT_LT((own - fine).norm(), 1e-13 * fine.norm());
  }
}
