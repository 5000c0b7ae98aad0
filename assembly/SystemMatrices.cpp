// The system build of electrostatic, thermal and structural runs; the
// thermal layers' steps (interface split, network coupling) are handed in.
#include "assembly/SystemMatrices.h"

#include <optional>
#include <vector>

#include "assembly/MatrixProfile.h"
#include "assembly/ThermalSystemSteps.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace matrix {

const char* const HAND_OVER_FILES[5] = {io::kSystemMatricesFile, io::kLoadVectorFile, io::kMatrixMarketFile,
                                        io::kLoadMatrixMarketFile, io::kMassMatrixFile};

namespace {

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
  writeMatrixBinaryFile(mass.data(), &profile, io::kMassMatrixFile);
}

void SystemMatrices::numberUnknowns(const ThermalSystemSteps& thermal) {
  fem::Mesh* mesh = conditions.mesh;
  if (mesh == nullptr)
    utility::failRun("numbering the unknowns: the mesh is not loaded (preprocessing did not run in this run)");
  fem::ElementSet* elements = mesh->elementSet.get();
  // Interface nodes get their duplicates before they are numbered.
  if (conditions.ANALYSIS_TYPE == 1 && !conditions.thermal_network_input.interface_thermal_resistances.empty())
    thermal.splitInterfaceNodes(mesh);
  if (conditions.ANALYSIS_TYPE == 2)
    defineUnknownStructural(elements);
  else
    defineUnknown(elements);
  conditions.thermal_network_input.fem_unknown_count = no_unknowns;
  utility::Checker::printCheck("defineUnknown completed: %d unknowns\n", no_unknowns);
}

void SystemMatrices::makingSystemMatrices(const ThermalSystemSteps& thermal) {
  // The hand-overs and diagnostics of an earlier build would pass for this
  // one's.
  utility::removeEarlierFilesOf(io::kSystemBuildStep);
  fem::Mesh* mesh = conditions.mesh;
  // The mesh lives in memory only: without this run's preprocessing there
  // is nothing to number, and an empty system must not pass for the model's.
  if (mesh == nullptr)
    utility::failRun("makingSystemMatrices: the mesh is not loaded (preprocessing did not run in this run)");
  fem::ElementSet* elements = mesh->elementSet.get();
  numberUnknowns(thermal);
  const bool structural = conditions.ANALYSIS_TYPE == 2;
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
  Values matrix = structural ? profile.assembleHmatrixStructural() : profile.assembleHmatrix();
  const Values rhs = !matrix ? Values() : structural ? profile.assembleRhsVectorStructural() : profile.assembleRhsVector();
  if (!matrix || !rhs) utility::failRun("Failed to assemble matrix or RHS");
  utility::Checker::printCheck("Matrix assembled successfully, writing matrix outputs...\n");
  const bool networked = conditions.ANALYSIS_TYPE == 1 && conditions.thermal_network_input.enabled != 0;
  if (networked)
    thermal.buildNetworkSystem(*this, profile, *matrix, *rhs);
  else if (conditions.ANALYSIS_TYPE == 1)
    thermal.writeConductionDiagnostics(profile, *matrix, no_unknowns);
  // Both matrix files take the matrix with 0-based columns: made once, from
  // the assembled values themselves, which nothing reads after them. The
  // profile's columns are taken over too unless the mass matrix still needs
  // them.
  const bool massMatrix = structural && conditions.structural_input.structural_modal.ENABLED != 0;
  std::optional<SparseSymmetricMatrix> handOver;
  const auto handedOver = [&]() -> const SparseSymmetricMatrix& {
    if (!handOver)
      handOver.emplace(massMatrix ? handOverMatrix(std::move(*matrix), profile)
                                  : handOverMatrix(std::move(*matrix), profile.takeColumns(), profile.rowStarts()));
    return *handOver;
  };
  if (!networked) {
    writeMatrixBinaryFile(handedOver(), io::kSystemMatricesFile);
    writeRhsBinaryFile(rhs->data(), no_unknowns, io::kLoadVectorFile);
  }
  if (massMatrix) writeMassMatrix(profile);
  writeMatrixMarketFile(handedOver(), io::kMatrixMarketFile);
  writeRhsMatrixMarketFile(rhs->data(), no_unknowns, io::kLoadMatrixMarketFile);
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
