// Two blocks in series with a contact resistance R'' between them, built
// and solved like a run: the temperature jumps by q R'' at the interface,
// on hexahedra, tetrahedra and prisms alike; the interface flows, the
// components, their heat balance and the cooling paths agree with it.
#include <gtest/gtest.h>

#include <cmath>

#include "../assembly/ScalarProblems.h"
#include "InterfaceTestMeshes.h"
#include "TestSupport.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Logs.h"
#include "thermal_analysis/ComponentHeatBalance.h"
#include "thermal_analysis/CoolingPathSummary.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_analysis/ThermalComponents.h"

using fem::PotentialSource;
using meshbuilders::Box;
using meshbuilders::Cells;
using namespace scalarproblems;

namespace {

// x in [0, 2]: material 1 (k1) below x = 1, material 2 (k2) above; faces
// x = 0 (property 11) and x = 2 (property 12); cross-section 0.5 x 0.5.
constexpr double kK1 = 2.0, kK2 = 5.0, kR = 0.04, kArea = 0.25;

class InterfaceSeriesRun : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;

  std::unique_ptr<fem::Mesh> blocks(Cells cells) {
    Box box;
    box.nx = 4;
    box.ny = box.nz = 2;
    box.lx = 2.0;
    box.ly = box.lz = 0.5;
    box.cells = cells;
    auto mesh = boxWithFaces(box, {{0, 0.0, 11}, {0, 2.0, 12}});
    interfacetests::assignRegions(*mesh, [](const double* c) { return c[0] < 1.0 ? 1 : 2; });
    return mesh;
  }

  void setUpRun(const std::string& splitSide) {
    resetRun(1, kK1, {11, 12});
    conditions.volume_properties.emplace_back(2, kK2);
    fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());
    conditions.thermal_network_input.enabled = 1;
    config::InterfaceThermalResistanceSpec spec;
    spec.name = "fit";
    spec.side_a_property_ids = {1};
    spec.side_b_property_ids = {2};
    spec.split_side = splitSide;
    spec.mode = "area_resistance";
    spec.area_resistance = kR;
    conditions.thermal_network_input.interface_thermal_resistances = {spec};
  }

  // Temperatures at x = 1 on the side of material 1 and of material 2.
  static std::pair<double, double> interfaceTemperatures(const fem::Mesh& mesh, const std::vector<double>& solution) {
    double t1 = NAN, t2 = NAN;
    for (const fem::VolumeElement& e : mesh.elementSet->volumeElements)
      for (const fem::Node* node : e.nodes) {
        if (std::fabs(node->x - 1.0) > 1e-12) continue;
        double& t = e.materialNumber == 1 ? t1 : t2;
        const double value = nodeValue(*node, solution);
        if (!std::isnan(t)) {
          EXPECT_NEAR(value, t, 1e-9) << "node " << node->id;
        }
        t = value;
      }
    return {t1, t2};
  }
};

TEST_F(InterfaceSeriesRun, TemperatureJumpsByHeatFluxTimesResistance) {
  const double tLeft = 100.0, tRight = 20.0;
  const double q = (tLeft - tRight) / (1.0 / kK1 + kR + 1.0 / kK2);  // W/m^2
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra, Cells::Prisms}) {
    for (const char* side : {"side_b", "side_a"}) {
      SCOPED_TRACE(std::string(side) + " " + std::to_string(static_cast<int>(cells)));
      setUpRun(side);
      setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, tLeft},
                  {PotentialSource::POTENTIAL_GIVEN_SURFACE, 12, tRight}});
      auto mesh = blocks(cells);
      buildSystem(mesh.get());
      const std::vector<double> solution = solveFiles();
      ASSERT_FALSE(solution.empty());
      const auto [t1, t2] = interfaceTemperatures(*mesh, solution);
      // Linear fields on either side: the elements hold them exactly.
      EXPECT_NEAR(t1, tLeft - q / kK1, 1e-8);
      EXPECT_NEAR(t1 - t2, q * kR, 1e-8);

      const auto& pairs = conditions.thermal_network_input.interface_resistance_node_pairs;
      std::vector<thermal_analysis::InterfaceThermalResistanceFlowRow> flows;
      std::vector<thermal_analysis::InterfaceThermalResistanceFlowSummary> summaries;
      std::string error;
      ASSERT_TRUE(thermal_analysis::computeInterfaceThermalResistanceFlows(pairs, solution, mesh.get(), flows,
                                                                           summaries, error))
          << error;
      ASSERT_EQ(summaries.size(), 1u);
      EXPECT_NEAR(summaries[0].total_heat_side_a_to_side_b, q * kArea, 1e-8);
      for (const auto& flow : flows) {
        EXPECT_NEAR(flow.temperature_difference_side_a_to_side_b, q * kR, 1e-8);
        EXPECT_EQ(flow.side_a_component_id, 0);
        EXPECT_EQ(flow.side_b_component_id, 1);
      }
    }
  }
}

// Block 1 makes heat and loses it only across the interface; block 2 holds
// its far face at 20. Component 0 (block 1) balances to zero, component 1
// shows the heat its fixed face takes.
TEST_F(InterfaceSeriesRun, ABlockLosingAllItsHeatThroughTheInterfaceBalances) {
  const double qvol = 400.0;  // W/m^3 in block 1 of volume 0.25: 100 W
  setUpRun("side_b");
  setSources({{PotentialSource::VOLUME_SOURCE, 1, qvol}, {PotentialSource::POTENTIAL_GIVEN_SURFACE, 12, 20.0}});
  auto mesh = blocks(Cells::Tetrahedra);
  buildSystem(mesh.get());
  const std::vector<double> solution = solveFiles();
  ASSERT_FALSE(solution.empty());
  const double heat = qvol * 0.25;

  std::vector<thermal_analysis::InterfaceThermalResistanceFlowRow> flows;
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowSummary> flowSummaries;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeInterfaceThermalResistanceFlows(
      conditions.thermal_network_input.interface_resistance_node_pairs, solution, mesh.get(), flows, flowSummaries,
      error));
  EXPECT_NEAR(flowSummaries.at(0).total_heat_side_a_to_side_b, heat, 1e-8 * heat);

  utility::Checker checkLog;
  std::vector<thermal_analysis::ThermalMeshConnectivityComponent> components;
  ASSERT_TRUE(thermal_analysis::computeThermalMeshConnectivity(
      mesh.get(), conditions.thermal_network_input.network_model, {}, {}, components, error));
  ASSERT_EQ(components.size(), 2u);
  EXPECT_NEAR(components[0].total_qvol_heat, heat, 1e-12 * heat);
  EXPECT_EQ(components[0].property_ids, "1");
  EXPECT_EQ(components[1].has_dirichlet, 1);
  EXPECT_EQ(components[0].has_dirichlet + components[0].has_robin + components[0].has_flux + components[0].has_femh, 0);
  // Block 1 is held only through the interface, which these components do
  // not know of: the report warns.
  const std::string check = testsupport::readFile("check");
  const std::size_t warning = check.find("WARNING: thermal mesh component 0 has heat ");
  ASSERT_NE(warning, std::string::npos) << check;
  EXPECT_NEAR(std::stod(check.substr(warning + 43)), heat, 1e-12 * heat);
  EXPECT_NE(check.find(" W but no Dirichlet/FEMH/Robin/flux anchor.\n", warning), std::string::npos);
  EXPECT_EQ(check.find("component 1 has heat"), std::string::npos);
  // Through them it is held by block 2's fixed face: no warning.
  std::vector<thermal_analysis::ThermalNodeLink> links;
  for (const auto& pair : conditions.thermal_network_input.interface_resistance_node_pairs)
    links.push_back({pair.original_node_id, pair.duplicate_node_id});
  const std::size_t before = testsupport::readFile("check").size();
  ASSERT_TRUE(thermal_analysis::computeThermalMeshConnectivity(
      mesh.get(), conditions.thermal_network_input.network_model, {}, {}, components, error, links));
  EXPECT_EQ(testsupport::readFile("check").substr(before).find("anchor"), std::string::npos);
  EXPECT_EQ(components[0].has_dirichlet, 0);  // the flags stay the component's own

  std::vector<thermal_analysis::ThermalComponentHeatBalanceRow> rows;
  ASSERT_TRUE(
      thermal_analysis::computeThermalComponentHeatBalance(mesh.get(), {}, {}, {}, {}, flows, solution, rows, error));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].component_name, "component_0");
  EXPECT_NEAR(rows[0].qvol_heat, heat, 1e-12 * heat);
  EXPECT_NEAR(rows[0].net_interface_heat_outflow, heat, 1e-8 * heat);
  EXPECT_NEAR(rows[0].component_balance_residual, 0.0, 1e-8 * heat);
  EXPECT_NEAR(rows[0].component_balance_relative_error, 0.0, 1e-8);
  EXPECT_NEAR(rows[1].interface_heat_inflow, heat, 1e-8 * heat);
  EXPECT_NEAR(rows[1].component_balance_residual, heat, 1e-8 * heat);
  EXPECT_GT(rows[0].min_temperature, rows[1].max_temperature);
  EXPECT_GE(rows[0].qvol_weighted_average_temperature, rows[0].min_temperature);

  std::vector<thermal_analysis::ThermalCoolingPathSummaryRow> paths;
  ASSERT_TRUE(thermal_analysis::computeThermalCoolingPathSummary(
      {}, conditions.thermal_network_input.interface_resistance_summaries, flows, flowSummaries, heat, paths));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].path_type, "interface_resistance");
  EXPECT_EQ(paths[0].source_surface, "side_a_properties=1");
  EXPECT_NEAR(paths[0].heat_flow_fraction_of_total_qvol, 1.0, 1e-8);
  EXPECT_NEAR(paths[0].total_conductance, kArea / kR, 1e-9);
  EXPECT_NEAR(paths[0].area, kArea, 1e-12);
}

// A fixed temperature on an interface node leaves one node of the pair
// without an unknown: the build fails with the reason.
TEST_F(InterfaceSeriesRun, AFixedInterfaceNodeEndsTheBuild) {
  setUpRun("side_b");
  // Node 3 lies at x = 1, y = z = 0 on the 5 x 3 x 3 grid.
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 100.0},
              {PotentialSource::NODAL_POTENTIAL, 0, 0.0, 0.0, {3}, {50.0}}});
  auto mesh = blocks(Cells::Hexahedra);
  try {
    buildSystem(mesh.get());
    FAIL() << "the build went on";
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(refusal.code(), utility::Error::MATRIX_ERROR);
    EXPECT_STREQ(refusal.what(),
                 "Thermal interface resistance assembly failed: interface thermal resistance 'fit' (side_a property "
                 "ids 1, side_b property ids 2) node 3 has no thermal unknown: it has a fixed temperature from "
                 "TPOTNODE series 2, and an interface cannot touch a fixed-temperature surface.");
  }
  EXPECT_FALSE(testsupport::fileExists("system_matrices"));
}

}  // namespace
