// The modal solve's matrix files ("system_matrices", "mass_matrix"): read,
// then taken apart as the solve takes them (diagonal, sparse and, when
// small, dense form; the bodies the rows join).
#include <string>

#include "FuzzSupport.h"
#include "linalg/ModalMatrixFiles.h"
#include "linalg/RigidMotions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  fuzzsupport::writeInput("mass_matrix", data, size);
  fuzzsupport::refusalIsFine([] {
    solver::LowerRowsMatrix matrix;
    std::string why;
    if (!solver::readLowerRowsMatrix("mass_matrix", matrix, why)) return;
    solver::diagonalOf(matrix);
    solver::toSparseSymmetric(matrix);
    if (matrix.dimension <= 64) solver::toDenseSymmetric(matrix);
    solver::bodiesOfRows(matrix.dimension, matrix.rowStart, matrix.column, matrix.value);
  });
  fuzzsupport::refusalIsFine([] {
    int n = 0;
    solver::EigenSparseMatrix sparse;
    solver::readSparseSymmetricEigen("mass_matrix", n, sparse);
  });
  return 0;
}
