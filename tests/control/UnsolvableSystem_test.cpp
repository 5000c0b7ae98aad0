// A system whose diagonal is zero, negative or not finite in some row cannot
// be solved: the solve ends the run naming the row's node and component (a
// network node for a row of the coupled thermal system) instead of setting
// the row to 1 and writing the load as its displacement. The rows are
// damaged in the system file between the build and the solve, as checks
// before the solve keep every input document from getting there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../assembly/ScalarProblems.h"
#include "TestSupport.h"
#include "control/SolveSteps.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "linalg/MatrixFiles.h"

using fem::PotentialSource;
using namespace scalarproblems;

namespace {

// Builds a system, damages its file and solves it, all in a scratch directory. The conditions are
// global, so TearDown resets them even when a test stops early at a failed assertion.
class UnsolvableSystem : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
  utility::Checker log;

  // Sets the diagonal of the 1-based equations in the system file.
  static void setDiagonals(const std::vector<std::pair<int, double>>& values) {
    // Reads the file, replaces the chosen diagonals and writes it back, so damage from an earlier
    // call stays in place. Equations count from 1 and diagIndex from 0, hence the - 1. A failed
    // ASSERT leaves only this helper, not the calling test.
    SparseSymmetricMatrix matrix;
    ASSERT_TRUE(matrix.readMatrixBinaryData("system_matrices"));
    for (const auto& [equation, value] : values) matrix.lower[matrix.diagIndex[equation - 1]] = value;
    ASSERT_TRUE(matrixfiles::writeMatrixBinary(matrix, "system_matrices"));
  }

  // The solve's refusal ("" when it solved), with no solution left behind.
  static std::string solveRefusal(fem::Mesh* mesh) {
    // The checks are EXPECTs because ASSERT cannot be used in a function that returns a value.
    std::string reason;
    try {
      controller::solve_steps::runLinearSolve(mesh, 0);
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.code(), utility::Error::MATRIX_ERROR);
      reason = refusal.what();
      EXPECT_NE(testsupport::readFile("check").find(reason + "\n"), std::string::npos);
      // A successful solve may have come before in the same directory, so this also demands that
      // its solution is gone after the refusal.
      EXPECT_FALSE(testsupport::fileExists("solution"));
      EXPECT_FALSE(testsupport::fileExists("solution.mm"));
    }
    return reason;
  }

  // Returns 0 when the node, its potential or the unknown is absent. Equations count from 1, so 0
  // can stand for none, and callers check for a value above 0 before they use it as a row.
  static int equationOf(const fem::Mesh& mesh, int nodeId, fem::Variable::VARIABLE_TYPE type) {
    const int at = mesh.nodeSet->indexOf(nodeId);
    const fem::Variable* v = at >= 0 && mesh.nodeSet->nodes[at].potential
                                 ? mesh.nodeSet->nodes[at].potential->findVariable(type)
                                 : nullptr;
    return v != nullptr ? v->number() : 0;
  }
};

// Goes with a diagonal of exactly 0; a negative diagonal gets a different explanation, as the
// second structural case shows.
const char kNothingHolds[] = ": no stiffness, conductance or coupling of the model holds that unknown";

TEST_F(UnsolvableSystem, StructuralRowsNameTheirNodeAndComponent) {
  meshbuilders::Box box;
  box.nx = 2;
  // The expected text is a function because the equation numbers are known only after the system
  // has been built. When several rows are damaged, one is named and the message adds how many
  // there are: with -5 and NAN in two rows it names the row with -5 and counts 2.
  const struct {
    const char* name;
    std::vector<std::tuple<int, fem::Variable::VARIABLE_TYPE, double>> damage;  // node, unknown, diagonal
    std::function<std::string(const std::vector<int>&)> reason;                // from the equations damaged
  } cases[] = {
      {"zero",
       {{box.nodeId(2, 0, 0), fem::Variable::DISPLACEMENT_Y_UNKNOWN, 0.0}},
       [&](const std::vector<int>& e) {
         return "equation " + std::to_string(e[0]) + " (node " + std::to_string(box.nodeId(2, 0, 0)) +
                ", displacement y) has the diagonal 0" + kNothingHolds;
       }},
      {"negative and not finite",
       {{box.nodeId(1, 1, 1), fem::Variable::DISPLACEMENT_X_UNKNOWN, -5.0},
        {box.nodeId(2, 1, 1), fem::Variable::DISPLACEMENT_Z_UNKNOWN, NAN}},
       [&](const std::vector<int>& e) {
         return "equation " + std::to_string(e[0]) + " (node " + std::to_string(box.nodeId(1, 1, 1)) +
                ", displacement x) has the diagonal -5: a solvable system needs every diagonal finite and above 0 "
                "(2 equations have such a diagonal)";
       }},
  };
  for (const auto& c : cases) {
    resetRun(2, 0.0, {});
    conditions.volume_properties[0].youngsModulus = 2e11;
    conditions.volume_properties[0].poissonRatio = 0.3;
    setSources({});
    auto mesh = boxWithFaces(box, {});
    // Holds all three displacements on the face at x index 0, which rules out rigid body motion
    // and makes the undamaged system solvable. The loops include ny and nz because a row of n
    // cells has n + 1 nodes.
    for (int j = 0; j <= box.ny; ++j)
      for (int k = 0; k <= box.nz; ++k) {
        config::STRUCTURAL_BOUNDARY_CONDITION fixed;
        fixed.NODE_ID = box.nodeId(0, j, k);
        fixed.FIX_UX = fixed.FIX_UY = fixed.FIX_UZ = 1;
        conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back(fixed);
      }
    conditions.structural_input.STRUCTURAL_NODAL_LOADS.push_back({box.nodeId(2, 0, 0), 0.0, 1e3, 0.0});
    buildSystem(mesh.get());
    // Solving the undamaged system first shows that the refusal below comes from the changed
    // diagonals alone.
    ASSERT_EQ(solveRefusal(mesh.get()), "") << c.name;  // the built system solves
    std::vector<int> equations;
    std::vector<std::pair<int, double>> values;
    for (const auto& [node, type, value] : c.damage) {
      equations.push_back(equationOf(*mesh, node, type));
      ASSERT_GT(equations.back(), 0) << c.name;
      values.push_back({equations.back(), value});
    }
    setDiagonals(values);
    EXPECT_EQ(solveRefusal(mesh.get()),
              "SolveLinearMatrixEquation: " + c.reason(equations) + "; no solution written")
        << c.name;
    config::resetConditions();
  }
}

// Surface 11 is held at 100 and surface 12 is coupled to the network node "film", which a
// resistance joins to "amb". The temperature of "amb" is given as 20, so "film" is the only free
// network node and adds one equation after those of the mesh.
TEST_F(UnsolvableSystem, CoupledThermalRowsNameTheMeshNodeOrTheNetworkNode) {
  meshbuilders::Box box;
  box.nx = 3;
  resetRun(1, 2.0, {11, 12});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 100.0}});
  conditions.thermal_network_input.enabled = 1;
  config::NetworkModel& model = conditions.thermal_network_input.network_model;
  // Elements that use the same node name share one node, which is how R1 and P1 meet at "film". An
  // empty second name gives -1, meaning no second node.
  const auto add = [&model](config::NetworkElementType type, const char* name, const char* a, const char* b,
                            double value, const char* surface) {
    config::NetworkElement e;
    e.type = type;
    e.name = name;
    e.node1 = model.nodes.getOrCreateNodeId(a);
    e.node2 = *b != '\0' ? model.nodes.getOrCreateNodeId(b) : -1;
    e.value = value;
    e.surface = surface;
    model.addElement(e);
  };
  add(config::TEMP, "Tamb", "amb", "", 20.0, "");
  add(config::RTH, "R1", "film", "amb", 0.03, "");
  add(config::FEMH, "P1", "film", "", 25.0, "12");
  auto mesh = boxWithFaces(box, {{0, 0.0, 11}, {0, 1.0, 12}});
  const matrix::SystemMatrices system = buildSystem(mesh.get());
  const int network = system.no_unknowns + 1;  // the one free network node
  const int meshRow = equationOf(*mesh, box.nodeId(2, 1, 1), fem::Variable::SCALAR_UNKNOWN);
  ASSERT_GT(meshRow, 0);

  setDiagonals({{network, 0.0}});
  EXPECT_EQ(solveRefusal(mesh.get()), "SolveLinearMatrixEquation: equation " + std::to_string(network) +
                                          " (thermal network node 'film') has the diagonal 0" + kNothingHolds +
                                          "; no solution written");
  // The network row is still 0 in the file, hence the 2 equations in the message. The mesh row is
  // named although it was damaged later, since it comes earlier in the system.
  setDiagonals({{meshRow, 0.0}});
  EXPECT_EQ(solveRefusal(mesh.get()), "SolveLinearMatrixEquation: equation " + std::to_string(meshRow) + " (node " +
                                          std::to_string(box.nodeId(2, 1, 1)) + ", temperature) has the diagonal 0" +
                                          kNothingHolds + " (2 equations have such a diagonal); no solution written");
}

// With no mesh and freshly reset conditions there is nothing to trace a row back to, so the
// message has only the equation number.
TEST_F(UnsolvableSystem, WithoutThisRunsNumberingTheEquationAloneIsNamed) {
  config::resetConditions();
  SparseSymmetricMatrix matrix;
  // The lists are row starts, columns and values of the lower triangle: row 1 holds 2, row 2 holds
  // -1 and the diagonal 0. Equation 2 is therefore the one named.
  matrix.assign({0, 1, 3}, {0, 0, 1}, {2.0, -1.0, 0.0});
  ASSERT_TRUE(matrixfiles::writeMatrixBinary(matrix, "system_matrices"));
  const double rhs[2] = {1.0, 1.0};
  ASSERT_TRUE(matrixfiles::writeVectorBinary(rhs, 2, "load_vector"));
  EXPECT_EQ(solveRefusal(nullptr), std::string("SolveLinearMatrixEquation: equation 2 has the diagonal 0") +
                                       kNothingHolds + "; no solution written");
}

}  // namespace
