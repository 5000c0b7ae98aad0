/*
 * Builds an incomplete LU factor on the pattern of an asymmetric matrix and applies its inverse to
 * vectors. Both triangles share one index structure: position j of row i holds l_ic in one array
 * and u_ci in the other, with c = col[j]. decompose sizes the arrays and calls factorise with a
 * growing diagonal shift until all pivots are usable; precondition then runs a forward and a
 * backward sweep, so it needs a successful decompose first.
 */
#include "linalg/ILUPreconditioner.h"
#include "core/io/WrittenFile.h"
#include "linalg/LinearSolveFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "linalg/SparseAsymmetricMatrix.h"

ILUPreconditioner::ILUPreconditioner(SparseAsymmetricMatrix& m)
    : dim(m.dim), len(m.len), rowStart(m.rowStart.data()), diagIndex(m.diagIndex.data()), col(m.col.data()),
      lower(m.lower.data()), upper(m.upper.data()) {}

bool ILUPreconditioner::factorise(double alpha, int& badRow, double& badPivot) {
  // The elimination works in place, so each attempt must start from fresh matrix values, not from
  // what a refused shift left behind.
  std::copy(lower, lower + len, lowerFactor.begin());
  std::copy(upper, upper + len, upperFactor.begin());
  double* lf = lowerFactor.data();
  double* uf = upperFactor.data();
  std::vector<int> where(dim, -1);
  for (int i = 0; i < dim; ++i) {
    const int diag = diagIndex[i];
    lf[diag] = 1.0;
    for (int j = rowStart[i]; j < diag; ++j) {
      const int c = col[j];
      for (int k = rowStart[c]; k < diagIndex[c]; ++k) {
        const int l = where[col[k]];
        if (l < 0) continue;
        // Here l is the position of row i and k that of row c for the same column, so one walk
        // updates both triangles. Only columns already passed in row i are found, which requires
        // ascending columns.
        lf[j] -= lf[l] * uf[k];
        uf[j] -= uf[l] * lf[k];
      }
      // Only L is divided by the pivot; U keeps its scale. With diagonal (4, 5), a_10 = 2 and a_01
      // = 3 at shift 1: l_10 = 2 * 0.25 = 0.5 and d_1 = 5 - 3 * 0.5 = 3.5.
      lf[j] *= uf[diagIndex[c]];
      where[c] = j;
    }
    for (int j = rowStart[i]; j < diag; ++j) where[col[j]] = -1;
    double pivot = alpha * uf[diag];
    for (int j = rowStart[i]; j < diag; ++j) pivot -= uf[j] * lf[j];
    if (!(pivot > 0.0) || !std::isfinite(pivot)) {
      badRow = i;
      badPivot = pivot;
      return false;
    }
    uf[diag] = 1.0 / pivot;
  }
  return true;
}

bool ILUPreconditioner::decompose() {
  // factorise copies into these arrays without resizing them, so they need their full length
  // first.
  lowerFactor.assign(len, 0.0);
  upperFactor.assign(len, 0.0);
  FILE* log = io::openWritten(linear_solve_files::kPreconditionerLog);
  double alpha = 1.0;
  for (int attempt = 1; attempt <= MAX_ATTEMPTS; ++attempt) {
    if (log != nullptr) std::fprintf(log, "alpha(%d) = %lf\n", attempt, alpha);
    int badRow = 0;
    double badPivot = 0.0;
    if (dim <= 0 || factorise(alpha, badRow, badPivot)) {
      if (log != nullptr)
        utility::requireWritten(
            io::closeWritten(log, linear_solve_files::kPreconditionerLog),
            linear_solve_files::kPreconditionerLog);
      return true;
    }
    if (log != nullptr) std::fprintf(log, "Warning d(%d) = (1./%lf)\n", badRow + 1, badPivot);
    alpha += 0.01;
  }
  if (log != nullptr) {
    std::fprintf(log, "Incomplete LU factorisation failed after %d shifts\n", MAX_ATTEMPTS);
    utility::requireWritten(io::closeWritten(log, linear_solve_files::kPreconditionerLog),
                            linear_solve_files::kPreconditionerLog);
  }
  utility::Checker::printCheck("Incomplete LU factorisation failed after %d shifts\n", MAX_ATTEMPTS);
  return false;
}

Vector* ILUPreconditioner::precondition(Vector* v) {
  double* x = v->data.data();
  for (int i = 0; i < dim; ++i) {
    double t = x[i];
    for (int j = rowStart[i]; j < diagIndex[i]; ++j) t -= lowerFactor[j] * x[col[j]];
    x[i] = t * lowerFactor[diagIndex[i]];
  }
  // x[i] is divided by its pivot only after all later rows have taken their shares from it. With
  // the factor l_10 = 0.5, u_01 = 3, d = (4, 3.5) and v = (7, 7), the forward sweep gives (7,
  // 3.5); here x[1] becomes 1, then x[0] = (7 - 3) * 0.25 = 1.
  for (int i = dim - 1; i >= 0; --i) {
    x[i] *= upperFactor[diagIndex[i]];
    for (int j = rowStart[i]; j < diagIndex[i]; ++j) x[col[j]] -= upperFactor[j] * x[i];
  }
  return v;
}

Vector* ILUPreconditioner::precondition(Vector* in, Vector* out) {
  if (out == nullptr) return nullptr;
  // The input is copied because the solve overwrites its argument; out must hold at least dim
  // entries.
  const int n = std::min(out->size, in->size);
  std::copy(in->data.begin(), in->data.begin() + n, out->data.begin());
  return precondition(out);
}

void ILUPreconditioner::writeLower(const char* path) {
  FILE* out = io::openWritten(path);
  if (out == nullptr) {
    std::printf("The file %s was not opened\n", path);
    return;
  }
  // Each line pairs l and u of one stored position; at a diagonal position these are 1 and the
  // inverse pivot.
  for (int k = 0; k < len; ++k) {
    char a[64], b[64];
    std::snprintf(a, sizeof a, "%.6e", lowerFactor[k]);
    std::snprintf(b, sizeof b, "%.6e", upperFactor[k]);
    std::fprintf(out, "%24s%24s\n", a, b);
  }
  utility::requireWritten(io::closeWritten(out, path), path);
}
