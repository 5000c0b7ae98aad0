// The default example (ThermalExample/ring) through reading, preprocessing,
// the system build and the file-driven solve. With
// VELOSTRA_ASSEMBLY_EXPORT_DIR set the run happens there and leaves its
// files and "node_temperatures.csv" (id, x, y, z, T) for the scipy checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ScalarProblems.h"
#include "TestSupport.h"
#include "control/MainController.h"
#include "core/io/Error.h"
#include "formats/ORMELMeshReader.h"
#include "input/InputDocument.h"

namespace {

// Phase 2 as the run controller does it; its mesh-reader step is stood in
// for by the ORMEL reader while the controller has none.
void preprocess(controller::MainController& run) {
  try {
    run.preprocess();
    return;
  } catch (utility::Error::ERRORNUMBER) {
    if (run.mesh) throw;
  }
  io::File file(run.meshFileName, io::File::TEXT_FILE);
  io::ORMELMeshReader reader(&file);
  run.mesh = reader.loadMesh();
  ASSERT_TRUE(run.mesh);
  run.mesh->defineMesh();
  controller::preprocess_steps::calculateElementMatrices(run.mesh.get());
  controller::preprocess_steps::applyThermalVolumeHeatSources(run.mesh.get());
}

void runRing() {
  for (const char* name : {"input_sample_3D_ring.json", "ring.orm"})
    testsupport::writeFile(name, testsupport::readFile(testsupport::sourcePath(std::string("ThermalExample/ring/") + name)));
  config::resetConditions();
  clearInputJson();
  controller::MainController run;
  run.inputFileName = "input_sample_3D_ring.json";
  run.readInputData();
  preprocess(run);
  run.makeSystemMatrices();
  LinearSolveSettings settings;
  settings.iccgConv = conditions.ICCG_CONV;
  settings.maxIterations = conditions.MAX_ITERATIONS;
  SolveLinearMatrixEquation(0, settings);
  std::vector<double> solution;
  ASSERT_EQ(matrixfiles::readVectorBinary("solution", solution), matrixfiles::ReadResult::OK);

  // Values printed by ThermalExample/ring/reference_solution.py for the same
  // discrete problem.
  const fem::Mesh& mesh = *run.mesh;
  std::FILE* csv = std::fopen("node_temperatures.csv", "w");
  ASSERT_NE(csv, nullptr);
  std::fprintf(csv, "id,x,y,z,T\n");
  double outerSum = 0.0, maximum = -1e300;
  int outer = 0;
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh.nodeSet->nodes[i];
    const double t = scalarproblems::nodeValue(node, solution);
    std::fprintf(csv, "%d,%.15e,%.15e,%.15e,%.15e\n", node.id, node.x, node.y, node.z, t);
    const double r = std::hypot(node.x, node.y);
    if (std::fabs(r - 0.05) < 1e-9) {
      EXPECT_DOUBLE_EQ(t, 40.0) << node.id;
    }
    if (std::fabs(r - 0.08) < 1e-9) {
      outerSum += t;
      ++outer;
    }
    maximum = std::max(maximum, t);
  }
  std::fclose(csv);
  ASSERT_GT(outer, 0);
  EXPECT_NEAR(outerSum / outer, 4.251502782e+01, 1e-6);
  EXPECT_NEAR(maximum, 4.264630082e+01, 1e-6);
  EXPECT_NEAR(conditions.thermal_network_input.fem_unknown_count, 1680 - 240, 0);
}

}  // namespace

TEST(RingExample, SolvesToTheReferenceTemperatures) {
  const char* dir = std::getenv("VELOSTRA_ASSEMBLY_EXPORT_DIR");
  std::unique_ptr<testsupport::ScratchDir> scratch;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  if (dir != nullptr) {
    ASSERT_EQ(chdir(dir), 0) << dir;
  } else {
    scratch = std::make_unique<testsupport::ScratchDir>();
  }
  runRing();
  config::resetConditions();
  if (dir != nullptr) {
    ASSERT_EQ(chdir(previous), 0);
  }
}
