#pragma once
// Readers of the binary symmetric matrix files ("system_matrices",
// "mass_matrix") for the modal solve: the row-compressed lower triangle
// becomes a full dense or sparse matrix with both triangles.
#include <string>
#include <vector>

#include "linalg/EigenModeRecords.h"

namespace solver {

// The rows of a matrix file as read: lower-triangle entries by row.
struct LowerRowsMatrix {
  int dimension = 0;
  std::vector<int> rowStart;  // dimension + 1 entries
  std::vector<int> column;
  std::vector<double> value;
};

// Reads and checks a matrix file before any array is sized from its counts:
// the counts must be non-negative and the file exactly as long as they say
// (a file of the two counts alone describes no rows); the row starts must
// rise from 0 to len. False, with the reason in `why`, otherwise.
bool readLowerRowsMatrix(const char* path, LowerRowsMatrix& matrix, std::string& why);

// Both triangles; entries whose column lies outside 0 .. n-1 are skipped.
// Dense: an entry given twice keeps the later value. Sparse: summed.
std::vector<double> toDenseSymmetric(const LowerRowsMatrix& matrix);
EigenSparseMatrix toSparseSymmetric(const LowerRowsMatrix& matrix);
std::vector<double> diagonalOf(const LowerRowsMatrix& matrix);

bool readSparseSymmetricBinary(const char* path, int& n, std::vector<double>& dense);
bool readSparseSymmetricEigen(const char* path, int& n, EigenSparseMatrix& matrix);

}  // namespace solver
