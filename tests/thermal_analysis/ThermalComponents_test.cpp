// Components of the thermal mesh, the interface flows per face, the share
// of the port heat per component and the cooling paths, on small meshes
// whose numbers are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "thermal_analysis/ComponentHeatBalance.h"
#include "thermal_analysis/CoolingPathSummary.h"
#include "thermal_analysis/InterfaceHeatFlows.h"
#include "thermal_analysis/ThermalComponents.h"

using fem::VolumeElementType;
using meshbuilders::ElementSpec;
using meshbuilders::NodeSpec;

namespace {

// Two unit cubes: [0,1]^3 (nodes 1-8) and a second one placed at `offset`
// along the diagonal; at offset 1 it shares node 7 (1,1,1) with the first.
std::unique_ptr<fem::Mesh> twoCubes(double offset, int secondMaterial = 2) {
  // Corners in element node order: the bottom square, then the top one. Index 0 is the corner
  // nearest the origin and index 6 the opposite one, node 7 of the first cube.
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<NodeSpec> nodes;
  for (int i = 0; i < 8; ++i) nodes.push_back({i + 1, c[i][0], c[i][1], c[i][2]});
  std::vector<int> second;
  for (int i = 0; i < 8; ++i) {
    // Corner 0 of the second cube would fall on (1,1,1), so it reuses node 7 and id 9 stays free.
    // That leaves 8 + 7 = 15 nodes. The exact comparison works because callers pass the literal
    // 1.0; any other offset gives the second cube nodes 9 to 16.
    if (offset == 1.0 && i == 0) {
      second.push_back(7);
      continue;
    }
    nodes.push_back({i + 9, c[i][0] + offset, c[i][1] + offset, c[i][2] + offset});
    second.push_back(i + 9);
  }
  return meshbuilders::buildMesh(
      nodes, {{&VolumeElementType::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1},
              {&VolumeElementType::HEXA_N8E12, second, secondMaterial}});
}

// Fixture for tests that build their own two-cube meshes. The scratch directory is a member, so it
// is there before a test body starts and goes only after TearDown. The reset is needed because two
// of the tests fill the imported bulk data in the global conditions, which the next test would
// otherwise see.
class ThermalComponents : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
};

TEST_F(ThermalComponents, BlocksSharingOnlyACornerFormOneComponent) {
  auto apart = twoCubes(3.0);
  auto corner = twoCubes(1.0);
  std::vector<thermal_analysis::ThermalMeshConnectivityComponent> components;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeThermalMeshConnectivity(apart.get(), {}, {}, {}, components, error));
  // Components are numbered from 0, and the one with element 1 comes first.
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0].component_id, 0);
  EXPECT_EQ(components[0].property_ids, "1");
  EXPECT_EQ(components[1].property_ids, "2");
  EXPECT_EQ(components[1].num_nodes, 8);
  EXPECT_EQ(components[0].bulk_sections, "");
  EXPECT_EQ(components[0].total_qvol_heat, 0.0);

  ASSERT_TRUE(thermal_analysis::computeThermalMeshConnectivity(corner.get(), {}, {}, {}, components, error));
  ASSERT_EQ(components.size(), 1u);
  EXPECT_EQ(components[0].num_elements, 2);
  // 8 + 8 corners less the shared one.
  EXPECT_EQ(components[0].num_nodes, 15);
  EXPECT_EQ(components[0].property_ids, "1|2");

  thermal_analysis::ThermalComponentMaps maps;
  ASSERT_TRUE(thermal_analysis::buildThermalComponentMaps(apart.get(), maps, error));
  EXPECT_EQ(maps.elements.at(2).component_id, 1);
  // Nodes 8 and 9 are neighbours by number but lie in different cubes, so this pair shows that
  // membership follows the elements.
  EXPECT_EQ(maps.nodes.at(9).component_id, 1);
  EXPECT_EQ(maps.nodes.at(8).component_id, 0);
  // Both functions reject a null mesh, each with its own message.
  EXPECT_FALSE(thermal_analysis::buildThermalComponentMaps(nullptr, maps, error));
  EXPECT_EQ(error, "thermal component map requires a valid FEM mesh.");
  EXPECT_FALSE(thermal_analysis::computeThermalMeshConnectivity(nullptr, {}, {}, {}, components, error));
  EXPECT_EQ(error, "thermal mesh connectivity requires a valid FEM mesh.");
}

// Imported heat and the input's volume sources both count; a heated
// component without anchor is warned about, an unheated one is not; a
// port on a surface that resolves to nothing sets no flag.
TEST_F(ThermalComponents, HeatAnchorsAndTheWarning) {
  auto mesh = twoCubes(3.0);
  // The volumes are set by hand; total_volume in the CSV text below is made from them.
  for (fem::VolumeElement& e : mesh->elementSet->volumeElements) e.volume = 1.0;
  // Keyed by element id. With volume 1.0 this entry gives component 0 a heat of 5.0, and component
  // 1 gets none.
  conditions.bdf_import_input.element_qvol[1] = 5.0;
  conditions.bdf_import_input.element_bulk_section_ids = {{1, 3}, {2, 5}};
  config::NetworkModel model;
  config::NetworkElement port;
  port.type = config::FEMH;
  port.surface = "no such surface";
  model.addElement(port);
  utility::Checker checkLog;
  std::vector<thermal_analysis::ThermalMeshConnectivityComponent> components;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeThermalMeshConnectivity(mesh.get(), model, {}, {}, components, error));
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0].total_qvol_heat, 5.0);
  EXPECT_EQ(components[0].bulk_sections, "3");
  EXPECT_EQ(components[0].has_femh, 0);
  // checkLog is still alive here, so the warning must have reached the file by now and not only
  // when the log is destroyed.
  const std::string check = testsupport::readFile("check");
  EXPECT_NE(check.find("WARNING: thermal mesh component 0 has heat 5.000000000000000e+00 W but no "
                       "Dirichlet/FEMH/Robin/flux anchor.\n"),
            std::string::npos);
  // Component 1 has no anchor either; it stays out of the log because its heat is zero.
  EXPECT_EQ(check.find("component 1"), std::string::npos);

  ASSERT_TRUE(thermal_analysis::writeThermalMeshConnectivityCsv("connectivity.csv", components));
  // Compared as a whole, so a change in column order, number format or line ends shows up here.
  // The four closing zeros are the anchor flags.
  EXPECT_EQ(testsupport::readFile("connectivity.csv"),
            "component_id,num_elements,num_nodes,bulk_sections,property_ids,total_volume,total_qvol_heat,"
            "has_dirichlet,has_femh,has_robin,has_flux\n"
            "0,1,8,3,1,1.000000000000000e+00,5.000000000000000e+00,0,0,0,0\n"
            "1,1,8,5,2,1.000000000000000e+00,0.000000000000000e+00,0,0,0,0\n");
  // The bar keeps a list of ids within one CSV field, where a comma would split it.
  EXPECT_EQ(thermal_analysis::joinIntSetForCsv({2, 7, 11}), "2|7|11");
  EXPECT_EQ(thermal_analysis::joinIntSetForCsv({}), "");
}

// Node i carries unknown i; the solution gives each node its temperature.
std::vector<double> numberNodes(fem::Mesh& mesh, const std::function<double(const fem::Node&)>& temperature) {
  // One entry more than there are nodes; the last one stays 0.0 and belongs to no node.
  std::vector<double> solution(static_cast<std::size_t>(mesh.nodeSet->no_nodes) + 1, 0.0);
  for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
    fem::Node& node = mesh.nodeSet->nodes[i];
    node.potential = std::make_unique<fem::Potential>();
    // The unknown's number is one higher than its index: unknown i + 1 reads solution[i].
    node.potential->setVariables(fem::Variable::SCALAR_UNKNOWN, i + 1, 1.0);
    solution[static_cast<std::size_t>(i)] = temperature(node);
  }
  return solution;
}

// A 50 W port whose faces lie in both components with film heats 30 and
// 10 W gives them 37.5 and 12.5 W; exchanges count out of one component
// and into the other, whichever sign they carry.
TEST_F(ThermalComponents, PortHeatIsSharedByFilmHeatAndExchangesBySign) {
  auto mesh = twoCubes(3.0);
  // The limit x = 2 lies between the cubes, which span 0 to 1 and 3 to 4, so the first is at 3.0
  // throughout and the second at 1.0.
  const std::vector<double> solution =
      numberNodes(*mesh, [](const fem::Node& n) { return n.x < 2.0 ? 3.0 : 1.0; });
  config::ThermalSurfaceGroup group;
  config::ThermalSurfaceFace left, right;
  left.ownerElementId = 1;
  left.nodeIds = {1, 2, 3, 4};
  left.area = 1.0;
  right.ownerElementId = 2;
  right.nodeIds = {9, 10, 11, 12};
  right.area = 1.0;
  group.faces = {left, right};
  std::map<std::string, config::ThermalSurfaceGroup> groups = {{"cooled", group}};
  thermal_network::FEMHPortResult port;
  port.surfaceGroupName = "cooled";
  // The film heat of a face is h times area times the difference to the circuit node: 10 * 1 * (3
  // - 0) = 30 on the left and 10 * 1 * (1 - 0) = 10 on the right.
  port.h = 10.0;
  port.circuitNodeTemperature = 0.0;
  // Differs from the film sum of 40, so the test can tell that the films set only the ratio: 50 *
  // 30 / 40 = 37.5 and 50 * 10 / 40 = 12.5.
  port.totalHeatFlowFemToCircuit = 50.0;
  thermal_analysis::InterfaceThermalResistanceFlowRow backwards;
  backwards.side_a_component_id = 0;
  backwards.side_b_component_id = 1;
  // A negative flow from side a to side b: 20 W really leave component 1 and enter component 0.
  backwards.heat_side_a_to_side_b = -20.0;
  // Component 1 gives off 4.0 W. The other side, -1, is no component, so the heat appears as
  // nobody's inflow and component 0 keeps 0.0.
  thermal_analysis::ComponentHeatExchange gap{1, -1, 4.0};

  std::vector<thermal_analysis::ThermalComponentHeatBalanceRow> rows;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeThermalComponentHeatBalance(mesh.get(), {}, groups, {port}, {gap}, {backwards},
                                                                   solution, rows, error));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[0].femh_outflow, 37.5);
  EXPECT_DOUBLE_EQ(rows[1].femh_outflow, 12.5);
  EXPECT_EQ(rows[1].interface_heat_outflow, 20.0);
  EXPECT_EQ(rows[0].interface_heat_inflow, 20.0);
  // Net is outflow minus inflow: 20 - 0 for component 1 and 0 - 20 for component 0.
  EXPECT_EQ(rows[1].net_interface_heat_outflow, 20.0);
  EXPECT_EQ(rows[0].net_interface_heat_outflow, -20.0);
  EXPECT_EQ(rows[1].gap_heat_outflow, 4.0);
  EXPECT_EQ(rows[0].gap_heat_inflow, 0.0);
  EXPECT_EQ(rows[0].average_temperature, 3.0);
  EXPECT_EQ(rows[1].min_temperature, 1.0);
  EXPECT_EQ(rows[1].qvol_weighted_average_temperature, 1.0);  // no heat: the plain average
  // 0 - (-20 + 37.5), over the heat passing through: 37.5 W out by the port
  // (the 20 W in by the interface leave that way, counted once)
  EXPECT_DOUBLE_EQ(rows[0].component_balance_residual, -17.5);
  EXPECT_DOUBLE_EQ(rows[0].component_balance_relative_error, -17.5 / 37.5);

  ASSERT_TRUE(thermal_analysis::writeThermalComponentHeatBalanceCsv("balance.csv", rows));
  const std::string text = testsupport::readFile("balance.csv");
  EXPECT_EQ(text.find("component_id,component_name,bulk_sections,num_elements,num_nodes,qvol_heat,femh_outflow,"), 0u);
  // No bulk section is known, so that field is empty and the name is made from the component
  // number.
  EXPECT_NE(text.find("\n0,component_0,,1,8,"), std::string::npos);
}

TEST_F(ThermalComponents, ComponentNamesComeFromASingleBulkSection) {
  auto mesh = twoCubes(1.0);
  auto apart = twoCubes(3.0);
  conditions.bdf_import_input.bulk_sections = {{3, "core"}};
  std::vector<thermal_analysis::ThermalComponentHeatBalanceRow> rows;
  std::string error;
  // The corner mesh is one component; with both elements in section 3 it can take that section's
  // name.
  conditions.bdf_import_input.element_bulk_section_ids = {{1, 3}, {2, 3}};
  ASSERT_TRUE(thermal_analysis::computeThermalComponentHeatBalance(mesh.get(), {}, {}, {}, {}, {}, {}, rows, error));
  EXPECT_EQ(rows.at(0).component_name, "core");
  EXPECT_EQ(rows.at(0).average_temperature, 0.0);  // no node has a temperature
  // With no temperatures at all the maximum must be 0.0, not the start value of a search.
  EXPECT_EQ(rows.at(0).max_temperature, 0.0);
  // Two sections in one component leave no single name to take, so the numbered name is used.
  conditions.bdf_import_input.element_bulk_section_ids = {{1, 3}, {2, 5}};
  ASSERT_TRUE(thermal_analysis::computeThermalComponentHeatBalance(mesh.get(), {}, {}, {}, {}, {}, {}, rows, error));
  EXPECT_EQ(rows.at(0).bulk_sections, "3|5");
  EXPECT_EQ(rows.at(0).component_name, "component_0");
  ASSERT_TRUE(thermal_analysis::computeThermalComponentHeatBalance(apart.get(), {}, {}, {}, {}, {}, {}, rows, error));
  // This component has the single section 5, but bulk_sections names only section 3, so the
  // numbered name stands in here too.
  EXPECT_EQ(rows.at(1).component_name, "component_1");
}

// Builds one node pair of an interface face. All rows share coupling, mode and split side, so they
// end up in one summary, and face_index alone separates the faces. Since side_b is the split side,
// the original node belongs to side a and the duplicate to side b.
config::InterfaceThermalResistanceNodePairRow pairRow(int face, int original, int duplicate, double g) {
  config::InterfaceThermalResistanceNodePairRow row;
  row.coupling_name = "fit";
  row.mode = "h";
  row.split_side = "side_b";
  row.face_index = face;
  row.original_node_id = original;
  row.duplicate_node_id = duplicate;
  row.node_pair_conductance = g;
  return row;
}

// Face heat sums the pair terms; faces come in byte order of their key;
// pairs without conductance or temperature are left out.
TEST_F(ThermalComponents, InterfaceFaceFlows) {
  auto mesh = twoCubes(3.0);
  // Side B (split) carries the duplicates: nodes 9 and 10 at 390.
  std::map<int, double> t = {{1, 400.0}, {2, 402.0}, {9, 390.0}, {10, 390.0}, {3, 10.0}, {11, 0.0}, {4, 7.0}};
  const std::vector<double> solution = numberNodes(*mesh, [&](const fem::Node& n) {
    const auto found = t.find(n.id);
    // Nodes missing from the map get 0.0, which is a valid temperature and not a missing one.
    return found != t.end() ? found->second : 0.0;
  });
  // Ids run from 1 without a gap at this offset, so index 15 is node 16.
  mesh->nodeSet->nodes[15].potential.reset();  // node 16: no temperature
  // Face 2 carries 5 * (400 - 390) + 5 * (402 - 390) = 110 and face 10 carries 1 * (10 - 0) = 10.
  // Both pairs of face 11 drop out, one for its zero conductance and one for the missing
  // temperature of node 16, so the face gets no row.
  const std::vector<config::InterfaceThermalResistanceNodePairRow> pairs = {
      pairRow(2, 1, 9, 5.0), pairRow(2, 2, 10, 5.0), pairRow(10, 3, 11, 1.0), pairRow(11, 4, 12, 0.0),
      pairRow(11, 4, 16, 1.0)};
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowRow> rows;
  std::vector<thermal_analysis::InterfaceThermalResistanceFlowSummary> summaries;
  std::string error;
  ASSERT_TRUE(
      thermal_analysis::computeInterfaceThermalResistanceFlows(pairs, solution, mesh.get(), rows, summaries, error));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].face_index, 10);  // "fit|10" sorts before "fit|2"
  EXPECT_EQ(rows[1].face_index, 2);
  // Both pairs have the same conductance, so the side average is (400 + 402) / 2. The difference
  // of 11 times the face conductance of 10 gives the 110 W again.
  EXPECT_EQ(rows[1].side_a_average_temperature, 401.0);
  EXPECT_EQ(rows[1].side_b_average_temperature, 390.0);
  EXPECT_EQ(rows[1].temperature_difference_side_a_to_side_b, 11.0);
  EXPECT_EQ(rows[1].face_conductance, 10.0);
  EXPECT_EQ(rows[1].heat_side_a_to_side_b, 110.0);
  // The component ids come from the mesh: nodes 1 and 2 lie in the first cube, 9 and 10 in the
  // second.
  EXPECT_EQ(rows[1].side_a_component_id, 0);
  EXPECT_EQ(rows[1].side_b_component_id, 1);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].interface_face_count, 2);
  EXPECT_EQ(summaries[0].total_heat_side_a_to_side_b, 120.0);
  EXPECT_EQ(summaries[0].min_face_heat, 10.0);
  EXPECT_EQ(summaries[0].max_face_heat, 110.0);
  // The total of 120 divided by the two faces that count, without weighting by conductance.
  EXPECT_EQ(summaries[0].avg_face_heat, 60.0);

  ASSERT_TRUE(thermal_analysis::writeInterfaceThermalResistanceFlowsCsv("flows.csv", rows));
  ASSERT_TRUE(thermal_analysis::writeInterfaceThermalResistanceFlowSummaryCsv("flow_summary.csv", summaries));
  EXPECT_EQ(testsupport::readFile("flow_summary.csv"),
            "coupling_name,mode,split_side,interface_face_count,total_heat_side_a_to_side_b,min_face_heat,"
            "max_face_heat,avg_face_heat\n"
            "fit,h,side_b,2,1.200000000000000e+02,1.000000000000000e+01,1.100000000000000e+02,"
            "6.000000000000000e+01\n");
}

TEST_F(ThermalComponents, CoolingPathsListPortsThenInterfaces) {
  thermal_network::FEMHPortResult port;
  port.portName = "housing";
  port.surfaceGroupName = "outer, \"o\"";
  port.circuitNodeName = "amb";
  port.h = 25.0;
  port.area = 2.0;
  // Not what h, area and temperatures would give (25 * 2 * 60 = 3000). The fraction expected below
  // uses these 30 W, so the port's own heat is taken and not worked out again.
  port.totalHeatFlowFemToCircuit = 30.0;
  port.averageFemTemperature = 80.0;
  port.circuitNodeTemperature = 20.0;
  config::InterfaceThermalResistanceSummary fit;
  fit.coupling_name = "fit";
  fit.mode = "area_resistance";
  fit.side_a_property_ids = "1;2";
  fit.side_b_property_ids = "3";
  fit.interface_area = 0.5;
  // The values of the fit agree with each other: 1000 * 0.5 = 500 total conductance, 1 / 500 =
  // 2e-3 resistance and 1 / 1000 = 1e-3 area resistance.
  fit.h_equiv = 1000.0;
  fit.area_resistance = 1e-3;
  fit.total_conductance = 500.0;
  fit.equivalent_resistance = 2e-3;
  thermal_analysis::InterfaceThermalResistanceFlowRow f1, f2, idle;
  f1.coupling_name = f2.coupling_name = idle.coupling_name = "fit";
  // The conductances 100 and 300 act as weights: source (100 * 60 + 300 * 64) / 400 = 63, target
  // (100 * 50 + 300 * 54) / 400 = 53. Plain means would give 62 and 52.
  f1.face_conductance = 100.0;
  f1.side_a_average_temperature = 60.0;
  f1.side_b_average_temperature = 50.0;
  f2.face_conductance = 300.0;
  f2.side_a_average_temperature = 64.0;
  f2.side_b_average_temperature = 54.0;
  idle.side_a_average_temperature = 1e6;  // no conductance: not in the averages
  thermal_analysis::InterfaceThermalResistanceFlowSummary flow;
  // The coupling name is what links the summary, its face rows and this flow.
  flow.coupling_name = "fit";
  flow.total_heat_side_a_to_side_b = 5000.0;
  std::vector<thermal_analysis::ThermalCoolingPathSummaryRow> rows;
  ASSERT_TRUE(thermal_analysis::computeThermalCoolingPathSummary({port}, {fit}, {f1, f2, idle}, {flow}, 10000.0, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].path_type, "femh");
  EXPECT_EQ(rows[0].temperature_difference, 60.0);
  // Written as a product with the reciprocal because the comparison is exact; 30.0 / 10000.0 might
  // differ in the last bit.
  EXPECT_EQ(rows[0].heat_flow_fraction_of_total_qvol, 30.0 * (1.0 / 10000.0));
  EXPECT_EQ(rows[1].path_type, "interface_resistance");
  EXPECT_EQ(rows[1].target_name, "side_b_properties=3");
  EXPECT_EQ(rows[1].source_average_temperature, 63.0);
  EXPECT_EQ(rows[1].target_average_temperature, 53.0);
  EXPECT_EQ(rows[1].heat_flow, 5000.0);
  EXPECT_EQ(rows[1].model.area_resistance, 1e-3);
  // A total heat of zero gives the fraction 0 instead of a division by zero. Without flows the
  // interface keeps its row, with heat and temperatures at 0.
  ASSERT_TRUE(thermal_analysis::computeThermalCoolingPathSummary({port}, {fit}, {}, {}, 0.0, rows));
  EXPECT_EQ(rows[0].heat_flow_fraction_of_total_qvol, 0.0);
  EXPECT_EQ(rows[1].heat_flow, 0.0);
  EXPECT_EQ(rows[1].source_average_temperature, 0.0);

  ASSERT_TRUE(thermal_analysis::writeThermalCoolingPathSummaryCsv("paths.csv", rows));
  const std::string text = testsupport::readFile("paths.csv");
  const std::string header = text.substr(0, text.find('\n'));
  // 28 commas make 29 columns; a column added or removed has to be matched here.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 28);
  EXPECT_NE(text.find("\nfemh,housing,\"outer, \"\"o\"\"\",amb,2.000000000000000e+00,"), std::string::npos);
  // The only coupling has the mode "area_resistance", so a field with just "h" can come only from
  // the port's row.
  EXPECT_NE(text.find(",h,0.000000000000000e+00,"), std::string::npos);
  // A null file name is reported by the return value.
  EXPECT_FALSE(thermal_analysis::writeThermalCoolingPathSummaryCsv(nullptr, rows));
}

}  // namespace
