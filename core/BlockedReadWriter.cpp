/*
 * Moves raw bytes between memory and the stream of a BlockedFile, which the constructor opens and
 * the destructor closes. Blocks travel in pieces of at most PIECE bytes, and the counts returned
 * are bytes, not elements as with fread. Reads, writes and seeks share one stream position, so
 * their order decides which bytes are met.
 */
#include "core/BlockedReadWriter.h"

#include <cstdint>

#include "core/Error.h"

namespace io {

const int32_t BlockedReadWriter::terminater = -1;

namespace {

// size * count, or false when the product does not fit.
bool byteCount(size_t size, size_t count, size_t& total) {
  // Dividing first keeps the product from wrapping: with a 64-bit size_t, 2^33 x 2^31 would come
  // out as 0 and pass for an empty block.
  if (count != 0 && size > SIZE_MAX / count) return false;
  total = size * count;
  return true;
}

}  // namespace

BlockedReadWriter::BlockedReadWriter(BlockedFile* f, int m) : file(f), mode(m) {
  if (file == nullptr) return;
  if (mode == 1)
    file->readOpen();
  else
    file->writeOpen();
}

// The BlockedFile is closed but not deleted, so it has to outlive this object.
BlockedReadWriter::~BlockedReadWriter() {
  if (file != nullptr) file->close();
}

size_t BlockedReadWriter::writeBlockData(const void* data, size_t size, size_t count) {
  FILE* stream = isOpen() ? file->getStream() : nullptr;
  size_t total = 0;
  if (stream == nullptr || data == nullptr) return 0;
  if (!byteCount(size, count, total)) {
    utility::Error::printError("**** Error in writeBlockData: %zu x %zu bytes ****\n", size, count);
    return 0;
  }
  const char* bytes = static_cast<const char*>(data);
  size_t written = 0;
  while (written < total) {
    size_t piece = total - written < PIECE ? total - written : PIECE;
    size_t n = std::fwrite(bytes + written, 1, piece, stream);
    written += n;
    // A short write ends the loop; the bytes taken so far still count in the result.
    if (n < piece) break;
  }
  if (written < total) {
    utility::Error::printError("**** Error in writeBlockData: %zu of %zu bytes written to %s ****\n",
                               written, total, file->getPath());
  }
  return written;
}

size_t BlockedReadWriter::readBlockData(void* data, size_t size, size_t count) {
  FILE* stream = isOpen() ? file->getStream() : nullptr;
  size_t total = 0;
  if (stream == nullptr || data == nullptr) return 0;
  if (!byteCount(size, count, total)) {
    utility::Error::printError("**** Error in readBlockData: %zu x %zu bytes ****\n", size, count);
    return 0;
  }
  char* bytes = static_cast<char*>(data);
  size_t delivered = 0;
  while (delivered < total) {
    size_t piece = total - delivered < PIECE ? total - delivered : PIECE;
    size_t n = std::fread(bytes + delivered, 1, piece, stream);
    delivered += n;
    if (n < piece) break;
  }
  // Zero bytes, as at end of file, return without a message; a partial block, say 6 of 8 bytes, is
  // reported.
  if (delivered > 0 && delivered < total) {
    utility::Error::printError("**** Error in readBlockData: %zu of %zu bytes read from %s ****\n",
                               delivered, total, file->getPath());
  }
  return delivered;
}

size_t BlockedReadWriter::writeTerminater() {
  return writeBlockData(&terminater, sizeof terminater, 1);
}

int BlockedReadWriter::seekBlockData(long offset, int whence) {
  // fseek gives 0 on success, so -1 reads as a failure too.
  if (!isOpen()) return -1;
  return std::fseek(file->getStream(), offset, whence);
}

void BlockedReadWriter::rewindBlockData() {
  if (isOpen()) std::rewind(file->getStream());
}

}  // namespace io
