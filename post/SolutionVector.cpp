#include "post/SolutionVector.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/io/ReadableFile.h"
#include "core/io/StepFileTable.h"
#include "linalg/MatrixFiles.h"

namespace post {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool SolutionVector::read(std::vector<double>& values, std::string* reason) {
  std::string binary;
  std::string text;
  if (readBinary(io::kSolutionFile, values, &binary)) return true;
  // A "solution" that is there but not whole says the solve's hand-over is
  // damaged: its twin is not read in its place.
  if (std::FILE* present = io::openRead(io::kSolutionFile)) {
    std::fclose(present);
    if (reason != nullptr) *reason = "solution is refused, and solution.mm is not read in its place: " + binary;
    return false;
  }
  const bool read = readMatrixMarket(io::kSolutionMatrixMarketFile, values, &text);
  if (!read && reason != nullptr) *reason = "solution: " + binary + "; solution.mm: " + text;
  return read;
}

namespace {

bool refuse(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
  return false;
}

// The byte count of an open regular file; -1 for anything else (a device
// may deliver bytes without end).
long long regularFileSize(FILE* file) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<long long>(status.st_size);
}

}  // namespace

bool SolutionVector::readBinary(const char* path, std::vector<double>& values, std::string* reason) {
  values.clear();
  if (path == nullptr) return false;
  FileHandle file(io::openRead(path));
  if (!file) return refuse(reason, std::strerror(errno));
  if (regularFileSize(file.get()) < 0) return refuse(reason, "not a regular file");
  std::int32_t n = 0;
  if (std::fread(&n, sizeof n, 1, file.get()) != 1) return refuse(reason, "no count");
  if (n <= 0) return refuse(reason, "count " + std::to_string(n) + " is not positive");
  // A corrupt count must not allocate more than the file can hold: such a
  // file counts as unreadable, and the MatrixMarket twin is tried.
  const long start = std::ftell(file.get());
  if (start < 0 || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file.get());
  if (end < start || std::fseek(file.get(), start, SEEK_SET) != 0) return false;
  const unsigned long available = static_cast<unsigned long>(end - start) / sizeof(double);
  if (static_cast<unsigned long>(n) > available)
    return refuse(reason, "it announces " + std::to_string(n) + " values but holds " + std::to_string(available) +
                              ": the file is cut short");
  values.assign(static_cast<std::size_t>(n), 0.0);
  if (std::fread(values.data(), sizeof(double), values.size(), file.get()) != values.size()) {
    values.clear();
    return refuse(reason, "short read");
  }
  return true;
}

bool SolutionVector::readMatrixMarket(const char* path, std::vector<double>& values, std::string* reason) {
  values.clear();
  if (path == nullptr) return false;
  std::string why;
  switch (matrixfiles::readVectorMatrixMarket(path, values, &why)) {
    case matrixfiles::ReadResult::OK:
      return true;
    case matrixfiles::ReadResult::CANNOT_OPEN:
      return refuse(reason, std::strerror(errno));
    default:
      values.clear();
      return refuse(reason, why);
  }
}

}  // namespace post
