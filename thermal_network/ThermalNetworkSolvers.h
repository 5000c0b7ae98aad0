#pragma once
// In-process solves of a lumped network on its own and of a conduction
// block coupled to a network: diagonal scaling, the network's IC(0)
// preconditioner and conjugate gradients. They serve the thermal self tests;
// a run writes its coupled system to the solver files instead.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/config/ThermalNetworkModel.h"
#include "thermal_network/FEMHSurfaceData.h"
#include "thermal_network/ThermalFEMHCoupledResult.h"

class SparseSymmetricMatrix;
struct Vector;

namespace thermal_network {

class ThermalNetworkSteadyAssembler {
 public:
  // Every group of connected free nodes must reach a fixed temperature.
  bool validateConductiveAnchors(const config::NetworkModel& model, const config::ThermalNetworkDofMap& dofMap,
                                 std::string& error) const;
  bool assemble(const config::NetworkModel& model, std::unique_ptr<SparseSymmetricMatrix>& matrix,
                std::unique_ptr<Vector>& rhs, config::ThermalNetworkDofMap& dofMap, std::string& error,
                int equationOffset = 0) const;
};

class ThermalNetworkSteadySolver {
 public:
  // A solve that stops at the iteration limit above the tolerance, or whose
  // preconditioner cannot be factored, fails; the result is then untouched.
  bool solve(const config::NetworkModel& model, ThermalNetworkResult& result, std::string& error, double tolerance,
             int maxIterations) const;
};

class ThermalFEMHMonolithicSolver {
 public:
  bool solve(const std::vector<double>& femMatrix, const std::vector<double>& femRhs, int nFem,
             const config::NetworkModel& model, const std::vector<FEMHSurfaceData>& ports,
             ThermalFEMHCoupledResult& result, std::string& error, double tolerance, int maxIterations) const;
};

// Scales the system, factors the preconditioner and runs conjugate gradients
// from zero; false with a message naming `what` when it does not converge,
// or when a diagonal is not finite and above 0 (an unknown nothing holds,
// named by describeEquation when given).
bool solveScaledSymmetricSystem(SparseSymmetricMatrix& matrix, Vector& rhs, std::vector<double>& solution,
                                double tolerance, int maxIterations, const std::string& what, std::string& error,
                                const std::function<std::string(int equation)>& describeEquation = nullptr);

}  // namespace thermal_network
