// The rigid motions of a mesh over its equations and the M-orthogonal test
// that tells a shape that is one.
#include "linalg/RigidMotions.h"

#include <cmath>
#include <random>

#include <Eigen/LU>

#include <gtest/gtest.h>

#include "ModalMeshes.h"

using solver::RigidMotionSpace;
using solver::rigidMotionsOfMesh;

namespace {

// A diagonal mass of random positive entries: the test is M-orthogonal.
struct Mass {
  explicit Mass(int n) : diagonal(n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.5, 2.0);
    for (int i = 0; i < n; ++i) diagonal[i] = u(rng);
  }
  solver::MatrixProduct product() const {
    return [this](const Eigen::VectorXd& x) -> Eigen::VectorXd { return diagonal.cwiseProduct(x); };
  }
  Eigen::VectorXd diagonal;
};

// A rigid displacement t + w x (p - c) at every node's unknowns
// 3i+1 .. 3i+3, for any centre c.
Eigen::VectorXd rigidField(const fem::Mesh& mesh, const Eigen::Vector3d& t, const Eigen::Vector3d& w) {
  const int nodes = mesh.nodeSet->no_nodes;
  Eigen::VectorXd u(3 * nodes);
  const Eigen::Vector3d c(5.0, -3.0, 2.0);
  for (int i = 0; i < nodes; ++i) {
    const auto& p = mesh.nodeSet->nodes[i];
    const Eigen::Vector3d r = Eigen::Vector3d(p.x, p.y, p.z) - c;
    u.segment<3>(3 * i) = t + Eigen::Vector3d(w[1] * r[2] - w[2] * r[1], w[2] * r[0] - w[0] * r[2],
                                              w[0] * r[1] - w[1] * r[0]);
  }
  return u;
}

}  // namespace

TEST(RigidMotions, EveryRigidMotionOfAVolumeMeshIsInTheSpanAndABendingOneIsNot) {
  const auto mesh = modaltest::annularSector(2, 3, 1, 90.0);
  const int n = 3 * mesh->nodeSet->no_nodes;
  const Eigen::MatrixXd motions = rigidMotionsOfMesh(mesh.get(), n);
  ASSERT_EQ(motions.rows(), n);
  ASSERT_EQ(motions.cols(), 6);
  const Mass mass(n);
  const RigidMotionSpace space(motions, mass.product());
  for (int k = 0; k < 6; ++k) {
    Eigen::Vector3d t = Eigen::Vector3d::Zero(), w = Eigen::Vector3d::Zero();
    (k < 3 ? t : w)[k % 3] = 1.0;
    EXPECT_LT(space.departure(rigidField(*mesh, t, w)), 1e-12) << k;
  }
  const Eigen::VectorXd mixed = rigidField(*mesh, {0.3, -1.0, 2.0}, {0.5, 0.1, -0.7});
  EXPECT_LT(space.departure(mixed), 1e-12);
  // A shape at 1e-7 from a rigid motion is one; at 1e-4 it is not.
  Eigen::VectorXd bent = Eigen::VectorXd::Zero(n);
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) bent[3 * i] = std::pow(mesh->nodeSet->nodes[i].x, 2);
  const double bentNorm = std::sqrt(bent.dot(mass.diagonal.cwiseProduct(bent)));
  const double mixedNorm = std::sqrt(mixed.dot(mass.diagonal.cwiseProduct(mixed)));
  EXPECT_GT(space.departure(bent), 0.05);
  EXPECT_LT(space.departure(mixed + 1e-7 * mixedNorm / bentNorm * bent), 1e-7);
  EXPECT_GT(space.departure(mixed + 1e-4 * mixedNorm / bentNorm * bent), 1e-6);
  EXPECT_EQ(space.departure(Eigen::VectorXd::Zero(n)), 1.0);  // no mass
}

// Nodes without z unknowns keep the x and y translations and the rotation
// about z, at whatever z they lie.
TEST(RigidMotions, APlaneModelHasThreeRigidMotions) {
  std::vector<Eigen::Vector3d> places;
  for (int i = 0; i < 7; ++i) places.emplace_back(std::cos(i), std::sin(2.0 * i), 0.1 * (i % 3));
  const auto mesh = modaltest::nodesAt(places);
  const int nodes = mesh->nodeSet->no_nodes;
  for (int i = 0; i < nodes; ++i) {
    auto& node = mesh->nodeSet->nodes[i];
    node.potential = std::make_unique<fem::Potential>();  // drops the z unknowns
    node.potential->setVariables(fem::Variable::DISPLACEMENT_X_UNKNOWN, 2 * i + 1, 1.0);
    node.potential->setVariables(fem::Variable::DISPLACEMENT_Y_UNKNOWN, 2 * i + 2, 1.0);
    node.potential->setVariables(fem::Variable::DISPLACEMENT_Z_GIVEN, i + 1, 0.0);
  }
  const int n = 2 * nodes;
  const Eigen::MatrixXd motions = rigidMotionsOfMesh(mesh.get(), n);
  ASSERT_EQ(motions.cols(), 6);
  EXPECT_EQ(Eigen::FullPivLU<Eigen::MatrixXd>(motions).rank(), 3);
  const Mass mass(n);
  const RigidMotionSpace space(motions, mass.product());
  Eigen::VectorXd turned(n);
  for (int i = 0; i < nodes; ++i) {
    turned[2 * i] = -mesh->nodeSet->nodes[i].y;
    turned[2 * i + 1] = mesh->nodeSet->nodes[i].x + 0.25;  // and a y translation
  }
  EXPECT_LT(space.departure(turned), 1e-12);
  Eigen::VectorXd stretched = turned;
  for (int i = 0; i < nodes; ++i) stretched[2 * i] += mesh->nodeSet->nodes[i].x;
  EXPECT_GT(space.departure(stretched), 0.1);
}

// Without a numbering that is exactly the equations 1 .. n there is no
// rigid motion to tell, and no shape is one.
TEST(RigidMotions, NoMotionsUnlessTheUnknownsAreTheEquations) {
  const auto mesh = modaltest::nodesOnly(4);  // unknowns 1 .. 12
  EXPECT_EQ(rigidMotionsOfMesh(mesh.get(), 12).cols(), 6);
  EXPECT_EQ(rigidMotionsOfMesh(mesh.get(), 11).cols(), 0);  // an unknown beyond n
  EXPECT_EQ(rigidMotionsOfMesh(mesh.get(), 13).cols(), 0);  // an equation without unknown
  EXPECT_EQ(rigidMotionsOfMesh(nullptr, 12).cols(), 0);
  mesh->nodeSet->nodes[3].potential->variables[2] = fem::Variable(2, fem::Variable::DISPLACEMENT_Z_UNKNOWN, 1.0);
  EXPECT_EQ(rigidMotionsOfMesh(mesh.get(), 12).cols(), 0);  // equation 2 twice
  const Eigen::MatrixXd none(12, 0);
  const Mass mass(12);
  const RigidMotionSpace empty(none, mass.product());
  EXPECT_EQ(empty.rank(), 0);
  EXPECT_EQ(empty.departure(Eigen::VectorXd::Ones(12)), 1.0);
}

namespace {

// A pin-jointed truss on the corners of a box 2 x 1 x 0.5 centred at
// (10, 0, 0) and two nodes on its x axis, every pair joined by a bar, with
// penalty springs (1e15) to the ground at the given (node, direction).
struct Truss {
  std::vector<Eigen::Vector3d> points;
  Eigen::MatrixXd k;
};
Truss boxTruss(const std::vector<std::pair<int, int>>& springs) {
  Truss t;
  for (double x : {9.0, 11.0})
    for (double y : {-0.5, 0.5})
      for (double z : {-0.25, 0.25}) t.points.emplace_back(x, y, z);
  t.points.emplace_back(9.0, 0.0, 0.0);   // node 8
  t.points.emplace_back(11.0, 0.0, 0.0);  // node 9
  const int nodes = static_cast<int>(t.points.size());
  t.k = Eigen::MatrixXd::Zero(3 * nodes, 3 * nodes);
  for (int a = 0; a < nodes; ++a)
    for (int b = a + 1; b < nodes; ++b) {
      const Eigen::Vector3d d = t.points[b] - t.points[a];
      const Eigen::Vector3d e = d / d.norm();
      const Eigen::Matrix3d kb = 2.1e7 / d.norm() * e * e.transpose();
      t.k.block<3, 3>(3 * a, 3 * a) += kb;
      t.k.block<3, 3>(3 * b, 3 * b) += kb;
      t.k.block<3, 3>(3 * a, 3 * b) -= kb;
      t.k.block<3, 3>(3 * b, 3 * a) -= kb;
    }
  for (const auto& s : springs) t.k(3 * s.first + s.second, 3 * s.first + s.second) += 1e15;
  return t;
}

}  // namespace

// The free motions come from the stiffness, combinations included, and are
// named by their axes where they lie along them, else as turns about an
// axis through a point: a truss pinned at a corner turns about the corner.
// A turn is named without its point only where the translations across its
// axis are free as well.
TEST(RigidMotions, TheStiffnessTellsTheFreeMotionsAndTheirNames) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> springs;
    int free;
    std::string named;
  };
  const Case cases[] = {
      {"nothing held", {}, 6, "translations x, y and z and rotations about x, y and z"},
      {"pinned at the corner (11, 0.5, 0.25)",
       {{7, 0}, {7, 1}, {7, 2}},
       3,
       "rotation about x through (10, 0.5, 0.25), rotation about y through (11, 0, 0.25) and rotation about z "
       "through (11, 0.5, 0)"},
      {"bottom corners held in z", {{0, 2}, {2, 2}, {4, 2}, {6, 2}}, 3, "translations x and y and rotation about z"},
      // A turn whose axis may slide along a free translation is named
      // through the point nearest the centroid (no node holds a given value).
      {"axis nodes held in x and y", {{8, 0}, {8, 1}, {9, 0}, {9, 1}}, 3,
       "translation z, rotation about x through (10, 0, 0) and rotation about y through (10, 0, 0)"},
      {"axis nodes held in x and y, one in z", {{8, 0}, {8, 1}, {9, 0}, {9, 1}, {9, 2}}, 2,
       "rotation about x through (10, 0, 0) and rotation about y through (11, 0, 0)"},
      {"held", {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 2}, {4, 2}}, 0, ""},
  };
  for (const Case& c : cases) {
    const Truss t = boxTruss(c.springs);
    const auto mesh = modaltest::nodesAt(t.points);
    const int n = static_cast<int>(t.k.rows());
    const Eigen::VectorXd d = t.k.diagonal();
    const std::vector<double> diagonal(d.data(), d.data() + n);
    const Eigen::MatrixXd motions = rigidMotionsOfMesh(mesh.get(), n);
    const solver::FreeMotions free = solver::freeRigidMotions(
        motions, [&](const Eigen::VectorXd& x) -> Eigen::VectorXd { return t.k * x; },
        solver::stiffnessScaleWithoutPenalties(diagonal));
    ASSERT_EQ(free.shapes.cols(), c.free) << c.what;
    // Each is a rigid motion with no strain energy, given by its coefficients.
    for (int j = 0; j < c.free; ++j) {
      EXPECT_NEAR(free.shapes.col(j).norm(), 1.0, 1e-12) << c.what;
      EXPECT_LT((motions * free.coefficients.col(j) - free.shapes.col(j)).norm(), 1e-12) << c.what;
      EXPECT_LT(free.shapes.col(j).dot(t.k * free.shapes.col(j)), 1e-12 * 2.1e7) << c.what;
    }
    EXPECT_EQ(solver::describeFreeMotions(free.coefficients, mesh.get(), n), c.named) << c.what;
  }
}

TEST(RigidMotions, PenaltyRowsDoNotSetTheStiffnessScale) {
  EXPECT_EQ(solver::stiffnessScaleWithoutPenalties({1e6, 2e6, 4e6, 1e15, 0.0, -3.0}), 4e6);
  EXPECT_EQ(solver::stiffnessScaleWithoutPenalties({0.0}), 0.0);
}

namespace {

// The stored lower triangle of a dense symmetric matrix (0-based columns,
// diagonal last), as the system files hold it.
struct LowerRows {
  std::vector<int> rowStart{0}, column;
  std::vector<double> value;
};
LowerRows lowerRows(const Eigen::MatrixXd& k) {
  LowerRows l;
  for (Eigen::Index i = 0; i < k.rows(); ++i) {
    for (Eigen::Index j = 0; j <= i; ++j)
      if (k(i, j) != 0.0 || i == j) {
        l.column.push_back(static_cast<int>(j));
        l.value.push_back(k(i, j));
      }
    l.rowStart.push_back(static_cast<int>(l.column.size()));
  }
  return l;
}

}  // namespace

// Two trusses side by side, the first held, the second held by nothing: the
// model's six motions are all held (the first truss holds them), yet the
// second truss is free on its own. Each body is judged on its own and named
// with its free motions, whatever numbering the rows have.
TEST(RigidMotions, EachBodyIsJudgedOnItsOwn) {
  const Truss held = boxTruss({{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 2}, {4, 2}});
  const Truss free = boxTruss({{7, 0}, {7, 1}, {7, 2}});  // pinned at the corner (11, 0.5, 0.25)
  std::vector<Eigen::Vector3d> points = held.points;
  for (const Eigen::Vector3d& p : free.points) points.push_back(p + Eigen::Vector3d(0.0, 5.0, 0.0));
  const Eigen::Index m = held.k.rows();
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(2 * m, 2 * m);
  k.topLeftCorner(m, m) = held.k;
  k.bottomRightCorner(m, m) = free.k;
  const auto mesh = modaltest::nodesAt(points);
  const int n = static_cast<int>(k.rows());
  const LowerRows l = lowerRows(k);
  const std::vector<int> bodies = solver::bodiesOfRows(n, l.rowStart, l.column, l.value);
  ASSERT_EQ(bodies.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(bodies[static_cast<size_t>(i)], i < m ? 0 : 1) << i;
  const solver::MatrixProduct product = [&](const Eigen::VectorXd& x) -> Eigen::VectorXd { return k * x; };
  const Eigen::VectorXd d = k.diagonal();
  const std::vector<double> diagonal(d.data(), d.data() + n);

  // The model as a whole leaves nothing free.
  EXPECT_EQ(solver::freeRigidMotions(rigidMotionsOfMesh(mesh.get(), n), product,
                                     solver::stiffnessScaleWithoutPenalties(diagonal))
                .shapes.cols(),
            0);
  const std::vector<solver::BodyFreeMotions> found =
      solver::freeRigidMotionsOfBodies(mesh.get(), n, bodies, product, diagonal);
  ASSERT_EQ(found.size(), 1u);
  const solver::BodyFreeMotions& body = found.front();
  EXPECT_FALSE(body.whole);
  EXPECT_EQ(body.body, "the body of node 11");  // no element: its lowest node
  EXPECT_EQ(body.motions,
            "rotation about x through (10, 5.5, 0.25), rotation about y through (11, 5, 0.25) and rotation about z "
            "through (11, 5.5, 0)");
  ASSERT_EQ(body.rows.size(), static_cast<size_t>(m));
  EXPECT_EQ(body.rows.front(), m);
  ASSERT_EQ(body.free.shapes.cols(), 3);
  // Each shape is a motion of the second truss that costs no strain energy.
  for (Eigen::Index j = 0; j < 3; ++j) {
    Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
    for (size_t r = 0; r < body.rows.size(); ++r) x[body.rows[r]] = body.free.shapes(static_cast<Eigen::Index>(r), j);
    EXPECT_NEAR(x.norm(), 1.0, 1e-12);
    EXPECT_LT(x.dot(k * x), 1e-12 * 2.1e7);
  }
}
