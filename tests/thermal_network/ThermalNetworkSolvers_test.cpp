/*
 * Checks the steady thermal network solve from netlist text to temperatures, heat balance and
 * error text, and the preconditioner and scaled solve beneath it. Most network tests parse a small
 * netlist into a model, solve it, and compare the outcome with a closed form, a heat total or an
 * exact message. The matrix tests skip the parser and assign lower-triangular rows by hand, so
 * that a chosen diagonal or coupling reaches the factorisation. The last test writes the assembled
 * system and its solution to a text file for an external comparison, and is skipped when its
 * environment variable is unset.
 */
#include "thermal_network/ThermalNetworkSolvers.h"

#include <cmath>

#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"
#include "thermal_network/NetworkSpiceParser.h"
#include "thermal_network/ThermalNetworkICPreconditioner.h"

using namespace thermal_network;
using networktests::parse;

namespace {

// The id found for the name is used directly as the index into nodeTemperatures, which covers
// fixed nodes as well as unknown ones. The at() call throws on an index outside the vector instead
// of reading past its end.
double temperatureOf(const config::NetworkModel& model, const ThermalNetworkResult& result, const char* node) {
  return result.nodeTemperatures.at(model.nodes.findNodeId(node));
}

struct HandSolved {
  const char* name;
  const char* netlist;
  const char* node;
  double expected;
};

// Closed forms: series T = Ta + Q (R1 + R2); parallel conductances add; a
// heated node between two fixed ones (G1 Ta + G2 Tb + Q) / (G1 + G2).
const HandSolved kHandSolved[] = {
    {"series", "TEMP amb 25\nRTH r1 n1 n2 1.5\nRTH r2 n2 amb 2.5\nHEAT q n1 8\n", "n1", 25 + 8 * (1.5 + 2.5)},
    {"series middle", "TEMP amb 25\nRTH r1 n1 n2 1.5\nRTH r2 n2 amb 2.5\nHEAT q n1 8\n", "n2", 25 + 8 * 2.5},
    {"parallel", "TEMP amb -10\nGTH g1 n1 amb 0.25\nGTH g2 amb n1 0.75\nRTH r3 n1 amb 2\nHEAT q n1 3\n", "n1",
     -10 + 3 / (0.25 + 0.75 + 0.5)},
    {"between two", "TEMP a 300\nTEMP b 350\nGTH g1 n a 2\nGTH g2 b n 6\nHEAT q n 40\n", "n",
     (2 * 300 + 6 * 350 + 40) / 8.0},
    {"node2 fixed", "TEMP t 300\nRTH r n t 2\nHEAT q n 10\n", "n", 320},
};

}  // namespace

TEST(ThermalNetworkSteadySolver, MatchesHandSolvedNetworks) {
  testsupport::ScratchDir scratch;
  for (const HandSolved& c : kHandSolved) {
    config::NetworkModel model = parse(c.netlist);
    ThermalNetworkResult result;
    std::string error;
    ASSERT_TRUE(ThermalNetworkSteadySolver().solve(model, result, error, 1e-12, 1000)) << c.name << error;
    // The tolerance is relative to the expected value, so a new case must not expect exactly 0,
    // where the allowed error would shrink to nothing. The "parallel" case, for example, gives -10
    // + 3 / 1.5 = -8 and allows an error of 8e-9.
    EXPECT_NEAR(temperatureOf(model, result, c.node), c.expected, 1e-9 * std::fabs(c.expected)) << c.name;
  }
}

TEST(ThermalNetworkSteadySolver, HeatIntoFixedNodesEqualsTotalHeat) {
  testsupport::ScratchDir scratch;
  // A ladder with heat on every rung, fixed at both ends.
  std::string text = "TEMP left 20\nTEMP right 80\n";
  double total = 0.0;
  for (int i = 0; i < 40; ++i) {
    // Step i adds node n(i+1) and ties it to the node before it; step 0 starts from the fixed node
    // "left". The unknowns are therefore n1 to n40.
    const std::string a = i == 0 ? "left" : "n" + std::to_string(i);
    const std::string b = "n" + std::to_string(i + 1);
    text += "RTH r" + std::to_string(i) + " " + a + " " + b + " " + std::to_string(0.1 + 0.01 * i) + "\n";
    // The factor i % 3 makes the conductance 0 at i = 0, 3, 6 and so on, which mixes elements that
    // carry no heat into the ladder.
    text += "GTH g" + std::to_string(i) + " " + b + " right " + std::to_string(0.05 * (i % 3)) + "\n";
    text += "HEAT q" + std::to_string(i) + " " + b + " " + std::to_string(1.0 + i) + "\n";
    // The heats are 1, 2, ... 40, so the total is 820. They are whole numbers, which to_string
    // writes without rounding, so the parsed heats add up to the same total.
    total += 1.0 + i;
  }
  config::NetworkModel model = parse(text);
  ThermalNetworkResult result;
  std::string error;
  ASSERT_TRUE(ThermalNetworkSteadySolver().solve(model, result, error, 1e-14, 1000)) << error;
  EXPECT_DOUBLE_EQ(result.balance.totalHeatInput, total);
  EXPECT_NEAR(result.balance.heatIntoFixedTemperatureNodes, total, 1e-12 * total);
  EXPECT_LE(std::fabs(result.balance.relativeResidual), 1e-12);
  // 40 RTH and 40 GTH elements give 80 records: an element of zero conductance still gets its own.
  EXPECT_EQ(result.elementFlows.size(), 80u);
}

TEST(ThermalNetworkSteadySolver, SingleResistanceFlowRecord) {
  testsupport::ScratchDir scratch;
  // The TEMP line comes after the resistance that uses t, so this also covers a node that is fixed
  // after it was first named.
  config::NetworkModel model = parse("RTH r n t 2\nHEAT q n 10\nTEMP t 300\n");
  ThermalNetworkResult result;
  std::string error;
  ASSERT_TRUE(ThermalNetworkSteadySolver().solve(model, result, error, 1e-12, 100));
  ASSERT_EQ(result.elementFlows.size(), 1u);
  const auto& flow = result.elementFlows[0];
  EXPECT_EQ(flow.elementName, "r");
  EXPECT_EQ(flow.node1Name, "n");
  EXPECT_EQ(flow.node2Name, "t");
  EXPECT_DOUBLE_EQ(flow.conductance, 0.5);
  // Flow is positive from node1 to node2. With n at 320 and t at 300 it is 0.5 * (320 - 300) = 10,
  // the whole heat put into n.
  EXPECT_NEAR(flow.heatFlow1To2, 10.0, 1e-10);
  EXPECT_NEAR(result.balance.heatIntoFixedTemperatureNodes, 10.0, 1e-10);
  EXPECT_EQ(result.balance.totalHeatInput, 10.0);
}

TEST(ThermalNetworkSteadySolver, RefusesWithExactMessages) {
  testsupport::ScratchDir scratch;
  // The cases are, in order: a conductance of 0, which does not count as a connection to the fixed
  // node; a heated node with no element at all; a network whose nodes are all fixed; and a network
  // with no fixed node. The message names one node of the component at fault.
  struct Case {
    const char* netlist;
    const char* error;
  } cases[] = {
      {"TEMP a 1\nGTH g a n 0\nHEAT q n 1\n",
       "thermal network is singular: component containing node 'n' has no fixed temperature."},
      {"TEMP a 1\nRTH r a b 1\nHEAT q lone 1\n",
       "thermal network is singular: component containing node 'lone' has no fixed temperature."},
      {"TEMP a 1\nTEMP b 2\nRTH r a b 1\n", "thermal network has no unknown temperature nodes."},
      {"RTH r1 n1 n2 1.0\nHEAT q1 n1 1.0\n",
       "thermal network is singular: component containing node 'n1' has no fixed temperature."},
  };
  for (const Case& c : cases) {
    config::NetworkModel model = parse(c.netlist);
    ThermalNetworkResult result;
    // A recognisable old value, so that the last check can tell an untouched result from one that
    // was cleared or partly filled.
    result.nodeTemperatures = {42.0};
    std::string error;
    EXPECT_FALSE(ThermalNetworkSteadySolver().solve(model, result, error, 1e-10, 1000));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(result.nodeTemperatures, std::vector<double>{42.0});  // untouched
  }
}

// A fixed node takes the heat put into it and stays at its temperature: the
// heat leaves there, and the balance closes.
TEST(ThermalNetworkSteadySolver, HeatOnFixedNodeLeavesThroughThatNode) {
  testsupport::ScratchDir scratch;
  config::NetworkModel model = parse("TEMP a 0\nRTH r n a 1\nHEAT q n 2\nHEAT taken a 5\n");
  ThermalNetworkResult result;
  std::string error;
  ASSERT_TRUE(ThermalNetworkSteadySolver().solve(model, result, error, 1e-12, 100));
  // Only the heat of 2 put into n crosses the resistance of 1, so n sits 2 above a. The 5 put into
  // a raises no temperature but counts in both totals, which gives 7.
  EXPECT_NEAR(temperatureOf(model, result, "n"), 2.0, 1e-10);
  EXPECT_NEAR(temperatureOf(model, result, "a"), 0.0, 0.0);
  EXPECT_NEAR(result.balance.totalHeatInput, 7.0, 1e-10);
  EXPECT_NEAR(result.balance.heatIntoFixedTemperatureNodes, 7.0, 1e-10);
  EXPECT_NEAR(result.balance.residualInputMinusOutput, 0.0, 1e-10);
  EXPECT_NEAR(result.balance.relativeResidual, 0.0, 1e-10);
}

TEST(ThermalNetworkSteadySolver, StoppingAtTheIterationLimitIsAFailure) {
  testsupport::ScratchDir scratch;
  // A long chain needs many iterations even with IC(0) of a ring-like
  // pattern; one iteration cannot meet 1e-14.
  std::string text = "TEMP a 0\n";
  // Fifty unit resistances join n0 to n50. The lines added after the loop tie n50 to the fixed
  // node and n0 to n25, which closes a loop inside the chain.
  for (int i = 0; i < 50; ++i)
    text += "RTH r" + std::to_string(i) + " n" + std::to_string(i) + " n" + std::to_string(i + 1) + " 1\n";
  text += "RTH closing n50 a 1\nRTH ring n0 n25 3\nHEAT q n10 1\n";
  config::NetworkModel model = parse(text);
  ThermalNetworkResult result;
  std::string error;
  // The tolerance of 1e-300 is far below what rounding leaves in the residual, so the limit of one
  // iteration is what ends the solve.
  ASSERT_FALSE(ThermalNetworkSteadySolver().solve(model, result, error, 1e-300, 1));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // residual that follows in the message is left unchecked because its digits depend on rounding.
  EXPECT_EQ(error.rfind("ICCG failed to converge for thermal network (relative residual ", 0), 0u) << error;
  EXPECT_NE(error.find("tolerance 1.000000e-300)."), std::string::npos) << error;
}

TEST(ThermalNetworkICPreconditioner, DiagonalDominantFactorsAtOnceAndIsExactOnAChain) {
  // A chain eliminated from one end has no fill, so IC(0) is exact.
  SparseSymmetricMatrix m;
  // The arguments are row starts, columns and values of the lower triangle, with the diagonal last
  // in its row. They describe the matrix with rows (4, -1, 0), (-1, 3, -2) and (0, -2, 5).
  m.assign({0, 1, 3, 5}, {0, 0, 1, 1, 2}, {4.0, -1.0, 3.0, -2.0, 5.0});
  ThermalNetworkICPreconditioner ic(m);
  ASSERT_TRUE(ic.decompose());
  EXPECT_EQ(ic.attempts(), 1);
  EXPECT_EQ(ic.shift(), 1.0);
  Vector b(3);
  b.data = {1.0, 2.0, 3.0};
  // precondition works in place: x goes in as the right-hand side and comes out as the solution.
  // Multiplying it by m must give b back, which holds to round-off only because the factor is
  // exact here.
  Vector x = b;
  ic.precondition(&x);
  Vector back = m.product(x);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back.data[i], b.data[i], 1e-14);
}

TEST(ThermalNetworkICPreconditioner, IndefiniteMatrixFailsAfterEveryAttempt) {
  testsupport::ScratchDir scratch;
  SparseSymmetricMatrix m;
  // The rows are (1, -1) and (-1, -1). The negative diagonal entry makes the matrix indefinite,
  // and decompose must use up its attempts before it gives up.
  m.assign({0, 1, 3}, {0, 0, 1}, {1.0, -1.0, -1.0});
  ThermalNetworkICPreconditioner ic(m);
  EXPECT_FALSE(ic.decompose());
  EXPECT_EQ(ic.attempts(), ThermalNetworkICPreconditioner::MAX_ATTEMPTS);
  // The solve scales the diagonal to 1 first, so it needs a matrix that
  // stays indefinite then: a coupling far larger than the diagonal.
  m.assign({0, 1, 3}, {0, 0, 1}, {1.0, -20.0, 1.0});
  Vector rhs(2);
  rhs.data = {1.0, 1.0};
  std::vector<double> x;
  std::string error;
  // The diagonal is already 1, so scaling leaves this matrix as it is. Its eigenvalues are 1 + 20
  // = 21 and 1 - 20 = -19, so no Cholesky factor of it exists.
  EXPECT_FALSE(solveScaledSymmetricSystem(m, rhs, x, 1e-10, 100, "thermal network", error));
  EXPECT_EQ(error, "incomplete Cholesky factorisation of the thermal network failed after 1000 diagonal shifts.");
}

TEST(ThermalNetworkSolvers, ADiagonalNotAboveZeroIsNoSolve) {
  testsupport::ScratchDir scratch;
  SparseSymmetricMatrix m;
  // The second row holds an explicit 0 on the diagonal, the value the scaling to a unit diagonal
  // cannot work with. The solve has to report it before any factorisation.
  m.assign({0, 1, 3}, {0, 0, 1}, {1.0, 0.0, 0.0});
  Vector rhs(2);
  rhs.data = {1.0, 1.0};
  std::vector<double> x;
  std::string error;
  // The callback supplies the text in brackets for the failing equation. It receives the number
  // counted from 1, as the message does, so the second row appears as "row 2".
  EXPECT_FALSE(solveScaledSymmetricSystem(m, rhs, x, 1e-10, 100, "thermal network", error,
                                          [](int equation) { return "row " + std::to_string(equation); }));
  EXPECT_EQ(error,
            "the thermal network cannot be solved: equation 2 (row 2) has the diagonal 0: no stiffness, "
            "conductance or coupling of the model holds that unknown.");
}

// Writes a network's reduced Laplacian, load and solution for the scipy
// check in tests/thermal_network/test_network_scipy.py.
TEST(ThermalNetworkScipyExport, WritesReducedSystem) {
  const char* dir = std::getenv("VELOSTRA_NETWORK_EXPORT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "run by test_network_scipy.py";
  std::string text = "TEMP amb 40\nTEMP cold -5\n";
  for (int i = 0; i < 60; ++i) {
    // The map i to (7i + 3) mod 60 links nodes far apart, such as n0 to n3 and n1 to n10. It
    // cannot give i itself, since 6i + 3 is odd and so not a multiple of 60. Some pairs come up
    // twice, such as n2 and n17, which puts parallel resistances into the matrix.
    const std::string a = "n" + std::to_string(i), b = "n" + std::to_string((i * 7 + 3) % 60);
    text += "RTH r" + std::to_string(i) + " " + a + " " + b + " " + std::to_string(0.5 + (i % 5) * 0.3) + "\n";
    if (i + 1 < 60) text += "GTH chain" + std::to_string(i) + " " + a + " n" + std::to_string(i + 1) + " 0.3\n";
    // Nodes 0, 9, ... 54 are tied to amb and nodes 0, 13, ... 52 to cold, so n0 touches both fixed
    // nodes and both terms enter its load.
    if (i % 9 == 0) text += "GTH ga" + std::to_string(i) + " " + a + " amb " + std::to_string(0.2 + i * 0.01) + "\n";
    if (i % 13 == 0) text += "GTH gc" + std::to_string(i) + " cold " + a + " 1.5\n";
    text += "HEAT q" + std::to_string(i) + " " + a + " " + std::to_string((i % 4) * 2.5) + "\n";
  }
  // A second element between n1 and n2, beside chain1, so that their conductances have to add in
  // one matrix entry.
  text += "RTH link n1 n2 0.7\n";
  config::NetworkModel model = parse(text);
  std::unique_ptr<SparseSymmetricMatrix> matrix;
  std::unique_ptr<Vector> rhs;
  config::ThermalNetworkDofMap dofMap;
  std::string error;
  ASSERT_TRUE(ThermalNetworkSteadyAssembler().assemble(model, matrix, rhs, dofMap, error)) << error;
  FILE* out = std::fopen((std::string(dir) + "/system.txt").c_str(), "w");
  ASSERT_NE(out, nullptr);
  // Only the stored lower triangle is written, so the reader has to mirror the entries off the
  // diagonal. Seventeen significant digits let a double be read back unchanged.
  for (int i = 0; i < matrix->dim; ++i)
    for (int p = matrix->rowStart[i]; p < matrix->rowStart[i + 1]; ++p)
      std::fprintf(out, "A %d %d %.17g\n", i, matrix->col[p], matrix->lower[p]);
  for (int i = 0; i < rhs->size; ++i) std::fprintf(out, "b %d %.17g\n", i, rhs->data[i]);
  ThermalNetworkResult result;
  ASSERT_TRUE(ThermalNetworkSteadySolver().solve(model, result, error, 1e-13, 1000)) << error;
  // Solutions are written in equation order, not node order: the map turns equation i into its
  // node id, so that line "x i" belongs to row i of A and b. Fixed nodes have no equation and are
  // left out.
  for (int i = 0; i < dofMap.numUnknowns(); ++i)
    std::fprintf(out, "x %d %.17g\n", i, result.nodeTemperatures[dofMap.nodeIdFromLocalEquation(i)]);
  std::fclose(out);
}
