// The system build of electrostatic, thermal and structural runs, with the
// coupling of a thermal network.
#include "assembly/SystemMatrices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "assembly/MatrixProfile.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/RunRefusal.h"
#include "core/Logs.h"
#include "core/Mesh.h"
#include "core/RunFailure.h"
#include "assembly/UnanchoredParts.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"
#include "thermal_analysis/GapCouplingStamp.h"
#include "thermal_analysis/InterfaceConductances.h"
#include "thermal_analysis/InterfaceNodeSplit.h"
#include "thermal_network/CoupledSystemRows.h"
#include "thermal_network/FEMHSurfaceDataBuilder.h"
#include "thermal_network/ThermalFEMHMonolithicAssembler.h"

namespace matrix {

const char* const HAND_OVER_FILES[5] = {"system_matrices", "load_vector", "matrix.mm", "RHS.mm",
                                        "mass_matrix"};

namespace {

const char kDiagnosticsFile[] = "thermal_matrix_diagnostics.csv";
constexpr int kMaxDiagnosticsUnknowns = 5000;

void removeHandOverFiles() {
  for (const char* path : HAND_OVER_FILES) utility::removeEarlierFile(path);
  // The diagnostics of an earlier build would pass for this one's.
  utility::removeEarlierFile(kDiagnosticsFile);
  utility::removeEarlierFile("thermal_coupled_dense_row_sums.csv");
}

// The fingerprint of a thermal conduction matrix small enough for a user to
// study it; taken from the sparse matrix with the numbers a dense copy gives.
void writeAssembledDiagnostics(const MatrixProfile& profile, const std::vector<double>& matrix, int n) {
  if (conditions.ANALYSIS_TYPE != 1 || n > kMaxDiagnosticsUnknowns) return;
  const thermal_network::CoupledSystemRows rows =
      thermal_network::CoupledSystemRows::fromLowerProfile(n, profile.rowStarts(), profile.columns(), matrix.data());
  thermal_network::writeThermalMatrixDiagnosticsCsv(kDiagnosticsFile, {rows.diagnostics("fem_dense_assembled")},
                                                    false);
}

// Every off-diagonal pair becomes its average, not above 0 (NaN: 0), and
// every diagonal minus the sum of its row's off-diagonals.
std::vector<double> conservativelyCorrected(const MatrixProfile& profile, std::vector<double> values, int n) {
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

// The step's name and its error: the reason the run is refused with.
[[noreturn]] void failNetworkStep(const char* step, const std::string& error) {
  utility::refuse(utility::Error::MATRIX_ERROR, std::string(step) + " failed: " + error);
}

// An empty system is nothing the solve could load: the reason is the model's.
[[noreturn]] void refuseWithoutFreeUnknowns(bool structural, int given) {
  if (given == 0)
    utility::failRun("The model has no free unknowns: no element of it carries unknowns, so there is nothing to solve");
  utility::failRun(structural ? "The model has no free unknowns: displacement conditions give every displacement "
                                "component of its element nodes, so there is nothing to solve"
                              : "The model has no free unknowns: fixed values give the value of every element node, "
                                "so there is nothing to solve");
}

}  // namespace

// The conduction system coupled with the network through its ports; the
// coupled system is what the solver reads.
void SystemMatrices::buildThermalNetworkSystem(const MatrixProfile& profile, const std::vector<double>& matrix,
                                               const std::vector<double>& rhs) {
  const int n = no_unknowns;
  auto& input = conditions.thermal_network_input;
  std::vector<thermal_network::ThermalMatrixDiagnostics> rows;
  thermal_network::CoupledSystemRows block =
      thermal_network::CoupledSystemRows::fromLowerProfile(n, profile.rowStarts(), profile.columns(), matrix.data());
  rows.push_back(block.diagnostics("fem_dense_before_conservative_correction"));
  // The row-sum correction is reported, never solved: on elements that are
  // not cubes it is a different conduction operator (zeroing positive
  // couplings changes the temperatures), and it drops film terms.
  if (no_givenPotentials == 0) {
    const std::vector<double> corrected = conservativelyCorrected(profile, matrix, n);
    rows.push_back(thermal_network::CoupledSystemRows::fromLowerProfile(n, profile.rowStarts(), profile.columns(),
                                                                        corrected.data())
                       .diagnostics("fem_dense_after_conservative_correction"));
  }
  std::string error;
  if (!thermal_network::stampInterfaceThermalResistancesOfRun(conditions.mesh, n, block, rows, error))
    failNetworkStep("Thermal interface resistance assembly", error);
  thermal_network::stampGapThermalCouplings(conditions.mesh, block, rows);
  thermal_network::writeThermalMatrixDiagnosticsCsv(kDiagnosticsFile, rows, false);

  std::vector<thermal_network::FEMHSurfaceData> ports;
  if (!thermal_network::buildFEMHSurfaceDataFromMesh(conditions.mesh, input.network_model, input.surface_groups,
                                                     input.thermal_surface_groups, n, ports, error))
    failNetworkStep("Thermal network FEMH validation", error);
  std::unique_ptr<SparseSymmetricMatrix> coupled;
  std::unique_ptr<Vector> coupledRhs;
  thermal_network::ThermalNetworkDofMap dofMap;
  if (!thermal_network::ThermalFEMHMonolithicAssembler().assemble(std::move(block), rhs, n, input.network_model,
                                                                  ports, coupled, coupledRhs, dofMap, error))
    failNetworkStep("Thermal network coupled assembly", error);
  refuseUnanchoredCoupledParts(conditions.mesh, *coupled, n, input.network_model, dofMap);
  writeSparseSymmetricMatrixBinaryFile(coupled.get(), "system_matrices");
  writeVectorBinaryFile(coupledRhs.get(), "load_vector");
  no_nonZeroElements = static_cast<int>(coupled->col.size());
  utility::Checker::printCheck(
      "Thermal FEMH coupled matrix written: fem_unknowns=%d, circuit_unknowns=%d, total=%d, femh_ports=%d\n", n,
      dofMap.numUnknowns(), coupledRhs->size, static_cast<int>(ports.size()));
}


// A model that has no mass to assemble cannot give modes: the run ends here
// with the reason rather than with an eigen solve that finds nothing.
void SystemMatrices::writeMassMatrix(MatrixProfile& profile) {
  MatrixProfile::MassAssemblySummary summary;
  const std::vector<double> mass = profile.assembleMassMatrixStructural(&summary);
  if (summary.skipped)
    utility::failRun(
        "STRUCTURAL_MODAL: the mass matrix is assembled for plane (2D) models of surface elements only; this model "
        "is not one, so its vibration modes cannot be computed");
  if (summary.elements == 0)
    utility::failRun(
        "STRUCTURAL_MODAL: no plane element has a material with a density above 0, so the model has no mass");
  writeMatrixBinaryFile(mass.data(), &profile, "mass_matrix");
}

void SystemMatrices::makingSystemMatrices() {
  removeHandOverFiles();
  fem::Mesh* mesh = conditions.mesh;
  // The mesh lives in memory only: without this run's preprocessing there
  // is nothing to number, and an empty system must not pass for the model's.
  if (mesh == nullptr)
    utility::failRun("makingSystemMatrices: the mesh is not loaded (preprocessing did not run in this run)");
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;

  // Interface nodes get their duplicates before they are numbered.
  if (conditions.ANALYSIS_TYPE == 1 && !conditions.thermal_network_input.interface_thermal_resistances.empty()) {
    std::string error;
    if (!thermal_network::splitInterfaceNodesOfRun(mesh, error))
      failNetworkStep("Thermal interface resistance node split", error);
  }

  const bool structural = conditions.ANALYSIS_TYPE == 2;
  if (structural)
    defineUnknownStructural(elements);
  else
    defineUnknown(elements);
  conditions.thermal_network_input.fem_unknown_count = no_unknowns;
  utility::Checker::printCheck("defineUnknown completed: %d unknowns\n", no_unknowns);
  if (no_unknowns == 0 && !(conditions.ANALYSIS_TYPE == 1 && conditions.thermal_network_input.enabled != 0))
    refuseWithoutFreeUnknowns(structural, no_givenPotentials);

  MatrixProfile profile(no_unknowns);
  if (structural)
    profile.setGlobalMatrixProfileStructural(elements);
  else
    profile.setGlobalMatrixProfile(elements);
  no_nonZeroElements = profile.entryCount();
  utility::Checker::printCheck("setGlobalMatrixProfile completed: matrix_length=%d\n", no_nonZeroElements);
  utility::Checker::printCheck("Starting assembleHmatrix...\n");

  using Values = std::optional<std::vector<double>>;
  const Values matrix = structural ? profile.assembleHmatrixStructural() : profile.assembleHmatrix();
  const Values rhs = !matrix ? Values() : structural ? profile.assembleRhsVectorStructural() : profile.assembleRhsVector();
  if (!matrix || !rhs) utility::failRun("Failed to assemble matrix or RHS");
  utility::Checker::printCheck("Matrix assembled successfully, writing matrix outputs...\n");
  if (conditions.ANALYSIS_TYPE == 1 && conditions.thermal_network_input.enabled != 0) {
    buildThermalNetworkSystem(profile, *matrix, *rhs);
  } else {
    writeAssembledDiagnostics(profile, *matrix, no_unknowns);
    writeMatrixBinaryFile(matrix->data(), &profile, "system_matrices");
    writeRhsBinaryFile(rhs->data(), no_unknowns, "load_vector");
  }
  if (structural && conditions.structural_input.structural_modal.ENABLED != 0) writeMassMatrix(profile);
  writeMatrixMarketFile(matrix->data(), &profile, "matrix.mm");
  writeRhsMatrixMarketFile(rhs->data(), no_unknowns, "RHS.mm");
  utility::Checker::printCheck("Matrix file write completed.\n");
  printPotentialInfo(mesh != nullptr ? mesh->nodeSet.get() : nullptr);
  utility::Checker::printCheck("makingSystemMatrices completed.\n");
}

void SystemMatrices::printSystemMatrixInfo() const {
  utility::Outputter::printOutput("                      *******************  SystemMatrix  ****************** \n\n");
  utility::Outputter::printOutput("                         Number of unknowns                      = %6d\n",
                                  no_unknowns);
  utility::Outputter::printOutput("                         Number of non_zero elements             = %6d\n",
                                  no_nonZeroElements);
  utility::Outputter::printOutput("                         Number of given potential properties    = %6d\n",
                                  no_givenPotentials);
  utility::Outputter::printOutput("                      ***************************************************** \n\n");
}

}  // namespace matrix
