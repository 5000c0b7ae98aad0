#include "assembly/PreprocessElementMatrices.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "assembly/ElementMatrixRecords.h"
#include "assembly/StructuralElasticKernel.h"
#include "assembly/StructuralMaterialCheck.h"
#include "assembly/VolumeElementMatrix.h"
#include "core/Conditions.h"
#include "core/Error.h"
#include "core/Logs.h"
#include "core/Mesh.h"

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
  std::remove(ELEMENT_RHS_STRUCTURAL_FILE);
  if (conditions.ANALYSIS_TYPE == 2) {
    calculateStructuralElementMatrices(mesh);
    return;
  }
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
  if (file->getStream() != nullptr) std::fflush(file->getStream());
}

namespace {

// Appends one record; false when the bytes did not all reach the file.
bool writeRecord(io::BlockedReadWriter& writer, int elementNumber, int count, const double* values) {
  const int32_t header[2] = {elementNumber, count};
  bool ok = writer.writeBlockData(header, sizeof(int32_t), 2) == 2 * sizeof(int32_t);
  if (count > 0)
    ok = writer.writeBlockData(values, sizeof(double), static_cast<size_t>(count)) ==
             sizeof(double) * static_cast<size_t>(count) &&
         ok;
  return ok;
}

bool finish(io::BlockedFile& file, io::BlockedReadWriter& writer) {
  bool ok = writer.writeTerminater() == sizeof(int32_t);
  if (file.getStream() != nullptr) ok = std::fflush(file.getStream()) == 0 && ok;
  return ok;
}

[[noreturn]] void scratchWriteFailed(const char* path) {
  utility::Checker::printCheck("calculateElementMatrices failed: %s could not be written\n", path);
  utility::Error::printError("calculateElementMatrices failed: %s could not be written\n", path);
  throw utility::Error::MESH_ERROR;
}

}  // namespace

void PreprocessElementMatrices::calculateStructuralElementMatrices(fem::Mesh* mesh) {
  checkStructuralMaterials(mesh);
  const controller::CENTRIFUGAL_LOAD& load = conditions.structural_input.centrifugal_load;
  std::unique_ptr<io::BlockedFile> rhsFile;
  std::unique_ptr<io::BlockedReadWriter> rhsWriter;
  if (load.ENABLED != 0) {
    rhsFile = std::make_unique<io::BlockedFile>(ELEMENT_RHS_STRUCTURAL_FILE, io::File::BLOCKED_FILE);
    rhsWriter = std::make_unique<io::BlockedReadWriter>(rhsFile.get(), 0);
    if (!rhsWriter->isOpen()) scratchWriteFailed(ELEMENT_RHS_STRUCTURAL_FILE);
  }
  if (!writer->isOpen()) scratchWriteFailed(ELEMENT_H_MATRICES_FILE);

  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  StructuralElasticKernel kernel;
  bool written = true;
  bool rhsWritten = true;
  if (elements != nullptr && !elements->volumeElements.empty()) {
    std::vector<double> values(MAX_STIFFNESS_VALUES, 0.0);
    double f[81];
    int elementNumber = 0;
    for (fem::VolumeElement& element : elements->volumeElements) {
      ++elementNumber;
      int count = 0;
      kernel.computeKe(&element, values.data(), &count);
      written = writeRecord(*writer, elementNumber, count, values.data()) && written;
      if (!rhsWriter) continue;
      const int n = element.elementType != nullptr ? element.elementType->no_nodes : 0;
      kernel.computeCentrifugalRhs(&element, f, load.OMEGA.data(), load.AXIS_POINT.data());
      rhsWritten = writeRecord(*rhsWriter, elementNumber, 3 * n, f) && rhsWritten;
    }
  }
  written = finish(*file, *writer) && written;
  if (rhsWriter) rhsWritten = finish(*rhsFile, *rhsWriter) && rhsWritten;
  rhsWriter.reset();
  rhsFile.reset();
  if (!written) scratchWriteFailed(ELEMENT_H_MATRICES_FILE);
  if (!rhsWritten) scratchWriteFailed(ELEMENT_RHS_STRUCTURAL_FILE);
  utility::Checker::printCheck("Structural element stiffness: %d volume elements, %d with mirrored node order "
                               "(integrated with |det J|)\n",
                               elements != nullptr ? elements->no_volumeElements() : 0, kernel.invertedElements);
}

}  // namespace matrix
