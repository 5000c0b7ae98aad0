#pragma once
// Writers of the binary, MatrixMarket and text matrix and vector files, and
// the vector readers. Every writer creates or truncates its file and returns
// false (writing nothing) when it cannot be opened.
#include <string>
#include <vector>

#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace matrixfiles {

// Binary matrix: int32 dim, len, rowStart[dim+1], diagIndex[dim], col[len], float64 value[len].
bool writeMatrixBinary(const SparseSymmetricMatrix& matrix, const char* path);
// Binary vector: int32 n, float64 value[n].
bool writeVectorBinary(const double* values, int n, const char* path);
// "matrix.mm": both triangles of the non-zero stored entries. The count of
// lines it lists goes to `entries` when asked for (the size line holds it).
bool writeMatrixMarket(const SparseSymmetricMatrix& matrix, const char* path, long* entries = nullptr);
// "RHS.mm": a one-column coordinate matrix, every entry (zeros included).
bool writeRhsMatrixMarket(const double* values, int n, const char* path);
// "solution.mm" dialect.
bool writeSolutionMatrixMarket(const double* values, int n, const char* path);
// "RHS.dat": n, then "index value" lines.
bool writeRhsText(const double* values, int n, const char* path);

enum class ReadResult { OK, CANNOT_OPEN, INVALID };

// Each reader returns the vector's own count in `values` on OK. A file with
// fewer values than its count, or a field that does not read whole, is
// INVALID with the reason (naming the line and the field) in `why`.
ReadResult readVectorBinary(const char* path, std::vector<double>& values, std::string* why = nullptr);
// Reads the one-column matrix form and the earlier "vector coordinate" form
// ("index value" lines) alike: every index once, each line whole. Without
// `why` the reason is printed ("<path>: corrupt MatrixMarket vector file (...)").
ReadResult readVectorMatrixMarket(const char* path, std::vector<double>& values, std::string* why = nullptr);
// "RHS.dat": the count, then "index value" in index order and nothing after.
ReadResult readVectorText(const char* path, std::vector<double>& values, std::string* why = nullptr);

}  // namespace matrixfiles
