/*
 * Checks how a solved coupled system is turned into temperatures, element flows, port results and
 * a heat balance, and how these are written as CSV. Most tests parse a netlist, add hand-made port
 * data where needed and pass a solution vector, which holds the FEM unknowns first and then the
 * circuit nodes without a fixed temperature. No system is solved here: the solutions are chosen so
 * that the expected figures can be worked out by hand. The last test writes files for a Python
 * script and is skipped unless an environment variable names the directory.
 */
#include "thermal_network/ThermalFEMHCoupledResult.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "thermal_network/NetworkSpiceParser.h"
#include "thermal_network/ThermalNetworkResultFiles.h"
#include "thermal_network/ThermalMatrixDiagnostics.h"
#include "thermal_network/ThermalNetworkSolvers.h"

using namespace thermal_network;
using networktests::parse;

namespace {

// Builds a port with free unknowns only; a test adds fixed nodes itself. The matrix is diagonal
// with the weights as entries, so each row of M sums to the weight of its unknown. Both ids and w
// are taken by value and moved into the port.
FEMHSurfaceData port(const std::string& name, int circuit, double h, std::vector<int> ids, std::vector<double> w,
                     double area) {
  FEMHSurfaceData p;
  p.portName = name;
  p.surfaceGroupName = "g";
  p.circuitNodeId = circuit;
  p.h = h;
  p.equationIds = std::move(ids);
  p.w = std::move(w);
  // Reads p.w, since w has been moved from by now. The indices are positions within the port, not
  // equation ids.
  for (std::size_t k = 0; k < p.w.size(); ++k) p.M.push_back({static_cast<int>(k), static_cast<int>(k), p.w[k]});
  p.area = area;
  return p;
}

}  // namespace

TEST(EvaluateThermalFEMHResult, NetworkOnlyFlowAndBalance) {
  config::NetworkModel model = parse("HEAT q a 10\nTEMP b 0\nRTH r a b 2\n");
  ThermalFEMHCoupledResult result;
  std::string error;
  // No FEM unknowns, and only node a is free, so one value is the whole solution; b gets its 0
  // from the TEMP element. The flow through r is (20 - 0) / 2 = 10, equal to the HEAT input, hence
  // the zero residual.
  ASSERT_TRUE(evaluateThermalFEMHResult(model, {}, 0, {20.0}, result, error)) << error;
  EXPECT_EQ(result.circuitTemperatures, (std::vector<double>{20.0, 0.0}));
  ASSERT_EQ(result.elementFlows.size(), 1u);
  EXPECT_EQ(result.elementFlows[0].heatFlow1To2, 10.0);
  EXPECT_EQ(result.balance.totalHeatInput, 10.0);
  EXPECT_EQ(result.balance.heatIntoFixedTemperatureNodes, 10.0);
  EXPECT_EQ(result.balance.residualInputMinusOutput, 0.0);
  EXPECT_EQ(result.balance.relativeResidual, 0.0);
}

TEST(EvaluateThermalFEMHResult, SolutionLengthIsChecked) {
  config::NetworkModel model = parse("TEMP amb 0\nRTH r a amb 1\nRTH r2 b amb 1\n");
  ThermalFEMHCoupledResult result;
  std::string error;
  // Three FEM unknowns plus the free nodes a and b need five values; amb is fixed and takes none.
  // The four values further down are one short.
  EXPECT_TRUE(evaluateThermalFEMHResult(model, {}, 3, {1, 2, 3, 4, 5}, result, error));
  EXPECT_EQ(result.femTemperatures, (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(evaluateThermalFEMHResult(model, {}, 3, {1, 2, 3, 4}, result, error));
  EXPECT_EQ(error, "solution vector is shorter than the coupled FEMH system dimension.");
}

TEST(EvaluateThermalFEMHResult, PortRowsOfTheMixedFixedCase) {
  config::NetworkModel model = parse("TEMP amb 0\nFEMH port_mixed wall amb 2.0\n");
  FEMHSurfaceData p = port("port_mixed", 0, 2.0, {0}, {0.5}, 1.0);
  // Replaces the diagonal entry 0.5 that port() made, so that the row sum of M and the weight
  // differ and cannot be mistaken for one another in the results.
  p.M = {{0, 0, 0.25}};
  p.fixedCoupling = {25.0};
  p.fixedCouplingSum = 50.0;
  p.fixedDofCount = 2;
  // The fixed part of the field: two nodes at 100 whose weights 0.25 each,
  // with the free unknown's 0.5, make up the area 1.
  p.fixedNodes.resize(2);
  for (FEMHSurfaceData::FixedNode& node : p.fixedNodes) {
    node.weight = 0.25;
    node.temperature = 100.0;
  }
  ThermalFEMHCoupledResult result;
  std::string error;
  ASSERT_TRUE(evaluateThermalFEMHResult(model, {p}, 1, {-40.0}, result, error));
  ASSERT_EQ(result.portResults.size(), 1u);
  const FEMHPortResult& r = result.portResults[0];
  // The integral of T over the face is 0.5 * -40 + 2 * 0.25 * 100 = 30. With h = 2, area 1 and amb
  // at 0 the heat is 2 * (30 - 0 * 1) = 60, and the average is 30 / 1.
  EXPECT_EQ(r.totalHeatFlowFemToCircuit, 60.0);
  EXPECT_EQ(r.averageFemTemperature, 30.0);
  EXPECT_EQ(r.circuitNodeName, "amb");
  EXPECT_TRUE(r.hasFixedFemTemperatureDof);
  // h times area, 2 * 1, with the resistance as its inverse.
  EXPECT_EQ(r.equivalentConductance, 2.0);
  EXPECT_EQ(r.equivalentResistance, 0.5);
  // The sums include h: 2 * 0.5 for the free unknown here, and likewise 1.0 for the fixed part.
  // Together they make the port's conductance of 2.
  EXPECT_EQ(r.assemblyCouplingVectorSum, 1.0);
  EXPECT_EQ(r.assemblyFixedCouplingVectorSum, 1.0);
  // h times the single entry of M, 2 * 0.25.
  EXPECT_EQ(r.assemblyFemBlockRowSum, 0.5);
  EXPECT_EQ(r.postArea, 1.0);
  EXPECT_EQ(r.assemblyPostAreaDifference, 0.0);
  EXPECT_EQ(r.assemblyPostGDifference, 0.0);
  // Heat that enters the network through a port counts as input, although the netlist has no HEAT
  // element. It leaves at amb, the fixed node.
  EXPECT_EQ(result.balance.totalHeatInput, 60.0);
  EXPECT_EQ(result.balance.heatIntoFixedTemperatureNodes, 60.0);
}

// The area the assembly stamps (the faces' geometric area) against the one
// the evaluation integrates T over (the shape-function integrals of every
// face node): a face rule that misses a quarter of the area shows it.
TEST(EvaluateThermalFEMHResult, AssemblyAndPostAreasDifferWhereTheWeightsMissArea) {
  config::NetworkModel model = parse("TEMP amb 0\nFEMH p wall amb 2.0\n");
  // The two free weights and the fixed one below sum to 0.75, while the area given is 1.0. All
  // temperatures are beside the point here; only the areas are compared.
  FEMHSurfaceData p = port("p", 0, 2.0, {0, 1}, {0.25, 0.25}, 1.0);
  p.fixedNodes.resize(1);
  p.fixedNodes[0].weight = 0.25;
  ThermalFEMHCoupledResult result;
  std::string error;
  ASSERT_TRUE(evaluateThermalFEMHResult(model, {p}, 2, {0.0, 0.0}, result, error));
  const FEMHPortResult& r = result.portResults.at(0);
  EXPECT_EQ(r.assemblyArea, 1.0);
  EXPECT_EQ(r.postArea, 0.75);
  EXPECT_EQ(r.assemblyPostAreaDifference, 0.25);
}

// Heat passing from one fixed node to another leaves the network's net
// input and output at 0; the balance is measured against what passes.
TEST(EvaluateThermalFEMHResult, HeatPassingBetweenFixedNodesScalesTheNetworkBalance) {
  // Only mid is unknown. At exactly 50 the flows are (100 - 50) / 1 and (50 - 0) / 1, so what
  // leaves hot enters cold.
  config::NetworkModel model = parse("TEMP hot 100\nTEMP cold 0\nRTH r1 hot mid 1\nRTH r2 mid cold 1\n");
  ThermalFEMHCoupledResult result;
  std::string error;
  // 1e-13 K off the exact 50: the 50 W through the chain miss 2e-13 W.
  ASSERT_TRUE(evaluateThermalFEMHResult(model, {}, 0, {50.0 + 1e-13}, result, error)) << error;
  EXPECT_EQ(result.balance.totalHeatInput, 0.0);
  EXPECT_NEAR(result.balance.heatPassingThrough, 50.0, 1e-9);
  // Dividing by the net input of 0 would give no usable figure. Against the 50 W passing through,
  // a miss of 2e-13 W is about 4e-15, under the limit below.
  EXPECT_NEAR(result.balance.relativeResidual, result.balance.residualInputMinusOutput / 50.0, 1e-20);
  EXPECT_LT(std::fabs(result.balance.relativeResidual), 1e-14);
}

TEST(EvaluateThermalFEMHResult, ZeroAreaAndUnknownCircuit) {
  config::NetworkModel model = parse("TEMP amb 0\n");
  ThermalFEMHCoupledResult result;
  std::string error;
  // Circuit id 7 does not exist, as amb is the model's only node, and the area is 0. Neither is an
  // error: the evaluation succeeds and reports zeros and an empty name instead of dividing by
  // zero.
  ASSERT_TRUE(evaluateThermalFEMHResult(model, {port("p", 7, 3.0, {0}, {1.0}, 0.0)}, 1, {5.0}, result, error));
  EXPECT_EQ(result.portResults[0].averageFemTemperature, 0.0);
  EXPECT_EQ(result.portResults[0].equivalentResistance, 0.0);
  EXPECT_EQ(result.portResults[0].circuitNodeName, "");
  EXPECT_EQ(result.portResults[0].circuitNodeTemperature, 0.0);
  // Heat of a port whose node is unknown is not booked to any fixed node.
  EXPECT_EQ(result.balance.heatIntoFixedTemperatureNodes, 0.0);
}

TEST(NetworkResultFiles, TypeNamesAndExactLines) {
  EXPECT_STREQ(networkElementTypeName(0), "RTH");
  // The name table knows CTH even though the netlist parser rejects that keyword. Indices outside
  // 0 to 10 give UNKNOWN rather than reading past the table.
  EXPECT_STREQ(networkElementTypeName(4), "CTH");
  EXPECT_STREQ(networkElementTypeName(10), "FEMH");
  EXPECT_STREQ(networkElementTypeName(11), "UNKNOWN");
  EXPECT_STREQ(networkElementTypeName(-1), "UNKNOWN");
  testsupport::ScratchDir scratch;
  config::NetworkModel model = parse("HEAT q a 10\nTEMP b 0\nRTH r a b 2\n");
  ThermalFEMHCoupledResult result;
  std::string error;
  ASSERT_TRUE(evaluateThermalFEMHResult(model, {}, 0, {20.0}, result, error));
  EXPECT_FALSE(writeThermalNetworkNodeTemperaturesCsv(nullptr, model, result.circuitTemperatures));
  // One temperature for two nodes: the row of b is still written, with 0.
  ASSERT_TRUE(writeThermalNetworkNodeTemperaturesCsv("n.csv", model, {20.0}));
  EXPECT_EQ(testsupport::readFile("n.csv"),
            "node_id,node_name,temperature\n0,a,2.000000000000000e+01\n1,b,0.000000000000000e+00\n");
  // The conductance column holds the inverse of the RTH value, 1 / 2 = 0.5.
  ASSERT_TRUE(writeThermalNetworkElementFlowsCsv("f.csv", result.elementFlows));
  EXPECT_EQ(testsupport::readFile("f.csv"),
            "element_name,type,node1,node2,node1_temperature,node2_temperature,conductance,heat_flow_1_to_2\n"
            "r,RTH,a,b,2.000000000000000e+01,0.000000000000000e+00,5.000000000000000e-01,1.000000000000000e+01\n");
  ASSERT_TRUE(writeThermalNetworkBalanceCsv("b.csv", result.balance));
  EXPECT_EQ(testsupport::readFile("b.csv"),
            "sign_convention,total_heat_input,heat_into_fixed_temperature_nodes,residual_input_minus_output,"
            "relative_residual\npositive_input_heat_and_positive_outflow_to_fixed_temperature,"
            "1.000000000000000e+01,1.000000000000000e+01,0.000000000000000e+00,0.000000000000000e+00\n");
  // The writer does not create a directory; a path that cannot be opened comes back as false.
  EXPECT_FALSE(writeFEMHPortResultsCsv("missing_dir/p.csv", {}));
}

// Writes every network file with names holding commas, quotes and line
// breaks for tests/thermal_network/test_network_csv.py.
TEST(NetworkResultFilesExport, WritesAwkwardNames) {
  const char* dir = std::getenv("VELOSTRA_NETWORK_CSV_DIR");
  if (dir == nullptr) GTEST_SKIP() << "run by test_network_csv.py";
  config::NetworkModel model;
  // Built by hand instead of parsed, because a netlist splits its lines at white space and could
  // not carry names with blanks or line breaks.
  const int a = model.nodes.getOrCreateNodeId("node, \"a\"");
  const int b = model.nodes.getOrCreateNodeId("amb");
  model.addElement({config::HEAT, "heat \"1\"", a, -1, 10.0, ""});
  model.addElement({config::TEMP, "t", b, -1, 0.0, ""});
  model.addElement({config::RTH, "r,1\nsecond line", a, b, 2.0, ""});
  model.addElement({config::FEMH, "port, \"x\"", b, -1, 2.0, "wall,\"w\""});
  FEMHSurfaceData p = port("port, \"x\"", b, 2.0, {0}, {1.0}, 1.0);
  // port() sets a fixed group name; this one matches the FEMH element above and puts a comma and
  // quotes into the port file as well.
  p.surfaceGroupName = "wall,\"w\"";
  ThermalFEMHCoupledResult result;
  std::string error;
  // 30 is the FEM unknown and 20 the temperature of node a; amb is fixed by its TEMP element and
  // needs no value.
  ASSERT_TRUE(evaluateThermalFEMHResult(model, {p}, 1, {30.0, 20.0}, result, error)) << error;
  const std::string d = dir;
  // The joined path is a temporary, and its c_str() pointer is valid only until the end of this
  // statement, which is long enough for the call.
  ASSERT_TRUE(writeThermalNetworkNodeTemperaturesCsv((d + "/thermal_network_nodes.csv").c_str(), model,
                                                     result.circuitTemperatures));
  ASSERT_TRUE(writeThermalNetworkElementFlowsCsv((d + "/thermal_network_element_flows.csv").c_str(),
                                                 result.elementFlows));
  ASSERT_TRUE(writeFEMHPortResultsCsv((d + "/thermal_femh_ports.csv").c_str(), result.portResults));
  ASSERT_TRUE(writeThermalNetworkBalanceCsv((d + "/thermal_network_balance.csv").c_str(), result.balance));
  // A 1 x 1 matrix is enough, as what matters is the stage label with its comma and quotes.
  ASSERT_TRUE(writeThermalMatrixDiagnosticsCsv((d + "/thermal_matrix_diagnostics.csv").c_str(),
                                               {computeDenseMatrixDiagnostics(std::vector<double>{1.0}, 1, "stage, \"one\"")},
                                               false));
}
