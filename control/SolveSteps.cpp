#include "control/SolveSteps.h"

#include <iterator>

#include "assembly/HeldRigidMotions.h"
#include "control/RunFingerprint.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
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
const char kModalStiffnessFile[] = "system_matrices";
const char kModalMassFile[] = "mass_matrix";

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

// Each solve passes the fingerprint of the system it read on to its result.
utility::StepFiles modalSolveFiles() {
  utility::StepFiles files{{kModalStiffnessFile, kModalMassFile, kSystemFingerprintFile},
                           {std::begin(solver::StructuralModalSolver::kOutputFiles),
                            std::end(solver::StructuralModalSolver::kOutputFiles)},
                           "STRUCTURAL_MODAL"};
  files.writes.push_back(kModalFingerprintFile);
  return files;
}

bool readsCyclicSigns(const config::Conditions& record) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  return cyclic.ENABLED != 0 && cyclic.AUTO_DETECT != 0;
}

utility::StepFiles linkFiles(const config::Conditions& record, VibrationLink link) {
  const config::MOTOR_NVH_INPUT& nvh = record.motor_nvh_input;
  switch (link) {
    case VibrationLink::MODAL_SOLVE:
      return modalSolveFiles();
    case VibrationLink::FREQUENCY_RESPONSE: {
      utility::StepFiles files = motor_nvh::frequencyResponseFiles(nvh);
      files.reads.push_back(kModalFingerprintFile);
      // A sector's response splits by the modes' cyclic signs; without the
      // table it warns and stays whole, so its absence is no refusal.
      if (readsCyclicSigns(record)) files.reads.push_back(solver::kCyclicExpansionTable);
      // The response starts the chain's tables anew; a chain started
      // after it reads their fingerprint.
      files.writes.push_back(kVibrationFingerprintFile);
      return files;
    }
    case VibrationLink::OUTER_VELOCITY: {
      utility::StepFiles files = motor_nvh::outerVelocityFiles(nvh);
      files.reads.push_back(kVibrationFingerprintFile);
      return files;
    }
    case VibrationLink::CIRCUMFERENTIAL_ORDERS: {
      utility::StepFiles files = motor_nvh::circumferentialOrderFiles(nvh);
      files.reads.push_back(kVibrationFingerprintFile);
      return files;
    }
    case VibrationLink::RADIATION:
    default: {
      utility::StepFiles files = motor_nvh::radiationFiles(nvh);
      files.reads.push_back(kVibrationFingerprintFile);
      return files;
    }
  }
}

utility::StepFiles linearSolveFiles() {
  utility::StepFiles files{{std::begin(linear_solve_files::kReads), std::end(linear_solve_files::kReads)},
                           {std::begin(linear_solve_files::kWrites), std::end(linear_solve_files::kWrites)},
                           "SOLVE_EQUATION"};
  files.reads.push_back(kSystemFingerprintFile);
  files.writes.push_back(kSolutionFingerprintFile);
  return files;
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
