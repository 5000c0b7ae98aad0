/*
 * Stores, multiplies, reads and writes a square sparse matrix whose pattern is symmetric but whose
 * values need not be. One pattern of row starts and columns serves two value arrays, so a single
 * pass over the lower triangle reaches both halves. The pattern has to be in place through assign
 * before products, lookups or setElements, since these rely on its sizes and diagonal positions.
 * The text reader builds its own pattern and hands it to assign, and the writer emits the line
 * order that reader expects.
 */
#include "linalg/SparseAsymmetricMatrix.h"

#include <algorithm>
#include <cstdio>

#include "core/io/Error.h"
#include "core/io/WrittenFile.h"
#include "core/io/RunFailure.h"
#include "linalg/DiagonalScaler.h"
#include "linalg/CountedItems.h"
#include "linalg/ILUPreconditioner.h"

void SparseAsymmetricMatrix::assign(std::vector<int> rowStarts, std::vector<int> columns,
                                    std::vector<double> lowerValues, std::vector<double> upperValues) {
  rowStart = std::move(rowStarts);
  col = std::move(columns);
  lower = std::move(lowerValues);
  upper = std::move(upperValues);
  dim = rowStart.empty() ? 0 : static_cast<int>(rowStart.size()) - 1;
  len = static_cast<int>(col.size());
  diagIndex.assign(dim, 0);
  // The diagonal must be the last entry of its row; an empty row would make this index point into
  // the row before it.
  for (int i = 0; i < dim; ++i) diagIndex[i] = rowStart[i + 1] - 1;
}

Vector* SparseAsymmetricMatrix::product(Vector* x, Vector* y) {
  if (y == nullptr) return nullptr;
  // The three-argument product adds to y, so y is cleared first; x and y must therefore be
  // different vectors.
  std::fill(y->data.begin(), y->data.begin() + dim, 0.0);
  return product(x, y, 1.0);
}

Vector* SparseAsymmetricMatrix::product(Vector* x, Vector* y, double alpha) {
  if (y == nullptr) return nullptr;
  const double* in = x->data.data();
  double* out = y->data.data();
  for (int i = 0; i < dim; ++i) {
    double s = 0.0;
    for (int k = rowStart[i]; k < diagIndex[i]; ++k) {
      const int c = col[k];
      // Each off-diagonal entry acts twice: its upper value adds to the earlier row c, its lower
      // value to this row's sum. For rows (4 7) and (2 5) with x = (1, 1) and alpha 1, row 0 first
      // gets 4, then 7 from row 1, giving 11; row 1 gets 5 + 2 = 7.
      out[c] += upper[k] * alpha * in[i];
      s += lower[k] * in[c];
    }
    out[i] += alpha * (in[i] * lower[diagIndex[i]] + s);
  }
  return y;
}

int SparseAsymmetricMatrix::findPosition(int i, int j) const {
  if (i >= 0 && j >= 0 && i < dim && j < dim) {
    // (i, j) and (j, i) share one position. Callers' value pairs are not swapped to match: the
    // first always belongs to the lower array.
    const int r = std::max(i, j), c = std::min(i, j);
    for (int k = rowStart[r]; k <= diagIndex[r]; ++k) {
      if (col[k] == c) return k;
    }
  }
  // An in-range pair outside the pattern ends here too.
  for (int twice = 0; twice < 2; ++twice)  // once for each of the two arrays
    utility::Error::printError("SparseAsymmetricMatrix: index out of bounds (%d, %d)\n", i, j);
  return -1;
}

void SparseAsymmetricMatrix::setElement(int i, int j, double lowerValue, double upperValue) {
  const int k = findPosition(i, j);
  if (k < 0) return;
  lower[k] = lowerValue;
  upper[k] = upperValue;
}

// Both values read as 0 outside the pattern.
void SparseAsymmetricMatrix::getLower(int i, int j, double& lowerValue, double& upperValue) {
  const int k = findPosition(i, j);
  lowerValue = k >= 0 ? lower[k] : 0.0;
  upperValue = k >= 0 ? upper[k] : 0.0;
}

bool SparseAsymmetricMatrix::setElements(io::FreeFormattedReader* reader) {
  if (reader == nullptr) return false;
  lower.resize(len, 0.0);
  upper.resize(len, 0.0);
  std::string why;
  for (int k = 0; k < len; ++k) {
    if (!matrixfiles::readCountedDouble(*reader, lower[k], "lower value", why) ||
        !matrixfiles::readCountedDouble(*reader, upper[k], "upper value", why))
      return matrixfiles::corrupt(reader->getPath(), "coefficient file", why);
  }
  return true;
}

bool SparseAsymmetricMatrix::readMatrixData(const char* path) {
  io::File file(path, io::File::TEXT_FILE);
  io::FreeFormattedReader reader(&file);
  int d = 0, l = 0;
  if (!matrixfiles::readMatrixSizes(file, reader, "text matrix file", 6, d, l)) return false;
  std::vector<int> counts(d, 0), columns;
  std::vector<double> lo, up;
  int current = 1;
  std::string why;
  // Off-diagonal entries take two lines and diagonal ones a single line: 2(l - d) + d. With d = 2
  // and l = 3 that is 4 lines.
  for (long t = 0; t < 2L * l - d; ++t) {
    int r = 0, c = 0;
    double v = 0.0;
    if (!matrixfiles::readCountedInt(reader, r, "row", why) || !matrixfiles::readCountedInt(reader, c, "column", why) ||
        !matrixfiles::readCountedDouble(reader, v, "value", why))
      return matrixfiles::corrupt(path, "text matrix file", why);
    // Rows must ascend, as a smaller row number is what marks a mirrored line. It is matched by
    // order alone, so it must directly follow its partner.
    if (r < current) {  // mirrored line: the upper value of the last entry taken
      if (up.empty()) return false;
      up.back() = v;
      continue;
    }
    if (r > d || c < 1 || c > r || static_cast<int>(columns.size()) >= l) return false;
    current = r;
    columns.push_back(c - 1);
    lo.push_back(v);
    // A diagonal entry has no mirrored line, so this copy gives both arrays its value.
    up.push_back(v);
    ++counts[r - 1];
  }
  if (!matrixfiles::readCountedEnd(reader, why)) return matrixfiles::corrupt(path, "text matrix file", why);
  std::vector<int> starts(d + 1, 0);
  for (int i = 0; i < d; ++i) {
    if (counts[i] == 0) return false;
    starts[i + 1] = starts[i] + counts[i];
  }
  assign(std::move(starts), std::move(columns), std::move(lo), std::move(up));
  for (int i = 0; i < dim; ++i) {
    // Checked after assign, so a refused file has already replaced the previous matrix.
    if (col[diagIndex[i]] != i) return false;
  }
  return true;
}

void SparseAsymmetricMatrix::writeMatrixData(const char* path) {
  FILE* f = io::openWritten(path);
  if (f == nullptr) {
    std::printf("The file %s was not opened\n", path);
    return;
  }
  std::fprintf(f, "%d   %d\n", dim, len);
  for (int i = 0; i < dim; ++i) {
    for (int k = rowStart[i]; k < rowStart[i + 1]; ++k) {
      // Six decimals are written, so values read back are rounded.
      std::fprintf(f, "%d   %d   %e\n", i + 1, col[k] + 1, lower[k]);
      if (col[k] != i) std::fprintf(f, " %d   %d   %e\n", col[k] + 1, i + 1, upper[k]);
    }
  }
  utility::requireWritten(io::closeWritten(f, path), path);
}

std::unique_ptr<Preconditioner> SparseAsymmetricMatrix::getPreconditioner() {
  return std::make_unique<ILUPreconditioner>(*this);
}

std::unique_ptr<Scaler> SparseAsymmetricMatrix::getDiagonalScaling() {
  return std::make_unique<DiagonalScaler>(dim, rowStart.data(), diagIndex.data(), col.data(), lower.data(),
                                          upper.data());
}
