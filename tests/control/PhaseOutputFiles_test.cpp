// The files of the phases a run switches on are removed before its first
// phase after the input; switched-off phases keep theirs, and so do the input
// and the mesh whatever their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FreshConditions.h"
#include "TestSupport.h"
#include "control/PhaseOutputFiles.h"
#include "core/Conditions.h"
#include "core/RunFailure.h"
#include "linalg/StructuralModalSolver.h"

namespace {

using controller::RunPhase;
using PhaseOutputFiles = testsupport::FreshConditions;

TEST_F(PhaseOutputFiles, OnlyTheSwitchedOnPhasesLoseTheirFiles) {
  testsupport::ScratchDir dir;
  controller::Conditions& record = conditions;
  record.PRE_PROCESSING = 0;
  record.MAKE_SYSTEM_MATRICES = 1;
  record.SOLVE_EQUATION = 2;  // only 1 switches a phase on
  record.POST_PROCESSING = 1;
  const char* const files[] = {"element_h_matrices", "system_matrices", "solution", "thermal_result.vtk",
                               "thermal_global_heat_balance.csv", "mesh.vtk"};
  for (const char* name : files) testsupport::writeFile(name, "old");
  controller::removeEarlierResults(record, {});
  for (const char* name : {"element_h_matrices", "solution", "mesh.vtk"})
    EXPECT_TRUE(testsupport::fileExists(name)) << name;
  for (const char* name : {"system_matrices", "thermal_result.vtk", "thermal_global_heat_balance.csv"})
    EXPECT_FALSE(testsupport::fileExists(name)) << name;
}

TEST_F(PhaseOutputFiles, TheInputAndTheMeshAreKept) {
  testsupport::ScratchDir dir;
  controller::Conditions& record = conditions;
  testsupport::writeFile("mesh.vtk", "a mesh given as input");
  testsupport::writeFile("boundary_faces.csv", "old");
  controller::removeEarlierResults(record, {"./mesh.vtk", nullptr});
  EXPECT_TRUE(testsupport::fileExists("mesh.vtk"));
  EXPECT_FALSE(testsupport::fileExists("boundary_faces.csv"));
}

TEST_F(PhaseOutputFiles, AFileThatCannotBeRemovedEndsTheRun) {
  testsupport::ScratchDir dir;
  controller::Conditions& record = conditions;
  ASSERT_EQ(system("mkdir -p solution.mm/x"), 0);
  EXPECT_THROW(controller::removeEarlierResults(record, {}), utility::RunFailure);
}

TEST_F(PhaseOutputFiles, EveryPhaseNamesItsFiles) {
  for (RunPhase phase : {RunPhase::PREPROCESS, RunPhase::SYSTEM_MATRICES, RunPhase::SOLVE, RunPhase::POSTPROCESS})
    EXPECT_FALSE(controller::phaseOutputFiles(phase).empty());
  const std::vector<const char*>& solve = controller::phaseOutputFiles(RunPhase::SOLVE);
  ASSERT_GE(solve.size(), 2u);
  EXPECT_STREQ(solve[0], "solution");
  EXPECT_STREQ(solve[1], "solution.mm");
  // A modal run that fails before its solve must not leave an earlier run's
  // modes looking current.
  for (const char* modal : solver::StructuralModalSolver::kOutputFiles)
    EXPECT_NE(std::find_if(solve.begin(), solve.end(), [modal](const char* f) { return std::string(f) == modal; }),
              solve.end())
        << modal;
}

}  // namespace
