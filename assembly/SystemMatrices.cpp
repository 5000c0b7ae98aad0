// The system build of electrostatic and thermal runs. Structural runs and
// the coupling with a thermal network are built elsewhere; until they are
// part of the engine such a run gets a check-log line and no system files.
#include "assembly/SystemMatrices.h"

#include <cstdio>
#include <optional>

#include "assembly/MatrixProfile.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/Mesh.h"
#include "core/RunFailure.h"
#include "thermal_network/CoupledSystemRows.h"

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

// The branches of other analyses; true when this build cannot make the system.
bool notAvailable() {
  if (conditions.ANALYSIS_TYPE == 2) {
    utility::Checker::printCheck("makingSystemMatrices: structural assembly is not available in this build\n");
    return true;
  }
  if (conditions.ANALYSIS_TYPE == 1 && conditions.thermal_network_input.enabled != 0) {
    utility::Checker::printCheck(
        "makingSystemMatrices: thermal network coupling is not available in this build\n");
    return true;
  }
  return false;
}

}  // namespace

void SystemMatrices::makingSystemMatrices() {
  removeHandOverFiles();
  if (notAvailable()) return;
  fem::Mesh* mesh = conditions.mesh;
  // The mesh lives in memory only: without this run's preprocessing there
  // is nothing to number, and an empty system must not pass for the model's.
  if (mesh == nullptr)
    utility::failRun("makingSystemMatrices: the mesh is not loaded (preprocessing did not run in this run)");
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;

  defineUnknown(elements);
  conditions.thermal_network_input.fem_unknown_count = no_unknowns;
  utility::Checker::printCheck("defineUnknown completed: %d unknowns\n", no_unknowns);

  MatrixProfile profile(no_unknowns);
  profile.setGlobalMatrixProfile(elements);
  no_nonZeroElements = profile.entryCount();
  utility::Checker::printCheck("setGlobalMatrixProfile completed: matrix_length=%d\n", no_nonZeroElements);
  utility::Checker::printCheck("Starting assembleHmatrix...\n");

  const std::optional<std::vector<double>> matrix = profile.assembleHmatrix();
  const std::optional<std::vector<double>> rhs =
      matrix ? profile.assembleRhsVector() : std::optional<std::vector<double>>();
  if (!matrix || !rhs) utility::failRun("Failed to assemble matrix or RHS");
  utility::Checker::printCheck("Matrix assembled successfully, writing matrix outputs...\n");
  writeAssembledDiagnostics(profile, *matrix, no_unknowns);
  writeMatrixBinaryFile(matrix->data(), &profile, "system_matrices");
  writeRhsBinaryFile(rhs->data(), no_unknowns, "load_vector");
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
