/*
 * Carries raw bytes between memory and a BlockedFile, whose stream the constructor opens. Both
 * transfer methods check the total size first, then let inPieces repeat fwrite or fread until a
 * piece comes up short. Results are counted in bytes, not records.
 */
#include "core/io/BlockedReadWriter.h"

#include <cerrno>
#include <cstdint>

#include "core/io/Error.h"

namespace io {

// All bits of -1 are set, so its bytes are the same in either byte order.
const int32_t BlockedReadWriter::terminater = -1;

namespace {

// size * count into total; false, with the message of the named
// operation, when the product does not fit.
bool byteCount(const char* operation, size_t size, size_t count, size_t& total) {
  // Dividing tests the product without forming it, since size * count would wrap silently; a zero
  // count must skip the division.
  if (count != 0 && size > SIZE_MAX / count) {
    utility::Error::printError("**** Error in %s: %zu x %zu bytes ****\n", operation, size, count);
    return false;
  }
  total = size * count;
  return true;
}

// Moves total bytes in pieces of at most piece bytes through
// move(offset, length), which returns the bytes it moved; stops after the
// first short piece. Returns the bytes moved.
template <class Move>
size_t inPieces(size_t total, size_t piece, Move move) {
  size_t done = 0;
  while (done < total) {
    // With total 2500 and piece 1024 the lengths are 1024, 1024 and 452.
    const size_t length = total - done < piece ? total - done : piece;
    const size_t n = move(done, length);
    done += n;
    if (n < length) break;
  }
  return done;
}

}  // namespace

BlockedReadWriter::BlockedReadWriter(BlockedFile* f, int m) : file(f), mode(m) {
  if (file == nullptr) return;
  if (mode == 1)
    file->readOpen();
  else
    file->writeOpen();
}

BlockedReadWriter::~BlockedReadWriter() {
  if (file == nullptr) return;
  if (mode == 1)
    file->close();
  else
    file->abandon();
}

bool BlockedReadWriter::close() {
  if (file == nullptr) return false;
  if (mode == 1) return file->close() == 0;
  return file->closeWritten();
}

size_t BlockedReadWriter::writeBlockData(const void* data, size_t size, size_t count) {
  FILE* stream = isOpen() ? file->getStream() : nullptr;
  size_t total = 0;
  if (stream == nullptr || data == nullptr) return 0;
  if (!byteCount("writeBlockData", size, count, total)) return 0;
  const char* bytes = static_cast<const char*>(data);
  // Cleared so that the code passed to markWriteFailed cannot be left over from an earlier call.
  errno = 0;
  const size_t written = inPieces(total, PIECE, [&](size_t offset, size_t length) {
    return std::fwrite(bytes + offset, 1, length, stream);
  });
  if (written < total) {
    // errno is taken before printError, whose own output may change it.
    file->markWriteFailed(errno);
    utility::Error::printError("**** Error in writeBlockData: %zu of %zu bytes written to %s ****\n",
                               written, total, file->getPath());
  }
  return written;
}

size_t BlockedReadWriter::readBlockData(void* data, size_t size, size_t count) {
  FILE* stream = isOpen() ? file->getStream() : nullptr;
  size_t total = 0;
  if (stream == nullptr || data == nullptr) return 0;
  if (!byteCount("readBlockData", size, count, total)) return 0;
  char* bytes = static_cast<char*>(data);
  const size_t delivered = inPieces(total, PIECE, [&](size_t offset, size_t length) {
    return std::fread(bytes + offset, 1, length, stream);
  });
  // Asked for two 8-byte records with 12 bytes left, this reports the cut and returns 12.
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
  if (!isOpen()) return -1;
  // fseek gives 0 on success, so the -1 above reads as a failure too.
  return std::fseek(file->getStream(), offset, whence);
}

void BlockedReadWriter::rewindBlockData() {
  // Unlike fseek, rewind also clears the stream's error indicator and returns no status.
  if (isOpen()) std::rewind(file->getStream());
}

}  // namespace io
