#include "assembly/PreprocessElementMatrices.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "assembly/ElementMatrixRecords.h"
#include "assembly/VolumeElementMatrix.h"
#include "core/Mesh.h"
#include "core/RunFailure.h"

namespace matrix {

PreprocessElementMatrices::PreprocessElementMatrices()
    : file(std::make_unique<io::BlockedFile>(ELEMENT_H_MATRICES_FILE, io::File::BLOCKED_FILE)),
      writer(std::make_unique<io::BlockedReadWriter>(file.get(), 0)) {}

PreprocessElementMatrices::~PreprocessElementMatrices() {
  writer.reset();  // closes the stream before the file object goes
  file.reset();
}

void PreprocessElementMatrices::writeElementMatrix(int elementNumber, int count, const double* values) {
  const int32_t header[2] = {elementNumber, count};
  writer->writeBlockData(header, sizeof(int32_t), 2);
  if (count > 0) writer->writeBlockData(values, sizeof(double), static_cast<size_t>(count));
}

void PreprocessElementMatrices::calculateElementMatrices(fem::Mesh* mesh) {
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (elements != nullptr && !elements->volumeElements.empty()) {
    std::vector<double> values(MAX_ELEMENT_MATRIX_VALUES, 0.0);
    VolumeElementMatrix kernel;
    int elementNumber = 0;
    for (fem::VolumeElement& element : elements->volumeElements) {
      ++elementNumber;
      int count = 0;
      kernel.calculateVolumeElementMatrix(&element, values.data(), &count);
      writeElementMatrix(elementNumber, count, values.data());
    }
  }
  writer->writeTerminater();
  // The assembly reads every record back: a scratch file cut short by a full
  // disk must end the run here, not pass as a smaller model.
  utility::requireWritten(file->closeWritten(), ELEMENT_H_MATRICES_FILE);
}

}  // namespace matrix
