// The hand-over writers of the system build. The binary and MatrixMarket
// layouts are the solve phase's own (linalg/MatrixFiles), so the profile is
// handed over as a SparseSymmetricMatrix with the same rows.
#include <cstdio>

#include "assembly/MatrixProfile.h"
#include "assembly/SystemMatrices.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/io/WrittenFile.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace matrix {

// Leaves the profile as it was: its columns are copied into a new vector for the other overload to
// shift, while the values are moved through. A modal run depends on this, since writeMassMatrix
// reads the same profile after the system matrix was handed over.
SparseSymmetricMatrix SystemMatrices::handOverMatrix(std::vector<double> values, const MatrixProfile& profile) {
  return handOverMatrix(std::move(values), std::vector<int>(profile.columns()), profile.rowStarts());
}

SparseSymmetricMatrix SystemMatrices::handOverMatrix(std::vector<double> values, std::vector<int> columns,
                                                     const std::vector<int>& rowStarts) {
  // The profile counts columns from 1 and the hand-over matrix from 0, so a row with columns 1 and
  // 4 becomes 0 and 3. The row starts are offsets that already begin at 0 and pass through
  // unshifted.
  for (int& c : columns) --c;
  SparseSymmetricMatrix matrix;
  matrix.assign(rowStarts, std::move(columns), std::move(values));
  return matrix;
}

void SystemMatrices::writeMatrixBinaryFile(const double* values, const MatrixProfile* profile,
                                           const char* path) {
  // The values must hold at least entryCount() numbers in the profile's entry order. They are
  // copied, so the caller's array stays usable.
  writeMatrixBinaryFile(handOverMatrix(std::vector<double>(values, values + profile->entryCount()), *profile),
                        path);
}

void SystemMatrices::writeMatrixBinaryFile(const SparseSymmetricMatrix& matrix, const char* path) {
  if (!matrixfiles::writeMatrixBinary(matrix, path)) {
    // The return keeps the success line below out of the check log for a file that was not
    // written. The other writers follow the same pattern.
    utility::requireWritten(false, path);
    return;
  }
  utility::Checker::printCheck("Binary matrix written to %s: dim=%d, len=%d\n", path, matrix.dim, matrix.len);
}

void SystemMatrices::writeSparseSymmetricMatrixBinaryFile(const SparseSymmetricMatrix* matrix,
                                                          const char* path) {
  // A null matrix writes nothing and logs nothing, so whatever is at the path stays as it is.
  if (matrix == nullptr) return;
  if (!matrixfiles::writeMatrixBinary(*matrix, path)) {
    utility::requireWritten(false, path);
    return;
  }
  utility::Checker::printCheck("Binary sparse matrix written to %s: dim=%d, len=%d\n", path, matrix->dim,
                               matrix->len);
}

void SystemMatrices::writeVectorBinaryFile(const Vector* vector, const char* path) {
  if (vector == nullptr) return;
  // The length comes from vector->size and not from the data container, so the data must hold at
  // least that many values.
  if (!matrixfiles::writeVectorBinary(vector->data.data(), vector->size, path)) {
    utility::requireWritten(false, path);
    return;
  }
  utility::Checker::printCheck("Binary vector written to %s: dim=%d\n", path, vector->size);
}

void SystemMatrices::writeRhsBinaryFile(const double* values, int n, const char* path) {
  if (!matrixfiles::writeVectorBinary(values, n, path)) {
    utility::requireWritten(false, path);
    return;
  }
  utility::Checker::printCheck("Binary RHS written to %s: dim=%d\n", path, n);
}

void SystemMatrices::writeMatrixMarketFile(const double* values, const MatrixProfile* profile,
                                           const char* path) {
  writeMatrixMarketFile(handOverMatrix(std::vector<double>(values, values + profile->entryCount()), *profile),
                        path);
}

void SystemMatrices::writeMatrixMarketFile(const SparseSymmetricMatrix& matrix, const char* path) {
  // The writer counts the lines for its size line: the log takes that count.
  long entries = 0;
  if (!matrixfiles::writeMatrixMarket(matrix, path, &entries)) {
    utility::requireWritten(false, path);
    return;
  }
  utility::Checker::printCheck("MatrixMarket file written to %s: dim=%d, nnz=%ld\n", path, matrix.dim, entries);
}

void SystemMatrices::writeRhsMatrixMarketFile(const double* values, int n, const char* path) {
  if (!matrixfiles::writeRhsMatrixMarket(values, n, path)) {
    utility::requireWritten(false, path);
    return;
  }
  utility::Checker::printCheck("MatrixMarket RHS written to %s: dim=%d\n", path, n);
}

void SystemMatrices::writeRhsFile(const double* values, int n, const char* path) {
  if (!matrixfiles::writeRhsText(values, n, path)) {
    utility::requireWritten(false, path);
    return;
  }
  utility::Checker::printCheck("RHS written to %s: dim=%d\n", path, n);
}

// Dumps the profile as text without going through handOverMatrix, so the columns keep their count
// from 1 and the row index is raised to match. The first line gives the dimension and the number
// of stored entries, zeros included.
void SystemMatrices::writeMatrixToFile(const double* values, const MatrixProfile* profile,
                                       const char* path) {
  const int n = profile->dimension();
  const int length = profile->entryCount();
  utility::Checker::printCheck("DEBUG writeMatrixToFile: dim=%d, size=%d\n", n, length);
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) {
    utility::requireWritten(false, path);
    return;
  }
  std::fprintf(file, "%d %d\n", n, length);
  int written = 0;
  for (int r = 0; r < n; ++r) {
    // Row r owns the entries from rowStarts[r] up to, but not including, rowStarts[r + 1]. With
    // row starts 0, 2, 3, row 0 has entries 0 and 1 and row 1 has entry 2; the last row needs the
    // closing start at index n.
    for (int k = profile->rowStarts()[r]; k < profile->rowStarts()[r + 1]; ++k) {
      // Only exact zeros are left out, however small the other values are. The lines can therefore
      // be fewer than the stored entries, which is why the log gives both counts.
      if (values[k] == 0.0) continue;
      std::fprintf(file, "%d %d %.15e\n", r + 1, profile->columns()[k], values[k]);
      ++written;
    }
  }
  // The result of closing is checked too, because buffered output may fail only when it is
  // flushed.
  utility::requireWritten(io::closeWritten(file, path), path);
  utility::Checker::printCheck("Matrix written to %s: dim=%d, expected_length=%d, actual_written=%d\n", path,
                               n, length, written);
}

}  // namespace matrix
