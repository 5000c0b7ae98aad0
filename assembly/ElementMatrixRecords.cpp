#include "assembly/ElementMatrixRecords.h"

#include <cstdint>

#include "core/ElementSet.h"
#include "core/ElementType.h"

namespace matrix {

const char ELEMENT_H_MATRICES_FILE[] = "element_h_matrices";
const char ELEMENT_RHS_STRUCTURAL_FILE[] = "element_rhs_structural";

ElementMatrixRecords::ElementMatrixRecords(const char* path, int capacity)
    : file(std::make_unique<io::BlockedFile>(path, io::File::BLOCKED_FILE)),
      reader(std::make_unique<io::BlockedReadWriter>(file.get(), 1)),
      buffer(capacity > 0 ? capacity : 0, 0.0) {}

bool ElementMatrixRecords::next() {
  int32_t number = -1;
  itemsRead = reader->readBlockData(&number, sizeof number, 1) == sizeof number ? 1 : 0;
  if (itemsRead == 0) return false;
  elementNumber = number;
  if (number == -1) return false;
  int32_t values = 0;
  if (reader->readBlockData(&values, sizeof values, 1) != sizeof values || values < 0) return false;
  const int kept = values < static_cast<int32_t>(buffer.size()) ? values : static_cast<int>(buffer.size());
  if (kept > 0 &&
      reader->readBlockData(buffer.data(), sizeof(double), kept) != sizeof(double) * kept)
    return false;
  // A record longer than any element matrix can only come from a damaged
  // file; its surplus is skipped so the next header is read where it is.
  for (int32_t extra = values - kept; extra > 0; --extra) {
    double ignored;
    if (reader->readBlockData(&ignored, sizeof ignored, 1) != sizeof ignored) return false;
  }
  count = kept;
  return true;
}

fem::VolumeElement* recordElement(fem::ElementSet* elements, int elementNumber) {
  if (elements == nullptr || elementNumber < 1 || elementNumber > elements->no_volumeElements())
    return nullptr;
  fem::VolumeElement& element = elements->volumeElements[elementNumber - 1];
  if (element.elementType == nullptr || element.elementType->no_nodes < 1) return nullptr;
  return &element;
}

}  // namespace matrix
