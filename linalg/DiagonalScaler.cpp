/*
 * Symmetric diagonal scaling of a system held in compressed rows, plus a check that explains why a
 * system can't be scaled. The scaling pass rewrites the matrix values in place and records one
 * factor per row; the vector methods then apply those same factors to right-hand sides and
 * solutions. The check reads the raw diagonal, so it has to run before the pass, which overwrites
 * every diagonal with 1.
 */
#include "linalg/DiagonalScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/io/Error.h"
#include "linalg/EquationNames.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace {

// A NaN fails the comparison, so isfinite is left to reject infinity.
bool scalable(double diagonal) { return diagonal > 0.0 && std::isfinite(diagonal); }

}  // namespace

DiagonalScaler::DiagonalScaler(int n, int* rs, int* di, int* c, double* lo, double* up)
    : dim(n), rowStart(rs), diagIndex(di), col(c), lower(lo), upper(up),
      scaleFactor(n > 0 ? n : 0, 1.0), isAsymmetric(up != nullptr) {}

// Run once per set of matrix values: a second pass would read unit diagonals and reset the factors
// to 1, losing those the vectors need.
void DiagonalScaler::scale() {
  for (int i = 0; i < dim; ++i) {
    const int d = diagIndex[i];
    const double x = lower[d];
    if (scalable(x)) {
      const double di = 1.0 / std::sqrt(x);
      scaleFactor[i] = di;
      lower[d] = 1.0;
      if (isAsymmetric) upper[d] = 1.0;
      // Rows must go in ascending order, because the entries before the diagonal need the final
      // factors of earlier rows. With diagonals 4 and 9 and a coupling of 3, the factors are 1/2
      // and 1/3 and the coupling becomes 0.5.
      for (int k = rowStart[i]; k < d; ++k) {
        const double f = scaleFactor[col[k]] * di;
        lower[k] *= f;
        if (isAsymmetric) upper[k] *= f;
      }
    } else {
      // A disconnected unknown or a broken diagonal: keep the row as it is so
      // the rest of the system can still be solved.
      utility::Error::printError(
          "Diagonal scaling: invalid diagonal at row %d (value=% .8e). Matrix may contain disconnected "
          "unknowns or non-positive diagonal.\n",
          i + 1, x);
      scaleFactor[i] = 1.0;
      lower[d] = 1.0;
      if (isAsymmetric) upper[d] = 1.0;
    }
  }
}

Vector* DiagonalScaler::precondition(Vector* b) {
  const int n = std::min(b->size, dim);
  for (int i = 0; i < n; ++i) b->data[i] *= scaleFactor[i];
  return b;
}

Vector* DiagonalScaler::precondition(Vector* in, Vector* out) {
  if (out == nullptr) return nullptr;
  const int n = std::min(out->size, in->size);
  std::copy(in->data.begin(), in->data.begin() + n, out->data.begin());
  return precondition(out);
}

// Solving D A D y = D b gives x = D y, so the way back is the same multiplication.
Vector* DiagonalScaler::postcondition(Vector* x) { return precondition(x); }

std::string unscalableDiagonalReason(const SparseSymmetricMatrix& matrix,
                                     const std::function<std::string(int equation)>& describe) {
  int first = -1;
  int count = 0;
  for (int i = 0; i < matrix.dim; ++i) {
    if (scalable(matrix.lower[static_cast<std::size_t>(matrix.diagIndex[static_cast<std::size_t>(i)])])) continue;
    if (first < 0) first = i;
    ++count;
  }
  if (first < 0) return "";
  const double value = matrix.lower[static_cast<std::size_t>(matrix.diagIndex[static_cast<std::size_t>(first)])];
  const std::string what = describe ? describe(first + 1) : std::string();
  char number[32];
  std::snprintf(number, sizeof number, "%g", value);
  std::string reason = matrix::equationName(first + 1, what) + " has the diagonal " + number;
  // Negative diagonals take the middle text, infinities and NaN the last.
  reason += value == 0.0 ? ": no stiffness, conductance or coupling of the model holds that unknown"
             : std::isfinite(value)
                 ? ": a solvable system needs every diagonal finite and above 0"
                 : ": a solvable system needs every diagonal finite and above 0, and the model's coefficients "
                   "(a conductivity, modulus, film or coupling near the largest number a double holds) overflow "
                   "where they are summed";
  if (count > 1) reason += " (" + std::to_string(count) + " equations have such a diagonal)";
  return reason;
}
