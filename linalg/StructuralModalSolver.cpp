/*
 * Runs a structural modal analysis from two matrix files: it reads stiffness and mass, finds the
 * rigid motions the stiffness leaves free, solves for the lowest modes and writes them out.
 * solveFromFiles drives the sequence, with its settings taken from the global conditions, and
 * hands the eigenproblem to the dense or the sparse solver, which share one settings type and one
 * result type. The mesh in conditions is used for the rigid motions, for naming equations and for
 * the result files.
 */
#include "linalg/StructuralModalSolver.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "core/mesh/Mesh.h"
#include "input/DeclaredDomains.h"
#include "linalg/CyclicModeExpansion.h"
#include "linalg/DenseEigenModeSolver.h"
#include "linalg/EigenModeSelection.h"
#include "linalg/EquationNames.h"
#include "linalg/ModalMatrixFiles.h"
#include "linalg/ModalResultFiles.h"
#include "linalg/RigidMotions.h"
#include "linalg/SparseEigenModeSolver.h"

namespace solver {

namespace {

// Stays null until setRadiationUnitTest is called; runUnitTests fails while it is null.
StructuralModalSolver::UnitTest g_radiationTest = nullptr;

bool readMatrix(const char* path, LowerRowsMatrix& matrix) {
  std::string why;
  if (readLowerRowsMatrix(path, matrix, why)) return true;
  utility::report("STRUCTURAL_MODAL: failed to read %s\n", path);
  utility::Checker::printCheck("STRUCTURAL_MODAL: %s: %s\n", path, why.c_str());
  return false;
}

// Logs what the selection dropped and why, from the counts and lists the solver left in the
// result.
void logSelection(const EigenModeResult& result, const EigenModeSolverSettings& settings) {
  if (result.droppedNonFinite > 0)
    utility::Checker::printCheck("STRUCTURAL_MODAL: dropped %d non-finite eigenvalues\n", result.droppedNonFinite);
  for (double f : result.rigidFrequencies)
    utility::Checker::printCheck("STRUCTURAL_MODAL: rigid-body mode dropped, frequency=%.6e Hz\n", f);
  for (const EigenModeResult::Unconverged& u : result.unconverged)
    utility::Checker::printCheck(
        "STRUCTURAL_MODAL: mode at %.6e Hz dropped: its relative residual %.3e exceeds %.0e, so it is no mode of the "
        "model\n",
        u.frequencyHz, u.residual, kResidualBound);
  // The summary is for a run that found eigenpairs but kept fewer modes than requested; with no
  // eigenpairs there is nothing to break down.
  if (result.modeCount >= settings.numModes || result.eigenpairs == 0) return;
  utility::Checker::printCheck(
      "STRUCTURAL_MODAL: %d of %d requested modes from %d eigenpairs; dropped: %d rigid-body, %d negative, "
      "%d non-finite, %d below MIN_FREQUENCY, %d above MAX_FREQUENCY, %d with a residual above the bound\n",
      result.modeCount, settings.numModes, result.eigenpairs, static_cast<int>(result.rigidFrequencies.size()),
      result.droppedNegative, result.droppedNonFinite, result.droppedBelowMinimum, result.droppedAboveMaximum,
      static_cast<int>(result.unconverged.size()));
}

}  // namespace

// Copies the STRUCTURAL_MODAL block into solver settings. The rigid-body tolerance and the rigid
// motions are not set here, because they depend on the matrices; solveFromFiles adds them.
EigenModeSolverSettings StructuralModalSolver::settingsFromConditions() {
  const auto& block = conditions.structural_input.structural_modal;
  EigenModeSolverSettings s;
  s.numModes = io::raisedToDeclaredFloor(
      io::settings::declaredKey("13_Boundary_Conditions/STRUCTURAL_MODAL", "NUM_MODES"), block.NUM_MODES);
  s.massNormalize = block.MASS_NORMALIZE;
  s.removeRigidBodyModes = block.REMOVE_RIGID_BODY_MODES;
  s.solverKind = block.SOLVER;
  s.maxIterations = block.MAX_ITERATIONS;
  s.minFrequency = block.MIN_FREQUENCY;
  s.maxFrequency = block.MAX_FREQUENCY;
  s.rigidBodyFrequencyThreshold = block.RIGID_BODY_FREQUENCY_THRESHOLD;
  s.tolerance = block.TOLERANCE;
  s.spectralShift = block.SPECTRAL_SHIFT;
  // Looks up the mesh when called, not now, so the mesh must still exist while a solver names an
  // equation.
  s.describeEquation = [](int equation) { return matrix::describeEquation(conditions.mesh, equation); };
  return s;
}

// Returns true only when at least one mode was selected and the frequency file was written. Solver
// kind 0 means dense, any other value sparse. Both files must hold matrices of the same positive
// dimension.
bool StructuralModalSolver::solveFromFiles(const char* stiffnessPath, const char* massPath) {
  // A failed solve must not leave an earlier run's modes looking current.
  utility::removeEarlierFilesOf(io::kModalSolveStep);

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
    // Minutes where the sparse solver takes a fraction of a second: the user
    // must see it while waiting, not only in the log afterwards.
    if (n >= 1201)
      utility::warn("STRUCTURAL_MODAL: the dense eigensolver is intended for small verification models; dimension=" +
                    std::to_string(n) +
                    " may be slow. \"SOLVER\": \"SPARSE\" in 13_Boundary_Conditions/STRUCTURAL_MODAL chooses the "
                    "sparse solver for large models");
    // Tested before any dense array is built, so an oversized model ends with a message and not in
    // a failed allocation.
    if (!DenseEigenModeSolver::fitsInMemory(n)) {
      utility::report("STRUCTURAL_MODAL: dense eigensolver refused: dimension=%d needs %.1f GB of dense arrays (limit 2 GB). "
              "Use STRUCTURAL_MODAL.SOLVER=\"SPARSE\" for large models.\n",
              n, DenseEigenModeSolver::workingBytes(n) / 1e9);
      return false;
    }
  } else {
    utility::Checker::printCheck("STRUCTURAL_MODAL: sparse generalized eigen solve started, dimension=%d\n", n);
  }
  // Needs the diagonals of both matrices, so it must come before k and m are emptied below.
  settings.rigidBodyLambdaTolerance = rigidBodyLambdaTolerance(diagonalOf(k), diagonalOf(m));
  // The rigid motions the stiffness leaves free, body by body, are kept
  // out of the eigenproblem; a held model has none.
  {
    // This second copy of the stiffness serves only the products in the search for free motions
    // and is gone at the end of the block, before the solver's own matrices are built.
    const EigenSparseMatrix stiffness = toSparseSymmetric(k);
    const std::vector<BodyFreeMotions> bodies = freeRigidMotionsOfBodies(
        conditions.mesh, n, bodiesOfRows(n, k.rowStart, k.column, k.value),
        [&](const Eigen::VectorXd& x) -> Eigen::VectorXd { return stiffness * x; }, diagonalOf(k));
    Eigen::Index count = 0;
    for (const BodyFreeMotions& body : bodies) count += body.free.shapes.cols();
    // One column per free motion, body after body, with zeros in the rows of other bodies. If two
    // bodies have 6 and 3 free motions, the first fills columns 0 to 5 and the second 6 to 8.
    settings.rigidMotions = Eigen::MatrixXd::Zero(n, count);
    std::string named;
    Eigen::Index at = 0;
    for (const BodyFreeMotions& body : bodies) {
      // Row r of a body's shapes belongs to the matrix row body.rows[r], so the shapes are
      // scattered row by row.
      for (size_t r = 0; r < body.rows.size(); ++r)
        settings.rigidMotions.block(body.rows[r], at, 1, body.free.shapes.cols()) =
            body.free.shapes.row(static_cast<Eigen::Index>(r));
      at += body.free.shapes.cols();
      named += (named.empty() ? "" : "; ") + (body.whole ? body.motions : body.body + ": " + body.motions);
    }
    // Only this message depends on the setting; the motions are passed to the solver either way.
    if (count > 0 && settings.removeRigidBodyModes != 0)
      utility::Checker::printCheck("STRUCTURAL_MODAL: free rigid motions kept out of the eigenproblem: %s\n",
                                   named.c_str());
  }

  // A matrix of no entry is all zero: the solvers refuse the empty problem
  // as they refuse any singular M.
  const bool empty = k.column.empty() || m.column.empty();
  EigenModeResult result;
  if (dense) {
    EigenModeProblem problem;
    problem.dimension = n;
    if (!empty) {
      problem.stiffness = toDenseSymmetric(k);
      problem.mass = toDenseSymmetric(m);
    }
    // The row-wise copies are emptied before the solve so that they do not add to its memory; n
    // keeps the dimension. The sparse branch does the same.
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
  // Logged before the test for failure, so the reasons also appear when every mode was dropped.
  logSelection(result, settings);
  if (result.modeCount <= 0) {
    if (!result.failure.empty())
      utility::report("STRUCTURAL_MODAL: %s\n", result.failure.c_str());
    utility::report("STRUCTURAL_MODAL: eigen solve failed or no modes selected.\n");
    return false;
  }

  // The frequency file is required. The VTK, cyclic and FEMAP files may be absent without failing
  // the run; their results decide which names are listed below.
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

// Stops at the first failing test. The radiation test must have been registered beforehand, or the
// whole run counts as failed.
bool StructuralModalSolver::runUnitTests() {
  return DenseEigenModeSolver::runUnitTests() && SpectraEigenSmokeTest::run() &&
         SparseEigenModeSolver::runUnitTests() && g_radiationTest != nullptr && g_radiationTest();
}

}  // namespace solver
