#pragma once
// Reads the element-matrix scratch file record by record: int32 element
// position, int32 value count, the values; the int32 -1 ends it. Every
// record is read within the file's size, so a short, damaged or endless file
// (a device) ends the reading with a fault instead of a loop.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/io/BlockedFile.h"
#include "core/io/BlockedReadWriter.h"
#include "core/io/StepFileTable.h"

namespace fem {
class ElementSet;
class VolumeElement;
}  // namespace fem

namespace matrix {

// The scratch files preprocessing writes for the system build.
inline constexpr const char* ELEMENT_H_MATRICES_FILE = io::kElementMatricesFile;
inline constexpr const char* ELEMENT_RHS_STRUCTURAL_FILE = io::kElementLoadsFile;

class ElementMatrixRecords {
 public:
  // Opens the file for reading; values beyond `capacity` per record are read
  // past and not kept.
  ElementMatrixRecords(const char* path, int capacity);
  bool isOpen() const { return reader->isOpen(); }
  // Reads the next record; false at the terminator or at a fault. Reading
  // stops at the terminator: the bytes after it are read ahead (up to a
  // piece) but never taken.
  bool next();
  // Why the file could not be read to its terminator ("element_h_matrices
  // ends without its terminator"); empty while it reads cleanly.
  const std::string& fault() const { return faultText; }

  int elementNumber = 0;  // of the last header read; -1 at the terminator
  int count = 0;          // values of the current record (at most capacity)
  int itemsRead = 0;      // 1 when the last element-number read succeeded, else 0
  // The current record's values; valid until the next call of next().
  const double* values() const { return recordValues; }

 private:
  std::unique_ptr<io::BlockedFile> file;
  std::unique_ptr<io::BlockedReadWriter> reader;
  std::vector<double> buffer;
  std::uint64_t remaining = 0;  // bytes of the file not taken yet
  // The piece of the file read last and how far it is taken.
  static constexpr std::uint64_t kPieceBytes = std::uint64_t{1} << 20;
  // Doubles, so that a record's values lying in place are read there.
  std::vector<double> piece;
  const char* pieceBytes() const { return reinterpret_cast<const char*>(piece.data()); }
  const double* recordValues = nullptr;
  std::size_t pieceAt = 0;
  std::size_t pieceEnd = 0;
  std::string path;
  std::string faultText;

  bool take(void* data, std::uint64_t bytes);
  bool setFault(const char* what);
};

// Ends the run when the records could not be read to their terminator:
// "Failed to assemble matrix or RHS: the scratch file ... ".
void requireReadable(const ElementMatrixRecords& records);

// The volume element a record belongs to, or null when its number lies
// outside 1 .. element count or its type has no nodes.
fem::VolumeElement* recordElement(fem::ElementSet* elements, int elementNumber);

}  // namespace matrix
