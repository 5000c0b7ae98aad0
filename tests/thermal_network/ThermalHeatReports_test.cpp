// The heat reports of a solved thermal model: boundary fluxes against the
// closed form of a slab, the volume heat per material, the accounting of
// film and flux boundaries beside fixed temperatures, and conservation in
// the global balance as the mesh is refined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <tuple>

#include "TestSupport.h"
#include "assembly/ScalarProblems.h"
#include "core/mesh/BoundaryFace.h"
#include "post/ElectroStaticPostProcessor.h"
#include "thermal_network/BoundaryFaceHeat.h"
#include "thermal_network/ThermalBoundaryHeatFlux.h"
#include "thermal_network/ThermalFEMBoundaryHeatReport.h"
#include "thermal_network/ThermalFEMVolumeHeat.h"
#include "thermal_network/ThermalGlobalHeatBalance.h"

using fem::PotentialSource;
using meshbuilders::Box;
using meshbuilders::Cells;
using namespace scalarproblems;

namespace {

constexpr double L = 0.2, W = 0.1, H = 0.05, K = 25.0, T1 = 40.0, T2 = 60.0;
constexpr int FIXED = 11, FAR = 12, FILM = 13, FLUX = 14;

Box slab(int nx, Cells cells = Cells::Hexahedra) {
  Box box;
  box.nx = nx;
  box.ny = nx / 2;
  box.nz = nx / 4 > 0 ? nx / 4 : 1;
  box.lx = L;
  box.ly = W;
  box.lz = H;
  box.cells = cells;
  return box;
}

std::vector<std::vector<std::string>> csvRows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

class ThermalHeatReports : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

const thermal_network::ThermalFEMBoundaryHeatRow* findRow(const thermal_network::ThermalFEMBoundaryHeatReport& report,
                                                          const std::string& type, int id) {
  for (const auto& row : report.rows)
    if (row.boundary_type == type && row.boundary_id == id) return &row;
  return nullptr;
}

// Between two fixed temperatures the field is linear: every face carries
// q = -k (T2 - T1) / L along x, in through one end and out through the other.
TEST_F(ThermalHeatReports, SlabFluxIsFourierFluxOfTheClosedForm) {
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra}) {
    resetRun(1, K, {FIXED, FAR});
    setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, FIXED, T1},
                {PotentialSource::POTENTIAL_GIVEN_SURFACE, FAR, T2}});
    auto mesh = boxWithFaces(slab(4, cells), {{0, 0.0, FIXED}, {0, L, FAR}});
    buildSystem(mesh.get());
    const std::vector<double> solution = solveFiles();
    const double q = -K * (T2 - T1) / L;

    ASSERT_TRUE(thermal_network::writeThermalBoundaryHeatFluxCsv("faces.csv", "groups.csv", mesh.get(), solution,
                                                                 conditions.potential_source_set.get()));
    const auto faces = csvRows("faces.csv");
    ASSERT_EQ(faces[0].size(), 12u);
    ASSERT_EQ(faces.size(), 1u + mesh->elementSet->surfaceElements.size());
    for (size_t i = 1; i < faces.size(); ++i) {
      ASSERT_EQ(faces[i].size(), 12u);
      EXPECT_NEAR(std::stod(faces[i][7]), q, 1e-6 * std::fabs(q));
      EXPECT_NEAR(std::stod(faces[i][8]), 0.0, 1e-6 * std::fabs(q));
      const double nx = std::stod(faces[i][4]);
      EXPECT_NEAR(std::stod(faces[i][10]), q * nx, 1e-6 * std::fabs(q));
    }
    const auto groups = csvRows("groups.csv");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_NEAR(std::stod(groups[1][2]), -q * W * H, 1e-6 * std::fabs(q * W * H));  // x = 0, normal -x
    EXPECT_NEAR(std::stod(groups[2][2]), q * W * H, 1e-6 * std::fabs(q * W * H));

    thermal_network::ThermalFEMBoundaryHeatReport report;
    ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(
        mesh.get(), solution, conditions.potential_source_set.get(), {{"hot_end", FAR}}, report));
    const auto* far = findRow(report, "dirichlet", FAR);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->boundary_name, "hot_end");
    EXPECT_NEAR(far->average_temperature, T2, 1e-9);
    EXPECT_NEAR(far->total_area, W * H, 1e-12);
    EXPECT_EQ(findRow(report, "dirichlet", FIXED)->boundary_name, "11");
    EXPECT_NEAR(report.dirichlet_outflow_heat, 0.0, 1e-6 * std::fabs(q * W * H));
  }
}

struct HeatedBlock {
  std::unique_ptr<fem::Mesh> mesh;
  std::vector<double> solution;
};

// Volume heat q leaves through a fixed-temperature end (x = 0), a film on
// the side y = 0, which shares its edge with the fixed end, and a uniform
// outward flux through the far end.
HeatedBlock heatedBlock(int nx) {
  const double q = 2.0e5, h = 400.0, ambient = 20.0, flux = -3000.0;
  resetRun(1, K, {FIXED, FILM, FLUX});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, FIXED, T1},
              {PotentialSource::CONVECTION, FILM, h, ambient},
              {PotentialSource::HEAT_FLUX, FLUX, flux},
              {PotentialSource::VOLUME_SOURCE, 1, q}});
  HeatedBlock block;
  block.mesh = boxWithFaces(slab(nx), {{0, 0.0, FIXED}, {1, 0.0, FILM}, {0, L, FLUX}});
  buildSystem(block.mesh.get());
  block.solution = solveFiles();
  return block;
}

TEST_F(ThermalHeatReports, FilmBesideFixedTemperatureIsCountedOnceAndHeatIsConserved) {
  for (int nx : {4, 8}) {
    HeatedBlock block = heatedBlock(nx);
    const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
    thermal_network::ThermalFEMVolumeHeatReport volume;
    std::string error;
    ASSERT_TRUE(thermal_network::computeThermalFEMVolumeHeat(block.mesh.get(), sources, volume, error));
    EXPECT_NEAR(volume.total_qvol_heat, 2.0e5 * L * W * H, 1e-6);
    // The fixed end's nodes take their shares too: all of it enters the model.
    EXPECT_NEAR(volume.total_rhs_heat, volume.total_qvol_heat, 1e-9);
    thermal_network::ThermalFEMBoundaryHeatReport boundary;
    ASSERT_TRUE(
        thermal_network::computeThermalFEMBoundaryHeatReport(block.mesh.get(), block.solution, sources, {}, boundary));

    // The film group touches fixed nodes along the shared edge, yet its heat
    // is counted by its film row alone, and its own row carries its film heat.
    const auto* film = findRow(boundary, "robin", FILM);
    ASSERT_NE(film, nullptr);
    EXPECT_GT(film->fixed_node_count, 0);
    EXPECT_EQ(findRow(boundary, "dirichlet", FILM), nullptr);
    const auto* filmConductive = findRow(boundary, "conductive_boundary_external", FILM);
    ASSERT_NE(filmConductive, nullptr);
    EXPECT_FALSE(filmConductive->include_in_fem_balance);
    EXPECT_NEAR(filmConductive->total_heat, film->total_heat, 1e-12 * std::fabs(film->total_heat));
    EXPECT_EQ(findRow(boundary, "dirichlet", FLUX), nullptr);
    EXPECT_NEAR(boundary.specified_flux_outflow_heat, 3000.0 * W * H, 1e-9);
    EXPECT_DOUBLE_EQ(boundary.dirichlet_outflow_heat, findRow(boundary, "dirichlet", FIXED)->total_heat);

    // The fixed end takes exactly what the film and the flux leave.
    const double out =
        boundary.dirichlet_outflow_heat + boundary.robin_outflow_heat + boundary.specified_flux_outflow_heat;
    const double relative = std::fabs(volume.total_rhs_heat - out) / volume.total_rhs_heat;
    EXPECT_LT(relative, 1e-8) << nx;

    ASSERT_TRUE(thermal_network::writeThermalGlobalHeatBalanceCsv("balance.csv", volume, boundary, {}));
    const auto rows = csvRows("balance.csv");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 18u);
    ASSERT_EQ(rows[1].size(), 18u);
    EXPECT_EQ(rows[1][0], "positive_fem_rhs_heat_positive_outflow_from_fem");
    // Scaled by the heat passing through: the volume heat plus the positive
    // parts of every path, at least the net outflow.
    EXPECT_GE(boundary.positive_condition_outflow_heat, out * (1.0 - 1e-12));
    const double scale = volume.total_rhs_heat + boundary.positive_condition_outflow_heat;
    EXPECT_NEAR(std::stod(rows[1][16]), (volume.total_rhs_heat - out) / scale, 1e-12);
    EXPECT_LT(std::fabs(std::stod(rows[1][16])), 1e-9);
    EXPECT_EQ(std::stod(rows[1][16]), std::stod(rows[1][12]));  // no network: global = fem
  }
}

// Fixed temperatures given node by node (no given surface): a group is
// "dirichlet" when one of its faces has only fixed nodes; a fixed node on no
// such face gives its heat to the faces it lies on, and one on no boundary
// face at all to group 0, so the balance still closes.
// The flux file and the boundary report given the faces' heat computed once
// for both write and report what each computes on its own.
TEST_F(ThermalHeatReports, FaceHeatComputedOnceServesTheFluxFileAndTheReport) {
  HeatedBlock block = heatedBlock(4);
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  const auto once =
      thermal_network::boundary_result_detail::computeMeshBoundaryFaceHeat(block.mesh.get(), block.solution, sources);
  ASSERT_EQ(once.fixedHeat.size(), fem::boundaryFacesOf(block.mesh.get())->size());
  ASSERT_TRUE(thermal_network::writeThermalBoundaryHeatFluxCsv("own.csv", "own_groups.csv", block.mesh.get(),
                                                               block.solution, sources));
  ASSERT_TRUE(thermal_network::writeThermalBoundaryHeatFluxCsv("given.csv", "given_groups.csv", block.mesh.get(),
                                                               block.solution, sources, {}, {}, &once));
  const auto bytes = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes("given.csv"), bytes("own.csv"));
  EXPECT_EQ(bytes("given_groups.csv"), bytes("own_groups.csv"));
  EXPECT_GT(bytes("own.csv").size(), 200u);

  thermal_network::ThermalFEMBoundaryHeatReport own, given;
  ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(block.mesh.get(), block.solution, sources, {}, own));
  ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(block.mesh.get(), block.solution, sources, {},
                                                                   given, {}, &once));
  ASSERT_EQ(given.rows.size(), own.rows.size());
  for (std::size_t i = 0; i < own.rows.size(); ++i) {
    EXPECT_EQ(given.rows[i].boundary_type, own.rows[i].boundary_type);
    EXPECT_EQ(given.rows[i].total_heat, own.rows[i].total_heat);
    EXPECT_EQ(given.rows[i].average_temperature, own.rows[i].average_temperature);
  }
  EXPECT_EQ(given.dirichlet_outflow_heat, own.dirichlet_outflow_heat);
  EXPECT_EQ(given.positive_condition_outflow_heat, own.positive_condition_outflow_heat);
  EXPECT_EQ(given.face_heat.fixedNodeHeat, own.face_heat.fixedNodeHeat);
}

// The flux columns take the gradients the field post-processing found for
// the same solution: the file is the one written without them, and the
// gradients handed over are the ones used (a degenerate one drops the face).
TEST_F(ThermalHeatReports, FluxFileTakesTheGradientsOfTheFieldPass) {
  HeatedBlock block = heatedBlock(4);
  fem::Mesh* mesh = block.mesh.get();
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  post::ElectroStaticPostProcessor processor;
  ASSERT_TRUE(processor.compute(mesh, block.solution));
  const auto bytes = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  using thermal_network::GradientRule;
  using Known = thermal_network::boundary_result_detail::KnownGradient;
  const Known fromField = [&](const fem::VolumeElement& element, double g[3], GradientRule& rule) {
    return processor.elementGradient(element, g, rule);
  };
  ASSERT_TRUE(thermal_network::writeThermalBoundaryHeatFluxCsv("own.csv", "own_groups.csv", mesh, block.solution,
                                                               sources));
  ASSERT_TRUE(thermal_network::writeThermalBoundaryHeatFluxCsv("known.csv", "known_groups.csv", mesh,
                                                               block.solution, sources, {}, {}, nullptr, fromField));
  EXPECT_EQ(bytes("known.csv"), bytes("own.csv"));
  EXPECT_EQ(bytes("known_groups.csv"), bytes("own_groups.csv"));
  thermal_network::ThermalFEMBoundaryHeatReport own, known;
  ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(mesh, block.solution, sources, {}, own));
  ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(mesh, block.solution, sources, {}, known, {},
                                                                   nullptr, fromField));
  ASSERT_EQ(known.rows.size(), own.rows.size());
  for (std::size_t i = 0; i < own.rows.size(); ++i) {
    EXPECT_EQ(known.rows[i].boundary_type, own.rows[i].boundary_type);
    EXPECT_EQ(known.rows[i].total_heat, own.rows[i].total_heat);
  }

  // Every element of the mesh has its gradient; one from elsewhere has none.
  double g[3];
  GradientRule rule = GradientRule::Degenerate;
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    ASSERT_TRUE(processor.elementGradient(element, g, rule));
    EXPECT_EQ(rule, GradientRule::GaussMean);
  }
  const fem::VolumeElement copy = mesh->elementSet->volumeElements.front();
  EXPECT_FALSE(processor.elementGradient(copy, g, rule));

  const std::size_t faces = csvRows("own.csv").size() - 1;
  ASSERT_GE(faces, 8u);  // the fixed end, the film side and the far end
  const Known uniform = [](const fem::VolumeElement&, double grad[3], GradientRule& r) {
    grad[0] = 1.0, grad[1] = -2.0, grad[2] = 0.5;
    r = GradientRule::GaussMean;
    return true;
  };
  ASSERT_TRUE(thermal_network::writeThermalBoundaryHeatFluxCsv("uniform.csv", "uniform_groups.csv", mesh,
                                                               block.solution, sources, {}, {}, nullptr, uniform));
  const auto rows = csvRows("uniform.csv");
  ASSERT_EQ(rows.size(), faces + 1);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    EXPECT_DOUBLE_EQ(std::stod(rows[r][7]), -K * 1.0);
    EXPECT_DOUBLE_EQ(std::stod(rows[r][8]), K * 2.0);
    EXPECT_DOUBLE_EQ(std::stod(rows[r][9]), -K * 0.5);
  }
  const Known degenerate = [](const fem::VolumeElement&, double grad[3], GradientRule& r) {
    grad[0] = grad[1] = grad[2] = 0.0;
    r = GradientRule::Degenerate;
    return true;
  };
  ASSERT_TRUE(thermal_network::writeThermalBoundaryHeatFluxCsv("none.csv", "none_groups.csv", mesh, block.solution,
                                                               sources, {}, {}, nullptr, degenerate));
  EXPECT_EQ(csvRows("none.csv").size(), 1u);
}

TEST_F(ThermalHeatReports, NodalFixedTemperaturesStillCloseTheBalance) {
  const double q = 2.0e5, h = 400.0, ambient = 20.0;
  resetRun(1, K, {FIXED, FILM});
  auto mesh = boxWithFaces(slab(8), {{0, 0.0, FIXED}, {1, 0.0, FILM}});
  // The x = 0 nodes, and one interior node, held at T1 node by node.
  std::vector<int> ids;
  int interior = 0;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const fem::Node& node = mesh->nodeSet->nodes[i];
    if (std::fabs(node.x) < 1e-12) ids.push_back(node.id);
    if (interior == 0 && node.x > 0.3 * L && node.y > 0.3 * W && node.y < 0.7 * W && node.z > 0.01 * H &&
        node.z < 0.99 * H)
      interior = node.id;
  }
  ASSERT_NE(interior, 0);
  ids.push_back(interior);
  setSources({{PotentialSource::CONVECTION, FILM, h, ambient},
              {PotentialSource::VOLUME_SOURCE, 1, q},
              {PotentialSource::NODAL_POTENTIAL, 0, T1, 0.0, ids, std::vector<double>(ids.size(), T1)}});
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  const fem::PotentialSourceSet* sources = conditions.potential_source_set.get();
  thermal_network::ThermalFEMVolumeHeatReport volume;
  std::string error;
  ASSERT_TRUE(thermal_network::computeThermalFEMVolumeHeat(mesh.get(), sources, volume, error));
  thermal_network::ThermalFEMBoundaryHeatReport boundary;
  ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(mesh.get(), solution, sources, {}, boundary));
  ASSERT_NE(findRow(boundary, "dirichlet", FIXED), nullptr);
  ASSERT_NE(findRow(boundary, "dirichlet", 0), nullptr);
  EXPECT_EQ(findRow(boundary, "dirichlet", FILM), nullptr);
  const double out = boundary.dirichlet_outflow_heat + boundary.robin_outflow_heat;
  EXPECT_NEAR(out, volume.total_rhs_heat, 1e-8 * volume.total_rhs_heat);
  EXPECT_NEAR(volume.total_rhs_heat, q * L * W * H, 1e-9);
}

TEST_F(ThermalHeatReports, RobinAtAmbientAndUniformFluxRows) {
  resetRun(1, K, {FIXED, FILM, FLUX});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, FIXED, 20.0},
              {PotentialSource::CONVECTION, FILM, 50.0, 20.0},
              {PotentialSource::HEAT_FLUX, FLUX, 0.0},
              {PotentialSource::HEAT_FLUX, 77, 5.0}});  // no faces: no row
  auto mesh = boxWithFaces(slab(4), {{0, 0.0, FIXED}, {1, 0.0, FILM}, {0, L, FLUX}});
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  thermal_network::ThermalFEMBoundaryHeatReport report;
  ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(mesh.get(), solution,
                                                                   conditions.potential_source_set.get(), {}, report));
  EXPECT_NEAR(findRow(report, "robin", FILM)->total_heat, 0.0, 1e-9);
  EXPECT_NEAR(findRow(report, "robin", FILM)->average_temperature, 20.0, 1e-9);
  EXPECT_EQ(findRow(report, "specified_flux", 77), nullptr);
  ASSERT_TRUE(thermal_network::writeThermalFEMBoundaryHeatCsv("b.csv", report));
  const auto rows = csvRows("b.csv");
  ASSERT_EQ(rows.size(), 1 + report.rows.size());
  for (const auto& row : rows) EXPECT_EQ(row.size(), 12u);
}

// A material with bulk-data densities and a volume source is one group:
// its elements are counted once, so the mean density is the heat over the
// material's volume.
TEST_F(ThermalHeatReports, VolumeHeatCountsEachElementOnce) {
  resetRun(1, K, {});
  setSources({{PotentialSource::VOLUME_SOURCE, 1, 1000.0}, {PotentialSource::VOLUME_SOURCE, 1, 500.0}});
  auto mesh = boxWithFaces(slab(4), {});
  buildSystem(mesh.get());
  const auto& elements = mesh->elementSet->volumeElements;
  config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  bdf.enabled = 1;
  bdf.qvol_enabled = 1;
  for (size_t i = 0; i < elements.size(); i += 2) bdf.element_qvol[elements[i].id] = 4000.0;
  double heated = 0.0;
  for (size_t i = 0; i < elements.size(); i += 2) heated += elements[i].volume;

  thermal_network::ThermalFEMVolumeHeatReport report;
  std::string error;
  ASSERT_TRUE(thermal_network::computeThermalFEMVolumeHeat(mesh.get(), conditions.potential_source_set.get(),
                                                           report, error));
  ASSERT_EQ(report.entries.size(), 2u);
  const auto& material = report.entries[1];
  EXPECT_EQ(material.group_name, "material_1");
  EXPECT_EQ(material.num_elements, static_cast<int>(elements.size()));
  EXPECT_NEAR(material.total_volume, L * W * H, 1e-12);
  const double heat = 4000.0 * heated + 1500.0 * L * W * H;
  EXPECT_NEAR(material.total_qvol_heat, heat, 1e-9);
  EXPECT_NEAR(material.bdf_qvol_heat, 4000.0 * heated, 1e-9);
  EXPECT_NEAR(material.average_qvol, heat / (L * W * H), 1e-6);
  EXPECT_EQ(report.entries[0].group_type, "total");
  EXPECT_EQ(report.num_elements, material.num_elements);
  // No node is fixed: all of it reaches the right-hand side.
  EXPECT_NEAR(report.total_rhs_heat, heat, 1e-9);
}

// Heat landing on nodes with a fixed temperature never reaches the load
// vector, but it does enter the model (and leaves through those nodes): the
// report counts all of it. On 20-node cubes with the x = 0 face fixed at 0,
// each element on that face leaves there 4 corners at -1/8 and 4 edge nodes
// at 1/6 of its heat, i.e. 1/6, which the load vector lacks.
TEST_F(ThermalHeatReports, VolumeHeatOfQuadraticBricksBesideFixedNodes) {
  const double q = 1000.0;
  resetRun(1, K, {FIXED});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, FIXED, 0.0},
              {PotentialSource::VOLUME_SOURCE, 1, q}});
  const Box box = slab(4);
  auto mesh = boxWithFaces(box, {{0, 0.0, FIXED}}, true);
  buildSystem(mesh.get());
  thermal_network::ThermalFEMVolumeHeatReport report;
  std::string error;
  ASSERT_TRUE(thermal_network::computeThermalFEMVolumeHeat(mesh.get(), conditions.potential_source_set.get(),
                                                           report, error));
  const double cell = L * W * H / (box.nx * box.ny * box.nz);
  EXPECT_NEAR(report.total_qvol_heat, q * L * W * H, 1e-9);
  EXPECT_NEAR(report.total_rhs_heat, q * L * W * H, 1e-9);
  std::vector<double> b;
  ASSERT_EQ(matrixfiles::readVectorBinary("load_vector", b), matrixfiles::ReadResult::OK);
  double loaded = 0.0;
  for (double v : b) loaded += v;
  EXPECT_NEAR(loaded, q * (L * W * H - box.ny * box.nz * cell / 6.0), 1e-9);

  // The fixed end passes out exactly that heat: the fixed nodes' shares
  // are part of their reactions.
  const std::vector<double> solution = solveFiles();
  thermal_network::ThermalFEMBoundaryHeatReport boundary;
  ASSERT_TRUE(thermal_network::computeThermalFEMBoundaryHeatReport(
      mesh.get(), solution, conditions.potential_source_set.get(), {}, boundary));
  EXPECT_NEAR(boundary.dirichlet_outflow_heat, q * L * W * H, 1e-8 * q * L * W * H);
}

TEST_F(ThermalHeatReports, VolumeHeatEdgeCases) {
  resetRun(1, K, {});
  thermal_network::ThermalFEMVolumeHeatReport report;
  std::string error;
  EXPECT_FALSE(thermal_network::computeThermalFEMVolumeHeat(nullptr, nullptr, report, error));
  EXPECT_EQ(error, "thermal FEM volume heat report requires a valid FEM mesh.");
  auto mesh = boxWithFaces(slab(4), {});
  ASSERT_TRUE(thermal_network::computeThermalFEMVolumeHeat(mesh.get(), nullptr, report, error));
  ASSERT_TRUE(thermal_network::writeThermalFEMVolumeHeatCsv("v.csv", report));
  EXPECT_EQ(csvRows("v.csv").size(), 1u);
  setSources({{PotentialSource::HEAT_FLUX, 5, 1.0}});
  ASSERT_TRUE(thermal_network::computeThermalFEMVolumeHeat(mesh.get(), conditions.potential_source_set.get(),
                                                           report, error));
  ASSERT_TRUE(thermal_network::writeThermalFEMVolumeHeatCsv("v.csv", report));
  const auto rows = csvRows("v.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0] + rows[1][1] + rows[1][2], "total0all");
  EXPECT_EQ(std::stod(rows[1][9]), 0.0);
}

TEST_F(ThermalHeatReports, BalanceWithoutHeatHasZeroRelativeErrors) {
  ASSERT_TRUE(thermal_network::writeThermalGlobalHeatBalanceCsv("g.csv", {}, {}, {}));
  const auto rows = csvRows("g.csv");
  ASSERT_EQ(rows.size(), 2u);
  for (size_t c = 1; c < 18; ++c) EXPECT_EQ(std::stod(rows[1][c]), 0.0) << rows[0][c];
  EXPECT_FALSE(thermal_network::writeThermalGlobalHeatBalanceCsv(nullptr, {}, {}, {}));
  EXPECT_FALSE(thermal_network::writeThermalGlobalHeatBalanceCsv("no_such_dir/g.csv", {}, {}, {}));
}

// Values by column name of a one-row balance file.
std::map<std::string, std::string> balanceRow(const std::string& path) {
  const auto rows = csvRows(path);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at(0).size(), rows.at(1).size());
  std::map<std::string, std::string> row;
  for (size_t c = 0; c < rows.at(0).size(); ++c) row[rows[0][c]] = rows[1][c];
  return row;
}

// 100 W enter the model; 20 W leave through a fixed face, two ports pass
// 50 W and 30 W into a network whose HEAT adds 5 W on a free node; 85 W
// leave into its fixed node. The global residual counts every path out.
TEST_F(ThermalHeatReports, CoupledBalanceCountsEveryPathAndNetworkHeat) {
  thermal_network::ThermalFEMVolumeHeatReport volume;
  volume.total_rhs_heat = 100.0;
  thermal_network::ThermalFEMBoundaryHeatReport boundary;
  boundary.dirichlet_outflow_heat = 20.0;
  boundary.positive_condition_outflow_heat = 20.0;
  thermal_network::ThermalFEMHCoupledResult result;
  result.portResults.resize(2);
  result.portResults[0].totalHeatFlowFemToCircuit = 50.0;
  result.portResults[1].totalHeatFlowFemToCircuit = 30.0;
  result.balance.totalHeatInput = 85.0;
  result.balance.heatIntoFixedTemperatureNodes = 85.0;
  result.balance.heatIntoFixedNode = {{0, 85.0}};
  ASSERT_TRUE(thermal_network::writeThermalCoupledHeatBalanceCsv("c.csv", volume, boundary, result, 5.0));
  auto row = balanceRow("c.csv");
  EXPECT_EQ(row["sign_convention"], "positive_fem_heat_positive_fem_to_circuit_positive_outflow_to_fixed_temperature");
  const std::pair<const char*, double> expected[] = {
      {"fem_internal_heat", 100.0}, {"femh_heat_to_circuit", 80.0}, {"fem_internal_minus_femh_heat", 20.0},
      {"network_heat_input", 85.0}, {"network_heat_to_fixed_temperature_nodes", 85.0},
      {"global_residual_input_minus_output", 0.0}, {"global_relative_residual", 0.0},
      {"network_residual_input_minus_output", 0.0}, {"network_relative_residual", 0.0}};
  EXPECT_EQ(row.size(), 10u);
  for (const auto& [name, value] : expected) EXPECT_EQ(std::stod(row[name]), value) << name;

  // Without the network's HEAT passed in, its 5 W show as residual, over the
  // heat passing through: 100 W of volume heat, 20 W out of the fixed face
  // and 85 W into the network's fixed node.
  ASSERT_TRUE(thermal_network::writeThermalCoupledHeatBalanceCsv("c.csv", volume, boundary, result));
  row = balanceRow("c.csv");
  EXPECT_EQ(std::stod(row["global_residual_input_minus_output"]), -5.0);
  EXPECT_DOUBLE_EQ(std::stod(row["global_relative_residual"]), -5.0 / 205.0);
  // Nothing at all: relative residuals 0, not a division by zero.
  ASSERT_TRUE(thermal_network::writeThermalCoupledHeatBalanceCsv("c.csv", {}, {}, {}));
  for (const auto& [name, value] : balanceRow("c.csv")) {
    if (name != "sign_convention") {
      EXPECT_EQ(std::stod(value), 0.0) << name;
    }
  }
  EXPECT_FALSE(thermal_network::writeThermalCoupledHeatBalanceCsv(nullptr, volume, boundary, result));
  EXPECT_FALSE(thermal_network::writeThermalCoupledHeatBalanceCsv("no_such_dir/c.csv", volume, boundary, result));
}

// Ports join the boundary report as "femh" rows after the others, and the
// heat they take from fixed nodes leaves by them, not by the fixed face.
TEST_F(ThermalHeatReports, PortRowsAndWhatPortsDrawFromFixedNodes) {
  thermal_network::ThermalFEMBoundaryHeatReport report;
  report.rows.resize(1);
  report.rows[0].boundary_type = "robin";
  thermal_network::FEMHPortResult port;
  port.surfaceGroupName = "wall, \"east\"";
  port.faceCount = 4;
  port.femNodeCount = 9;
  port.fixedDofCount = 3;
  port.area = 2.0;
  port.totalHeatFlowFemToCircuit = 12.5;
  port.averageFemTemperature = 30.0;
  port.circuitNodeTemperature = 20.0;
  port.h = 25.0;
  thermal_network::appendThermalFEMHBoundaryRows(report, {port, port});
  ASSERT_EQ(report.rows.size(), 3u);
  EXPECT_EQ(report.femh_outflow_heat, 25.0);
  // boundary_id: the surface number the port's surface names, resolved as
  // the ports resolve it; 0 for an automatic group or an unknown name.
  const std::map<std::string, int> named = {{"wall, \"east\"", 14}, {"auto", 9}};
  const std::map<std::string, config::ThermalSurfaceGroup> automatic = {{"auto", {}}};
  struct Case {
    std::string surface;
    int id;
  };
  for (const Case& c : std::vector<Case>{{"wall, \"east\"", 14}, {"12", 12}, {"auto", 0}, {"nowhere", 0}}) {
    thermal_network::ThermalFEMBoundaryHeatReport named_report;
    thermal_network::FEMHPortResult named_port = port;
    named_port.surfaceGroupName = c.surface;
    thermal_network::appendThermalFEMHBoundaryRows(named_report, {named_port}, named, automatic);
    ASSERT_EQ(named_report.rows.size(), 1u);
    EXPECT_EQ(named_report.rows[0].boundary_id, c.id) << c.surface;
  }
  const thermal_network::ThermalFEMBoundaryHeatRow& row = report.rows[1];
  EXPECT_EQ(row.boundary_type, "femh");
  EXPECT_EQ(row.boundary_id, 0);
  EXPECT_EQ(row.boundary_name, port.surfaceGroupName);
  EXPECT_EQ(std::make_tuple(row.face_count, row.node_count, row.fixed_node_count), std::make_tuple(4, 9, 3));
  EXPECT_EQ(std::make_tuple(row.total_area, row.total_heat, row.average_temperature, row.reference_temperature,
                            row.equivalent_h, row.include_in_fem_balance),
            std::make_tuple(2.0, 12.5, 30.0, 20.0, 25.0, true));

  thermal_network::FEMHSurfaceData a, b;
  a.h = 10.0;
  a.fixedNodes = {{7, 0.25, 100.0, {}, 0.0}, {8, 0.5, 100.0, {}, 0.0}};
  b.h = 2.0;
  b.fixedNodes = {{8, 0.5, 100.0, {}, 0.0}};
  thermal_network::FEMHPortResult ra, rb;
  ra.circuitNodeTemperature = 20.0;
  rb.circuitNodeTemperature = 60.0;
  const std::map<int, double> draw = thermal_network::portDrawAtFixedNodes({a, b}, {ra, rb}, {});
  EXPECT_EQ(draw, (std::map<int, double>{{7, 10.0 * 0.25 * 80.0}, {8, 10.0 * 0.5 * 80.0 + 2.0 * 0.5 * 40.0}}));

  // With the consistent face matrix a fixed node's row reaches the free
  // unknowns too: h (row . T - weight T_c).
  b.consistent = true;
  b.fixedNodes = {{8, 0.5, 100.0, {{1, 0.125}}, 30.0}};
  const std::map<int, double> consistent = thermal_network::portDrawAtFixedNodes({a, b}, {ra, rb}, {0.0, 40.0});
  EXPECT_EQ(consistent,
            (std::map<int, double>{{7, 10.0 * 0.25 * 80.0},
                                   {8, 10.0 * 0.5 * 80.0 + 2.0 * (30.0 + 0.125 * 40.0 - 0.5 * 60.0)}}));
}

}  // namespace
