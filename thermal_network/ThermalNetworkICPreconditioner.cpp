/*
 * Factors a sparse symmetric matrix on its own pattern and applies the inverse of that factor to
 * vectors in place. decompose must have returned true before precondition is used. The object
 * keeps pointers into the matrix's arrays, so the matrix must outlive it and not reallocate them.
 */
#include "thermal_network/ThermalNetworkICPreconditioner.h"

#include <cmath>

#include "linalg/SparseSymmetricMatrix.h"

namespace thermal_network {

ThermalNetworkICPreconditioner::ThermalNetworkICPreconditioner(SparseSymmetricMatrix& matrix)
    : dim(matrix.dim), len(matrix.len), rowStart(matrix.rowStart.data()), diagIndex(matrix.diagIndex.data()),
      col(matrix.col.data()), lower(matrix.getLower()), factor(static_cast<std::size_t>(matrix.len), 0.0) {}

// Off-diagonals are kept unscaled, with 1/d on the diagonal. For 4, 2, 5 (lower triangle) row 0
// stores 0.25; row 1 stores 2 and d = 5 - 2 * 2 * 0.25 = 4, so 0.25.
bool ThermalNetworkICPreconditioner::attempt(double shiftValue) {
  // Row j's factor entries are found by merging the sorted columns of rows
  // j and c, so no dense work row is needed.
  for (int j = 0; j < dim; ++j) {
    const int begin = rowStart[j];
    const int diag = diagIndex[j];
    double d = shiftValue * lower[diag];
    for (int p = begin; p < diag; ++p) {
      const int c = col[p];
      double value = lower[p];
      int q = begin;
      int r = rowStart[c];
      const int rEnd = diagIndex[c];
      while (q < p && r < rEnd) {
        if (col[q] < col[r]) {
          ++q;
        } else if (col[q] > col[r]) {
          ++r;
        } else {
          value -= factor[q] * factor[r] * factor[diagIndex[col[q]]];
          ++q;
          ++r;
        }
      }
      factor[p] = value;
      d -= value * value * factor[diagIndex[c]];
    }
    // Written as !(d > 0.0) so that NaN fails too.
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    factor[diag] = 1.0 / d;
  }
  return true;
}

bool ThermalNetworkICPreconditioner::decompose() {
  double shiftValue = 1.0;
  for (attemptCount = 1; attemptCount <= MAX_ATTEMPTS; ++attemptCount) {
    lastShift = shiftValue;
    if (attempt(shiftValue)) return true;
    shiftValue += 0.01;
  }
  // After a full failure the loop leaves the counter one too high.
  attemptCount = MAX_ATTEMPTS;
  return false;
}

Vector* ThermalNetworkICPreconditioner::precondition(Vector* v) {
  if (v == nullptr) return nullptr;
  double* x = v->data.data();
  for (int j = 0; j < dim; ++j) {
    double value = x[j];
    for (int p = rowStart[j]; p < diagIndex[j]; ++p) value -= factor[p] * x[col[p]];
    x[j] = value * factor[diagIndex[j]];
  }
  // x[j] is final when reached, since only later rows change it.
  for (int j = dim - 1; j >= 0; --j)
    for (int p = rowStart[j]; p < diagIndex[j]; ++p) {
      const int c = col[p];
      x[c] -= factor[p] * x[j] * factor[diagIndex[c]];
    }
  return v;
}

Vector* ThermalNetworkICPreconditioner::precondition(Vector* in, Vector* out) {
  if (in == nullptr || out == nullptr) return nullptr;
  const int count = in->size < out->size ? in->size : out->size;
  for (int i = 0; i < count; ++i) out->data[i] = in->data[i];
  return precondition(out);
}

}  // namespace thermal_network
