// The report-only gap estimate, the heat flows of stamped face pairs and
// the case summary line, on hand-made rows.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshBuilders.h"
#include "TestSupport.h"
#include "control/CsvText.h"
#include "thermal_analysis/CoolingPathSummary.h"
#include "thermal_analysis/GapCouplingFlows.h"
#include "thermal_analysis/GapThermalDiagnostics.h"

namespace {

using namespace thermal_network;

// Checks the reporting steps that follow pairing and solution, with their inputs filled in by hand
// so that no system is solved. Pair rows become conductances; stamped node pairs and a solution
// vector become heat flows; flows and coupling summaries become cooling path rows; and port,
// volume, boundary and network totals become the case summary. The steps find each other's records
// by pairing or coupling name, so the names set in a test decide what is joined. A pair row made
// here carries only its pairing, id, acceptance and area.
thermal_analysis::GapFacePairRow pairRow(const std::string& pairing, int id, int accepted, double area) {
  thermal_analysis::GapFacePairRow r;
  r.pairing_name = pairing;
  r.pair_id = id;
  r.accepted = accepted;
  r.effective_pair_area = area;
  return r;
}

TEST(GapThermalDiagnostics, ConductancesOfAcceptedPairsOnly) {
  config::GapPairingDiagnosticSpec zero, layer, off;
  zero.name = "zero";
  // The values go by position: enabled, mode, h, k, gap thickness. A change in the order of the
  // struct's fields would change their meaning here.
  zero.thermal_diagnostic = {true, "h", 0.0, 0.0, 0.0};
  layer.name = "layer";
  layer.thermal_diagnostic = {true, "k_over_gap", 0.0, 0.05, 0.001};  // h = 50
  // Its diagnostic is not switched on, so pair 5 yields no row and the pairing no summary: five
  // pairs and three specs become four rows and two summaries.
  off.name = "off";
  const std::vector<thermal_analysis::GapFacePairRow> pairs = {pairRow("zero", 1, 1, 2.0), pairRow("layer", 2, 1, 2.0),
                                                               pairRow("layer", 3, 0, 1.0), pairRow("layer", 4, 1, 4.0),
                                                               pairRow("off", 5, 1, 1.0)};
  std::vector<thermal_analysis::GapThermalDiagnosticRow> rows;
  std::vector<thermal_analysis::GapThermalSummary> summaries;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeGapThermalDiagnostics({zero, layer, off}, pairs, rows, summaries, error))
      << error;
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(rows[0].pair_conductance, 0.0);
  // The resistance is the reciprocal of the conductance, so a zero conductance reads as infinity
  // and not as an error.
  EXPECT_TRUE(std::isinf(rows[0].pair_resistance));
  EXPECT_EQ(summaries[0].accepted_pair_count, 1);  // h = 0 still counts the pair
  EXPECT_TRUE(std::isinf(summaries[0].equivalent_resistance));
  // h = 50 over an area of 2.
  EXPECT_DOUBLE_EQ(rows[1].pair_conductance, 100.0);
  // A rejected pair keeps its row but conducts nothing.
  EXPECT_EQ(rows[2].pair_conductance, 0.0);  // rejected
  const thermal_analysis::GapThermalSummary& s = summaries[1];
  EXPECT_EQ(s.accepted_pair_count, 2);
  // Pairs act in parallel, so conductances add: 50 x 2 + 50 x 4 = 300, and the equivalent
  // resistance is the reciprocal of that sum.
  EXPECT_DOUBLE_EQ(s.total_conductance, 300.0);
  EXPECT_DOUBLE_EQ(s.equivalent_resistance, 1.0 / 300.0);
  // The zero of the rejected pair must not become the minimum, nor enter the average of 300 / 2.
  EXPECT_DOUBLE_EQ(s.min_pair_conductance, 100.0);
  EXPECT_DOUBLE_EQ(s.avg_pair_conductance, 150.0);
  testsupport::ScratchDir scratch;
  ASSERT_TRUE(thermal_analysis::writeGapThermalSummaryCsv("s.csv", summaries));
  const std::string text = testsupport::readFile("s.csv");
  // Numbers are written with 15 decimals in scientific notation, and an infinite resistance as the
  // bare word inf.
  EXPECT_NE(text.find("zero,h,1,2.000000000000000e+00,0.000000000000000e+00,0.000000000000000e+00,"
                      "0.000000000000000e+00,0.000000000000000e+00,inf,"),
            std::string::npos)
      << text;

  // k stays at 0.05, so the gap thickness alone is at fault.
  layer.thermal_diagnostic.gap_thickness = 0.0;
  EXPECT_FALSE(thermal_analysis::computeGapThermalDiagnostics({layer}, pairs, rows, summaries, error));
  EXPECT_EQ(error, "gap thermal diagnostic 'layer' requires k > 0 and gap_thickness > 0 for mode=k_over_gap.");
  // computeGapHModel accepts nu as a mode, but this diagnostic does not.
  zero.thermal_diagnostic.mode = "nu";
  EXPECT_FALSE(thermal_analysis::computeGapThermalDiagnostics({zero}, pairs, rows, summaries, error));
  EXPECT_EQ(error, "gap thermal diagnostic 'zero' uses unsupported mode 'nu'.");
}

// A mesh of bare nodes and a matching solution vector, enough to look up a temperature by node id.
// Nodes 1 to 4 serve as the source side and 5 to 8 as the target side.
class GapFlows : public testing::Test {
 protected:
  // Nodes 1..8 with unknowns 1..8; the solution gives their temperatures.
  void SetUp() override {
    std::vector<meshbuilders::NodeSpec> nodes;
    // All nodes share one point: flows depend on ids, conductances and temperatures, not on
    // position.
    for (int id = 1; id <= 8; ++id) nodes.push_back({id, 0.0, 0.0, 0.0});
    mesh = meshbuilders::buildMesh(nodes, {});
    for (int i = 0; i < 8; ++i) {
      mesh->nodeSet->nodes[i].potential = std::make_unique<fem::Potential>();
      // Unknowns count from 1 and the solution from 0, so node 4 reads solution[3] = 106.
      mesh->nodeSet->nodes[i].potential->setVariables(fem::Variable::SCALAR_UNKNOWN, i + 1, 1.0);
    }
  }
  std::unique_ptr<fem::Mesh> mesh;
  // The sources average 103 and the targets are uniform at 90.
  std::vector<double> solution = {100, 102, 104, 106, 90, 90, 90, 90};
};

// A row of a face pair of conductance 2 whose node pair carries g of it.
thermal_analysis::GapThermalCouplingAssemblyRow stamped(int pairId, int source, int target, double g) {
  thermal_analysis::GapThermalCouplingAssemblyRow r;
  r.coupling_name = "c";
  r.pairing_name = "p";
  r.pair_id = pairId;
  r.assembled_pair = 1;
  r.source_node_id = source;
  r.target_node_id = target;
  // The shares g of a pair have to add up to this value for the heat to equal conductance times
  // mean difference: 4 x 0.5 and 1.5 + 0.5 both give 2.
  r.pair_conductance = 2.0;
  r.node_pair_conductance = g;
  return r;
}

TEST_F(GapFlows, AFacePairCarriesItsConductanceTimesTheMeanDifference) {
  std::vector<thermal_analysis::GapThermalCouplingAssemblyRow> rows;
  // Equal shares make the weighted mean a plain one: 2 x (103 - 90) = 26.
  for (int k = 0; k < 4; ++k) rows.push_back(stamped(2, k + 1, k + 5, 0.5));
  // Unequal shares: the means are weighted by them, the heat is their sum
  // of g (T_s - T_t): 1.5 x (100 - 90) + 0.5 x (106 - 90).
  rows.push_back(stamped(10, 1, 5, 1.5));
  rows.push_back(stamped(10, 4, 8, 0.5));
  rows.push_back(stamped(10, 99, 5, 7.0));  // a node the mesh does not have: left out
  std::vector<thermal_analysis::GapThermalCouplingFlowRow> flows;
  std::vector<thermal_analysis::GapThermalCouplingFlowSummary> summaries;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeGapThermalCouplingFlows(rows, solution, mesh.get(), flows, summaries, error));
  ASSERT_EQ(flows.size(), 2u);
  EXPECT_EQ(flows[0].pair_id, 10);  // "c|p|10" sorts before "c|p|2"
  EXPECT_DOUBLE_EQ(flows[0].heat_source_to_target, 23.0);
  EXPECT_DOUBLE_EQ(flows[0].source_average_temperature, (1.5 * 100 + 0.5 * 106) / 2.0);
  // The weighted source mean is 101.5, and 2 x (101.5 - 90) = 23 agrees with the summed heat. A
  // plain mean of 100 and 106 would give 26 instead.
  EXPECT_DOUBLE_EQ(flows[0].temperature_difference * flows[0].pair_conductance, 23.0);
  EXPECT_DOUBLE_EQ(flows[1].source_average_temperature, 103.0);
  EXPECT_DOUBLE_EQ(flows[1].target_average_temperature, 90.0);
  EXPECT_DOUBLE_EQ(flows[1].heat_source_to_target, 26.0);
  // The mesh is built from nodes alone, so no component is found and the id stays -1.
  EXPECT_EQ(flows[1].source_component_id, -1);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].assembled_face_pair_count, 2);
  // 23 + 26 = 49 over two face pairs, an average of 24.5.
  EXPECT_DOUBLE_EQ(summaries[0].total_heat_source_to_target, 49.0);
  EXPECT_DOUBLE_EQ(summaries[0].min_pair_heat, 23.0);
  EXPECT_DOUBLE_EQ(summaries[0].avg_pair_heat, 24.5);
  EXPECT_FALSE(thermal_analysis::computeGapThermalCouplingFlows(rows, solution, nullptr, flows, summaries, error));
  EXPECT_EQ(error, "thermal component map requires a valid FEM mesh.");
}

TEST(GapCaseSummary, RotorAndStatorAreTheCouplingsOwnSidesAndTheNetworkHeatIsInput) {
  testsupport::ScratchDir scratch;
  // Ports named after the machine's parts no longer stand in for the gap.
  std::vector<FEMHPortResult> ports(2);
  ports[0].portName = "stator_rotor_port";
  ports[0].averageFemTemperature = 80.0;
  ports[1].surfaceGroupName = "rotor";
  // The port temperatures 80 and 60 differ from the side temperatures given below, so a value
  // taken from a port would show.
  ports[1].averageFemTemperature = 60.0;
  ThermalFEMVolumeHeatReport volume;
  volume.total_rhs_heat = 100.0;
  volume.total_qvol_heat = 100.0;
  thermal_network::ThermalFEMBoundaryHeatReport boundary;
  boundary.robin_outflow_heat = 30.0;
  ThermalNetworkBalance network;
  network.heatIntoFixedTemperatureNodes = 75.0;
  thermal_analysis::GapThermalCouplingSummary s, other;
  // The comma in the name has to survive writing and splitting, which needs a quoted cell.
  s.coupling_name = "gap, one";
  s.equivalent_resistance = INFINITY;
  other.coupling_name = "two";
  other.equivalent_resistance = INFINITY;
  // The inputs hold pointers to the locals above, which must outlive the call; the last value is
  // the network's heat input in watts.
  const thermal_analysis::GapCaseInputs inputs{&ports, &volume, &boundary, &network, 5.0};
  std::map<std::string, thermal_analysis::GapSideTemperatures> sides;
  // Source comes first and is reported as rotor, target second and reported as stator. The second
  // coupling gets no entry. Both values are exact in binary, so they can be compared for equality
  // after the trip through text.
  sides["gap, one"] = {69.25, 39.0};
  ASSERT_TRUE(
      thermal_analysis::writeGapThermalCouplingCaseSummaryCsv("case.csv", inputs, {}, {s, other}, {}, sides));
  const std::string text = testsupport::readFile("case.csv");
  std::vector<std::map<std::string, std::string>> lines;
  // Data starts after the first newline, and the header is cut one character earlier to leave that
  // newline out.
  std::size_t at = text.find('\n') + 1;
  const std::vector<std::string> header = controller::splitCsvLine(text.substr(0, at - 1));
  // Relies on a newline after the last line too: end + 1 then equals the text size and the loop
  // stops.
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::vector<std::string> cells = controller::splitCsvLine(text.substr(at, end - at));
    // A comma left unquoted in the name would add a cell and shift the columns after it.
    EXPECT_EQ(header.size(), cells.size());
    std::map<std::string, std::string> line;
    for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) line[header[i]] = cells[i];
    lines.push_back(line);
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["case_name"], "gap, one");
  EXPECT_EQ(std::stod(lines[0]["rotor_average_temperature"]), 69.25);
  EXPECT_EQ(std::stod(lines[0]["stator_average_temperature"]), 39.0);
  // The sign follows the column name, so a hotter rotor gives a negative value, here -30.25.
  EXPECT_EQ(std::stod(lines[0]["stator_minus_rotor_average_temperature"]), 39.0 - 69.25);
  EXPECT_EQ(std::stod(lines[0]["h_equiv"]), 0.0);
  EXPECT_EQ(lines[0]["equivalent_resistance"], "inf");
  // A coupling without side temperatures reads 0 on both sides.
  EXPECT_EQ(std::stod(lines[1]["rotor_average_temperature"]), 0.0);
  EXPECT_EQ(std::stod(lines[1]["stator_average_temperature"]), 0.0);
  // 100 W + 5 W of network HEAT in, 30 W + 75 W out.
  EXPECT_EQ(std::stod(lines[0]["global_residual"]), 0.0);
  EXPECT_EQ(std::stod(lines[0]["global_relative_residual"]), 0.0);
}

// Coupling summaries supply area and conductance, the pairing supplies the surface names, and
// flows and flow summaries supply temperatures and heat, joined by coupling name.
TEST(GapCoolingPaths, GapRowsWeighTemperaturesByConductance) {
  config::GapPairingDiagnosticSpec pairing;
  pairing.name = "p";
  pairing.source_surface = "rotor";
  pairing.target_surface = "stator";
  thermal_analysis::GapThermalCouplingSummary stamped, orphan;
  stamped.coupling_name = "c";
  stamped.pairing_name = "p";
  stamped.mode = "h";
  stamped.assembled_area_sum = 2.0;
  stamped.total_node_pair_conductance = 6.0;
  orphan.coupling_name = "o";
  // No pairing of this name is in the list, so the lookup of surfaces has to fail for this
  // coupling.
  orphan.pairing_name = "nowhere";
  orphan.equivalent_resistance = INFINITY;
  std::vector<thermal_analysis::GapThermalCouplingFlowRow> flows(2);
  flows[0].coupling_name = flows[1].coupling_name = "c";
  flows[0].pair_conductance = 2.0;  // twice the weight of the second pair
  flows[0].source_average_temperature = 100.0;
  flows[0].target_average_temperature = 70.0;
  flows[1].pair_conductance = 1.0;
  flows[1].source_average_temperature = 70.0;
  flows[1].target_average_temperature = 40.0;
  std::vector<thermal_analysis::GapThermalCouplingFlowSummary> flowSummaries(1);
  flowSummaries[0].coupling_name = "c";
  flowSummaries[0].total_heat_source_to_target = 90.0;
  const std::vector<config::GapPairingDiagnosticSpec> pairings = {pairing};
  const std::vector<thermal_analysis::GapThermalCouplingSummary> summaries = {stamped, orphan};
  std::vector<thermal_analysis::ThermalCoolingPathSummaryRow> rows;
  // The four empty lists leave the gap data as the only source of rows, and the 0.0 is the total
  // volume heat.
  ASSERT_TRUE(thermal_analysis::computeThermalCoolingPathSummary({}, {}, {}, {}, 0.0, rows,
                                                                 {&pairings, &summaries, &flows, &flowSummaries}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].path_type, "gap_coupling");
  EXPECT_EQ(rows[0].source_surface, "rotor");
  EXPECT_EQ(rows[0].target_name, "stator");
  // Conductance over area: 6 / 2 = 3.
  EXPECT_DOUBLE_EQ(rows[0].h_equiv, 3.0);
  // (2 x 100 + 1 x 70) / 3 = 90, and on the target side (2 x 70 + 1 x 40) / 3 = 60. Plain means
  // would be 85 and 55, with the same difference of 30, so the two temperatures reveal the
  // weighting and the difference does not.
  EXPECT_DOUBLE_EQ(rows[0].source_average_temperature, 90.0);
  EXPECT_DOUBLE_EQ(rows[0].target_average_temperature, 60.0);
  EXPECT_DOUBLE_EQ(rows[0].temperature_difference, 30.0);
  EXPECT_DOUBLE_EQ(rows[0].heat_flow, 90.0);
  // A total of zero gives a fraction of 0 instead of a division by zero.
  EXPECT_EQ(rows[0].heat_flow_fraction_of_total_qvol, 0.0);  // no volume heat
  // An unknown pairing still gets a row, with its name in place of both surfaces and zeros for
  // what cannot be found.
  EXPECT_EQ(rows[1].source_surface, "nowhere");
  EXPECT_EQ(rows[1].target_name, "nowhere");
  EXPECT_EQ(rows[1].area, 0.0);
  EXPECT_EQ(rows[1].heat_flow, 0.0);
}

}  // namespace
