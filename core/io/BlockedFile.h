#pragma once
// A binary scratch file of raw native-endian records (element matrices and
// load vectors between preprocessing and assembly).
#include <cstddef>
#include <vector>

#include "core/io/File.h"

namespace io {

class BlockedFile : public File {
 public:
  static constexpr size_t DEFAULT_BLOCK_SIZE = 327600;

  BlockedFile();
  BlockedFile(const char* path, FILE_TYPE type);

  void createFile(const char* path, FILE_TYPE type) override;

  // Fills the block buffer from the stream; returns the bytes it holds. Only
  // a buffered mode would use it; transfers go straight to the stream.
  size_t startReadBlock();

  size_t getBlockSize() const { return blockSize; }
  bool isBuffered() const { return buffered != 0; }

 protected:
  std::vector<char> block;  // allocated on first use
  size_t cursor = 0;
  size_t remaining = 0;
  size_t blockSize = DEFAULT_BLOCK_SIZE;
  int buffered = 0;
};

}  // namespace io
