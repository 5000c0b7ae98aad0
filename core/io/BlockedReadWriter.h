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

  // mode 1 opens the file for reading, any other mode for writing (created
  // or truncated). The caller owns the file; the destructor closes it.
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

  int seekBlockData(long offset, int whence);
  void rewindBlockData();

 private:
  BlockedFile* file;
  int mode;
};

}  // namespace io
