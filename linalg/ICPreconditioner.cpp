/*
 * Builds an incomplete Cholesky factor on the pattern of a symmetric matrix and applies its
 * inverse to vectors. decompose picks the routine for the form and repeats it with a growing
 * diagonal shift until keepPivot accepts every row; precondition then solves in place with the
 * result, so decompose has to succeed first. All forms store the pivots inverted, but PIVOTS
 * indexes them by row and the others by diagonal position, so code reading the factor must know
 * the form.
 */
#include "linalg/ICPreconditioner.h"
#include "core/io/WrittenFile.h"
#include "linalg/LinearSolveFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "linalg/SparseSymmetricMatrix.h"

// Only pointers into the matrix's arrays are kept, so the matrix must outlive this object and its
// arrays must not be reallocated. In the PIVOTS form precondition also reads the values through
// them, so these must stay as they were at decompose.
ICPreconditioner::ICPreconditioner(SparseSymmetricMatrix& m, Form f)
    : dim(m.dim), len(m.len), rowStart(m.rowStart.data()), diagIndex(m.diagIndex.data()),
      col(m.col.data()), values(m.lower.data()), form(f) {}

namespace {

// Stores 1/pivot; a zero, negative or non-finite pivot is reported instead.
bool keepPivot(double pivot, int row, double& inverse, int& badRow, double& badPivot) {
  // The negated comparison makes NaN fail too; infinity needs the second test, as its inverse
  // would be stored as 0.
  if (!(pivot > 0.0) || !std::isfinite(pivot)) {
    badRow = row;
    badPivot = pivot;
    return false;
  }
  inverse = 1.0 / pivot;
  return true;
}

}  // namespace

// One attempt at the given shift. Row i's positions are scattered into
// `where` so that the common columns of rows i and c are found by one walk of
// row c.
bool ICPreconditioner::factorise(double alpha, int& badRow, double& badPivot) {
  std::vector<int> where(dim, -1);
  double* f = factor.data();
  for (int i = 0; i < dim; ++i) {
    const int begin = rowStart[i];
    const int diag = diagIndex[i];
    double pivot = alpha * values[diag];
    for (int j = begin; j < diag; ++j) {
      const int c = col[j];
      double s = values[j];
      for (int k = rowStart[c]; k < diagIndex[c]; ++k) {
        // `where` holds just the columns of row i already passed, so the columns of a row must
        // ascend for every common one to be found.
        const int at = where[col[k]];
        if (at >= 0) s -= f[k] * f[diagIndex[col[k]]] * f[at];
      }
      // l_ic is kept undivided by its pivot, hence the inverse pivot as a factor in each product.
      // For rows (4) and (2, 5) at shift 1: d_0 = 4, l_10 = 2, d_1 = 5 - 2 * 2 * 0.25 = 4.
      f[j] = s;
      where[c] = j;
      pivot -= s * s * f[diagIndex[c]];
    }
    // Clears the entries this row set; left in place, they would pass for columns of the next row.
    for (int j = begin; j < diag; ++j) where[col[j]] = -1;
    if (!keepPivot(pivot, i, f[diag], badRow, badPivot)) return false;
  }
  return true;
}

// The pivots only: d_i = alpha a_ii - sum over j < i of a_ij^2 / d_j.
bool ICPreconditioner::factoriseDiagonal(double alpha, int& badRow, double& badPivot) {
  double* f = factor.data();
  for (int i = 0; i < dim; ++i) {
    const int diag = diagIndex[i];
    double pivot = alpha * values[diag];
    for (int j = rowStart[i]; j < diag; ++j) {
      // The copy lets precondition and writeLower read this form exactly as they read the full
      // one.
      f[j] = values[j];
      pivot -= values[j] * values[j] * f[diagIndex[col[j]]];
    }
    if (!keepPivot(pivot, i, f[diag], badRow, badPivot)) return false;
  }
  return true;
}

// The same pivots, same operations in the same order, kept by row only.
bool ICPreconditioner::factorisePivots(double alpha, int& badRow, double& badPivot) {
  double* f = factor.data();
  for (int i = 0; i < dim; ++i) {
    const int diag = diagIndex[i];
    double pivot = alpha * values[diag];
    for (int j = rowStart[i]; j < diag; ++j) pivot -= values[j] * values[j] * f[col[j]];
    if (!keepPivot(pivot, i, f[i], badRow, badPivot)) return false;
  }
  return true;
}

bool ICPreconditioner::decompose() {
  factor.assign(form == PIVOTS ? dim : len, 0.0);
  FILE* log = io::openWritten(linear_solve_files::kPreconditionerLog);
  if (log == nullptr) std::printf("The file %s was not opened\n", linear_solve_files::kPreconditionerLog);
  double alpha = 1.0;
  bool done = false;
  for (attempts = 1; attempts <= MAX_ATTEMPTS; ++attempts) {
    if (log != nullptr) std::fprintf(log, "alpha(%d) = %lf\n", attempts, alpha);
    int badRow = 0;
    double badPivot = 0.0;
    const bool factorised = form == DIAGONAL ? factoriseDiagonal(alpha, badRow, badPivot)
                            : form == PIVOTS ? factorisePivots(alpha, badRow, badPivot)
                                             : factorise(alpha, badRow, badPivot);
    if (dim <= 0 || factorised) {
      done = true;
      break;
    }
    // Zero and non-finite pivots are as unusable as negative ones.
    if (log != nullptr) std::fprintf(log, "Warning d(%d) = (1./%lf)\n", badRow + 1, badPivot);
    // The next attempt starts again from row 0. For rows (1) and (2, 4), shift 1 gives d_1 = 4 - 4
    // / 1 = 0, which is refused; shift 1.01 gives 4.04 - 4 / 1.01, about 0.08, which is accepted.
    alpha += 0.01;
  }
  if (!done) {
    // The exhausted loop leaves the counter one past the limit.
    attempts = MAX_ATTEMPTS;
    if (log != nullptr)
      std::fprintf(log, "Incomplete Cholesky factorisation failed after %d shifts\n", MAX_ATTEMPTS);
    utility::Checker::printCheck("Incomplete Cholesky factorisation failed after %d shifts\n", MAX_ATTEMPTS);
  }
  if (log != nullptr)
    utility::requireWritten(
        io::closeWritten(log, linear_solve_files::kPreconditionerLog),
        linear_solve_files::kPreconditionerLog);
  return done;
}

Vector* ICPreconditioner::precondition(Vector* v) {
  double* x = v->data.data();
  const double* f = factor.data();
  if (form == PIVOTS) {  // L is the matrix's own lower triangle
    for (int i = 0; i < dim; ++i) {
      double t = x[i];
      for (int j = rowStart[i]; j < diagIndex[i]; ++j) t -= values[j] * x[col[j]];
      x[i] = t * f[i];
    }
    // Row i of L is column i of its transpose, so once x[i] is final its share is taken from the
    // earlier unknowns. With d = (4, 4), l_10 = 2 and v = (6, 7), the forward sweep gives (1.5, 1)
    // and this one takes 2 * 1 * 0.25 from x[0], leaving (1, 1).
    for (int i = dim - 1; i >= 0; --i) {
      const double xi = x[i];
      for (int j = rowStart[i]; j < diagIndex[i]; ++j) {
        const int c = col[j];
        x[c] -= values[j] * xi * f[c];
      }
    }
    return v;
  }
  for (int i = 0; i < dim; ++i) {
    double t = x[i];
    for (int j = rowStart[i]; j < diagIndex[i]; ++j) t -= f[j] * x[col[j]];
    x[i] = t * f[diagIndex[i]];
  }
  for (int i = dim - 1; i >= 0; --i) {
    const double xi = x[i];
    for (int j = rowStart[i]; j < diagIndex[i]; ++j) {
      const int c = col[j];
      x[c] -= f[j] * xi * f[diagIndex[c]];
    }
  }
  return v;
}

Vector* ICPreconditioner::precondition(Vector* in, Vector* out) {
  if (out == nullptr) return nullptr;
  // The sweeps run over dim entries of out whatever n is, so out must hold at least that many.
  const int n = std::min(out->size, in->size);
  std::copy(in->data.begin(), in->data.begin() + n, out->data.begin());
  return precondition(out);
}

void ICPreconditioner::writeLower(const char* path) {
  FILE* out = io::openWritten(path);
  if (out == nullptr) {
    std::printf("The file %s was not opened\n", path);
    return;
  }
  for (double v : factor) {
    char number[64];
    std::snprintf(number, sizeof number, "%.6e", v);
    std::fprintf(out, "%24s\n", number);
  }
  utility::requireWritten(io::closeWritten(out, path), path);
}
