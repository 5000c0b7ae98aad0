// Phase 5 on solved scalar models: which files and check-log lines each
// branch leaves, and what it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "assembly/ScalarProblems.h"
#include "control/MainController.h"
#include "control/PostprocessSteps.h"
#include "control/RunFingerprint.h"
#include "core/io/RunFailure.h"
#include "core/io/WrittenFile.h"

using fem::PotentialSource;
using namespace scalarproblems;
using testsupport::fileExists;
using testsupport::readFile;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class PostprocessPhase : public testing::Test {
 protected:
  void TearDown() override {
    controller.reset();
    config::resetConditions();
  }

  // A solved slab: fixed ends, volume heat (thermal) or a plate pair
  // (electrostatic).
  void solvedSlab(int analysisType, io::file_type format) {
    resetRun(analysisType, 2.0, {11, 12});
    conditions.POST_DATA_FILE = format;
    setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 0.0},
                {PotentialSource::POTENTIAL_GIVEN_SURFACE, 12, 10.0},
                {PotentialSource::VOLUME_SOURCE, 1, analysisType == 1 ? 100.0 : 0.0}});
    meshbuilders::Box box;
    box.nx = 4;
    mesh = boxWithFaces(box, {{0, 0.0, 11}, {0, 1.0, 12}});
    const matrix::SystemMatrices system = buildSystem(mesh.get());
    unknowns = system.no_unknowns;
    ASSERT_EQ(solveFiles().size(), static_cast<size_t>(unknowns));
    newController();
    vouchForSolution();
  }

  // The solution on disk is this model's, as a solve of this run leaves it.
  void vouchForSolution() {
    controller::ModelFingerprint fingerprint = controller->runFingerprint();
    controller::vouchFor(fingerprint, controller::solutionHandOverFiles());
    controller::writeFingerprint(controller::kSolutionFingerprintFile, fingerprint);
  }

  // A controller of this run, whose build above numbered the unknowns.
  void newController() {
    controller = std::make_unique<controller::MainController>();
    controller->unknownsNumbered = true;
  }

  // The check log after the phase; a failure the phase ends the run with
  // is kept in `failure`.
  std::string runPhase() {
    failure.clear();
    try {
      controller->postprocess();
    } catch (const std::runtime_error& error) {  // a RunFailure or a RunRefusal
      failure = error.what();
    }
    return readFile("check");
  }

  testsupport::ScratchDir scratch;
  std::unique_ptr<fem::Mesh> mesh;
  std::unique_ptr<controller::MainController> controller;
  int unknowns = 0;
  std::string failure;
};

TEST_F(PostprocessPhase, ThermalRunWritesFieldReportsAndBalance) {
  solvedSlab(1, io::ORMEL);
  const std::string check = runPhase();
  for (const char* line :
       {"Post data written: thermal_result.vtk\n",
        "Thermal boundary heat flux written: boundary_heat_flux.csv (",
        "Thermal FEM volume heat file written: thermal_fem_volume_heat.csv\n",
        "Thermal FEM boundary/global heat balance files written: thermal_fem_boundary_heat.csv, "
        "thermal_global_heat_balance.csv\n",
        "Post data written: thermal.orm\n"})
    EXPECT_TRUE(contains(check, line)) << line;
  for (const char* name : {"output_thermal_file", "thermal_result.vtk", "boundary_heat_flux.csv",
                           "boundary_heat_flux_by_group.csv", "thermal_fem_volume_heat.csv",
                           "thermal_fem_boundary_heat.csv", "thermal_global_heat_balance.csv", "thermal.orm"})
    EXPECT_TRUE(fileExists(name)) << name;
  EXPECT_FALSE(fileExists("thermal.neu"));
  EXPECT_FALSE(fileExists("thermal_bdf_import_summary.csv"));
  EXPECT_TRUE(contains(readFile("output"), "       ID No.      Temperature        Heat Source       \n"));
}

TEST_F(PostprocessPhase, ElectrostaticRunWithFemapFormat) {
  solvedSlab(0, io::FEMAP);
  const std::string check = runPhase();
  EXPECT_TRUE(contains(check, "Post data written: electric_result.vtk\n"));
  EXPECT_TRUE(contains(check, "Post data written: electric.neu\n"));
  EXPECT_TRUE(fileExists("output_electric_file"));
  EXPECT_TRUE(fileExists("electric.neu"));
  EXPECT_FALSE(fileExists("electric.orm"));
  EXPECT_FALSE(fileExists("thermal_global_heat_balance.csv"));
}

// A result file that cannot be written is logged as such, not as written,
// and the run ends naming it.
TEST_F(PostprocessPhase, FailedWriteIsLoggedAsFailure) {
  controller::MainController logs;
  io::takeWriteFailure();  // a reason an earlier test left behind is not this write's
  EXPECT_THROW(controller::logPostDataWritten(false, "thermal.orm"), utility::RunFailure);
  EXPECT_TRUE(contains(readFile("check"), "Post data write failed: thermal.orm\nFailed to write thermal.orm\n"));
}

// An earlier result that cannot be removed ends the phase before anything
// is written: it would pass for this run's.
TEST_F(PostprocessPhase, AnEarlierResultThatCannotBeRemovedEndsThePhase) {
  solvedSlab(1, io::ORMEL);
  ASSERT_EQ(mkdir("thermal_result.vtk", 0755), 0);
  testsupport::writeFile("thermal_result.vtk/inside", "x");
  const std::string check = runPhase();
  EXPECT_EQ(failure, "Cannot remove the earlier file thermal_result.vtk: Is a directory");
  EXPECT_FALSE(contains(check, "Post data written:"));
  EXPECT_FALSE(fileExists("output_thermal_file"));
}

// A solution of another numbering is refused before anything is written.
TEST_F(PostprocessPhase, SolutionOfAnotherNumberingIsRefused) {
  solvedSlab(1, io::ORMEL);
  for (std::int32_t count : {unknowns - 1, unknowns + 4}) {
    controller.reset();  // closes the logs; the next controller starts them afresh
    newController();
    FILE* f = std::fopen("solution", "wb");
    std::fwrite(&count, sizeof count, 1, f);
    const std::vector<double> values(static_cast<size_t>(count), 1.0);
    std::fwrite(values.data(), sizeof(double), values.size(), f);
    std::fclose(f);
    // Vouched for, so that the count is what the phase refuses.
    vouchForSolution();
    const std::string check = runPhase();
    EXPECT_TRUE(contains(check, "postprocess skipped: the solution holds " + std::to_string(count) +
                                    " values but this run numbers " + std::to_string(unknowns) +
                                    " unknowns.\n"))
        << check;
    EXPECT_EQ(failure, "postprocess skipped: the solution holds " + std::to_string(count) +
                           " values but this run numbers " + std::to_string(unknowns) + " unknowns.");
    EXPECT_FALSE(fileExists("thermal_result.vtk"));
    EXPECT_FALSE(fileExists("thermal.orm"));
  }
}

// A solution no fingerprint vouches for is refused before anything is
// written.
TEST_F(PostprocessPhase, SolutionWithoutFingerprintIsRefused) {
  solvedSlab(1, io::ORMEL);
  std::remove(controller::kSolutionFingerprintFile);
  runPhase();
  EXPECT_EQ(failure,
            "POST_PROCESSING: solution cannot be used (turn on SOLVE_EQUATION to solve this model): no "
            "solution_fingerprint says which model it was made for");
  EXPECT_FALSE(fileExists("thermal_result.vtk"));
}

TEST_F(PostprocessPhase, MissingSolutionAndMissingMesh) {
  solvedSlab(1, io::ORMEL);
  std::remove("solution");
  std::remove("solution.mm");
  EXPECT_TRUE(contains(runPhase(), "postprocess skipped: failed to read solutions file."));
  EXPECT_EQ(failure,
            "postprocess skipped: failed to read solutions file. solution: No such file or directory; "
            "solution.mm: No such file or directory");
  EXPECT_FALSE(fileExists("thermal.orm"));
  conditions.mesh = nullptr;
  EXPECT_TRUE(contains(runPhase(), "postprocess skipped: mesh is not ready.\n"));
}

}  // namespace

// A network block that cannot evaluate must not leave an earlier run's
// network reports behind looking current.
TEST_F(PostprocessPhase, ThermalRunRemovesEarlierNetworkReports) {
  solvedSlab(1, io::ORMEL);
  const char* reports[] = {"thermal_network_nodes.csv", "thermal_network_element_flows.csv",
                           "thermal_femh_ports.csv", "thermal_network_balance.csv"};
  for (const char* name : reports) testsupport::writeFile(name, "stale");
  conditions.thermal_network_input.enabled = 1;
  config::NetworkModel& model = conditions.thermal_network_input.network_model;
  config::NetworkElement port;
  port.type = config::FEMH;
  port.name = "P1";
  port.node1 = model.nodes.getOrCreateNodeId("n1");
  port.value = 10.0;
  port.surface = "nowhere";
  model.addElement(port);
  const std::string check = runPhase();
  EXPECT_TRUE(contains(check, "Thermal network postprocess skipped: FEMH port 'P1' references unknown surface "
                              "group 'nowhere'."))
      << check;
  for (const char* name : reports) EXPECT_FALSE(fileExists(name)) << name;
  // The network is evaluated before the boundary heat-flux files, which count
  // what its ports take, but its failure is logged where the network block
  // stands.
  EXPECT_LT(check.find("Thermal boundary heat flux written: boundary_heat_flux.csv"),
            check.find("Thermal FEM volume heat file written"));
  EXPECT_LT(check.find("Thermal FEM volume heat file written"), check.find("Thermal network postprocess skipped"));
}
