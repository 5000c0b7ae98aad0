// Directional penalties of cylindrical constraints: k d d^T over the node's
// unknown components only, the right-hand side k d target with given
// components moved across, and the per-list check-log line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "assembly/CylindricalConstraintPenalty.h"
#include "assembly/MatrixProfile.h"
#include "assembly/ScalarProblems.h"
#include "assembly/StructuralModel.h"
#include "assembly/SystemMatrices.h"
#include "core/io/Logs.h"

namespace {

using config::STRUCTURAL_CYLINDRICAL_CONSTRAINT;

// Each test calls build() itself and then works on the shared values and rhs. The penalty
// functions add to what these vectors hold, so a test that checks several cases on values zeroes
// it in between.
class CylindricalPenalty : public testsupport::FreshConditions {
 protected:
  // One hexahedron; node 1 has a given z displacement of 0.002.
  void build() {
    scalarproblems::resetRun(2, 0.0, {});
    conditions.volume_properties[0].youngsModulus = 1.0;
    conditions.volume_properties[0].poissonRatio = 0.3;
    config::STRUCTURAL_BOUNDARY_CONDITION fixed;
    fixed.NODE_ID = 1;
    fixed.FIX_UZ = 1;
    fixed.UZ = 0.002;
    // The given displacement has to be in the conditions before the unknowns are defined below,
    // since a given component must not become an unknown.
    conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back(fixed);
    mesh = meshbuilders::buildBox(meshbuilders::Box());
    mesh->defineMesh();
    system.defineUnknownStructural(mesh->elementSet.get());
    // The profile is sized by no_unknowns, so it can only be made once defineUnknownStructural has
    // run; values then gets one slot per stored entry and rhs one per unknown.
    profile = std::make_unique<matrix::MatrixProfile>(system.no_unknowns);
    profile->setGlobalMatrixProfileStructural(mesh->elementSet.get());
    values.assign(static_cast<std::size_t>(profile->entryCount()), 0.0);
    rhs.assign(static_cast<std::size_t>(system.no_unknowns), 0.0);
    nodes = matrix::nodeMapOf(mesh.get());
  }
  double entry(int nodeId, int a, int b) const {
    const fem::Node* node = nodes.at(nodeId);
    const int position = profile->locate(matrix::displacementEquation(node, a), matrix::displacementEquation(node, b));
    // A pair without a stored position reads as zero, so a zero from here does not tell a missing
    // entry from a stored one. sum() covers the stored entries as a whole.
    return position < 0 ? 0.0 : values[static_cast<std::size_t>(position)];
  }
  double sum() const {
    double s = 0.0;
    // Absolute values keep stray terms of opposite sign from cancelling out.
    for (double v : values) s += std::fabs(v);
    return s;
  }

  testsupport::ScratchDir scratch;
  std::unique_ptr<fem::Mesh> mesh;
  matrix::SystemMatrices system;
  std::unique_ptr<matrix::MatrixProfile> profile;
  std::vector<double> values, rhs;
  std::map<int, fem::Node*> nodes;
};

TEST_F(CylindricalPenalty, MatrixTermsCoverOnlyTheUnknownComponents) {
  build();
  const double x[3] = {1.0, 0.0, 0.0};
  matrix::addDirectionalPenaltyToMatrix(nodes.at(2), x, 5.0, *profile, values);
  EXPECT_EQ(entry(2, 0, 0), 5.0);
  EXPECT_EQ(sum(), 5.0);  // only the (x, x) diagonal

  values.assign(values.size(), 0.0);
  const double s = std::sqrt(1.0 / 3.0);
  const double d[3] = {s, s, s};
  matrix::addDirectionalPenaltyToMatrix(nodes.at(1), d, 3.0, *profile, values);  // z given at node 1
  EXPECT_NEAR(entry(1, 0, 0), 1.0, 1e-15);
  EXPECT_NEAR(entry(1, 1, 0), 1.0, 1e-15);
  EXPECT_NEAR(entry(1, 1, 1), 1.0, 1e-15);
  // Each term is 3 * (1/3) = 1, and the three are (x, x), (y, x) and (y, y). The off-diagonal pair
  // is stored once; a mirrored copy or a z term would raise the sum above 3.
  EXPECT_NEAR(sum(), 3.0, 1e-15);

  values.assign(values.size(), 0.0);
  // Zero stiffness and a null node must both leave the matrix untouched.
  matrix::addDirectionalPenaltyToMatrix(nodes.at(2), d, 0.0, *profile, values);
  matrix::addDirectionalPenaltyToMatrix(nullptr, d, 1.0, *profile, values);
  EXPECT_EQ(sum(), 0.0);
}

TEST_F(CylindricalPenalty, RightHandSideMovesGivenComponentsAcross) {
  build();
  const double s = std::sqrt(0.5);
  const double d[3] = {s, 0.0, s};
  // Target 0 on node 2 (no given component): nothing.
  matrix::addDirectionalPenaltyToRhs(nodes.at(2), d, 0.0, 4.0, rhs);
  for (double v : rhs) EXPECT_EQ(v, 0.0);
  // Node 1: x gets k d_x target - k d_z d_x g_z; z is given and gets nothing.
  matrix::addDirectionalPenaltyToRhs(nodes.at(1), d, 0.01, 4.0, rhs);
  const int ex = matrix::displacementEquation(nodes.at(1), 0);
  // Equation numbers start at 1, hence ex - 1. With s = 0.7071 the value is 0.028284 - 0.004 =
  // 0.024284.
  EXPECT_NEAR(rhs[static_cast<std::size_t>(ex - 1)], 4.0 * s * 0.01 - 4.0 * s * s * 0.002, 1e-15);
  double total = 0.0;
  for (double v : rhs) total += std::fabs(v);
  // The x entry is the whole vector: d_y is 0, so y gets nothing either.
  EXPECT_NEAR(total, std::fabs(rhs[static_cast<std::size_t>(ex - 1)]), 1e-18);
}

TEST_F(CylindricalPenalty, ListsCountTermsPerFixedDirectionOfFoundNodes) {
  build();
  utility::Checker log;
  config::STRUCTURAL_CYLINDRICAL_CONSTRAINT a;
  a.node_id = 2;
  a.fix_radial = a.fix_tangential = a.fix_uz = 1;
  a.er = {1.0, 0.0, 0.0};
  a.et = {0.0, 1.0, 0.0};
  a.penalty_stiffness = 0.0;  // counted, adds nothing
  config::STRUCTURAL_CYLINDRICAL_CONSTRAINT missing = a;
  // An unknown node still counts as a constraint but gives no terms, so the LIST line reads
  // constraints=2 with only the 3 fixed directions of node 2.
  missing.node_id = 999;
  missing.penalty_stiffness = 1.0;
  matrix::addCylindricalConstraintPenaltyToMatrix(nodes, {a, missing}, "LIST", *profile, values);
  matrix::addCylindricalConstraintPenaltyToMatrix(nodes, {}, "EMPTY", *profile, values);
  // With no nodes to find, the line is still written, with terms=0; only an empty constraint list
  // writes none.
  matrix::addCylindricalConstraintPenaltyToRhs({}, {a}, "NO_NODES", rhs);
  EXPECT_EQ(sum(), 0.0);
  const std::string check = testsupport::readFile("check");
  EXPECT_THAT(check, testing::HasSubstr("LIST: constraints=2, terms=3\n"));
  EXPECT_THAT(check, testing::HasSubstr("NO_NODES: constraints=1, terms=0\n"));
  EXPECT_THAT(check, testing::Not(testing::HasSubstr("EMPTY")));
}

}  // namespace
