#include "control/SolveSteps.h"

#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "linalg/StructuralModalSolver.h"
#include "linalg/SolveLinearMatrixEquation.h"
#include "post/NodalForceMapper.h"
#include "post/ToothForceMapper.h"

namespace controller::solve_steps {

namespace {

void notAvailable(const char* step) {
  utility::Checker::printCheck("%s: not available in this build\n", step);
}

}  // namespace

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

void runFrequencyResponse(fem::Mesh*) { notAvailable("MOTOR_NVH_FREQUENCY_RESPONSE"); }

void runOuterVelocity(fem::Mesh*) { notAvailable("MOTOR_NVH_OUTER_VELOCITY"); }

void runCircumferentialOrders() { notAvailable("MOTOR_NVH_CIRCUMFERENTIAL_FFT"); }

void runRadiation() { notAvailable("MOTOR_NVH_ACOUSTIC_RADIATION"); }

void runLinearSolve(int matrixType) {
  LinearSolveSettings settings;
  settings.renumbering = conditions.RENUMBERING;
  settings.iccgConv = conditions.ICCG_CONV;
  settings.maxIterations = conditions.MAX_ITERATIONS;
  SolveLinearMatrixEquation(matrixType, settings);
}

}  // namespace controller::solve_steps
