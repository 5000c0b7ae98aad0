/*
 * Turns a binary file holding one triangle of a symmetric matrix by rows into full dense or sparse
 * storage. One reader checks the file's size and row starts while filling the row arrays. A shared
 * entry walk then feeds each conversion and drops columns out of range. The path-taking functions
 * at the end chain the two steps and return only success or failure, without the reason.
 */
#include "linalg/ModalMatrixFiles.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/io/ReadableFile.h"
#include "linalg/DenseEigenModeSolver.h"

namespace solver {

namespace {

// Closes the file on every return path of the reader; unique_ptr does not call its deleter on a
// null pointer, so a failed open closes nothing.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

template <typename T>
bool readArray(FILE* f, std::vector<T>& out, long long count) {
  out.resize(static_cast<size_t>(count));
  // An empty array succeeds without a read, since data() of an empty vector may be null.
  return count == 0 || std::fread(out.data(), sizeof(T), out.size(), f) == out.size();
}

}  // namespace

bool readLowerRowsMatrix(const char* path, LowerRowsMatrix& matrix, std::string& why) {
  matrix = LowerRowsMatrix();
  std::unique_ptr<FILE, FileCloser> f(io::openRead(path));
  if (!f) {
    why = "cannot open the file";
    return false;
  }
  int32_t counts[2];
  if (std::fread(counts, sizeof(int32_t), 2, f.get()) != 2) {
    why = "the file is shorter than its two counts";
    return false;
  }
  const long long n = counts[0], len = counts[1];
  if (n < 0 || len < 0) {
    why = "negative count";
    return false;
  }
  if (std::fseek(f.get(), 0, SEEK_END) != 0) {
    why = "cannot size the file";
    return false;
  }
  const long long size = std::ftell(f.get());
  // Every count is backed by the bytes it counts before anything is sized
  // from it: n rows take their row starts and diagonal indices, len entries
  // their columns and values. A file of the two counts alone backs neither.
  const long long expected = 12LL + 8LL * n + 12LL * len;
  // Example: n = 2 and len = 3 take 8 bytes of counts, 12 of row starts, 8 of diagonal indices, 12
  // of columns and 24 of values, which is 64 = 12 + 16 + 36.
  if (size != expected) {
    why = "the file holds " + std::to_string(size) + " bytes, its counts need " + std::to_string(expected);
    return false;
  }
  matrix.dimension = static_cast<int>(n);
  // Measuring the size left the position at the end; the arrays begin after the two 4-byte counts.
  std::fseek(f.get(), 8, SEEK_SET);
  // Read to bring the file position to the columns, then dropped.
  std::vector<int> diagonalIndex;
  if (!readArray(f.get(), matrix.rowStart, n + 1) || !readArray(f.get(), diagonalIndex, n) ||
      !readArray(f.get(), matrix.column, len) || !readArray(f.get(), matrix.value, len)) {
    why = "read error";
    return false;
  }
  // Together with the check for decreasing starts, this keeps every row's range inside column and
  // value, which the entry walk indexes without a test of its own.
  if (matrix.rowStart[0] != 0 || matrix.rowStart[n] != len) {
    why = "row starts do not run from 0 to the entry count";
    return false;
  }
  for (long long i = 0; i < n; ++i)
    if (matrix.rowStart[i + 1] < matrix.rowStart[i]) {
      why = "row starts decrease at row " + std::to_string(i + 1);
      return false;
    }
  return true;
}

template <typename Visit>
static void forEachEntry(const LowerRowsMatrix& m, Visit visit) {
  if (m.rowStart.empty()) return;
  for (int i = 0; i < m.dimension; ++i)
    for (int j = m.rowStart[i]; j < m.rowStart[i + 1]; ++j) {
      const int c = m.column[j];
      if (c < 0 || c >= m.dimension) continue;
      visit(i, c, m.value[j]);
    }
}

std::vector<double> toDenseSymmetric(const LowerRowsMatrix& matrix) {
  const size_t n = static_cast<size_t>(matrix.dimension);
  std::vector<double> dense(n * n, 0.0);
  forEachEntry(matrix, [&](int i, int c, double v) {
    // n is a size_t, so i * n is computed in that type and does not overflow int for large
    // dimensions.
    dense[i * n + c] = v;
    dense[c * n + i] = v;
  });
  return dense;
}

EigenSparseMatrix toSparseSymmetric(const LowerRowsMatrix& matrix) {
  std::vector<Eigen::Triplet<double>> triplets;
  triplets.reserve(2 * matrix.column.size());
  forEachEntry(matrix, [&](int i, int c, double v) {
    triplets.emplace_back(i, c, v);
    // The diagonal goes in once: setFromTriplets sums duplicates, so a mirrored copy would double
    // it.
    if (c != i) triplets.emplace_back(c, i, v);
  });
  EigenSparseMatrix sparse(matrix.dimension, matrix.dimension);
  sparse.setFromTriplets(triplets.begin(), triplets.end());
  sparse.makeCompressed();
  return sparse;
}

std::vector<double> diagonalOf(const LowerRowsMatrix& matrix) {
  std::vector<double> diagonal(static_cast<size_t>(matrix.dimension), 0.0);
  forEachEntry(matrix, [&](int i, int c, double v) {
    // Repeated diagonal entries add up, matching the sparse form rather than the dense one.
    if (i == c) diagonal[i] += v;
  });
  return diagonal;
}

bool readSparseSymmetricBinary(const char* path, int& n, std::vector<double>& dense) {
  LowerRowsMatrix rows;
  std::string why;
  // The dimension is tested before the n * n array is allocated; on failure n and dense keep their
  // earlier values.
  if (!readLowerRowsMatrix(path, rows, why) || !DenseEigenModeSolver::fitsInMemory(rows.dimension)) return false;
  n = rows.dimension;
  dense = toDenseSymmetric(rows);
  return true;
}

bool readSparseSymmetricEigen(const char* path, int& n, EigenSparseMatrix& matrix) {
  LowerRowsMatrix rows;
  std::string why;
  if (!readLowerRowsMatrix(path, rows, why)) return false;
  n = rows.dimension;
  matrix = toSparseSymmetric(rows);
  return true;
}

}  // namespace solver
