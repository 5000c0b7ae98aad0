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
  RigidMotionSpace::MassProduct product() const {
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
  EXPECT_TRUE(space.contains(mixed + 1e-7 * mixedNorm / bentNorm * bent));
  EXPECT_FALSE(space.contains(mixed + 1e-4 * mixedNorm / bentNorm * bent));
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
  EXPECT_FALSE(RigidMotionSpace(none, mass.product()).contains(Eigen::VectorXd::Ones(12)));
}
