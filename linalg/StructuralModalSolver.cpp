#include "linalg/StructuralModalSolver.h"

#include <cstdarg>
#include <cstdio>

#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/Warning.h"
#include "linalg/CyclicModeExpansion.h"
#include "linalg/DenseEigenModeSolver.h"
#include "linalg/EigenModeSelection.h"
#include "linalg/ModalMatrixFiles.h"
#include "linalg/ModalResultFiles.h"
#include "linalg/SparseEigenModeSolver.h"

namespace solver {

const char* const StructuralModalSolver::kOutputFiles[6] = {
    "modal_frequencies.csv", "modal_modes.csv",         "modal_modes.vtk",
    "modal_modes.neu",       "modal_modes_cyclic_full.vtk", "modal_cyclic_full_expansion.csv"};

namespace {

StructuralModalSolver::UnitTest g_radiationTest = nullptr;

bool readMatrix(const char* path, LowerRowsMatrix& matrix) {
  std::string why;
  if (readLowerRowsMatrix(path, matrix, why)) return true;
  utility::report("STRUCTURAL_MODAL: failed to read %s\n", path);
  utility::Checker::printCheck("STRUCTURAL_MODAL: %s: %s\n", path, why.c_str());
  return false;
}

bool planeModel() { return conditions.structural_input.structural_2d.ENABLED != 0; }

void logSelection(const EigenModeResult& result) {
  if (result.droppedNonFinite > 0)
    utility::Checker::printCheck("STRUCTURAL_MODAL: dropped %d non-finite eigenvalues\n", result.droppedNonFinite);
  for (double f : result.roundingRigidFrequencies)
    utility::Checker::printCheck("STRUCTURAL_MODAL: rigid-body mode within rounding of zero dropped, frequency=%.6e Hz\n",
                                 f);
}

}  // namespace

EigenModeSolverSettings StructuralModalSolver::settingsFromConditions() {
  const auto& block = conditions.structural_input.structural_modal;
  EigenModeSolverSettings s;
  s.numModes = block.NUM_MODES < 1 ? 1 : block.NUM_MODES;
  s.massNormalize = block.MASS_NORMALIZE;
  s.removeRigidBodyModes = block.REMOVE_RIGID_BODY_MODES;
  s.solverKind = block.SOLVER;
  s.maxIterations = block.MAX_ITERATIONS;
  s.minFrequency = block.MIN_FREQUENCY;
  s.maxFrequency = block.MAX_FREQUENCY;
  s.rigidBodyFrequencyThreshold = block.RIGID_BODY_FREQUENCY_THRESHOLD;
  s.tolerance = block.TOLERANCE;
  s.spectralShift = block.SPECTRAL_SHIFT;
  s.maxRoundingRigidModes = planeModel() ? 3 : 6;
  return s;
}

bool StructuralModalSolver::solveFromFiles(const char* stiffnessPath, const char* massPath) {
  // A failed solve must not leave an earlier run's modes looking current.
  for (const char* path : kOutputFiles) std::remove(path);

  EigenModeSolverSettings settings = settingsFromConditions();
  const bool dense = settings.solverKind == 0;
  LowerRowsMatrix k, m;
  if (!readMatrix(stiffnessPath, k) || !readMatrix(massPath, m)) return false;
  const int n = k.dimension;
  if (n <= 0 || n != m.dimension) {
    utility::report("STRUCTURAL_MODAL: matrix dimension mismatch K=%d M=%d\n", k.dimension, m.dimension);
    return false;
  }
  if (dense) {
    utility::Checker::printCheck("STRUCTURAL_MODAL: dense generalized eigen solve started, dimension=%d\n", n);
    if (n >= 1201)
      utility::Checker::printCheck(
          "STRUCTURAL_MODAL: warning dense eigensolver is intended for small verification models; dimension=%d may "
          "be slow. Use STRUCTURAL_MODAL.SOLVER=\"SPARSE\" for large models.\n",
          n);
    if (!DenseEigenModeSolver::fitsInMemory(n)) {
      utility::report("STRUCTURAL_MODAL: dense eigensolver refused: dimension=%d needs %.1f GB of dense arrays (limit 2 GB). "
              "Use STRUCTURAL_MODAL.SOLVER=\"SPARSE\" for large models.\n",
              n, DenseEigenModeSolver::workingBytes(n) / 1e9);
      return false;
    }
  } else {
    utility::Checker::printCheck("STRUCTURAL_MODAL: sparse generalized eigen solve started, dimension=%d\n", n);
  }
  if (settings.removeRigidBodyModes != 0)
    settings.rigidBodyLambdaTolerance = rigidBodyLambdaTolerance(diagonalOf(k), diagonalOf(m));

  // A file of counts only holds no entry: its dimension alone must not size
  // any array, and the solvers refuse the empty problem as they refuse any
  // singular M.
  const bool empty = k.column.empty() || m.column.empty();
  EigenModeResult result;
  if (dense) {
    EigenModeProblem problem;
    problem.dimension = n;
    if (!empty) {
      problem.stiffness = toDenseSymmetric(k);
      problem.mass = toDenseSymmetric(m);
    }
    k = LowerRowsMatrix();
    m = LowerRowsMatrix();
    result = DenseEigenModeSolver().solve(problem, settings);
  } else {
    SparseEigenModeProblem problem;
    problem.dimension = n;
    if (!empty) {
      problem.stiffness = toSparseSymmetric(k);
      problem.mass = toSparseSymmetric(m);
    }
    k = LowerRowsMatrix();
    m = LowerRowsMatrix();
    result = SparseEigenModeSolver().solve(problem, settings);
  }
  logSelection(result);
  if (result.modeCount <= 0) {
    utility::report("STRUCTURAL_MODAL: eigen solve failed or no modes selected.\n");
    return false;
  }

  if (!writeModalFrequenciesCsv(result.modes, result.solverName, settings.massNormalize)) {
    utility::report("STRUCTURAL_MODAL: cannot write modal_frequencies.csv\n");
    return false;
  }
  fem::Mesh* mesh = conditions.mesh;
  writeModalModesCsv(result.modes, mesh);
  const bool vtk = writeModalModesVtk(result.modes, mesh);
  const bool cyclic = writeModalCyclicFullExpansion(result.modes, mesh);
  const bool neu = writeModalModesNeu(result.modes, mesh);

  utility::Outputter::printOutput("STRUCTURAL_MODAL: extracted modes = %d\n", result.modeCount);
  utility::Outputter::printOutput("STRUCTURAL_MODAL: files = modal_frequencies.csv, modal_modes.csv%s%s%s\n",
                                  vtk ? ", modal_modes.vtk" : "", cyclic ? ", modal_modes_cyclic_full.vtk" : "",
                                  neu ? ", modal_modes.neu" : "");
  utility::Checker::printCheck("STRUCTURAL_MODAL: completed, extracted modes=%d, solver=%s\n", result.modeCount,
                               result.solverName.c_str());
  if (vtk) utility::Checker::printCheck("STRUCTURAL_MODAL: VTK modal shape file = modal_modes.vtk\n");
  if (cyclic)
    utility::Checker::printCheck(
        "STRUCTURAL_MODAL: cyclic full-circle VTK modal shape file = modal_modes_cyclic_full.vtk\n");
  if (neu) utility::Checker::printCheck("STRUCTURAL_MODAL: FEMAP modal shape file = modal_modes.neu\n");
  return true;
}

void StructuralModalSolver::setRadiationUnitTest(UnitTest test) { g_radiationTest = test; }

StructuralModalSolver::UnitTest StructuralModalSolver::radiationUnitTest() { return g_radiationTest; }

bool StructuralModalSolver::runUnitTests() {
  return DenseEigenModeSolver::runUnitTests() && SpectraEigenSmokeTest::run() &&
         SparseEigenModeSolver::runUnitTests() && g_radiationTest != nullptr && g_radiationTest();
}

}  // namespace solver
