#include "control/SolveSteps.h"

#include "assembly/EquationNames.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/RunFailure.h"
#include "linalg/StructuralModalSolver.h"
#include "linalg/SolveLinearMatrixEquation.h"
#include "post/CircumferentialOrderAnalysis.h"
#include "post/CylindricalRadiation.h"
#include "post/ModalFrequencyResponse.h"
#include "post/NodalForceMapper.h"
#include "post/OuterBoundaryVelocity.h"
#include "post/ToothForceMapper.h"

namespace controller::solve_steps {

// A switched-on force link that maps nothing has not done what the input
// asks: its reason is on the check log and standard error, and the run ends.
void runToothForceMapping(fem::Mesh* mesh) {
  if (!motor_nvh::runConfiguredToothForceMapping(mesh)) throw utility::Error::MATRIX_ERROR;
}

void runNodalForceMapping(fem::Mesh* mesh) {
  if (!motor_nvh::runConfiguredNodalForceMapping(mesh)) throw utility::Error::MATRIX_ERROR;
}

bool runModalSolve() {
  // The reason is already on the check log and standard error; a modal run
  // without modes has not done what its input asks.
  if (!solver::StructuralModalSolver::solveFromFiles("system_matrices", "mass_matrix"))
    throw utility::Error::MATRIX_ERROR;
  return true;
}

// The response links likewise: each names its reason when it fails, and the
// next link must not run on files this run did not write.
void runFrequencyResponse(fem::Mesh* mesh) {
  if (!motor_nvh::runConfiguredModalFrequencyResponse(mesh)) throw utility::Error::MATRIX_ERROR;
}

void runOuterVelocity(fem::Mesh* mesh) {
  if (!motor_nvh::runConfiguredOuterBoundaryVelocity(mesh)) throw utility::Error::MATRIX_ERROR;
}

void runCircumferentialOrders() {
  if (!motor_nvh::runConfiguredCircumferentialOrderAnalysis()) throw utility::Error::MATRIX_ERROR;
}

void runRadiation() {
  if (!motor_nvh::runConfiguredCylindricalRadiation()) throw utility::Error::MATRIX_ERROR;
}

void removeChainOutputs(const std::vector<VibrationLink>& chain) {
  for (const VibrationLink link : chain) {
    switch (link) {
      case VibrationLink::MODAL_SOLVE:
        for (const char* path : solver::StructuralModalSolver::kOutputFiles) utility::removeEarlierFile(path);
        break;
      case VibrationLink::FREQUENCY_RESPONSE:
        motor_nvh::removeFrequencyResponseOutputs();
        break;
      case VibrationLink::OUTER_VELOCITY:
        motor_nvh::removeOuterVelocityOutputs();
        break;
      case VibrationLink::CIRCUMFERENTIAL_ORDERS:
        motor_nvh::removeCircumferentialOrderOutputs();
        break;
      case VibrationLink::RADIATION:
        motor_nvh::removeRadiationOutputs();
        break;
    }
  }
}

void runLinearSolve(fem::Mesh* mesh, int matrixType) {
  LinearSolveSettings settings;
  settings.renumbering = conditions.RENUMBERING;
  settings.iccgConv = conditions.ICCG_CONV;
  settings.maxIterations = conditions.MAX_ITERATIONS;
  settings.describeEquation = [mesh](int equation) { return matrix::describeEquation(mesh, equation); };
  SolveLinearMatrixEquation(matrixType, settings);
}

}  // namespace controller::solve_steps
