#include "core/File.h"

#include <cstdarg>

namespace io {

const char* File::run_directory = nullptr;

File::File() = default;

File::File(const char* p, FILE_TYPE type) { createFile(p, type); }

// The stream is closed by whoever opened it (readers, writers, log handles);
// a file that is destroyed while still open is closed here so no stream leaks.
File::~File() {
  if (stream != nullptr) std::fclose(stream);
}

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

bool File::openFileInDirectory(const char* mode) {
  std::string full = run_directory != nullptr ? std::string(run_directory) + path : path;
  if (stream != nullptr) {
    std::fclose(stream);
    stream = nullptr;
  }
  stream = std::fopen(full.c_str(), mode);
  if (stream == nullptr) {
    std::fprintf(stderr, "The file %s was not opened\n", full.c_str());
  }
  openState = (mode != nullptr && mode[0] == 'r') ? 1 : 2;
  return stream != nullptr;
}

int File::close() {
  int result = 0;
  if (stream != nullptr && openState != 0) {
    // A write that failed in the stream's buffer shows at the flush or in
    // the error flag: the close reports it.
    const bool failed = std::fflush(stream) != 0 || std::ferror(stream) != 0;
    result = std::fclose(stream);
    if (failed && result == 0) result = EOF;
    stream = nullptr;
    openState = 0;
  }
  return result;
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
  int n = std::vfprintf(stream, format, args);
  va_end(args);
  // Data files are flushed when they close, not per write; the logs flush
  // their own streams after every line.
  return n;
}

}  // namespace io
