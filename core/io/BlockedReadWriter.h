#pragma once
// Moves raw bytes to and from a blocked scratch file in pieces of at most
// PIECE bytes; a writer ends the file with the terminator FF FF FF FF.
#include <cstddef>
#include <cstdint>

#include "core/io/BlockedFile.h"

namespace io {

class BlockedReadWriter {
 public:
  static const int32_t terminater;
  static constexpr size_t PIECE = 1024;

  // mode 1 opens the file for reading, any other mode for writing (the file
  // is put in place by close() only). The caller owns the file; the
  // destructor closes a file read, and gives up a file written that was not
  // closed (the earlier file stays as it was), so a write cut short by an
  // exception never leaves a cut file.
  BlockedReadWriter(BlockedFile* file, int mode);
  BlockedReadWriter(const BlockedReadWriter&) = delete;
  BlockedReadWriter& operator=(const BlockedReadWriter&) = delete;
  ~BlockedReadWriter();

  // False when the file could not be opened: reads give 0, writes are dropped.
  bool isOpen() const { return file != nullptr && file->getStream() != nullptr; }

  // Returns the bytes written; a shortfall is also reported on standard error.
  size_t writeBlockData(const void* data, size_t size, size_t count);
  // Returns the bytes delivered: 0 means the file was already at its end; a
  // record cut short by the end of the file is reported on standard error.
  size_t readBlockData(void* data, size_t size, size_t count);
  size_t writeTerminater();
  // Closes the file; for a writer, puts it in place. False when a write or
  // the close failed (nothing of the file is then left).
  bool close();

  int seekBlockData(long offset, int whence);
  void rewindBlockData();

 private:
  BlockedFile* file;
  int mode;
};

}  // namespace io
