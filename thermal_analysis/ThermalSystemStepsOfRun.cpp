#include "thermal_analysis/ThermalSystemStepsOfRun.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "assembly/MatrixProfile.h"
#include "assembly/SystemMatrices.h"
#include "assembly/UnanchoredParts.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/io/StepFileTable.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"
#include "thermal_analysis/GapCouplingStamp.h"
#include "thermal_analysis/InterfaceConductances.h"
#include "thermal_analysis/InterfaceNodeSplit.h"
#include "thermal_network/CoupledSystemRows.h"
#include "thermal_network/FEMHSurfaceDataBuilder.h"
#include "thermal_network/ThermalFEMHMonolithicAssembler.h"

namespace thermal_analysis {

namespace {

const char* const kDiagnosticsFile = io::kMatrixDiagnosticsTable;
constexpr int kMaxDiagnosticsUnknowns = 5000;

// The step's name and its error: the reason the run is refused with.
[[noreturn]] void failNetworkStep(const char* step, const std::string& error) {
  utility::refuse(utility::Error::MATRIX_ERROR, std::string(step) + " failed: " + error);
}

thermal_network::CoupledSystemRows rowsOf(const matrix::MatrixProfile& profile, const double* values, int n) {
  return thermal_network::CoupledSystemRows::fromLowerProfile(n, profile.rowStarts(), profile.columns(), values);
}

// Every off-diagonal pair becomes its average, not above 0 (NaN: 0), and
// every diagonal minus the sum of its row's off-diagonals.
std::vector<double> conservativelyCorrected(const matrix::MatrixProfile& profile, std::vector<double> values,
                                            int n) {
  const std::vector<int>& starts = profile.rowStarts();
  const std::vector<int>& columns = profile.columns();
  std::vector<double> offSums(static_cast<std::size_t>(n), 0.0);
  for (int r = 0; r < n; ++r)
    for (int p = starts[r]; p < starts[r + 1]; ++p) {
      const int c = columns[p] - 1;
      if (c == r) continue;
      double x = values[p];
      x = std::isnan(x) ? 0.0 : std::min(x, 0.0);
      values[p] = x;
      offSums[r] += x;
      offSums[c] += x;
    }
  for (int r = 0; r < n; ++r)
    for (int p = starts[r]; p < starts[r + 1]; ++p)
      if (columns[p] - 1 == r) values[p] = -offSums[r];
  return values;
}

}  // namespace

void ThermalSystemStepsOfRun::splitInterfaceNodes(fem::Mesh* mesh) const {
  std::string error;
  if (!splitInterfaceNodesOfRun(mesh, error)) failNetworkStep("Thermal interface resistance node split", error);
}

// The fingerprint of a thermal conduction matrix small enough for a user to
// study it; taken from the sparse matrix with the numbers a dense copy gives.
void ThermalSystemStepsOfRun::writeConductionDiagnostics(const matrix::MatrixProfile& profile,
                                                         const std::vector<double>& matrix, int n) const {
  if (n > kMaxDiagnosticsUnknowns) return;
  thermal_network::writeThermalMatrixDiagnosticsCsv(
      kDiagnosticsFile, {rowsOf(profile, matrix.data(), n).diagnostics("fem_dense_assembled")}, false);
}

// The coupled system is what the solver reads.
void ThermalSystemStepsOfRun::buildNetworkSystem(matrix::SystemMatrices& system, const matrix::MatrixProfile& profile,
                                                 const std::vector<double>& matrix,
                                                 const std::vector<double>& rhs) const {
  const int n = system.no_unknowns;
  auto& input = conditions.thermal_network_input;
  std::vector<thermal_network::ThermalMatrixDiagnostics> rows;
  thermal_network::CoupledSystemRows block = rowsOf(profile, matrix.data(), n);
  rows.push_back(block.diagnostics("fem_dense_before_conservative_correction"));
  // The row-sum correction is reported, never solved: on elements that are
  // not cubes it is a different conduction operator (zeroing positive
  // couplings changes the temperatures), and it drops film terms.
  if (system.no_givenPotentials == 0) {
    const std::vector<double> corrected = conservativelyCorrected(profile, matrix, n);
    rows.push_back(rowsOf(profile, corrected.data(), n).diagnostics("fem_dense_after_conservative_correction"));
  }
  std::string error;
  if (!stampInterfaceThermalResistancesOfRun(conditions.mesh, n, block, rows, error))
    failNetworkStep("Thermal interface resistance assembly", error);
  // The gap's terms against held nodes are known: they join the load.
  std::vector<double> load = rhs;
  stampGapThermalCouplings(conditions.mesh, block, load, rows);
  thermal_network::writeThermalMatrixDiagnosticsCsv(kDiagnosticsFile, rows, false);

  std::vector<thermal_network::FEMHSurfaceData> ports;
  if (!thermal_network::buildFEMHSurfaceDataFromMesh(conditions.mesh, input.network_model, input.surface_groups,
                                                     input.thermal_surface_groups, n, ports, error))
    failNetworkStep("Thermal network FEMH validation", error);
  std::unique_ptr<SparseSymmetricMatrix> coupled;
  std::unique_ptr<Vector> coupledRhs;
  config::ThermalNetworkDofMap dofMap;
  if (!thermal_network::ThermalFEMHMonolithicAssembler().assemble(std::move(block), load, n, input.network_model, ports,
                                                                  coupled, coupledRhs, dofMap, error))
    failNetworkStep("Thermal network coupled assembly", error);
  matrix::refuseUnanchoredCoupledParts(conditions.mesh, *coupled, n, input.network_model, dofMap);
  system.writeSparseSymmetricMatrixBinaryFile(coupled.get(), io::kSystemMatricesFile);
  system.writeVectorBinaryFile(coupledRhs.get(), io::kLoadVectorFile);
  system.no_nonZeroElements = static_cast<int>(coupled->col.size());
  utility::Checker::printCheck(
      "Thermal FEMH coupled matrix written: fem_unknowns=%d, circuit_unknowns=%d, total=%d, femh_ports=%d\n", n,
      dofMap.numUnknowns(), coupledRhs->size, static_cast<int>(ports.size()));
}

}  // namespace thermal_analysis
