/*
 * Runs through the volume elements once and writes one matrix record for each to the scratch file,
 * choosing between conduction and structural stiffness by the analysis type. The conduction pass
 * can also collect the volume load shares while it integrates and leave them with the mesh; the
 * structural pass can write centrifugal load vectors to a second file. Both end the same way:
 * terminator, close, then a check that the file was written whole. An object therefore serves a
 * single calculation, since its file is closed afterwards.
 */
#include "assembly/PreprocessElementMatrices.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "assembly/ElementMatrixRecords.h"
#include "assembly/StructuralElasticKernel.h"
#include "assembly/StructuralMaterialCheck.h"
#include "assembly/VolumeElementMatrix.h"
#include "assembly/VolumeLoadWeights.h"
#include "core/config/Conditions.h"
#include "core/config/PotentialSource.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"
#include "core/mesh/Mesh.h"

namespace matrix {

PreprocessElementMatrices::PreprocessElementMatrices()
    : file(std::make_unique<io::BlockedFile>(ELEMENT_H_MATRICES_FILE, io::File::BLOCKED_FILE)),
      writer(std::make_unique<io::BlockedReadWriter>(file.get(), 0)) {}

PreprocessElementMatrices::~PreprocessElementMatrices() {
  writer.reset();  // closes the stream before the file object goes
  file.reset();
}

namespace {

void appendRecord(io::BlockedReadWriter& writer, int elementNumber, int count, const double* values) {
  // The header is written even for a count of 0, so an element without values still has its
  // record. A count of 3 takes 8 bytes of header and 24 of values.
  const int32_t header[2] = {elementNumber, count};
  writer.writeBlockData(header, sizeof(int32_t), 2);
  if (count > 0) writer.writeBlockData(values, sizeof(double), static_cast<size_t>(count));
}

// Whether the run shares volume loads over element nodes: a volume source,
// a volume heat request or heat densities of an imported mesh. Only then
// are the shares worth keeping from the integration pass.
bool volumeLoadsAsked() {
  if (!conditions.thermal_volume_heat_sources_input.thermal_volume_heat_sources.empty() ||
      !conditions.bdf_import_input.element_qvol.empty() || !conditions.bdf_import_input.element_bdf_qvol.empty())
    return true;
  if (!conditions.potential_source_set) return false;
  // Empty entries in the source list are passed over.
  for (const auto& source : conditions.potential_source_set->sources)
    if (source && source->sourceType == fem::PotentialSource::VOLUME_SOURCE) return true;
  return false;
}

}  // namespace

void PreprocessElementMatrices::writeElementMatrix(int elementNumber, int count, const double* values) {
  appendRecord(*writer, elementNumber, count, values);
}

void PreprocessElementMatrices::calculateElementMatrices(fem::Mesh* mesh) {
  utility::removeEarlierFile(ELEMENT_RHS_STRUCTURAL_FILE);
  if (conditions.ANALYSIS_TYPE == 2) {
    calculateStructuralElementMatrices(mesh);
    return;
  }
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  if (elements != nullptr && !elements->volumeElements.empty()) {
    std::vector<double> values(MAX_ELEMENT_MATRIX_VALUES, 0.0);
    VolumeElementMatrix kernel;
    std::unique_ptr<VolumeLoadShareCollector> shares;
    if (volumeLoadsAsked()) shares = std::make_unique<VolumeLoadShareCollector>(elements->volumeElements);
    double integrals[fem::ShapeFunctions::MAX_NODES];
    int elementNumber = 0;
    for (fem::VolumeElement& element : elements->volumeElements) {
      // Counted before any work on the element, so the number is its 1-based place in the array,
      // which is how the assembly finds the element again.
      ++elementNumber;
      int count = 0;
      // Null either when no shares are collected or when the collector has no shape values for
      // this element.
      const double* N = shares ? shares->shapeValues(element) : nullptr;
      kernel.calculateVolumeElementMatrix(&element, values.data(), &count, N, integrals);
      // This has to follow the kernel call, which is given the integrals array to fill. Without
      // shape values null is passed instead, so that numbers left from an earlier element are not
      // taken for this one's.
      if (shares) shares->add(element, N != nullptr ? integrals : nullptr, element.volume);
      writeElementMatrix(elementNumber, count, values.data());
    }
    if (shares) shares->keepWith(*mesh);
  }
  writer->writeTerminater();
  // The assembly reads every record back: a scratch file cut short by a full
  // disk must end the run here, not pass as a smaller model.
  utility::requireWritten(file->closeWritten(), ELEMENT_H_MATRICES_FILE);
}

void PreprocessElementMatrices::calculateStructuralElementMatrices(fem::Mesh* mesh) {
  // Materials are checked before the first stiffness is computed.
  checkStructuralMaterials(mesh);
  const config::CENTRIFUGAL_LOAD& load = conditions.structural_input.centrifugal_load;
  std::unique_ptr<io::BlockedFile> rhsFile;
  // Declared after its file, so it is destroyed first. It also serves as the switch below: a null
  // writer means that the centrifugal load is off.
  std::unique_ptr<io::BlockedReadWriter> rhsWriter;
  if (load.ENABLED != 0) {
    rhsFile = std::make_unique<io::BlockedFile>(ELEMENT_RHS_STRUCTURAL_FILE, io::File::BLOCKED_FILE);
    rhsWriter = std::make_unique<io::BlockedReadWriter>(rhsFile.get(), 0);
  }
  fem::ElementSet* elements = mesh != nullptr ? mesh->elementSet.get() : nullptr;
  // One kernel serves the whole loop, because its count of mirrored elements is logged at the end.
  StructuralElasticKernel kernel;
  if (elements != nullptr && !elements->volumeElements.empty()) {
    std::vector<double> values(MAX_STIFFNESS_VALUES, 0.0);
    // Room for three components at each of 27 nodes.
    double f[81];
    int elementNumber = 0;
    for (fem::VolumeElement& element : elements->volumeElements) {
      ++elementNumber;
      int count = 0;
      kernel.computeKe(&element, values.data(), &count);
      writeElementMatrix(elementNumber, count, values.data());
      if (!rhsWriter) continue;
      // An element without a type gets a load record with a count of 0, which keeps the two files
      // in step, record for record.
      const int n = element.elementType != nullptr ? element.elementType->no_nodes : 0;
      kernel.computeCentrifugalRhs(&element, f, load.OMEGA.data(), load.AXIS_POINT.data());
      appendRecord(*rhsWriter, elementNumber, 3 * n, f);
    }
  }
  // The terminator has to go out before the close, as it marks the end of the records for the
  // reader.
  writer->writeTerminater();
  utility::requireWritten(file->closeWritten(), ELEMENT_H_MATRICES_FILE);
  if (rhsWriter) {
    rhsWriter->writeTerminater();
    utility::requireWritten(rhsFile->closeWritten(), ELEMENT_RHS_STRUCTURAL_FILE);
  }
  utility::Checker::printCheck("Structural element stiffness: %d volume elements, %d with mirrored node order "
                               "(integrated with |det J|)\n",
                               elements != nullptr ? elements->no_volumeElements() : 0, kernel.invertedElements);
}

}  // namespace matrix
