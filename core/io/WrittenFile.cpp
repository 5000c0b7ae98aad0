#include "core/io/WrittenFile.h"

#include <cerrno>
#include <cstring>

namespace io {

namespace {

thread_local std::string lastFailure;

}  // namespace

void noteWriteFailure(int error) { lastFailure = error != 0 ? std::strerror(error) : ""; }

void discardFailedWrite(const char* path, int error) {
  noteWriteFailure(error);
  if (path != nullptr) std::remove(path);
}

std::FILE* openWritten(const char* path, const char* mode) {
  errno = 0;
  std::FILE* stream = path != nullptr ? std::fopen(path, mode) : nullptr;
  if (stream == nullptr) noteWriteFailure(errno);
  return stream;
}

bool closeWritten(std::FILE* stream, const char* path, int earlierError) {
  if (stream == nullptr) return false;
  errno = 0;
  bool ok = earlierError == 0 && std::fflush(stream) == 0 && std::ferror(stream) == 0;
  int error = earlierError != 0 ? earlierError : ok ? 0 : errno;
  if (std::fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) discardFailedWrite(path, error != 0 ? error : EIO);
  return ok;
}

bool hasWriteFailure() { return !lastFailure.empty(); }

std::string takeWriteFailure() {
  std::string reason;
  reason.swap(lastFailure);
  return reason;
}

}  // namespace io
