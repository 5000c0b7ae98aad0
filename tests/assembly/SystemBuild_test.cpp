// The system build as the solve phase sees it: which files it leaves, that
// given values and film faces beside them balance, and that the input's
// volume heat reaches the load vector.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "ScalarProblems.h"
#include "TestSupport.h"
#include "core/io/RunFailure.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "thermal_network/ThermalMatrixDiagnostics.h"

using fem::PotentialSource;
using meshbuilders::Box;
using meshbuilders::Cells;
using namespace scalarproblems;
using testsupport::fileExists;

namespace {

class SystemBuild : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

Box unitBox(Cells cells = Cells::Hexahedra) {
  Box box;
  box.nx = box.ny = box.nz = 2;
  box.cells = cells;
  return box;
}

std::vector<double> loadVector() {
  std::vector<double> b;
  EXPECT_EQ(matrixfiles::readVectorBinary("load_vector", b), matrixfiles::ReadResult::OK);
  return b;
}

TEST_F(SystemBuild, ElectrostaticRunWritesTheFourHandOverFiles) {
  resetRun(0, 1.0, {11});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 1.0}});
  auto mesh = boxWithFaces(unitBox(), {{0, 0.0, 11}});
  const matrix::SystemMatrices system = buildSystem(mesh.get());
  for (const char* name : {"system_matrices", "load_vector", "matrix.mm", "RHS.mm"}) EXPECT_TRUE(fileExists(name)) << name;
  EXPECT_FALSE(fileExists("mass_matrix"));
  EXPECT_FALSE(fileExists("thermal_matrix_diagnostics.csv"));
  // 27 grid nodes, 9 of them on the given face.
  EXPECT_EQ(system.no_unknowns, 18);
  EXPECT_EQ(system.no_givenPotentials, 1);
  EXPECT_EQ(conditions.thermal_network_input.fem_unknown_count, 18);
}

// Analyses whose assembly this build lacks get no system files at all.
// A structural build that cannot assemble ends the run instead of passing as
// a success without results; a thermal run's conduction records are never
// read back as stiffness.
TEST_F(SystemBuild, StructuralBuildWithoutItsElementStiffnessEndsTheRun) {
  for (bool conductionRecords : {false, true}) {
    resetRun(conductionRecords ? 1 : 2, 1.0, {});
    setSources({});
    for (const char* name : matrix::HAND_OVER_FILES) testsupport::writeFile(name, "stale");
    std::remove("element_h_matrices");
    auto mesh = boxWithFaces(unitBox(), {});
    mesh->defineMesh();
    if (conductionRecords) controller::preprocess_steps::calculateElementMatrices(mesh.get());
    conditions.ANALYSIS_TYPE = 2;
    matrix::SystemMatrices system;
    try {
      system.makingSystemMatrices(thermal_analysis::ThermalSystemStepsOfRun());
      FAIL() << "the structural build went on without its element stiffness";
    } catch (const utility::RunFailure& failure) {
      EXPECT_STREQ(failure.what(),
                   conductionRecords
                       ? "Failed to assemble matrix or RHS: the scratch file element_h_matrices record 1 holds 36 "
                         "values, not the 300 of its element (it was not written by this structural run)"
                       : "Failed to assemble matrix or RHS: the scratch file element_h_matrices could not be opened");
    }
    for (const char* name : matrix::HAND_OVER_FILES) EXPECT_FALSE(fileExists(name)) << name;
  }
}

// A failed build must not leave an earlier run's system for the solver,
// and it ends the run.
TEST_F(SystemBuild, FailedBuildRemovesEarlierHandOverFiles) {
  resetRun(1, 1.0, {});
  setSources({});
  for (const char* name : matrix::HAND_OVER_FILES) testsupport::writeFile(name, "stale");
  auto mesh = boxWithFaces(unitBox(), {});
  mesh->defineMesh();  // no element matrices: the scratch file is missing
  matrix::SystemMatrices system;
  try {
    system.makingSystemMatrices(thermal_analysis::ThermalSystemStepsOfRun());
    FAIL() << "the build went on without its scratch file";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(),
                 "Failed to assemble matrix or RHS: the scratch file element_h_matrices could not be opened");
  }
  for (const char* name : matrix::HAND_OVER_FILES) EXPECT_FALSE(fileExists(name)) << name;
}

// Everything held at T0, by fixed faces or by film faces to an ambient of
// T0, stays at T0 only if the film couplings to the fixed nodes reach the
// right-hand side.
TEST_F(SystemBuild, FilmFacesBesideFixedNodesBalance) {
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra}) {
    const double t0 = 70.0;
    resetRun(1, 3.0, {11, 12});
    setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, t0}, {PotentialSource::CONVECTION, 12, 40.0, t0}});
    auto mesh = boxWithFaces(unitBox(cells), {{0, 0.0, 11}, {1, 0.0, 12}, {2, 1.0, 12}});
    buildSystem(mesh.get());
    const std::vector<double> solution = solveFiles();
    ASSERT_FALSE(solution.empty());
    EXPECT_LT(maxNodeError(*mesh, solution, [&](const fem::Node&) { return t0; }), 1e-9);
  }
}

// The input's volume heat without any bulk-data import: with no given value
// and a film to an ambient of 0 the load vector holds exactly that heat.
TEST_F(SystemBuild, InputVolumeHeatReachesTheLoadVector) {
  resetRun(1, 3.0, {12});
  setSources({{PotentialSource::CONVECTION, 12, 10.0, 0.0}});
  config::THERMAL_VOLUME_HEAT_SOURCE coil;
  coil.name = "coil";
  coil.mode = "Coil_Copper_Loss";
  coil.modeled_length_ratio = 0.8;
  coil.coil_fill_factor = 0.5;
  coil.phases.push_back({"U", {1}, 10.0, 0.5});
  config::THERMAL_VOLUME_HEAT_SOURCE block;
  block.name = "block";
  block.mode = "total_heat";
  block.total_heat = 30.0;
  block.modeled_fraction = 0.5;
  block.target_property_ids = {1};
  conditions.thermal_volume_heat_sources_input.thermal_volume_heat_sources = {coil, block};
  ASSERT_EQ(conditions.bdf_import_input.enabled, 0);
  auto mesh = boxWithFaces(unitBox(Cells::Prisms), {{2, 1.0, 12}});
  buildSystem(mesh.get());

  const std::vector<double> b = loadVector();
  const double inLoadVector = std::accumulate(b.begin(), b.end(), 0.0);
  const std::string report = testsupport::readFile("thermal_volume_heat_sources.csv");
  const size_t at = report.find("total_json_volume_heat,");
  ASSERT_NE(at, std::string::npos);
  const double reported = std::stod(report.substr(at + std::string("total_json_volume_heat,").size()));
  EXPECT_NEAR(reported, 0.8 * 10.0 * 10.0 * 0.5 + 30.0 * 0.5, 1e-12);
  EXPECT_NEAR(inLoadVector, reported, 1e-12);
}

// Numbers of the given-value couplings: b_i = -sum_j K_ij T_j over the
// element matrix of the scratch file, for a single tetrahedron with one
// fixed node.
TEST_F(SystemBuild, GivenValueCouplingsMoveToTheRightHandSide) {
  resetRun(1, 2.0, {});
  setSources({{PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, {4}, {5.0}}});
  using V = fem::VolumeElementType;
  auto mesh = meshbuilders::buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}},
                                      {{&V::TETRA_N4E6, {1, 2, 3, 4}}});
  buildSystem(mesh.get());
  // Reference tetrahedron: K = k V G G^T with V = 1/6 and node 4's gradient
  // (0, 0, 1); nodes 1, 2, 3 couple to it by -k/6, 0, 0.
  const std::vector<double> b = loadVector();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NEAR(b[0], 2.0 / 6.0 * 5.0, 1e-14);
  EXPECT_NEAR(b[1], 0.0, 1e-14);
  EXPECT_NEAR(b[2], 0.0, 1e-14);
}

}  // namespace

// A thermal run small enough gets the fingerprint of its conduction matrix,
// the same bytes a dense copy of "system_matrices" gives; a larger one and
// an earlier run's file are gone.
TEST_F(SystemBuild, ThermalDiagnosticsUpTo5000Unknowns) {
  for (int cells : {16, 17}) {  // 17^3 = 4913 and 18^3 = 5832 unknowns
    resetRun(1, 3.0, {12});
    setSources({{PotentialSource::CONVECTION, 12, 10.0, 0.0}});
    testsupport::writeFile("thermal_matrix_diagnostics.csv", "stale");
    Box box;
    box.nx = box.ny = box.nz = cells;
    auto mesh = boxWithFaces(box, {{2, 1.0, 12}});
    const matrix::SystemMatrices system = buildSystem(mesh.get());
    if (system.no_unknowns > 5000) {
      EXPECT_EQ(system.no_unknowns, 5832);
      EXPECT_FALSE(fileExists("thermal_matrix_diagnostics.csv"));
      continue;
    }
    EXPECT_EQ(system.no_unknowns, 4913);
    SparseSymmetricMatrix m;
    ASSERT_TRUE(m.readMatrixBinaryData("system_matrices"));
    const std::size_t n = static_cast<std::size_t>(m.dim);
    std::vector<double> dense(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (int p = m.rowStart[i]; p < m.rowStart[i + 1]; ++p) {
        dense[i * n + m.col[p]] = m.lower[p];
        dense[m.col[p] * n + i] = m.lower[p];
      }
    thermal_network::writeThermalMatrixDiagnosticsCsv(
        "dense.csv", {thermal_network::computeDenseMatrixDiagnostics(dense, m.dim, "fem_dense_assembled")}, false);
    const std::string written = testsupport::readFile("thermal_matrix_diagnostics.csv");
    EXPECT_EQ(written, testsupport::readFile("dense.csv"));
    EXPECT_NE(written.find("\nfem_dense_assembled,4913,"), std::string::npos);
  }
}
