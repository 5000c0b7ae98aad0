#pragma once
// Asymmetric matrix on a symmetric pattern: the lower-triangle storage of
// SparseSymmetricMatrix, with `lower` holding a_ij and `upper` the mirrored
// a_ji at the position of (i, j), i > j; both hold a_ii on the diagonal.
#include <vector>

#include "linalg/Matrix.h"

class SparseAsymmetricMatrix : public AsymmetricMatrix {
 public:
  std::vector<int> rowStart;
  std::vector<int> diagIndex;
  std::vector<int> col;
  std::vector<double> lower;
  std::vector<double> upper;

  double* getLower() override { return lower.empty() ? nullptr : lower.data(); }
  double* getUpper() override { return upper.empty() ? nullptr : upper.data(); }
  Vector* product(Vector* x, Vector* y) override;
  Vector* product(Vector* x, Vector* y, double alpha) override;
  using Matrix::product;
  bool setElements(io::FreeFormattedReader* reader) override;
  bool readMatrixData(const char* path) override;
  void writeMatrixData(const char* path) override;
  std::unique_ptr<Preconditioner> getPreconditioner() override;
  std::unique_ptr<Scaler> getDiagonalScaling() override;

  void setElement(int i, int j, double lowerValue, double upperValue) override;
  void getLower(int i, int j, double& lowerValue, double& upperValue) override;
  using AsymmetricMatrix::getLower;
  using AsymmetricMatrix::setElement;

  // Takes a pattern made elsewhere; dim and len follow from the sizes.
  void assign(std::vector<int> rowStarts, std::vector<int> columns, std::vector<double> lowerValues,
              std::vector<double> upperValues);

 private:
  int findPosition(int i, int j) const;
};
