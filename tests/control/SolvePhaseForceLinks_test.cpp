// Phase 4 of a structural run runs the tooth and nodal force links on the
// controller's mesh; FORCE_MAPPING_ONLY ends the phase after them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FreshConditions.h"
#include "TestSupport.h"
#include "control/MainController.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "post/MotorNvhTestSupport.h"

namespace {

// Both tests name their files relatively: the scratch directory is the working directory, so the
// inputs written here are the ones the run opens, and its results and log land beside them.
class SolvePhaseForceLinks : public testsupport::FreshConditions {
 protected:
  testsupport::ScratchDir scratch;
};

TEST_F(SolvePhaseForceLinks, ForceMappingOnlyWritesTheForceFilesAndSolvesNothing) {
  // One force record on node 1, with components 2, 3 and 0; the 3 is the value followed through to
  // the reduced vector below.
  testsupport::writeFile("forces.orm", nvhtest::ormelForceFile({{1, 1, 0.0, 1, {{1, 2.0, 3.0, 0.0}}}}));
  testsupport::writeFile("teeth.csv", "50,1,1,0,0,0\n");
  conditions.ANALYSIS_TYPE = 2;
  auto& nvh = conditions.motor_nvh_input;
  nvh.motor_nvh_nodal_force.ENABLED = 1;
  nvh.motor_nvh_nodal_force.FORCE_FILE = "forces.orm";
  nvh.motor_nvh_nodal_force.FORCE_MAPPING_ONLY = 1;
  nvh.tooth_force_mapping.ENABLED = 1;
  nvh.tooth_force_mapping.FORCE_FILE = "teeth.csv";
  nvh.tooth_force_mapping.TEETH = {{1, 1, 0, 0.0}};
  {
    controller::MainController controller;
    // One node and no elements: the nodal force has a node to land on, while the tooth has no
    // surface to map to, which must not end the run.
    controller.mesh = meshbuilders::buildMesh({{1, 1.0, 0.0, 0.0}}, {});
    // The node's two directions take unknowns 1 and 2, so its force becomes two rows of the
    // reduced vector.
    nvhtest::numberNode(nvhtest::node(*controller.mesh, 1), 1, 2);
    controller.unknownsNumbered = true;  // as this run's system build leaves them
    controller.solveEquations();
  }
  const auto reduced = nvhtest::csvRows("motor_nvh_nodal_force_reduced_vectors.csv");
  ASSERT_EQ(reduced.size(), 2u);
  // The second row is unknown 2 and carries the second force component, 3.0.
  EXPECT_DOUBLE_EQ(nvhtest::num(reduced[1][5]), 3.0);
  EXPECT_TRUE(testsupport::fileExists("tooth_force_mapping_summary.csv"));
  // No surface element carries material 1: a summary row with no nodes.
  EXPECT_EQ(nvhtest::csvRows("tooth_force_mapping_summary.csv").at(0)[5], "0");
  EXPECT_FALSE(testsupport::fileExists("solution"));
  EXPECT_EQ(testsupport::readFile("check").find("not available"), std::string::npos);
}

TEST_F(SolvePhaseForceLinks, AForceLinkThatMapsNothingEndsTheRunWithItsReason) {
  // The record names node 77 and the mesh below holds only node 1, so the file reads well but
  // nothing matches.
  testsupport::writeFile("forces.orm", nvhtest::ormelForceFile({{1, 1, 0.0, 1, {{77, 2.0, 3.0, 0.0}}}}));
  struct Case {
    const char* forceFile;
    // Kept with its line end, as the log holds it; the exception text has none, so the comparison
    // adds one.
    std::string reason;
    // Warnings go to standard error at once; the reason travels with the failure.
    std::string warned;
  };
  const Case cases[] = {
      {"absent.orm", "MOTOR_NVH_NODAL_FORCE: the force file \"absent.orm\" (FORCE_FILE) cannot be opened: No such "
                     "file or directory (looked for " +
                         (std::filesystem::current_path() / "absent.orm").string() + ")\n",
       ""},
      {"forces.orm", "MOTOR_NVH_NODAL_FORCE: no force record of forces.orm matched a mesh node.\n",
       "WARNING: MOTOR_NVH_NODAL_FORCE: forces.orm: force records naming a node the mesh does not hold: 1 (the first: "
       "node 77, line 4); their force is left out of the mapped force\n"},
  };
  conditions.ANALYSIS_TYPE = 2;
  auto& nodal = conditions.motor_nvh_input.motor_nvh_nodal_force;
  nodal.ENABLED = 1;
  nodal.FORCE_MAPPING_ONLY = 1;
  for (const Case& c : cases) {
    nodal.FORCE_FILE = c.forceFile;
    controller::MainController controller;
    controller.mesh = meshbuilders::buildMesh({{1, 1.0, 0.0, 0.0}}, {});
    // The node gets no unknown numbers here, since neither case has a force to place on it.
    controller.unknownsNumbered = true;
    // Each capture has to be closed before the next case opens one, so the refusal is caught
    // inside the loop.
    testing::internal::CaptureStderr();
    try {
      controller.solveEquations();
      // This failure is not fatal: the checks on standard error and the log still run.
      ADD_FAILURE() << "the run went on";
    } catch (const utility::RunRefusal& refusal) {
      // The reason travels with the failure; the entry point prints it once.
      EXPECT_EQ(refusal.code(), utility::Error::MATRIX_ERROR);
      EXPECT_EQ(std::string(refusal.what()) + "\n", c.reason);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warned);
    EXPECT_NE(testsupport::readFile("check").find(c.reason), std::string::npos);
  }
}

}  // namespace
