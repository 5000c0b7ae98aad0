/*
 * Reads the linear system back from its step files, measures what a given solution leaves of it,
 * and can improve that solution by one more solve. Both public functions read the matrix and
 * right-hand side afresh, check their lengths against x and form the residual from the stored
 * lower triangle. systemResidual then condenses the rows into a sum, a round-off scale and the
 * largest row, while solveFurther scales and factorises the matrix and solves for a correction.
 * They share no state between calls.
 */
#include "linalg/SystemResidual.h"

#include <cmath>
#include <limits>
#include <memory>

#include "core/io/StepFileTable.h"
#include "linalg/ICCGSolver.h"
#include "linalg/ICPreconditioner.h"
#include "linalg/MatrixFiles.h"
#include "linalg/Scaler.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace matrix {

namespace {

bool readSystem(SparseSymmetricMatrix& a, std::vector<double>& b, std::string& why) {
  std::string reason;
  if (!a.readMatrixBinaryData(io::kSystemMatricesFile, reason)) {
    // Starts the second format from an empty matrix, so that nothing a failed binary read put in
    // can mix with the entries of the text file.
    a = SparseSymmetricMatrix();
    if (!a.readMatrixMarketData(io::kMatrixMarketFile, reason)) {
      why = "the system matrix cannot be read" + (reason.empty() ? std::string() : ": " + reason);
      return false;
    }
  }
  // Falls back on its own, whichever format the matrix came from, so a binary matrix may go with a
  // text right-hand side.
  if (matrixfiles::readVectorBinary(io::kLoadVectorFile, b, &reason) != matrixfiles::ReadResult::OK &&
      matrixfiles::readVectorMatrixMarket(io::kLoadMatrixMarketFile, b, &reason) != matrixfiles::ReadResult::OK) {
    why = "the right-hand side cannot be read" + (reason.empty() ? std::string() : ": " + reason);
    return false;
  }
  return true;
}

// b - A x and, row by row, |b_i| + sum_j |a_ij x_j|, over the stored lower
// triangle: each off-diagonal entry stands in its own row and, mirrored, in
// its column's. The residual is summed in extended precision: it is the
// small difference of terms as large as the conductances times the
// temperatures, which a double would round to the size of the heat flows.
void residualOf(const SparseSymmetricMatrix& a, const std::vector<double>& b, const std::vector<double>& x,
                std::vector<long double>& r, std::vector<double>& absolute) {
  const int n = a.dim;
  r.assign(b.begin(), b.end());
  absolute.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    absolute[i] += std::fabs(b[i]);
    // Stops short of the diagonal, which is taken once below; mirroring it here would subtract it
    // twice.
    for (int k = a.rowStart[i]; k < a.diagIndex[i]; ++k) {
      const int c = a.col[k];
      r[i] -= static_cast<long double>(a.lower[k]) * x[c];
      r[c] -= static_cast<long double>(a.lower[k]) * x[i];
      absolute[i] += std::fabs(a.lower[k] * x[c]);
      absolute[c] += std::fabs(a.lower[k] * x[i]);
    }
    const double d = a.lower[a.diagIndex[i]];
    r[i] -= static_cast<long double>(d) * x[i];
    absolute[i] += std::fabs(d * x[i]);
  }
}

bool fits(const SparseSymmetricMatrix& a, const std::vector<double>& b, const std::vector<double>& x,
          std::string& why) {
  // The sign is tested first because a negative dim cast to size_t would become a huge length.
  if (a.dim >= 0 && static_cast<std::size_t>(a.dim) == b.size() && static_cast<std::size_t>(a.dim) == x.size())
    return true;
  why = "the system's size does not fit the solution";
  return false;
}

}  // namespace

SystemResidual systemResidual(const std::vector<double>& x) {
  SystemResidual result;
  SparseSymmetricMatrix a;
  std::vector<double> b;
  if (!readSystem(a, b, result.why) || !fits(a, b, x, result.why)) return result;
  const int n = a.dim;
  std::vector<long double> r;
  std::vector<double> absolute;
  residualOf(a, b, x, r, absolute);
  long double sum = 0.0L;
  double squares = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += r[i];
    const double row = absolute[i];
    squares += row * row;
    // The test on largestRow lets row 0 in even when its magnitude is 0. Ties keep the earlier
    // row: magnitudes 0, 5, 5 give row 1.
    if (row > result.largestRowMagnitude || result.largestRow < 0) {
      result.largestRow = i;
      result.largestRowMagnitude = row;
      result.largestRowDiagonal = a.lower[a.diagIndex[i]];
    }
  }
  result.sum = static_cast<double>(sum);
  // Rows of magnitude 3 and 4 give the root of 25, so 5 times about 2.2e-16, or 1.1e-15.
  result.roundOff = std::numeric_limits<double>::epsilon() * std::sqrt(squares);
  result.read = true;
  return result;
}

bool solveFurther(std::vector<double>& x, double tolerance, int maxIterations, std::string& why) {
  SparseSymmetricMatrix a;
  std::vector<double> b;
  if (!readSystem(a, b, why) || !fits(a, b, x, why)) return false;
  const int n = a.dim;
  std::vector<long double> residual;
  std::vector<double> absolute;
  residualOf(a, b, x, residual, absolute);
  Vector r(n), d(n);
  for (int i = 0; i < n; ++i) r.data[i] = static_cast<double>(residual[i]);
  std::unique_ptr<Scaler> scaler = a.getDiagonalScaling();
  // The order matters: the residual comes from the matrix as read, the factor is built after
  // scaling, r enters the solver scaled, and d is scaled back before it is added to x.
  scaler->scale();
  ICPreconditioner preconditioner(a, ICPreconditioner::FULL);
  if (!preconditioner.decompose()) {
    why = "the incomplete Cholesky factorisation failed";
    return false;
  }
  scaler->precondition(&r);
  ICCGSolver solver(&a, &preconditioner);
  solver.tolerance = tolerance;
  solver.maxIterations = maxIterations;
  const int iterations = solver.solve(&r, &d);
  scaler->postcondition(&d);
  bool finite = iterations >= 0;
  for (int i = 0; i < n && finite; ++i) finite = std::isfinite(d.data[i]);
  if (!finite) {
    why = "the correction is not finite";
    return false;
  }
  for (int i = 0; i < n; ++i) x[i] += d.data[i];
  return true;
}

}  // namespace matrix
