/*
 * Finds the steady temperatures of a lumped thermal network, alone or joined to a conduction
 * block. Both solvers take the same path: assemble a matrix and load over the unknown
 * temperatures, pass them to solveScaledSymmetricSystem, then turn the solution into node
 * temperatures, heat flows and a balance. The degree-of-freedom map built during assembly also
 * names equations in errors and places the solution, so it must stay with the system it numbered.
 */
#include "thermal_network/ThermalNetworkSolvers.h"

#include <cstdio>

#include "linalg/DiagonalScaler.h"
#include "linalg/EquationNames.h"
#include "linalg/ICCGSolver.h"
#include "linalg/Scaler.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"
#include "thermal_network/CoupledSystemRows.h"
#include "thermal_network/ThermalFEMHMonolithicAssembler.h"
#include "thermal_network/ThermalNetworkICPreconditioner.h"

namespace thermal_network {

// Flood-fills the free nodes over links of positive conductance and fails on the first group that
// touches no fixed node. The temperatures of such a group could all shift by a constant without
// changing a flow, which makes the matrix singular.
bool ThermalNetworkSteadyAssembler::validateConductiveAnchors(const config::NetworkModel& model,
                                                              const config::ThermalNetworkDofMap& dofMap,
                                                              std::string& error) const {
  const int count = model.nodes.numNodes();
  std::vector<std::vector<int>> links(count);
  for (const config::NetworkElement& element : model.elements) {
    if (element.type != config::RTH && element.type != config::GTH) continue;
    double g = 0.0;
    if (!conductanceOf(element, g, error)) return false;
    // A zero conductance holds nothing, so it must not count as a path. The range checks keep an
    // element end outside the node table from indexing past links.
    if (g > 0.0 && element.node1 >= 0 && element.node1 < count && element.node2 >= 0 && element.node2 < count) {
      links[element.node1].push_back(element.node2);
      links[element.node2].push_back(element.node1);
    }
  }
  std::vector<char> visited(count, 0);
  for (int start = 0; start < count; ++start) {
    if (visited[start] || dofMap.isFixedNode(start)) continue;
    bool anchored = false;
    std::vector<int> stack{start};
    visited[start] = 1;
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      for (int next : links[node]) {
        // Fixed nodes are not pushed, so the fill stops at them. Two groups that share only a
        // fixed node are checked separately.
        if (dofMap.isFixedNode(next)) {
          anchored = true;
        } else if (!visited[next]) {
          visited[next] = 1;
          stack.push_back(next);
        }
      }
    }
    if (!anchored) {
      error = "thermal network is singular: component containing node '" + model.nodes.getNodeName(start) +
              "' has no fixed temperature.";
      return false;
    }
  }
  return true;
}

bool ThermalNetworkSteadyAssembler::assemble(const config::NetworkModel& model,
                                             std::unique_ptr<SparseSymmetricMatrix>& matrix,
                                             std::unique_ptr<Vector>& rhs, config::ThermalNetworkDofMap& dofMap,
                                             std::string& error, int equationOffset) const {
  // Cleared first so that a failed return leaves the caller with null pointers; both are filled
  // only after stamping has succeeded.
  matrix.reset();
  rhs.reset();
  if (!dofMap.build(model, equationOffset, error)) return false;
  if (!validateConductiveAnchors(model, dofMap, error)) return false;
  const int n = dofMap.numUnknowns();
  // A network without a free node ends here as an error, not as an empty success.
  if (n == 0) {
    error = "thermal network has no unknown temperature nodes.";
    return false;
  }
  CoupledSystemRows k(n);
  auto system = std::make_unique<Vector>(n);
  if (!stampNetworkElements(model, dofMap, equationOffset, k, system->data, error)) return false;
  matrix = k.toSparse();
  rhs = std::move(system);
  return true;
}

// The scaling works on the caller's matrix and rhs, so do not expect their original values
// afterwards. On failure solution holds n zeros, not a partial iterate.
bool solveScaledSymmetricSystem(SparseSymmetricMatrix& matrix, Vector& rhs, std::vector<double>& solution,
                                double tolerance, int maxIterations, const std::string& what, std::string& error,
                                const std::function<std::string(int equation)>& describeEquation) {
  const int n = matrix.dim;
  solution.assign(static_cast<std::size_t>(n), 0.0);
  // Checked ahead of the zero-load shortcut, so a system with an unusable diagonal is refused even
  // when its load is zero.
  const std::string unscalable = unscalableDiagonalReason(matrix, describeEquation);
  if (!unscalable.empty()) {
    error = "the " + what + " cannot be solved: " + unscalable + ".";
    return false;
  }
  bool zeroLoad = true;
  for (int i = 0; i < n; ++i) zeroLoad = zeroLoad && rhs.data[i] == 0.0;
  if (zeroLoad) return true;  // x = 0 solves it exactly; CG would divide by |b| = 0

  std::unique_ptr<Scaler> scaler = matrix.getDiagonalScaling();
  // The order matters: the preconditioner is built from the matrix after scaling, and the load is
  // scaled to match, so all three describe the same system.
  scaler->scale();
  scaler->precondition(&rhs);
  ThermalNetworkICPreconditioner preconditioner(matrix);
  if (!preconditioner.decompose()) {
    error = "incomplete Cholesky factorisation of the " + what + " failed after " +
            std::to_string(ThermalNetworkICPreconditioner::MAX_ATTEMPTS) + " diagonal shifts.";
    return false;
  }
  ICCGSolver solver(&matrix, &preconditioner);
  solver.tolerance = tolerance;
  solver.maxIterations = maxIterations;
  Vector x(n);
  const int iterations = solver.solve(&rhs, &x);
  if (iterations < 0) {
    error = "ICCG failed to converge for " + what + ".";
    return false;
  }
  // A non-negative iteration count does not prove convergence, so the residual is tested too. The
  // negated less-than also rejects a NaN residual, and one exactly equal to the tolerance.
  if (!(solver.relativeError() < tolerance)) {
    char text[200];
    std::snprintf(text, sizeof text, " (relative residual %.6e after %d iterations, tolerance %.6e).",
                  solver.relativeError(), iterations, tolerance);
    error = "ICCG failed to converge for " + what + text;
    return false;
  }
  // Until this step x belongs to the scaled system and is not yet a set of temperatures.
  scaler->postcondition(&x);
  solution.assign(x.data.begin(), x.data.begin() + n);
  return true;
}

bool ThermalNetworkSteadySolver::solve(const config::NetworkModel& model, ThermalNetworkResult& result,
                                       std::string& error, double tolerance, int maxIterations) const {
  using namespace coupled_result_detail;
  std::unique_ptr<SparseSymmetricMatrix> matrix;
  std::unique_ptr<Vector> rhs;
  config::ThermalNetworkDofMap dofMap;
  if (!ThermalNetworkSteadyAssembler().assemble(model, matrix, rhs, dofMap, error, 0)) return false;
  std::vector<double> solution;
  const auto networkNode = [&](int equation) { return matrix::describeNetworkEquation(model, dofMap, equation - 1); };
  if (!solveScaledSymmetricSystem(*matrix, *rhs, solution, tolerance, maxIterations, "thermal network", error,
                                  networkNode))
    return false;
  result = ThermalNetworkResult();
  result.nodeTemperatures = fillCircuitTemperatures(model, dofMap, solution);
  // Flows are derived from the temperatures just filled in, and closeBalance needs the balance
  // from this call, so it runs last.
  fillNetworkFlowsAndBalance(model, dofMap, result.nodeTemperatures, result.elementFlows, result.balance);
  closeBalance(result.balance);
  return true;
}

bool ThermalFEMHMonolithicSolver::solve(const std::vector<double>& femMatrix, const std::vector<double>& femRhs,
                                        int nFem, const config::NetworkModel& model,
                                        const std::vector<FEMHSurfaceData>& ports, ThermalFEMHCoupledResult& result,
                                        std::string& error, double tolerance, int maxIterations) const {
  using namespace coupled_result_detail;
  // Cleared before assembly, so a failure leaves an empty result, whereas the network-only solver
  // leaves the caller's old one in place.
  result = ThermalFEMHCoupledResult();
  std::unique_ptr<SparseSymmetricMatrix> matrix;
  std::unique_ptr<Vector> rhs;
  config::ThermalNetworkDofMap dofMap;
  if (!ThermalFEMHMonolithicAssembler().assemble(femMatrix, femRhs, nFem, model, ports, matrix, rhs, dofMap,
                                                 error))
    return false;
  std::vector<double> solution;
  // Rows past the conduction block are the network's.
  const auto networkNode = [&](int equation) {
    // Equations count from 1 and network unknowns from 0, after the nFem conduction rows. With
    // nFem = 2, equation 3 gives 3 - 1 - 2 = 0, the first network unknown.
    return matrix::describeNetworkEquation(model, dofMap, equation - 1 - nFem);
  };
  if (!solveScaledSymmetricSystem(*matrix, *rhs, solution, tolerance, maxIterations,
                                  "FEMH coupled thermal system", error, networkNode))
    return false;
  fillCoupledResult(model, dofMap, ports, nFem, solution, result);
  return true;
}

}  // namespace thermal_network
