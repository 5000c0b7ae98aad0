#include "post/MotorNvhCsv.h"

#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace motor_nvh {

std::vector<std::string> splitCsvLine(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

double toDouble(const std::string& text, double fallback) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) return fallback;
  return value;
}

int toInt(const std::string& text, int fallback) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return fallback;
  return static_cast<int>(value);
}

bool readDataLines(const std::string& path, size_t minCells,
                   const std::function<void(const std::vector<std::string>&)>& row) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> cells = splitCsvLine(line);
    if (cells.size() >= minCells) row(cells);
  }
  return true;
}

void removeOutputFiles(std::initializer_list<const char*> names) {
  // unlink, not remove: a directory of that name is not ours to delete.
  for (const char* name : names) ::unlink(name);
}

CsvOutput::CsvOutput(const char* name) : path(name), file(std::fopen(name, "w")) {}

CsvOutput::~CsvOutput() { close(); }

bool CsvOutput::close() {
  if (file == nullptr) return false;
  const bool written = std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  return written && closed;
}

bool closeOutputs(const char* tag, std::initializer_list<CsvOutput*> outputs) {
  bool written = true;
  for (CsvOutput* out : outputs) {
    if (out->close()) continue;
    utility::report("%s: failed to write %s\n", tag, out->name());
    written = false;
  }
  if (!written)
    for (CsvOutput* out : outputs) ::unlink(out->name());
  return written;
}

}  // namespace motor_nvh
