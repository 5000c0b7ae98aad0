/*
 * Checks the thermal solvers against small problems that can be worked out by hand. The conduction
 * cases hand fixed matrices to the dense solver, while the network and coupled cases parse a short
 * netlist and go through the assembling and iterative solvers. The case helpers return a bool that
 * the three public runners combine, and a failing case does not stop the ones after it. One
 * coupled result is kept after its case, because the heat balance check reads it again.
 */
#include "thermal_network/ThermalSelfTests.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/io/Logs.h"
#include "thermal_network/DenseLinearSystem.h"
#include "thermal_network/NetworkSpiceParser.h"
#include "thermal_network/ThermalNetworkSolvers.h"

namespace thermal_network {

namespace {

// Relative residual limit for the iterative solver. It is kept well below the 1e-7 absolute
// tolerance of the value checks, so that solver error does not decide a case.
constexpr double kSolverTolerance = 1e-10;
constexpr int kSolverIterations = 1000;

void printLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Flushed at once, so the line is already out if a later case crashes.
  std::fflush(stdout);
}

// The bound is inclusive. A NaN on either side makes the comparison false, so a broken solve
// cannot pass.
bool near(double actual, double expected, double tolerance) { return std::fabs(actual - expected) <= tolerance; }

bool allNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
  if (actual.size() != expected.size()) return false;
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (!near(actual[i], expected[i], tolerance)) return false;
  return true;
}

// --- conduction bars ---------------------------------------------------------

bool linearDirichlet() {
  // Five nodes in a row with both ends fixed. The end rows are identity rows, and the link to each
  // fixed end has moved to the load: 8 * 10 = 80 and 8 * 20 = 160. Row 1 then checks as 16 * 12.5
  // - 8 * 15 = 80.
  const std::vector<double> k = {1, 0, 0, 0, 0, 0, 16, -8, 0, 0, 0, -8, 16, -8, 0, 0, 0, -8, 16, 0, 0, 0, 0, 0, 1};
  const std::vector<double> f = {10, 80, 0, 160, 20};
  std::vector<double> t;
  return solveDenseLinearSystem(k, f, 5, t) && allNear(t, {10, 12.5, 15, 17.5, 20}, 1e-10);
}

bool uniformHeatDirichlet() {
  // The matrix and load before the end temperatures are imposed. They are kept beside k and f
  // because the heat leaving at the ends can only be recovered from the unmodified end rows.
  const std::vector<double> free = {8, -8, 0, 0, 0, -8, 16, -8, 0, 0, 0, -8, 16, -8, 0, 0, 0, -8, 16, -8, 0, 0, 0, -8, 8};
  const std::vector<double> load = {1, 2, 2, 2, 1};
  const std::vector<double> k = {1, 0, 0, 0, 0, 0, 16, -8, 0, 0, 0, -8, 16, -8, 0, 0, 0, -8, 16, 0, 0, 0, 0, 0, 1};
  const std::vector<double> f = {0, 2, 2, 2, 0};
  std::vector<double> t;
  if (!solveDenseLinearSystem(k, f, 5, t) || !allNear(t, {0, 0.375, 0.5, 0.375, 0}, 1e-10)) return false;
  // Heat that a fixed row must supply: its unmodified row times t, less its own load. Row 0 gives
  // -8 * 0.375 - 1 = -4 and row 4 the same. Their sum of -8 cancels the total load 1 + 2 + 2 + 2 +
  // 1.
  auto reaction = [&](int row) {
    double sum = 0.0;
    for (int c = 0; c < 5; ++c) sum += free[row * 5 + c] * t[c];
    return sum - load[row];
  };
  return near(reaction(0) + reaction(4), -8.0, 1e-10);
}

// --- networks ----------------------------------------------------------------

bool solveTextCase(const std::string& name, const std::string& netlist, const std::map<std::string, double>& expected) {
  config::NetworkModel model;
  std::string error;
  if (!NetworkSpiceParser().parseText(netlist, model, error)) {
    std::printf("thermal network test %s: parse failed: %s\n", name.c_str(), error.c_str());
    std::fflush(stdout);
    return false;
  }
  ThermalNetworkResult result;
  if (!ThermalNetworkSteadySolver().solve(model, result, error, kSolverTolerance, kSolverIterations)) {
    std::printf("thermal network test %s: solve failed: %s\n", name.c_str(), error.c_str());
    std::fflush(stdout);
    return false;
  }
  // Only the nodes listed in expected are compared. A name the parser did not register gives a
  // negative id and fails the case.
  for (const auto& node : expected) {
    const int id = model.nodes.findNodeId(node.first);
    const double actual = id >= 0 && static_cast<std::size_t>(id) < result.nodeTemperatures.size()
                              ? result.nodeTemperatures[id]
                              : 0.0;
    if (id < 0 || !near(actual, node.second, 1e-7)) {
      std::printf("thermal network test %s: node %s expected %.12g actual %.12g\n", name.c_str(),
                  node.first.c_str(), node.second, actual);
      std::fflush(stdout);
      return false;
    }
  }
  // Checked apart from the temperatures, because the flows and the balance are computed after the
  // solve and can be wrong while the temperatures are right.
  if (std::fabs(result.balance.residualInputMinusOutput) > 1e-7) {
    std::printf("thermal network test %s: balance residual %.12g\n", name.c_str(),
                result.balance.residualInputMinusOutput);
    std::fflush(stdout);
    return false;
  }
  printLine("thermal network test " + name + ": OK");
  return true;
}

// Passes when the solve is refused: the netlist has heat but no TEMP line, so nothing sets the
// temperature level. A parse failure leaves passed false, so it cannot be mistaken for the
// expected refusal. The error text itself is not compared.
bool missingFixedTemperature() {
  config::NetworkModel model;
  std::string error;
  bool passed = false;
  if (NetworkSpiceParser().parseText("RTH r1 n1 n2 1.0\nHEAT q1 n1 1.0\n", model, error)) {
    ThermalNetworkResult result;
    passed = !ThermalNetworkSteadySolver().solve(model, result, error, kSolverTolerance, kSolverIterations);
  }
  printLine(std::string("thermal network test missing_fixed_temperature: ") + (passed ? "OK" : "FAILED"));
  return passed;
}

// --- coupled conduction block and network ------------------------------------

struct FemhCase {
  const char* name;
  const char* netlist;
  // Its circuitNodeId is left open here, since node ids exist only once the netlist is parsed;
  // runFemhCase fills it in from circuitNode.
  FEMHSurfaceData port;
  const char* circuitNode;
  // The conduction block alone, nFem x nFem with nFem loads in f; the port's contribution is not
  // included.
  std::vector<double> k;
  std::vector<double> f;
  int nFem;
};

// Parses and solves one case; prints its failure lines. `valuesOk` judges
// the result of a solve that succeeded.
template <typename Check>
bool runFemhCase(FemhCase c, ThermalFEMHCoupledResult& result, Check valuesOk) {
  const std::string label = std::string("thermal FEMH test ") + c.name;
  config::NetworkModel model;
  std::string error;
  if (!NetworkSpiceParser().parseText(c.netlist, model, error)) {
    printLine(label + ": parse failed: " + error);
    return false;
  }
  // The case is taken by value, so this write changes a local copy.
  c.port.circuitNodeId = model.nodes.findNodeId(c.circuitNode);
  // Drops whatever parsing may have left, so the failure line shows only the solver's message.
  error.clear();
  const bool solved = ThermalFEMHMonolithicSolver().solve(c.k, c.f, c.nFem, model, {c.port}, result, error,
                                                          kSolverTolerance, kSolverIterations);
  // The check runs only after a successful solve, so it may read result freely. When the values
  // are wrong, the brackets in the failure line stay empty.
  if (!solved || !valuesOk(model, result)) {
    printLine(label + ": FAILED (" + (solved ? std::string() : error) + ")");
    return false;
  }
  printLine(label + ": OK");
  return true;
}

// `m` is the coupling matrix written out in full, n x n row-major.
FEMHSurfaceData portRecord(const char* name, const char* group, double h, std::vector<int> ids, std::vector<double> w,
                           const std::vector<double>& m, std::vector<double> fixedCoupling, double fixedSum,
                           double area) {
  FEMHSurfaceData port;
  port.portName = name;
  port.surfaceGroupName = group;
  port.h = h;
  port.equationIds = std::move(ids);
  port.w = std::move(w);
  const int n = static_cast<int>(port.w.size());
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < n; ++l) {
      const std::size_t at = static_cast<std::size_t>(k) * n + l;
      // Stored as row, column, value triplets without the zeros. The size test lets m be shorter
      // than n * n; the absent entries then count as zero.
      if (at < m.size() && m[at] != 0.0) port.M.push_back({k, l, m[at]});
    }
  port.fixedCoupling = std::move(fixedCoupling);
  port.fixedCouplingSum = fixedSum;
  port.area = area;
  return port;
}

}  // namespace

bool runThermalConductionAnalyticUnitTests() {
  // Both cases run before the results are combined, so a failure in the first does not hide the
  // second.
  const bool linear = linearDirichlet();
  printLine(std::string("thermal conduction analytic test linear_dirichlet: ") + (linear ? "OK" : "FAILED"));
  const bool uniform = uniformHeatDirichlet();
  printLine(std::string("thermal conduction analytic test uniform_heat_dirichlet: ") + (uniform ? "OK" : "FAILED"));
  return linear && uniform;
}

bool runThermalNetworkUnitTests() {
  utility::Checker checker;
  utility::Outputter outputter;
  // All 10 units of heat cross the resistance of 2, so n1 sits 10 * 2 = 20 above amb.
  bool passed = solveTextCase("single_resistance", "TEMP amb 0\nRTH r1 n1 amb 2.0\nHEAT q1 n1 10.0\n",
                              {{"amb", 0.0}, {"n1", 20.0}});
  // The call stands left of && passed so that it runs even after an earlier failure; swapped, the
  // short circuit would skip it. Expected values: n2 = 4 * 3 = 12 and n1 = 12 + 4 * 1 = 16.
  passed = solveTextCase("two_series_resistances", "TEMP amb 0\nRTH r1 n1 n2 1.0\nRTH r2 n2 amb 3.0\nHEAT q1 n1 4.0\n",
                         {{"amb", 0.0}, {"n1", 16.0}, {"n2", 12.0}}) &&
           passed;
  // Resistances 2 and 6 in parallel make 1.5, so n1 = 8 * 1.5 = 12.
  passed = solveTextCase("parallel_resistances", "TEMP amb 0\nRTH r1 n1 amb 2.0\nRTH r2 n1 amb 6.0\nHEAT q1 n1 8.0\n",
                         {{"amb", 0.0}, {"n1", 12.0}}) &&
           passed;
  passed = missingFixedTemperature() && passed;
  return passed;
}

bool runThermalFEMHUnitTests() {
  utility::Checker checker;
  utility::Outputter outputter;
  bool passed = true;

  // With a zero conduction matrix the port is the only way out for the load of 10. With h = 2,
  // unit area and amb at 0, the wall settles at 10 / 2 = 5.
  ThermalFEMHCoupledResult robin;
  passed = runFemhCase({"fixed_node_robin_equivalence",
                        "TEMP amb 0\nFEMH port1 wall amb 2.0\n",
                        portRecord("port1", "wall", 2.0, {0}, {1.0}, {1.0}, {}, 0.0, 1.0),
                        "amb",
                        {0.0},
                        {10.0},
                        1},
                       robin,
                       [](const config::NetworkModel&, const ThermalFEMHCoupledResult& r) {
                         return r.femTemperatures.size() == 1 && near(r.femTemperatures[0], 5.0, 1e-7) &&
                                r.portResults.size() == 1 &&
                                near(r.portResults[0].totalHeatFlowFemToCircuit, 10.0, 1e-7);
                       }) &&
           passed;

  // Worked back from amb at 0 with 10 units flowing: theta = 10 * 2 = 20, the port adds 10 / (4 *
  // 1) for 22.5, and the conduction block adds 10 / 5 for 24.5. The port sits on equation id 1,
  // the second conduction unknown, so ids count from 0.
  ThermalFEMHCoupledResult series;
  const bool seriesPassed = runFemhCase(
      {"fem_external_resistance_series",
       "TEMP amb 0\nRTH r_ext theta amb 2.0\nFEMH port_out outer theta 4.0\n",
       portRecord("port_out", "outer", 4.0, {1}, {1.0}, {1.0}, {}, 0.0, 1.0),
       "theta",
       {5.0, -5.0, -5.0, 5.0},
       {10.0, 0.0},
       2},
      series, [](const config::NetworkModel& model, const ThermalFEMHCoupledResult& r) {
        const int theta = model.nodes.findNodeId("theta");
        return r.femTemperatures.size() == 2 && near(r.femTemperatures[0], 24.5, 1e-7) &&
               near(r.femTemperatures[1], 22.5, 1e-7) && theta >= 0 &&
               static_cast<std::size_t>(theta) < r.circuitTemperatures.size() &&
               near(r.circuitTemperatures[theta], 20.0, 1e-7);
      });
  passed = seriesPassed && passed;

  // Reuses the series result, and seriesPassed comes first so that a failed solve is not read. The
  // same 10 units must cross the port and then r_ext, positive from theta to amb.
  const bool balanced = seriesPassed && !series.portResults.empty() && !series.elementFlows.empty() &&
                        near(series.portResults[0].totalHeatFlowFemToCircuit, 10.0, 1e-7) &&
                        near(series.elementFlows[0].heatFlow1To2, 10.0, 1e-7) &&
                        near(series.balance.residualInputMinusOutput, 0.0, 1e-7);
  printLine(std::string("thermal FEMH test heat_balance: ") + (balanced ? "OK" : "FAILED"));
  passed = balanced && passed;

  ThermalFEMHCoupledResult mixed;
  passed = runFemhCase({"fixed_fem_temperature_rhs",
                        "TEMP amb 0\nFEMH port_mixed wall amb 2.0\n",
                        portRecord("port_mixed", "wall", 2.0, {0}, {0.5}, {0.25}, {25.0}, 50.0, 1.0),
                        "amb",
                        {0.0},
                        {10.0},
                        1},
                       mixed,
                       [](const config::NetworkModel&, const ThermalFEMHCoupledResult& r) {
                         return r.femTemperatures.size() == 1 && near(r.femTemperatures[0], -40.0, 1e-7) &&
                                r.portResults.size() == 1 &&
                                near(r.portResults[0].averageFemTemperature, 30.0, 1e-7) &&
                                near(r.portResults[0].totalHeatFlowFemToCircuit, 60.0, 1e-7) &&
                                near(r.balance.residualInputMinusOutput, 0.0, 1e-7);
                       }) &&
           passed;
  return passed;
}

}  // namespace thermal_network
