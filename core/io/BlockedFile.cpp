/*
 * Adds to File a block buffer that is allocated at the first block read and refilled from the
 * stream.
 */
#include "core/io/BlockedFile.h"

namespace io {

BlockedFile::BlockedFile() : File(nullptr, BLOCKED_FILE) {}

BlockedFile::BlockedFile(const char* path, FILE_TYPE type) : File(path, type) {}

void BlockedFile::createFile(const char* path, FILE_TYPE type) { File::createFile(path, type); }

size_t BlockedFile::startReadBlock() {
  // Both are reset first, so a null stream leaves no stale bytes counted.
  cursor = 0;
  remaining = 0;
  if (stream == nullptr) return 0;
  if (block.size() != blockSize) block.resize(blockSize);
  remaining = std::fread(block.data(), 1, blockSize, stream);
  return remaining;
}

}  // namespace io
