#include "core/io/File.h"

#include <cerrno>
#include <cstdarg>

#include "core/io/RunFiles.h"
#include "core/io/WrittenFile.h"

namespace io {

const char* File::run_directory = nullptr;

File::File() = default;

File::File(const char* p, FILE_TYPE type) { createFile(p, type); }

// The stream is closed by whoever opened it (readers, writers, log handles);
// a file that is destroyed while still open is closed here so no stream
// leaks. Only an explicit close puts a written file in place: one destroyed
// before it (an exception while it was written) is given up, and the
// earlier file stays as it was.
File::~File() { dropStream(); }

void File::createFile(const char* p, FILE_TYPE type) {
  path = p != nullptr ? p : "";
  fileType = type;
  openState = 0;
}

bool File::readOpen() {
  if (openState != 0) return stream != nullptr;
  return openFileInDirectory("r");
}

bool File::writeOpen() {
  if (openState != 0) return stream != nullptr;
  return openFileInDirectory("w");
}

std::string File::fullPath() const { return run_directory != nullptr ? std::string(run_directory) + path : path; }

void File::abandon() {
  dropStream();
  openState = 0;
}

void File::dropStream() {
  if (stream == nullptr) return;
  if (gated)
    abandonWritten(stream);
  else
    std::fclose(stream);
  stream = nullptr;
  gated = false;
}

bool File::openFileInDirectory(const char* mode) {
  const std::string full = fullPath();
  writeFailed = false;
  writeError = 0;
  dropStream();
  gated = mode != nullptr && mode[0] != 'r';
  stream = gated ? openWritten(full.c_str(), mode) : std::fopen(full.c_str(), mode);
  if (stream == nullptr) {
    gated = false;
    std::fprintf(stderr, "The file %s was not opened\n", full.c_str());
  } else {
    if (!buffer) buffer.reset(new char[kBufferSize]);
    std::setvbuf(stream, buffer.get(), _IOFBF, kBufferSize);
  }
  openState = (mode != nullptr && mode[0] == 'r') ? 1 : 2;
  return stream != nullptr;
}

bool File::createAnew() {
  const std::string full = fullPath();
  writeFailed = false;
  writeError = 0;
  dropStream();
  openState = 2;
  int error = 0;
  stream = RunFiles::createLog(full, error);
  if (stream == nullptr) {
    noteWriteFailure(error);
    std::fprintf(stderr, "The file %s was not opened\n", full.c_str());
  }
  return stream != nullptr;
}

int File::close() {
  int result = 0;
  if (stream != nullptr && gated) return closeWritten() ? 0 : -1;
  if (stream != nullptr && openState != 0) {
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    result = std::fclose(stream);
    if (!flushed || writeFailed) result = -1;
    stream = nullptr;
    openState = 0;
  }
  return result;
}

bool File::closeWritten() {
  if (stream == nullptr) {
    openState = 0;
    return false;
  }
  const bool ok = io::closeWritten(stream, fullPath().c_str(), writeFailed ? writeError : 0);
  stream = nullptr;
  gated = false;
  openState = 0;
  return ok;
}

void File::markWriteFailed(int error) {
  if (!writeFailed) writeError = error != 0 ? error : EIO;
  writeFailed = true;
}

int File::readFile(const char* format, ...) {
  if (stream == nullptr) return EOF;
  va_list args;
  va_start(args, format);
  int n = std::vfscanf(stream, format, args);
  va_end(args);
  return n;
}

int File::writeFile(const char* format, ...) {
  if (stream == nullptr) return 0;
  va_list args;
  va_start(args, format);
  errno = 0;
  int n = std::vfprintf(stream, format, args);
  va_end(args);
  // Data files are flushed when they close, not per write (the logs flush
  // their own streams after every line); a write that fails in the buffer
  // shows in the stream's error state, which the close checks.
  if (n < 0) markWriteFailed(errno);
  return n;
}

}  // namespace io
