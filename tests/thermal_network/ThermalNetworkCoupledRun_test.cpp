// A conduction slab coupled with a network through a film-coefficient port,
// built and solved like a run: a port to a fixed network node is a film, a
// resistance behind it adds in series, and a model anchored only by films
// keeps them.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "../assembly/ScalarProblems.h"
#include "TestSupport.h"
#include "core/io/Error.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"
#include "thermal_network/ThermalGlobalHeatBalance.h"

using fem::PotentialSource;
using meshbuilders::Box;
using namespace scalarproblems;

namespace {

// Per unit area the slab resists with kL / kK = 0.5 and the film with 1 / kH = 0.04. The expected
// temperatures below come from adding such terms in series.
constexpr double kK = 2.0, kL = 1.0, kH = 25.0;

// Sources and network live in the global conditions, so they are reset after each test to keep
// them out of the next. The build and the solve exchange files in the working directory, which the
// scratch directory keeps apart from other tests.
class NetworkCoupledRun : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;

  // Slab [0, L] x [0, 1] x [0, 1] along x: faces x = 0 (property 11) and
  // x = L (property 12).
  std::unique_ptr<fem::Mesh> slab() {
    // The exact temperature is linear in x, which first-order cells reproduce, so the tests can
    // compare with closed formulas to 1e-8 on this coarse mesh.
    Box box;
    box.nx = 6;
    box.ny = box.nz = 2;
    box.lx = kL;
    return boxWithFaces(box, {{0, 0.0, 11}, {0, kL, 12}});
  }

  // Asking for the model also switches the network on. A run that should have no network must
  // therefore be built before the first call, as the film run in PortToAFixedNodeIsAFilm is.
  config::NetworkModel& network() {
    conditions.thermal_network_input.enabled = 1;
    return conditions.thermal_network_input.network_model;
  }

  // Nodes are joined by name: a TEMP and a FEMH that both name "amb" get the same node id. An
  // empty b stands for no second node and is stored as -1, as for TEMP and FEMH elements, which
  // are given one node here.
  static void add(config::NetworkModel& model, config::NetworkElementType type, const std::string& name,
                  const std::string& a, const std::string& b, double value, const std::string& surface = "") {
    config::NetworkElement e;
    e.type = type;
    e.name = name;
    e.node1 = model.nodes.getOrCreateNodeId(a);
    e.node2 = b.empty() ? -1 : model.nodes.getOrCreateNodeId(b);
    e.value = value;
    e.surface = surface;
    model.addElement(e);
  }

  // Temperatures of the nodes on x = L (all equal in these one-dimensional
  // problems) and x = 0.
  std::pair<double, double> solveEnds(fem::Mesh& mesh) {
    // The build has to come first, since it leaves the files that solveFiles reads.
    buildSystem(&mesh);
    const std::vector<double> solution = solveFiles();
    EXPECT_FALSE(solution.empty());
    // NAN marks an end for which no node has been seen yet. If none is ever found it is returned
    // as it is, and the callers' EXPECT_NEAR then fails.
    double far = NAN, near = NAN;
    for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
      const fem::Node& node = mesh.nodeSet->nodes[i];
      const double t = nodeValue(node, solution);
      if (std::fabs(node.x - kL) < 1e-12) {
        // The first node on x = L has nothing to be compared with; each later one is held against
        // the node before it.
        if (!std::isnan(far)) {
          EXPECT_NEAR(t, far, 1e-8);
        }
        far = t;
      }
      if (std::fabs(node.x) < 1e-12) near = t;
    }
    return {near, far};
  }
};

TEST_F(NetworkCoupledRun, PortToAFixedNodeIsAFilm) {
  const double t1 = 100.0, tinf = 20.0;
  resetRun(1, kK, {11, 12});
  // The reference run puts the film directly on face 12 as a convection source. The second run
  // replaces it by a port with the same coefficient.
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, t1}, {PotentialSource::CONVECTION, 12, kH, tinf}});
  auto filmMesh = slab();
  const double filmEnd = solveEnds(*filmMesh).second;

  resetRun(1, kK, {11, 12});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, t1}});
  auto& model = network();
  add(model, config::TEMP, "Tamb", "amb", "", tinf);
  add(model, config::FEMH, "P1", "amb", "", kH, "12");
  auto portMesh = slab();
  const double portEnd = solveEnds(*portMesh).second;

  // The flux is 80 / (0.5 + 0.04) = 148.15, so the face x = L lies at 100 - 148.15 * 0.5 = 25.93.
  const double q = (t1 - tinf) / (kL / kK + 1.0 / kH);
  EXPECT_NEAR(filmEnd, t1 - q * kL / kK, 1e-8);
  EXPECT_NEAR(portEnd, filmEnd, 1e-8);
}

TEST_F(NetworkCoupledRun, ResistanceBehindThePortAddsInSeries) {
  const double t1 = 100.0, tinf = 20.0, r = 0.03;  // K/W; the port face has area 1
  resetRun(1, kK, {11, 12});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, t1}});
  auto& model = network();
  add(model, config::TEMP, "Tamb", "amb", "", tinf);
  add(model, config::RTH, "R1", "film", "amb", r);
  add(model, config::FEMH, "P1", "film", "", kH, "12");
  auto mesh = slab();
  const double end = solveEnds(*mesh).second;
  // Multiplying r by the face area of 1 turns K/W into a resistance per unit area. The flux is 80
  // / 0.57 = 140.35 and the end temperature 29.82.
  const double q = (t1 - tinf) / (kL / kK + 1.0 / kH + r * 1.0);
  EXPECT_NEAR(end, t1 - q * kL / kK, 1e-8);
}

// No fixed temperature anywhere: a film on one side and a port on the
// other hold the model. The films stay in the solved matrix.
TEST_F(NetworkCoupledRun, ModelAnchoredOnlyByFilmsKeepsThem) {
  const double h0 = 40.0, t0 = 50.0, tinf = 20.0;
  resetRun(1, kK, {11, 12});
  setSources({{PotentialSource::CONVECTION, 11, h0, t0}});
  auto& model = network();
  add(model, config::TEMP, "Tamb", "amb", "", tinf);
  add(model, config::FEMH, "P1", "amb", "", kH, "12");
  auto mesh = slab();
  const auto [near, far] = solveEnds(*mesh);
  // The flux is 30 / (0.025 + 0.5 + 0.04) = 53.10. Each end is computed from its own ambient
  // temperature, which gives near = 48.67 and far = 22.12, so an error in either film shows up at
  // its own side.
  const double q = (t0 - tinf) / (1.0 / h0 + kL / kK + 1.0 / kH);
  EXPECT_NEAR(near, t0 - q / h0, 1e-8);
  EXPECT_NEAR(far, tinf + q / kH, 1e-8);
  const std::string diagnostics = testsupport::readFile("thermal_matrix_diagnostics.csv");
  EXPECT_NE(diagnostics.find("fem_dense_after_conservative_correction"), std::string::npos);
}

// Two unit blocks that share no node: A at x in [0, 1] (faces 11 and 12),
// B at x in [2, 3] (faces 21 and 22), 8 hexahedra each.
std::unique_ptr<fem::Mesh> twoBlocks() {
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<meshbuilders::ElementSpec> volumes, surfaces;
  for (int block = 0; block < 2; ++block) {
    Box box;
    box.nx = box.ny = box.nz = 2;
    // Each block has 27 nodes, so an offset of 1000 keeps their ids apart. A shared id would join
    // the blocks into one component.
    const int offset = 1000 * block;
    const double shift = 2.0 * block;
    // The planes are given in the block's own coordinates, because the shift is applied only when
    // the nodes are copied.
    auto part = boxWithFaces(box, {{0, 0.0, 11 + 10 * block}, {0, 1.0, 12 + 10 * block}});
    for (int i = 0; i < part->nodeSet->no_nodes; ++i) {
      const fem::Node& n = part->nodeSet->nodes[i];
      nodes.push_back({n.id + offset, n.x + shift, n.y, n.z});
    }
    // Connectivity must move by the same offset as the node ids, for volume and surface elements
    // alike. The material number is carried over unchanged.
    const auto shifted = [&](const fem::Element& e) {
      std::vector<int> ids = e.getNodeIds();
      for (int& id : ids) id += offset;
      return meshbuilders::ElementSpec{e.elementType, ids, e.materialNumber};
    };
    for (const auto& e : part->elementSet->volumeElements) volumes.push_back(shifted(e));
    for (const auto& e : part->elementSet->surfaceElements) surfaces.push_back(shifted(e));
  }
  return meshbuilders::buildMesh(nodes, volumes, surfaces);
}

// A block is anchored by a fixed temperature, a film, or a port into a
// network path to something anchored; a block with none of these is named
// before anything is written.
TEST_F(NetworkCoupledRun, EveryComponentMustBeAnchored) {
  using config::FEMH;
  using config::RTH;
  using config::TEMP;
  const std::string blockB = "thermal mesh component 1 (8 elements, material 1)";
  const std::string tail = " has no fixed temperature, film, port or link to an anchored component; the system "
                           "would be singular";
  // An empty refusal means the model must build and solve. In the second case B has no source of
  // its own, but PA and PB meet at node "mid" and so tie it to the fixed block A. In the last case
  // R1 links the two blocks, yet nothing fixes either of them, so both are named in component
  // order.
  const struct {
    const char* name;
    std::vector<SourceSpec> sources;
    // The fields follow the order of add's arguments: type, name, first node, second node, value
    // and surface.
    std::vector<std::tuple<config::NetworkElementType, std::string, std::string, std::string, double, std::string>>
        elements;
    std::string refusal;
  } cases[] = {
      {"block B alone",
       {{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 100.0}},
       {{config::TEMP, "Tamb", "amb", "", 20.0, ""}},
       "ERROR: the model is not anchored: " + blockB + tail},
      {"B through the network to fixed A",
       {{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 100.0}},
       {{config::FEMH, "PA", "mid", "", 10.0, "12"}, {config::FEMH, "PB", "mid", "", 10.0, "21"}},
       ""},
      {"B by a film",
       {{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 100.0}, {PotentialSource::CONVECTION, 22, 5.0, 20.0}},
       {{config::TEMP, "Tamb", "amb", "", 20.0, ""}},
       ""},
      {"B by a port behind a resistance to a TEMP",
       {{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 100.0}},
       {{config::TEMP, "Tamb", "amb", "", 20.0, ""},
        {config::RTH, "R1", "mid", "amb", 0.5, ""},
        {config::FEMH, "PB", "mid", "", 10.0, "22"}},
       ""},
      {"both floating through the network",
       {},
       {{config::FEMH, "PA", "mid", "", 10.0, "12"},
        {config::RTH, "R1", "mid", "far", 0.5, ""},
        {config::FEMH, "PB", "far", "", 10.0, "21"}},
       "ERROR: the model is not anchored: thermal mesh component 0 (8 elements, material 1); " + blockB + tail},
  };
  for (const auto& c : cases) {
    resetRun(1, kK, {11, 12, 21, 22});
    setSources(c.sources);
    auto& model = network();
    for (const auto& [type, name, a, b, value, surface] : c.elements) add(model, type, name, a, b, value, surface);
    auto mesh = twoBlocks();
    // It stays empty when the build does not throw, so one comparison covers both the accepted and
    // the refused cases.
    std::string reason;
    // The capture is released after the catch block, so it ends on both paths before the next case
    // starts a new one.
    testing::internal::CaptureStderr();
    try {
      buildSystem(mesh.get());
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.code(), utility::Error::MESH_ERROR) << c.name;
      reason = refusal.what();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(reason, c.refusal) << c.name;
    // The cases share one scratch directory, so for the last one this also requires that the file
    // from the accepted cases before it is gone.
    EXPECT_EQ(testsupport::fileExists("system_matrices"), c.refusal.empty()) << c.name;
    if (c.refusal.empty()) {
      // The anchored cases solve to finite temperatures.
      const std::vector<double> solution = solveFiles();
      ASSERT_FALSE(solution.empty()) << c.name;
      for (double t : solution) ASSERT_TRUE(std::isfinite(t)) << c.name;
    }
  }
}

TEST_F(NetworkCoupledRun, PortValidationFailureEndsTheBuild) {
  resetRun(1, kK, {11, 12});
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 1.0}});
  auto& model = network();
  // The port's node has a fixed temperature, which leaves the surface name "7a" as the thing the
  // message complains about.
  add(model, config::TEMP, "Tamb", "amb", "", 0.0);
  add(model, config::FEMH, "P1", "amb", "", kH, "7a");
  auto mesh = slab();
  try {
    buildSystem(mesh.get());
    FAIL() << "the build went on";
  } catch (const utility::RunRefusal& refusal) {
    // A bad port is reported as a matrix error, whereas an unanchored component is a mesh error.
    EXPECT_EQ(refusal.code(), utility::Error::MATRIX_ERROR);
    EXPECT_STREQ(refusal.what(),
                 "Thermal network FEMH validation failed: FEMH port 'P1' references unknown surface group '7a'. Use "
                 "a numeric surface id, thermal_network.surface_groups, or auto_surface_groups.");
  }
  EXPECT_FALSE(testsupport::fileExists("system_matrices"));
}

}  // namespace

namespace {

// 100 W enter the model, 30 W leave by a film and 70 W by a port into the
// network, whose HEAT adds 5 W; 75 W leave into its fixed nodes.
TEST(GlobalHeatBalance, NetworkHeatCountsAsInput) {
  testsupport::ScratchDir scratch;
  thermal_network::ThermalFEMVolumeHeatReport volume;
  volume.total_rhs_heat = 100.0;
  thermal_network::ThermalFEMBoundaryHeatReport boundary;
  boundary.robin_outflow_heat = 30.0;
  thermal_network::ThermalNetworkBalance network;
  // The 70 W through the port are not passed in, since they stay inside the coupled system: 70 + 5
  // = 75 reach the fixed nodes. The balance closes as 100 + 5 - 30 - 75 = 0.
  network.heatIntoFixedTemperatureNodes = 75.0;
  ASSERT_TRUE(thermal_network::writeThermalGlobalHeatBalanceCsv("g.csv", volume, boundary, network, 5.0));
  const std::string text = testsupport::readFile("g.csv");
  const std::string header = text.substr(0, text.find('\n'));
  const std::string line = text.substr(text.find('\n') + 1);
  std::vector<std::string> names, cells;
  // When no comma is left, b becomes the header's length, so the last name is still taken and the
  // next a ends the loop.
  for (std::size_t a = 0, b; a <= header.size(); a = b + 1) {
    b = std::min(header.find(',', a), header.size());
    names.push_back(header.substr(a, b - a));
  }
  // The line still holds its newline, so that ends a cell too; otherwise it would stay attached to
  // the last one.
  for (std::size_t a = 0, b; a < line.size(); a = b + 1) {
    b = std::min(line.find_first_of(",\n", a), line.size());
    cells.push_back(line.substr(a, b - a));
  }
  ASSERT_EQ(names.size(), cells.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == "global_balance_residual" || names[i] == "global_balance_relative_error") {
      // The inputs are whole numbers that a double holds exactly, so the residual can be compared
      // with zero without a tolerance.
      EXPECT_EQ(std::stod(cells[i]), 0.0) << names[i];
    }
}

}  // namespace
