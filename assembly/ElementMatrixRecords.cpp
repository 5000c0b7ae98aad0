/*
 * Reads a scratch file of element matrices through a large read-ahead piece, bounding each step by
 * the file's size. The constructor opens the file and stores that size; next() then takes headers
 * and values through take(), which draws down the bytes remaining. The first fault is kept and
 * makes later next() calls return false, so a caller can loop on next() and then use
 * requireReadable to end the run if a fault stopped it. recordElement maps a record's number to
 * its element.
 */
#include "assembly/ElementMatrixRecords.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "core/elements/ElementType.h"
#include "core/io/RunFailure.h"
#include "core/mesh/ElementSet.h"

namespace matrix {

ElementMatrixRecords::ElementMatrixRecords(const char* path, int capacity)
    : file(std::make_unique<io::BlockedFile>(path, io::File::BLOCKED_FILE)),
      reader(std::make_unique<io::BlockedReadWriter>(file.get(), 1)),
      buffer(capacity > 0 ? capacity : 0, 0.0),
      path(path != nullptr ? path : "") {
  recordValues = buffer.data();
  if (!isOpen()) {
    setFault("could not be opened");
    return;
  }
  struct stat status;
  // The reading is bounded by the file's size, which a pipe or device does not give. On a fault
  // remaining stays 0.
  if (fstat(fileno(file->getStream()), &status) != 0 || !S_ISREG(status.st_mode)) {
    setFault("is not a regular file");
    return;
  }
  remaining = static_cast<std::uint64_t>(status.st_size);
}

// Returns false so that callers can record the fault and return in one statement.
bool ElementMatrixRecords::setFault(const char* what) {
  if (faultText.empty()) faultText = "the scratch file " + path + " " + what;
  return false;
}

bool ElementMatrixRecords::take(void* data, std::uint64_t bytes) {
  if (bytes > remaining) return setFault("ends without its terminator");
  if (data != nullptr && bytes == sizeof(int32_t) && pieceEnd - pieceAt >= sizeof(int32_t)) {
    // A header field within the piece.
    std::memcpy(data, pieceBytes() + pieceAt, sizeof(int32_t));
    pieceAt += sizeof(int32_t);
    remaining -= sizeof(int32_t);
    return true;
  }
  // Records are served from large pieces of the file: a call per piece, not
  // per record field.
  char* out = static_cast<char*>(data);
  while (bytes > 0) {
    if (pieceAt == pieceEnd) {
      // Nothing is asked beyond the file's size, which `remaining` holds.
      const std::uint64_t want = remaining < kPieceBytes ? remaining : kPieceBytes;
      if (piece.empty()) piece.resize(static_cast<std::size_t>(kPieceBytes / sizeof(double)));
      pieceAt = 0;
      // A short read is enough, since the loop fetches another piece when this one runs out; a
      // field may therefore straddle two pieces.
      pieceEnd = reader->readBlockData(piece.data(), 1, static_cast<size_t>(want));
      if (pieceEnd == 0) return setFault("could not be read");
    }
    const std::size_t length = static_cast<std::size_t>(bytes < pieceEnd - pieceAt ? bytes : pieceEnd - pieceAt);
    if (out != nullptr) {
      std::memcpy(out, pieceBytes() + pieceAt, length);
      out += length;
    }
    pieceAt += length;
    bytes -= length;
    remaining -= length;
  }
  return true;
}

bool ElementMatrixRecords::next() {
  itemsRead = 0;
  if (!faultText.empty()) return false;
  int32_t number = -1;
  if (!take(&number, sizeof number)) return false;
  itemsRead = 1;
  elementNumber = number;
  // itemsRead is already 1 here, which tells the terminator from a failed read of the number,
  // though both return false.
  if (number == -1) return false;
  int32_t values = 0;
  if (!take(&values, sizeof values)) return false;
  if (values < 0) return setFault("holds a record with a negative value count");
  // Refuses a damaged count before reading its values: 10 values need 80 bytes, so 60 remaining is
  // a fault.
  if (static_cast<std::uint64_t>(values) * sizeof(double) > remaining)
    return setFault("ends without its terminator");
  const int kept = values < static_cast<int32_t>(buffer.size()) ? values : static_cast<int>(buffer.size());
  const std::size_t keptBytes = sizeof(double) * static_cast<std::size_t>(kept);
  // The 8-byte header keeps values on double boundaries: a record at byte 0 of the piece has its
  // values at byte 8, index 1.
  if (pieceAt % sizeof(double) == 0 && pieceEnd - pieceAt >= keptBytes) {
    // Whole and in place within the piece: read there, not copied.
    recordValues = piece.data() + pieceAt / sizeof(double);
    pieceAt += keptBytes;
    remaining -= keptBytes;
  } else {
    recordValues = buffer.data();
    if (!take(buffer.data(), keptBytes)) return false;
  }
  // A record longer than any element matrix can only come from a damaged
  // file; its surplus is skipped so the next header is read where it is.
  if (!take(nullptr, sizeof(double) * static_cast<std::uint64_t>(values - kept))) return false;
  count = kept;
  return true;
}

void requireReadable(const ElementMatrixRecords& records) {
  if (!records.fault().empty()) utility::failRun("Failed to assemble matrix or RHS: " + records.fault());
}

fem::VolumeElement* recordElement(fem::ElementSet* elements, int elementNumber) {
  // Numbers count from 1, so 1 maps to index 0; the range test must come before the array access.
  if (elements == nullptr || elementNumber < 1 || elementNumber > elements->no_volumeElements())
    return nullptr;
  fem::VolumeElement& element = elements->volumeElements[elementNumber - 1];
  if (element.elementType == nullptr || element.elementType->no_nodes < 1) return nullptr;
  return &element;
}

}  // namespace matrix
