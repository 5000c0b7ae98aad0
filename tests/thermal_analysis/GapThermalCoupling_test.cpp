// Heat across a gap between two concentric annular sectors, solved like a
// run: the gap conductance of every model mode against the series law of
// two cylindrical walls and a film; the default node match tolerance with a
// real gap, and coefficients that are not finite, refused. The node matching
// of one face pair on hand-made faces: one to one where the faces match,
// each source node to its nearest target node where they do not.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "GapAnnuli.h"
#include "TestSupport.h"
#include "core/elements/Potential.h"
#include "core/io/RunRefusal.h"
#include "thermal_analysis/GapThermalCoupling.h"
#include "thermal_network/CoupledSystemRows.h"

using fem::PotentialSource;
using namespace scalarproblems;

namespace {

constexpr double kK1 = 10.0, kK2 = 6.0, kT1 = 100.0, kT4 = 20.0;

class GapCoupledRun : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
  gapannuli::Annuli annuli;

  // The run's record: the two materials, fixed temperatures on r1 and r4,
  // one pairing from the inner sector's outer face to the outer sector's
  // inner face and one coupling over it, as the caller adjusts it.
  config::GapThermalCouplingSpec& prepare() {
    resetRun(1, kK1, {11, 12, 13, 14});
    conditions.volume_properties.emplace_back(2, kK2);
    fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());
    setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, kT1},
                {PotentialSource::POTENTIAL_GIVEN_SURFACE, 14, kT4}});
    auto& input = conditions.thermal_network_input;
    input.enabled = 1;
    input.surface_groups = {{"rotor_outer", 12}, {"stator_bore", 13}};
    config::GapPairingDiagnosticSpec pairing;
    pairing.name = "airgap";
    pairing.source_surface = "rotor_outer";
    pairing.target_surface = "stator_bore";
    input.gap_pairing_diagnostics = {pairing};
    config::GapThermalCouplingSpec coupling;
    coupling.name = "gap1";
    coupling.pairing = "airgap";
    coupling.node_match_tolerance = 1.5 * (annuli.r3 - annuli.r2);
    input.gap_thermal_couplings = {coupling};
    return input.gap_thermal_couplings.front();
  }

  // Heat from the inner to the outer sector through the stamped node pairs
  // of the solved run, and the coupling's summary.
  double solvedGapHeat(fem::Mesh& mesh, thermal_analysis::GapThermalCouplingSummary& summary) {
    buildSystem(&mesh);
    const std::vector<double> solution = solveFiles();
    EXPECT_FALSE(solution.empty());
    const auto& input = conditions.thermal_network_input;
    std::vector<thermal_analysis::GapThermalCouplingAssemblyRow> rows;
    std::vector<thermal_analysis::GapThermalCouplingSummary> summaries;
    std::string error;
    EXPECT_TRUE(thermal_analysis::assembleGapThermalCouplings(
        &mesh, input.gap_thermal_couplings, input.gap_pairing_diagnostics, input.surface_groups,
        input.thermal_surface_groups, input.fem_unknown_count, nullptr, rows, summaries, error))
        << error;
    EXPECT_EQ(summaries.size(), 1u);
    if (!summaries.empty()) summary = summaries.front();
    const fem::NodeSet& nodes = *mesh.nodeSet;
    const auto valueOf = [&](int id) {
      return nodeValue(nodes.nodes[nodes.findNode(0, nodes.no_nodes - 1, id)], solution);
    };
    double q = 0.0;
    for (const auto& r : rows)
      if (r.assembled_pair == 1) q += r.node_pair_conductance * (valueOf(r.source_node_id) - valueOf(r.target_node_id));
    return q;
  }

  double seriesLawHeat(double h) const {
    const gapannuli::Annuli& a = annuli;
    // The gap area of a pair is the smaller face: the inner sector's.
    const double gapArea = a.sweep * a.r2 * a.length;
    const double resistance = std::log(a.r2 / a.r1) / (a.sweep * kK1 * a.length) + 1.0 / (h * gapArea) +
                              std::log(a.r4 / a.r3) / (a.sweep * kK2 * a.length);
    return (kT1 - kT4) / resistance;
  }
};

struct ModeCase {
  const char* mode;
  std::function<void(config::GapThermalCouplingSpec&)> set;
  double hEquiv;  // worked out by hand from the parameters set
};

TEST_F(GapCoupledRun, HeatAcrossTheGapFollowsTheSeriesLawInEveryMode) {
  using Spec = config::GapThermalCouplingSpec;
  const ModeCase cases[] = {
      {"h", [](Spec& c) { c.h = 40.0; }, 40.0},
      // 0.4 W/mK x 3 / 0.02 m
      {"nu", [](Spec& c) { c.nu = 3.0; c.air_thermal_conductivity = 0.4; c.gap_thickness = 0.02; }, 60.0},
      // 0.5 / 0.01
      {"k_over_gap", [](Spec& c) { c.k = 0.5; c.gap_thickness = 0.01; }, 50.0},
      // 0.3 / 0.01
      {"thin_layer", [](Spec& c) { c.layer_thermal_conductivity = 0.3; c.layer_thickness = 0.01; }, 30.0},
      // 1 / 0.025
      {"area_resistance", [](Spec& c) { c.area_resistance = 0.025; }, 40.0},
      // at rest Re = 0: Nu = max(c0 + c1 * 0^0.8 * Pr^0.3, nu_min) = 2; h = 2 * 0.5 / 0.02
      {"rotating_gap_power_law",
       [](Spec& c) {
         auto& g = c.rotating_gap;
         g.gap_thickness = 0.02;
         g.rotor_radius = 1.2;
         g.air_thermal_conductivity = 0.5;
         g.air_density = 1.2;
         g.air_dynamic_viscosity = 1.8e-5;
         g.air_prandtl = 0.7;
         g.correlation.c0 = 2.0;
         g.correlation.c1 = 0.03;
         g.correlation.re_exponent = 0.8;
         g.correlation.pr_exponent = 0.3;
         g.correlation.nu_min = 1.5;
       },
       50.0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    config::GapThermalCouplingSpec& coupling = prepare();
    coupling.mode = c.mode;
    c.set(coupling);
    auto mesh = gapannuli::buildAnnuli(annuli);
    thermal_analysis::GapThermalCouplingSummary summary;
    const double q = solvedGapHeat(*mesh, summary);
    EXPECT_NEAR(summary.model.h_equiv, c.hEquiv, 1e-12 * c.hEquiv);
    EXPECT_EQ(summary.accepted_face_pair_count, annuli.angularCells);
    EXPECT_EQ(summary.assembled_face_pair_count, annuli.angularCells);
    const double expected = seriesLawHeat(c.hEquiv);
    EXPECT_NEAR(q, expected, 5e-3 * expected);
  }
}

TEST_F(GapCoupledRun, DefaultToleranceWithARealGapFailsLoudly) {
  prepare().node_match_tolerance = 1e-9;
  conditions.thermal_network_input.gap_thermal_couplings.front().h = 40.0;
  auto mesh = gapannuli::buildAnnuli(annuli);
  try {
    buildSystem(mesh.get());
    FAIL() << "the build went on without the gap";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(refusal.code(), 4);
    EXPECT_STREQ(refusal.what(),
                 "Thermal gap coupling 'gap1' stamped none of its 8 accepted face pairs: node_match_tolerance=1e-09, "
                 "smallest node match distance found=0.02 (see thermal_gap_coupling_assembly.csv for each pair's "
                 "skip reason).");
  }
  EXPECT_FALSE(testsupport::fileExists("system_matrices"));
}

TEST_F(GapCoupledRun, NonFiniteConductancesAreRefused) {
  const struct {
    const char* mode;
    std::function<void(config::GapThermalCouplingSpec&)> set;
  } cases[] = {
      {"h", [](auto& c) { c.h = NAN; }},
      {"area_resistance", [](auto& c) { c.area_resistance = 1e-320; }},  // 1 / r overflows
      {"k_over_gap", [](auto& c) { c.k = 1.0; c.gap_thickness = 1e-320; }},  // k / g overflows
  };
  for (const auto& c : cases) {
    config::GapThermalCouplingSpec& coupling = prepare();
    coupling.mode = c.mode;
    c.set(coupling);
    auto mesh = gapannuli::buildAnnuli(annuli);
    SCOPED_TRACE(c.mode);
    try {
      buildSystem(mesh.get());
      FAIL() << "a non-finite conductance was stamped";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.code(), 4);
      EXPECT_NE(std::string(refusal.what()).find("Thermal gap coupling assembly failed: gap thermal coupling 'gap1' computed a non-finite"),
                std::string::npos)
          << refusal.what();
    }
  }
}

// One source quadrilateral in z = 0 (nodes 1-4 on the unit square, area 2 as
// given) against one target face in z = 0.1 whose nodes the case places;
// every node carries an unknown (its position in the node set).
struct MatchCase {
  const char* what;
  std::vector<std::array<double, 3>> targetNodes;  // ids 11, 12, ...
  double tolerance;
  const char* skipReason;                       // empty: stamped
  std::vector<std::pair<int, int>> nodePairs;  // source, target
};

TEST(GapNodeMatching, FacesThatDoNotMatchOneToOneJoinEachSourceNodeToTheNearestTargetNode) {
  const MatchCase cases[] = {
      {"conforming", {{0, 0, .1}, {1, 0, .1}, {1, 1, .1}, {0, 1, .1}}, 0.2, "", {{1, 11}, {2, 12}, {3, 13}, {4, 14}}},
      // Node 3 and 4 share the triangle's apex, 0.51 away.
      {"triangle", {{0, 0, .1}, {1, 0, .1}, {.5, 1, .1}}, 0.6, "", {{1, 11}, {2, 12}, {3, 13}, {4, 13}}},
      // One to one would give node 3 the far node 13 (4.0 away).
      {"half a cell along y", {{0, .5, .1}, {1, .5, .1}, {1, 5, .1}, {0, 5, .1}}, 0.6, "",
       {{1, 11}, {2, 12}, {3, 12}, {4, 11}}},
      {"beyond the tolerance", {{0, .5, .1}, {1, .5, .1}, {1, 5, .1}, {0, 5, .1}}, 0.3,
       "node_match_distance_exceeds_tolerance", {}},
  };
  const std::array<double, 3> square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<meshbuilders::NodeSpec> nodes;
    config::ThermalSurfaceGroup source, target;
    source.faces.resize(1);
    target.faces.resize(1);
    for (int i = 0; i < 4; ++i) {
      nodes.push_back({i + 1, square[i][0], square[i][1], square[i][2]});
      source.faces[0].nodeIds.push_back(i + 1);
    }
    for (std::size_t i = 0; i < c.targetNodes.size(); ++i) {
      const int id = 11 + static_cast<int>(i);
      nodes.push_back({id, c.targetNodes[i][0], c.targetNodes[i][1], c.targetNodes[i][2]});
      target.faces[0].nodeIds.push_back(id);
    }
    auto mesh = meshbuilders::buildMesh(nodes, {});
    const int n = mesh->nodeSet->no_nodes;
    for (int i = 0; i < n; ++i) {
      mesh->nodeSet->nodes[i].potential = std::make_unique<fem::Potential>();
      mesh->nodeSet->nodes[i].potential->setVariables(fem::Variable::SCALAR_UNKNOWN, i + 1, 1.0);
    }
    // Facing each other across the radius 1 (the pairing looks at these).
    source.faces[0].area = 2.0;
    source.faces[0].centroidX = 1.0;
    source.faces[0].normalX = 1.0;
    target.faces[0].area = 0.5;
    target.faces[0].centroidX = 1.1;
    target.faces[0].normalX = -1.0;
    config::GapPairingDiagnosticSpec pairing;
    pairing.name = "airgap";
    pairing.source_surface = "src";
    pairing.target_surface = "tgt";
    config::GapThermalCouplingSpec coupling;
    coupling.name = "gap1";
    coupling.pairing = "airgap";
    coupling.h = 10.0;
    coupling.node_match_tolerance = c.tolerance;
    thermal_network::CoupledSystemRows matrix(n);
    std::vector<thermal_analysis::GapThermalCouplingAssemblyRow> rows;
    std::vector<thermal_analysis::GapThermalCouplingSummary> summaries;
    std::string error;
    ASSERT_TRUE(thermal_analysis::assembleGapThermalCouplings(
        mesh.get(), {coupling}, {pairing}, {}, {{"src", source}, {"tgt", target}}, n, &matrix, rows, summaries, error))
        << error;
    ASSERT_EQ(summaries.size(), 1u);
    // The source face's own area, not the smaller target's.
    EXPECT_DOUBLE_EQ(summaries[0].total_pair_conductance, 20.0);
    if (*c.skipReason != '\0') {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].skip_reason, c.skipReason);
      EXPECT_EQ(summaries[0].assembled_face_pair_count, 0);
      continue;
    }
    std::vector<std::pair<int, int>> stamped;
    for (const auto& r : rows) {
      EXPECT_EQ(r.skip_reason, "");
      EXPECT_DOUBLE_EQ(r.node_pair_conductance, 5.0);
      stamped.emplace_back(r.source_node_id, r.target_node_id);
    }
    EXPECT_EQ(stamped, c.nodePairs);
    EXPECT_DOUBLE_EQ(summaries[0].assembled_area_sum, 2.0);
    EXPECT_DOUBLE_EQ(summaries[0].source_surface_area, 2.0);
    // Every stamp is a two-node conductor: the rows still sum to 0, and a
    // target node shared by two source nodes holds both conductances.
    for (double sum : matrix.rowSums()) EXPECT_NEAR(sum, 0.0, 1e-12);
    double targetDiagonal = 0.0;
    for (int i = 4; i < n; ++i) targetDiagonal += matrix.diagonalAt(i);
    EXPECT_DOUBLE_EQ(targetDiagonal, 20.0);
  }
}

}  // namespace
