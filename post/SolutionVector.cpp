#include "post/SolutionVector.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace post {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Whitespace-separated tokens of one line.
std::vector<std::string> tokens(const char* line) {
  std::vector<std::string> out;
  const char* p = line;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    if (*p == '\0') break;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '\v' && *p != '\f') ++p;
    out.emplace_back(start, p);
  }
  return out;
}

// A whole token as an int; "7.5" is not one.
bool toInt(const std::string& token, int& value) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(token.c_str(), &end, 10);
  if (end == token.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool toReal(const std::string& token, double& value) {
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (end == token.c_str() || *end != '\0') return false;
  value = v;
  return true;
}

}  // namespace

bool SolutionVector::read(std::vector<double>& values, std::string* reason) {
  std::string binary;
  std::string text;
  if (readBinary("solution", values, &binary)) return true;
  // A "solution" that is there but not whole says the solve's hand-over is
  // damaged: its twin is not read in its place.
  if (std::FILE* present = std::fopen("solution", "rb")) {
    std::fclose(present);
    if (reason != nullptr) *reason = "solution is refused, and solution.mm is not read in its place: " + binary;
    return false;
  }
  const bool read = readMatrixMarket("solution.mm", values, &text);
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
  FileHandle file(std::fopen(path, "rb"));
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
  FileHandle file(std::fopen(path, "r"));
  if (!file) return refuse(reason, std::strerror(errno));
  const long long size = regularFileSize(file.get());
  if (size < 0) return refuse(reason, "not a regular file");
  char line[1024];
  if (std::fgets(line, sizeof line, file.get()) == nullptr || std::strncmp(line, "%%MatrixMarket", 14) != 0)
    return refuse(reason, "no %%MatrixMarket header");

  // Size line: the first integer of the first non-comment line that starts
  // with one (the row count of "rows cols entries").
  int n = 0;
  bool sized = false;
  while (!sized && std::fgets(line, sizeof line, file.get()) != nullptr) {
    if (line[0] == '%') continue;
    const std::vector<std::string> t = tokens(line);
    if (!t.empty() && toInt(t[0], n)) sized = true;
  }
  if (!sized || n <= 0) return refuse(reason, "no positive size line");
  if (n > size)
    return refuse(reason, "it announces " + std::to_string(n) + " values but its " + std::to_string(size) +
                              " bytes cannot hold them");
  // Entries are read token by token: "i j value" or "i value". They are kept
  // as read, and the vector is sized only once the file has shown a line per
  // value: the writer writes every value, so fewer lines mean a cut file.
  std::vector<std::pair<int, double>> entries;
  while (std::fgets(line, sizeof line, file.get()) != nullptr) {
    if (line[0] == '%') continue;
    const std::vector<std::string> t = tokens(line);
    int index = 0;
    int column = 0;
    double value = 0.0;
    const bool three = t.size() >= 3 && toInt(t[0], index) && toInt(t[1], column) && toReal(t[2], value);
    const bool two = !three && t.size() >= 2 && toInt(t[0], index) && toReal(t[1], value);
    if ((three || two) && index >= 1 && index <= n) entries.emplace_back(index, value);
  }
  if (static_cast<long long>(entries.size()) < n)
    return refuse(reason, "it announces " + std::to_string(n) + " values but holds " +
                              std::to_string(entries.size()) + " entry lines: the file is cut short");
  values.assign(static_cast<std::size_t>(n), 0.0);
  for (const auto& [index, value] : entries) values[static_cast<std::size_t>(index - 1)] = value;
  return true;
}

}  // namespace post
