#pragma once
// Symmetric sparse matrix stored as its lower triangle, row by row, 0-based:
// row i occupies positions rowStart[i] .. rowStart[i+1]-1, columns strictly
// ascending, the diagonal last (diagIndex[i] = rowStart[i+1]-1). Each
// off-diagonal value a_ij (i > j) stands for a_ij and a_ji.
#include <string>
#include <vector>

#include "linalg/Matrix.h"

class SparseSymmetricMatrix : public SymmetricMatrix {
 public:
  std::vector<int> rowStart;   // dim + 1
  std::vector<int> diagIndex;  // dim
  std::vector<int> col;        // len
  std::vector<double> lower;   // len

  SparseSymmetricMatrix() = default;

  double* getLower() override { return lower.empty() ? nullptr : lower.data(); }
  double* getUpper() override { return nullptr; }
  Vector* product(Vector* x, Vector* y) override;
  Vector* product(Vector*, Vector*, double) override { return nullptr; }
  using Matrix::product;
  bool setElements(io::FreeFormattedReader* reader) override;
  bool readMatrixData(const char* path) override;
  void writeMatrixData(const char* path) override;
  std::unique_ptr<Preconditioner> getPreconditioner() override;
  std::unique_ptr<Scaler> getDiagonalScaling() override;

  void setLower(int i, int j, double value) override;
  double getLower(int i, int j) override;
  using SymmetricMatrix::getLower;
  using SymmetricMatrix::setLower;

  bool readDenseMatrixData(const char*) { return false; }
  void writeDenseMatrixData(const char*) {}

  // False, with the reason printed, for a file that is not a whole matrix.
  bool readMatrixBinaryData(const char* path);
  bool readMatrixMarketData(const char* path);
  // The same with the reason in `why` (empty when the file cannot be opened).
  bool readMatrixBinaryData(const char* path, std::string& why);
  bool readMatrixMarketData(const char* path, std::string& why);
  bool readQNDMatrixData(const char* path);
  bool readQNDCoeffOfMatrix(const char* path);

  // Checks every storage invariant in one pass; on failure names the first
  // broken one in `why`.
  bool checkStructure(std::string& why) const;

  // Takes arrays made elsewhere; dim and len follow from their sizes.
  void assign(std::vector<int> rowStarts, std::vector<int> columns, std::vector<double> values);

 private:
  int findPosition(int i, int j) const;
  bool readIndexFile(const char* path, bool allocateValues);
};
