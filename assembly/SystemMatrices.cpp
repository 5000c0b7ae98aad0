// The system build of electrostatic, thermal and structural runs. The
// coupling with a thermal network is built elsewhere; until it is part of
// the engine such a run gets a check-log line and no system files.
#include "assembly/SystemMatrices.h"

#include <cstdio>
#include <optional>

#include "assembly/MatrixProfile.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/Mesh.h"

namespace matrix {

const char* const HAND_OVER_FILES[5] = {"system_matrices", "load_vector", "matrix.mm", "RHS.mm",
                                        "mass_matrix"};

namespace {

void removeHandOverFiles() {
  for (const char* path : HAND_OVER_FILES) std::remove(path);
}

// The branches of other analyses; true when this build cannot make the system.
bool notAvailable() {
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
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;

  const bool structural = conditions.ANALYSIS_TYPE == 2;
  if (structural)
    defineUnknownStructural(elements);
  else
    defineUnknown(elements);
  conditions.thermal_network_input.fem_unknown_count = no_unknowns;
  utility::Checker::printCheck("defineUnknown completed: %d unknowns\n", no_unknowns);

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
  if (!matrix || !rhs) {
    utility::Error::printError("Failed to assemble matrix or RHS\n");
    // A structural run without its system cannot produce a result: it ends
    // here rather than passing as a success that wrote nothing.
    if (structural) {
      printPotentialInfo(mesh != nullptr ? mesh->nodeSet.get() : nullptr);
      throw utility::Error::MATRIX_ERROR;
    }
  } else {
    utility::Checker::printCheck("Matrix assembled successfully, writing matrix outputs...\n");
    writeMatrixBinaryFile(matrix->data(), &profile, "system_matrices");
    writeRhsBinaryFile(rhs->data(), no_unknowns, "load_vector");
    // The mass matrix of structural modal runs joins here.
    writeMatrixMarketFile(matrix->data(), &profile, "matrix.mm");
    writeRhsMatrixMarketFile(rhs->data(), no_unknowns, "RHS.mm");
    utility::Checker::printCheck("Matrix file write completed.\n");
  }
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
