#include "control/SolveSteps.h"

#include <iterator>

#include "assembly/HeldRigidMotions.h"
#include "control/RunFingerprint.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"
#include "linalg/CyclicModeExpansion.h"
#include "linalg/EquationNames.h"
#include "linalg/LinearSolveFiles.h"
#include "linalg/StructuralModalSolver.h"
#include "linalg/SolveLinearMatrixEquation.h"
#include "post/RunStepFiles.h"
#include "post/CircumferentialOrderAnalysis.h"
#include "post/CylindricalRadiation.h"
#include "post/ModalFrequencyResponse.h"
#include "post/MotorNvhStepFiles.h"
#include "post/NodalForceMapper.h"
#include "post/OuterBoundaryVelocity.h"
#include "post/ToothForceMapper.h"

namespace controller::solve_steps {

namespace {

// The hand-over files the modal solve reads.
const char* const kModalStiffnessFile = io::kSystemMatricesFile;
const char* const kModalMassFile = io::kMassMatrixFile;

// A switched-on link that fails has not done what the input asks: the run
// ends, and the reasons the link gave (on the check log already) become the
// failure's text, so the module's record carries them, not a bare code.
template <typename Link>
void runLink(const char* name, Link link) {
  utility::ReportCapture capture;
  if (link()) return;
  std::string reason = capture.take();
  if (reason.empty()) reason = std::string(name) + " failed";
  // A link that failed to write ends as every failed write of the run does:
  // its last line names the file and the system's reason.
  const std::string failedWrite = io::runWriteFailure();
  if (!failedWrite.empty()) {
    utility::Checker::printCheck("%s\n", failedWrite.c_str());
    reason += "\n" + failedWrite;
  }
  throw utility::RunRefusal(utility::Error::MATRIX_ERROR, reason);
}

}  // namespace

// A force link that maps nothing fails like any other.
void runToothForceMapping(fem::Mesh* mesh) {
  runLink("TOOTH_FORCE_MAPPING", [&] { return motor_nvh::runConfiguredToothForceMapping(mesh); });
}

void runNodalForceMapping(fem::Mesh* mesh) {
  runLink("MOTOR_NVH_NODAL_FORCE", [&] { return motor_nvh::runConfiguredNodalForceMapping(mesh); });
}

// A modal run without modes has not done what its input asks.
bool runModalSolve() {
  runLink("STRUCTURAL_MODAL",
          [] { return solver::StructuralModalSolver::solveFromFiles(kModalStiffnessFile, kModalMassFile); });
  return true;
}

// The next link must not run on files this run did not write.
void runFrequencyResponse(fem::Mesh* mesh) {
  runLink("MOTOR_NVH_FREQUENCY_RESPONSE", [&] { return motor_nvh::runConfiguredModalFrequencyResponse(mesh); });
}

void runOuterVelocity(fem::Mesh* mesh) {
  runLink("MOTOR_NVH_OUTER_VELOCITY", [&] { return motor_nvh::runConfiguredOuterBoundaryVelocity(mesh); });
}

void runCircumferentialOrders() {
  runLink("MOTOR_NVH_CIRCUMFERENTIAL_FFT", [] { return motor_nvh::runConfiguredCircumferentialOrderAnalysis(); });
}

void runRadiation() {
  runLink("MOTOR_NVH_ACOUSTIC_RADIATION", [] { return motor_nvh::runConfiguredCylindricalRadiation(); });
}

const char* linkStep(VibrationLink link) {
  switch (link) {
    case VibrationLink::MODAL_SOLVE:
      return io::kModalSolveStep;
    case VibrationLink::FREQUENCY_RESPONSE:
      return io::kResponseStep;
    case VibrationLink::OUTER_VELOCITY:
      return io::kOuterVelocityStep;
    case VibrationLink::CIRCUMFERENTIAL_ORDERS:
      return io::kOrdersStep;
    case VibrationLink::RADIATION:
    default:
      return io::kRadiationStep;
  }
}

utility::StepFiles linkFiles(const config::Conditions& record, VibrationLink link) {
  return post::stepFilesOf(record, linkStep(link));
}

void removeChainOutputs(const std::vector<VibrationLink>& chain) {
  for (const VibrationLink link : chain)
    for (const std::string& path : linkFiles(conditions, link).writes) utility::removeEarlierFile(path.c_str());
}

void runLinearSolve(fem::Mesh* mesh, int matrixType) {
  LinearSolveSettings settings;
  settings.renumbering = conditions.RENUMBERING;
  settings.iccgConv = conditions.ICCG_CONV;
  settings.maxIterations = conditions.MAX_ITERATIONS;
  settings.describeEquation = [mesh](int equation) { return matrix::describeEquation(mesh, equation); };
  // A static structural solve needs the model held against every rigid
  // motion, each contact pass's springs included.
  if (conditions.ANALYSIS_TYPE == 2)
    settings.refuseSystem = [mesh](const SparseSymmetricMatrix& stiffness) {
      matrix::refuseUnheldRigidMotions(mesh, stiffness);
    };
  SolveLinearMatrixEquation(matrixType, settings);
}

}  // namespace controller::solve_steps
