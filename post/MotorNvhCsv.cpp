#include "post/MotorNvhCsv.h"

#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunFileRemoval.h"
#include "core/io/RunRefusal.h"
#include "core/io/TextLines.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"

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

CsvRow::CsvRow(const char* tag, const std::string& path, int line, const std::vector<std::string>& header,
               std::vector<std::string> cells)
    : tag(tag), path(path), line(line), header(header), cells(std::move(cells)) {}

double CsvRow::real(std::size_t column) const {
  double value = 0.0;
  if (!io::Converter::wholeReal(cells[column], value)) refuse(column, false);
  return value;
}

int CsvRow::integer(std::size_t column) const {
  int value = 0;
  if (!io::Converter::wholeInt(cells[column], value)) refuse(column, true);
  return value;
}

void CsvRow::refuse(std::size_t column, bool integer) const {
  const std::string name = column < header.size() ? header[column] : std::to_string(column + 1);
  utility::refuse(utility::Error::MATRIX_ERROR,
                  std::string(tag) + ": " + path + ", line " + std::to_string(line) + ": " +
                      io::Converter::fieldFault("column " + name, cells[column], integer));
}

bool readDataLines(const char* tag, const std::string& path, size_t minCells,
                   const std::function<void(const CsvRow&)>& row) {
  io::requireRegularIfPresent(path);
  io::TextLines in(path);
  if (!in.isOpen()) return false;
  std::string line;
  std::vector<std::string> header;
  const auto refuseLine = [&](int number, const std::string& reason) {
    utility::refuse(utility::Error::MATRIX_ERROR,
                    std::string(tag) + ": " + path + ", line " + std::to_string(number) + ": " + reason);
  };
  for (int number = 1; in.next(line); ++number) {
    const std::size_t control = io::firstControlCharacter(line);
    if (control != std::string::npos)
      refuseLine(number, io::controlCharacterReason(line, control, "a table of the vibration chain"));
    if (number == 1) {
      header = splitCsvLine(line);
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> cells = splitCsvLine(line);
    if (cells.size() < minCells)
      refuseLine(number, "it holds " + std::to_string(cells.size()) + " cells; the link reads the first " +
                             std::to_string(minCells) + ": the row is cut short");
    row(CsvRow(tag, path, number, header, std::move(cells)));
  }
  return true;
}

void removeOutputFiles(std::initializer_list<const char*> names) {
  for (const char* name : names) io::removeRunFile(name);
}

CsvOutput::CsvOutput(const char* name) : path(name), file(io::openWritten(name)) {}

// Only close() keeps a report: a link that stopped before it (an exception
// while it wrote) gives the file up, and an earlier one stays as it was.
CsvOutput::~CsvOutput() {
  if (file != nullptr) io::abandonWritten(file);
}

bool CsvOutput::close() {
  if (file == nullptr) return false;
  const bool written = io::closeWritten(file, path);
  file = nullptr;
  return written;
}

bool closeOutputs(const char* tag, std::initializer_list<CsvOutput*> outputs) {
  bool written = true;
  for (CsvOutput* out : outputs) {
    if (out->close()) continue;
    const std::string reason = io::takeWriteFailure();
    utility::report("%s: failed to write %s%s\n", tag, out->name(), reason.empty() ? "" : (": " + reason).c_str());
    written = false;
  }
  if (!written)
    for (CsvOutput* out : outputs) io::removeRunFile(out->name());
  return written;
}

}  // namespace motor_nvh
