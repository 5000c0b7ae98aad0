#pragma once
// Computes every volume element's matrix once, in preprocessing, and stores
// it in the scratch file "element_h_matrices" for the assemblies to read
// back. Record layout: int32 element position (1-based), int32 value count,
// the values as float64; the file ends with the int32 -1.
#include <memory>

#include "core/io/BlockedFile.h"
#include "core/io/BlockedReadWriter.h"

namespace fem {
class Mesh;
}

namespace matrix {

class PreprocessElementMatrices {
 public:
  // Creates (truncates) "element_h_matrices" in the working directory.
  PreprocessElementMatrices();
  ~PreprocessElementMatrices();
  PreprocessElementMatrices(const PreprocessElementMatrices&) = delete;
  PreprocessElementMatrices& operator=(const PreprocessElementMatrices&) = delete;

  void writeElementMatrix(int elementNumber, int count, const double* values);
  // One record per volume element in array order, then the terminator:
  // conduction matrices, or in structural runs the element stiffness (and,
  // with the centrifugal load on, the load vectors in
  // "element_rhs_structural"). An earlier run's "element_rhs_structural" is
  // removed first, so no later step can read a load this run did not ask for.
  void calculateElementMatrices(fem::Mesh* mesh);

 private:
  void calculateStructuralElementMatrices(fem::Mesh* mesh);

  std::unique_ptr<io::BlockedFile> file;
  std::unique_ptr<io::BlockedReadWriter> writer;
};

}  // namespace matrix
