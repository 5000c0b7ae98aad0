#pragma once
// Reads the element-matrix scratch file record by record: int32 element
// position, int32 value count, the values; the int32 -1 (or the end of the
// file) ends it.
#include <memory>
#include <vector>

#include "core/BlockedFile.h"
#include "core/BlockedReadWriter.h"

namespace fem {
class ElementSet;
class VolumeElement;
}  // namespace fem

namespace matrix {

extern const char ELEMENT_H_MATRICES_FILE[];     // "element_h_matrices"
extern const char ELEMENT_RHS_STRUCTURAL_FILE[];  // "element_rhs_structural"

class ElementMatrixRecords {
 public:
  // Opens the file for reading; values beyond `capacity` per record are read
  // past and not kept.
  ElementMatrixRecords(const char* path, int capacity);
  bool isOpen() const { return reader->isOpen(); }
  // Reads the next record; false at the terminator, at the end of the file
  // or at a record cut short.
  bool next();

  int elementNumber = 0;  // of the last header read; -1 at the terminator
  int count = 0;          // values of the current record (at most capacity)
  int itemsRead = 0;      // 1 when the last element-number read succeeded, else 0
  const double* values() const { return buffer.data(); }

 private:
  std::unique_ptr<io::BlockedFile> file;
  std::unique_ptr<io::BlockedReadWriter> reader;
  std::vector<double> buffer;
};

// The volume element a record belongs to, or null when its number lies
// outside 1 .. element count or its type has no nodes.
fem::VolumeElement* recordElement(fem::ElementSet* elements, int elementNumber);

}  // namespace matrix
