#include "linalg/SolveLinearMatrixEquation.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/io/Error.h"
#include "core/io/FreeFormattedReader.h"
#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"
#include "core/io/StepFileTable.h"
#include "core/io/Warning.h"
#include "linalg/CountedItems.h"
#include "linalg/DiagonalScaler.h"
#include "linalg/Equation.h"
#include "linalg/EisenstatICCGSolver.h"
#include "linalg/ICCGSolver.h"
#include "linalg/ICPreconditioner.h"
#include "linalg/LinearSolveFiles.h"
#include "linalg/MatrixFiles.h"
#include "linalg/MatrixRenumbering.h"
#include "linalg/Preconditioner.h"
#include "linalg/Scaler.h"
#include "linalg/SparseAsymmetricMatrix.h"

using utility::Checker;
using utility::Outputter;

namespace {

// Stored lower-triangle entries per row up to which the split form is used:
// first-order hexahedra store about 14, 20-node hexahedra about 29.
constexpr long kSplitEntriesPerRow = 20;

// A solve whose true residual stopped falling at most this factor above the
// tolerance keeps its solution (with a warning); further above it fails.
constexpr double kKeptResidualFactor = 10.0;

// The two-digit value just above x: a tolerance the residual x meets.
double roundedUp(double x) {
  if (!(x > 0.0) || !std::isfinite(x)) return x;
  const double unit = std::pow(10.0, std::floor(std::log10(x)) - 1.0);
  double steps = std::ceil(x / unit);
  if (steps * unit <= x) steps += 1.0;
  return steps * unit;
}

double secondsSince(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

bool canOpen(const char* path) {
  FILE* f = io::openRead(path);
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// The reason travels with the failure: the check log gets it here, the
// entry points give it to standard error or the module's record.
[[noreturn]] void fail(const std::string& reason) { utility::refuse(utility::Error::MATRIX_ERROR, reason); }

// A hand-over file that is there but not whole is a damaged system: its
// fallback is no stand-in (the MatrixMarket files hold the finite-element
// rows alone, without a coupled network's), so the solve ends naming it.
[[noreturn]] void refuseHandOver(const char* path, const char* what, const char* fallback, const std::string& why) {
  fail(std::string("SolveLinearMatrixEquation: ") + path + " (" + what + " the system build wrote) is refused, and " +
       fallback + " is not read in its place: " + why);
}

// Loads the right-hand side into rhs (dim entries); refuses a count that
// differs from the matrix dimension.
void loadRhs(Vector& rhs, int dim) {
  using matrixfiles::ReadResult;
  std::vector<double> values;
  const char* source = nullptr;
  const char* message = nullptr;
  if (canOpen("load_vector")) {
    Checker::printCheck("SolveLinearMatrixEquation: loading binary RHS\n");
    std::string why;
    if (matrixfiles::readVectorBinary("load_vector", values, &why) != ReadResult::OK)
      refuseHandOver("load_vector", "the right-hand side", "RHS.mm", why);
    source = "load_vector";
    message = "Loaded RHS from load_vector (binary)\n";
  }
  if (source == nullptr && canOpen("RHS.mm")) {
    Checker::printCheck("SolveLinearMatrixEquation: loading matrix market RHS\n");
    std::string why;
    if (matrixfiles::readVectorMatrixMarket("RHS.mm", values, &why) != ReadResult::OK)
      fail("SolveLinearMatrixEquation: RHS.mm is refused: " + why);
    source = "RHS.mm";
    message = "Loaded RHS from RHS.mm\n";
  }
  if (source == nullptr) {
    Checker::printCheck("SolveLinearMatrixEquation: loading text RHS\n");
    std::string why;
    const ReadResult read = matrixfiles::readVectorText("RHS.dat", values, &why);
    if (read == ReadResult::INVALID) fail("SolveLinearMatrixEquation: RHS.dat is refused: " + why);
    if (read == ReadResult::OK) {
      source = "RHS.dat";
      message = "Loaded RHS from RHS.dat\n";
    }
  }
  if (source == nullptr) fail("Failed to load RHS from load_vector, RHS.mm, or RHS.dat");
  if (static_cast<int>(values.size()) != dim) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "SolveLinearMatrixEquation: the right-hand side in %s has %d entries but the matrix has %d "
                  "unknowns",
                  source, static_cast<int>(values.size()), dim);
    fail(text);
  }
  rhs.data = std::move(values);  // the read vector becomes the right-hand side, no copy
  rhs.size = dim;
  Outputter::printOutput("%s", message);
}

}  // namespace

void SolveLinearMatrixEquation(int matrix_type, const LinearSolveSettings& settings) {
  // An earlier run's solution must never be post-processed as this run's.
  utility::removeEarlierFilesOf(io::kLinearSolveStep);
  if (matrix_type != 0) {
    // No asymmetric matrix file is ever written, so there is nothing this
    // solve could load: the run fails instead of going on without a solution.
    Checker::printCheck("SolveLinearMatrixEquation: start, matrix_type=%d\n", matrix_type);
    fail("Failed to load matrix from system_matrices, matrix.mm, or matrix.dat");
  }

  const std::clock_t start = std::clock();
  Checker::printCheck("SolveLinearMatrixEquation: start, matrix_type=%d\n", 0);
  auto matrix = std::make_unique<SparseSymmetricMatrix>();
  const char* loaded = nullptr;
  std::string why;
  if (canOpen("system_matrices")) {
    Checker::printCheck("SolveLinearMatrixEquation: loading binary matrix\n");
    if (!matrix->readMatrixBinaryData("system_matrices", why))
      refuseHandOver("system_matrices", "the matrix", "matrix.mm", why);
    loaded = "Loaded matrix from system_matrices (binary)\n";
  }
  if (loaded == nullptr && canOpen("matrix.mm")) {
    matrix = std::make_unique<SparseSymmetricMatrix>();
    Checker::printCheck("SolveLinearMatrixEquation: loading matrix market matrix\n");
    if (!matrix->readMatrixMarketData("matrix.mm", why))
      fail("SolveLinearMatrixEquation: matrix.mm is refused: " + (why.empty() ? std::string("a read error") : why));
    loaded = "Loaded matrix from matrix.mm\n";
  }
  if (loaded == nullptr) fail("Failed to load matrix from system_matrices, matrix.mm, or matrix.dat");
  const int dim = matrix->dim;
  Outputter::printOutput("%s", loaded);
  Checker::writeDouble("elapsed time was: %.2f seconds\n", secondsSince(start));
  Checker::printCheck("SolveLinearMatrixEquation: matrix loaded dim=%d len=%d\n", dim, matrix->len);
  // A diagonal the scaler cannot scale is an unknown the system cannot
  // determine: the run ends naming it, before any renumbering, so that the
  // equation is the one the system build numbered.
  const std::string unscalable = unscalableDiagonalReason(*matrix, settings.describeEquation);
  if (!unscalable.empty()) fail("SolveLinearMatrixEquation: " + unscalable + "; no solution written");
  if (settings.refuseSystem) settings.refuseSystem(*matrix);

  Vector rhs(0);  // sized by loadRhs
  std::clock_t mark = std::clock();
  loadRhs(rhs, dim);
  const double readTime = secondsSince(mark);
  Checker::writeDouble("elapsed time was: %.2f seconds\n", readTime);
  Checker::printCheck("SolveLinearMatrixEquation: RHS loaded\n");

  std::unique_ptr<matrix::MatrixRenumbering> renumbering;
  std::vector<int> perm;
  bool renumbered = false;
  if (settings.renumbering != 0) {
    renumbering = matrix::MatrixRenumbering::create();
    bool usedFallback = false;
    renumbered = renumbering->precondition(*matrix, rhs, settings.renumbering, perm, usedFallback);
  }

  mark = std::clock();
  Checker::printCheck("SolveLinearMatrixEquation: scaling start\n");
  std::unique_ptr<Scaler> scaler = matrix->getDiagonalScaling();
  scaler->scale();
  const double scalingTime = secondsSince(mark);
  Checker::writeDouble("elapsed time was: %.2f seconds\n", scalingTime);
  Checker::printCheck("SolveLinearMatrixEquation: scaling completed\n");

  mark = std::clock();
  Checker::printCheck("SolveLinearMatrixEquation: preconditioner start\n");
  // Sparse rows (first-order elements): the diagonal form of the shifted
  // factor, whose iteration runs in Eisenstat's form at about half the work
  // per iteration. Denser rows (second-order elements) couple too strongly
  // for it: there the full factor needs far fewer iterations (measured on
  // 20-node boxes: a third).
  const bool split = matrix->dim > 0 && matrix->len <= kSplitEntriesPerRow * static_cast<long>(matrix->dim);
  auto preconditioner = std::make_unique<ICPreconditioner>(
      *matrix, split ? ICPreconditioner::PIVOTS : ICPreconditioner::FULL);
  const bool factorised = preconditioner->decompose();
  const double factorTime = secondsSince(mark);
  Checker::writeDouble("elapsed time was: %.2f seconds\n", factorTime);
  Checker::printCheck("SolveLinearMatrixEquation: preconditioner completed\n");
  Checker::writeDouble("elapsed time was: %.2f seconds\n", factorTime);
  if (!factorised) fail("SolveLinearMatrixEquation: the incomplete Cholesky factorisation failed; no solution written");

  mark = std::clock();
  Checker::printCheck("SolveLinearMatrixEquation: solver start\n");
  scaler->precondition(&rhs);
  const double tolerance = settings.iccgConv > 0.0 ? settings.iccgConv : 1e-6;
  const int maxIterations = settings.maxIterations >= 1 ? settings.maxIterations : 1000;
  Vector x(dim);
  int iterations = 0;
  double relativeError = 0.0;
  bool stagnated = false;
  if (split) {
    EisenstatICCGSolver solver(*matrix, preconditioner->getFactor());
    solver.tolerance = tolerance;
    solver.maxIterations = maxIterations;
    iterations = solver.solve(&rhs, &x);
    relativeError = solver.relativeError();
    stagnated = solver.stagnated();
  } else {
    ICCGSolver solver(matrix.get(), preconditioner.get());
    solver.tolerance = tolerance;
    solver.maxIterations = maxIterations;
    iterations = solver.solve(&rhs, &x);
    relativeError = solver.relativeError();
    stagnated = solver.stagnated();
  }
  Checker::printCheck("SolveLinearMatrixEquation: solver completed\n");
  scaler->postcondition(&x);
  const double iccgTime = secondsSince(mark);
  Checker::writeDouble("elapsed time was: %.2f seconds\n", iccgTime);
  Checker::printCheck("SolveLinearMatrixEquation: postcondition completed\n");

  bool finite = true;
  for (int i = 0; i < dim && finite; ++i) finite = std::isfinite(x.data[i]);
  // Rounding may hold the true residual a little above a tolerance set near
  // the system's floor: the best solution reached is kept, and said to be.
  const bool nearlyConverged = stagnated && relativeError <= kKeptResidualFactor * tolerance;
  if (iterations < 0 || !finite || !(relativeError < tolerance || nearlyConverged)) {
    char text[480];
    if (iterations >= 0 && finite && stagnated) {
      // Rounding sets a floor for the residual of every system; a tolerance
      // below it cannot be met by iterating longer, so the reason says where
      // the residual stalled and which tolerance this system does reach.
      std::snprintf(text, sizeof text,
                    "SolveLinearMatrixEquation: ICCG failed (iterations %d, relative error %.6e, tolerance %.6e); no "
                    "solution written: the relative residual stopped falling at %.6e, more than %g times the "
                    "tolerance ICCG_CONV %.6e, which is below what this system reaches in double precision (an "
                    "ICCG_CONV of %.1e is met)",
                    iterations, relativeError, tolerance, relativeError, kKeptResidualFactor, tolerance,
                    roundedUp(relativeError));
    } else if (iterations >= 0 && finite) {
      std::snprintf(text, sizeof text,
                    "SolveLinearMatrixEquation: ICCG failed (iterations %d, relative error %.6e, tolerance %.6e); no "
                    "solution written: the limit MAX_ITERATIONS %d was reached while the residual was still falling",
                    iterations, relativeError, tolerance, maxIterations);
    } else {
      std::snprintf(text, sizeof text,
                    "SolveLinearMatrixEquation: ICCG failed (iterations %d, relative error %.6e, tolerance %.6e); no "
                    "solution written: %s",
                    iterations, relativeError, tolerance,
                    finite ? "the residual is not a finite number" : "the solution is not finite");
    }
    fail(text);
  }

  if (!(relativeError < tolerance)) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "SolveLinearMatrixEquation: the relative residual stopped falling at %.6e after %d iterations, "
                  "above the tolerance ICCG_CONV %.6e; the solution reached is written",
                  relativeError, iterations, tolerance);
    utility::warn(text);
  }
  if (renumbered) renumbering->postcondition(x, perm);
  using linear_solve_files::kSolution;
  using linear_solve_files::kSolutionMatrixMarket;
  utility::requireWritten(matrixfiles::writeVectorBinary(x.data.data(), dim, kSolution), kSolution);
  utility::requireWritten(matrixfiles::writeSolutionMatrixMarket(x.data.data(), dim, kSolutionMatrixMarket),
                          kSolutionMatrixMarket);

  const char* stars = "****************************************************************\n";
  Outputter::printOutput("%s", stars);
  Outputter::printOutput(" elapsed time for read data    = %lf (s)\n", readTime);
  Outputter::printOutput(" elapsed time for scaling      = %lf (s)\n", scalingTime);
  Outputter::printOutput(" elapsed time for precondition = %lf (s)\n", factorTime);
  Outputter::printOutput(" elapsed time for ICCG         = %lf (s)\n", iccgTime);
  Outputter::printOutput("%s", stars);
}

bool readQNDData(Equation& equation, SparseSymmetricMatrix& matrix) {
  if (!matrix.readQNDMatrixData("index.dat")) return false;
  equation.rhs = std::make_unique<Vector>(matrix.dim);
  equation.dim = matrix.dim;
  equation.matrix = &matrix;
  io::FreeFormattedReader reader("coeff.dat");
  if (!reader.isOpen()) {
    utility::Error::printError(1, "coeff.dat");
    return false;
  }
  if (!matrix.setElements(&reader)) return false;  // its reason printed
  std::string why;
  for (int i = 0; i < matrix.dim; ++i) {
    if (!matrixfiles::readCountedDouble(reader, equation.rhs->data[i], "right-hand side value", why))
      return matrixfiles::corrupt("coeff.dat", "coefficient file", why);
  }
  if (!matrixfiles::readCountedEnd(reader, why)) return matrixfiles::corrupt("coeff.dat", "coefficient file", why);
  return true;
}

// Developer entry: solve the system in the working directory.
int test_solve(int argc, char** argv) {
  SolveLinearMatrixEquation(argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 0);
  return 0;
}
