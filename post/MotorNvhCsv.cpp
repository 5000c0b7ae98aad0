/*
 * Reads the chain's comma-separated tables line by line and writes its result tables. The public
 * readers share one loop, which passes the header line to a reader-specific check and then hands
 * each data row to the caller's callback; the readers differ in how strictly they judge the header
 * and whether cells are found by name or by position. A row carries its path, line number and
 * header so that a bad cell can be reported where it stands. On the output side a file is kept
 * only through an explicit close, and a group of files is kept or removed together.
 */
#include "post/MotorNvhCsv.h"

#include <algorithm>

#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/ReadableFile.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"
#include "core/io/TextLines.h"
#include "core/io/Logs.h"
#include "core/io/Warning.h"
#include "core/io/WrittenFile.h"
#include "post/ChainTables.h"

#include <sstream>

#include <unistd.h>

namespace motor_nvh {

// Splits at each comma, with no handling of quotes. An inner empty cell is kept but an empty one
// after the last comma is not: "a,,b" gives three cells, "a,b," gives two, and an empty line gives
// none. The cell count checked in readLines follows this.
std::vector<std::string> splitCsvLine(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

CsvRow::CsvRow(const char* tag, const std::string& path, int line, const std::vector<std::string>& header,
               std::vector<std::string> cells, const std::vector<std::size_t>* columns)
    : tag(tag), path(path), line(line), header(header), cells(std::move(cells)), columns(columns) {}

double CsvRow::real(std::size_t column) const {
  double value = 0.0;
  if (!io::Converter::wholeReal(cells[at(column)], value)) refuse(column, false);
  return value;
}

int CsvRow::integer(std::size_t column) const {
  int value = 0;
  if (!io::Converter::wholeInt(cells[at(column)], value)) refuse(column, true);
  return value;
}

// The integer flag must match the conversion that failed, since the reason is worded for that kind
// of number.
void CsvRow::refuse(std::size_t column, bool integer) const {
  refuseCell(column, io::Converter::wholeFault(cells[at(column)], integer));
}

void CsvRow::refuseCell(std::size_t column, const std::string& reason) const {
  const std::size_t cell = at(column);
  // A row may be longer than its header; such a cell is named by its position counted from 1, so
  // index 4 without a heading is reported as column 5.
  const std::string name = cell < header.size() ? header[cell] : std::to_string(cell + 1);
  utility::refuse(utility::Error::MATRIX_ERROR, std::string(tag) + ": " + path + ", line " + std::to_string(line) +
                                                    ": column " + name + " \"" + cells[cell] + "\" " + reason);
}

namespace {

// The data lines of a chain file after its header line, which `onHeader`
// sees first and answers with the cells a line needs; the columns a row is
// read by, or null for cells by position.
bool readLines(const char* tag, const std::string& path,
               const std::function<size_t(const std::string&, const std::vector<std::string>&)>& onHeader,
               const std::vector<std::size_t>* columns, const std::function<void(const CsvRow&)>& row) {
  io::requireRegularIfPresent(path);
  io::TextLines in(path);
  if (!in.isOpen()) return false;
  std::string line;
  std::vector<std::string> header;
  // Stays 0 until the header has been judged; onHeader sets it before the first data row is
  // measured.
  size_t minCells = 0;
  const auto refuseLine = [&](int number, const std::string& reason) {
    utility::refuse(utility::Error::MATRIX_ERROR,
                    std::string(tag) + ": " + path + ", line " + std::to_string(number) + ": " + reason);
  };
  bool headerSeen = false;
  for (int number = 1; in.next(line); ++number) {
    // Runs before the header is split, so the header line is held to the same check as the data
    // lines.
    const std::size_t control = io::firstControlCharacter(line);
    if (control != std::string::npos)
      refuseLine(number, io::controlCharacterReason(line, control, "a table of the vibration chain"));
    if (number == 1) {
      header = splitCsvLine(line);
      minCells = onHeader(line, header);
      headerSeen = true;
      continue;
    }
    // Blank lines are passed over but still counted, so reported line numbers match the file.
    if (line.empty()) continue;
    std::vector<std::string> cells = splitCsvLine(line);
    if (cells.size() < minCells)
      refuseLine(number, "it holds " + std::to_string(cells.size()) + " cells; the link reads the first " +
                             std::to_string(minCells) + ": the row is cut short");
    row(CsvRow(tag, path, number, header, std::move(cells), columns));
  }
  // An empty file has no header: it is no table of any kind.
  if (!headerSeen) onHeader("", {});
  return true;
}

}  // namespace

// The header's text is not checked and cells are taken by position. An empty file therefore reads
// as true with no rows.
bool readDataLines(const char* tag, const std::string& path, size_t minCells,
                   const std::function<void(const CsvRow&)>& row) {
  return readLines(
      tag, path, [minCells](const std::string&, const std::vector<std::string>&) { return minCells; }, nullptr, row);
}

namespace {

// The position of each of `columns` in `header`, and the cells a line needs
// for the last of them; a column the header lacks is refused as `missing`
// says.
size_t columnsOf(const std::vector<std::string>& header, const std::vector<std::string>& columns,
                 std::vector<std::size_t>& at, const std::function<void(const std::string&)>& missing) {
  // Grows to the highest position used plus one, whatever order the names are asked in. With
  // header "a,b,c,d" and columns d then b, the positions are 3 and 1 and a line needs 4 cells.
  size_t cells = 0;
  for (const std::string& name : columns) {
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) missing(name);
    // Relies on missing() not returning: for an absent name this would store header.size(), a
    // position past the last heading.
    at.push_back(static_cast<std::size_t>(found - header.begin()));
    cells = std::max(cells, at.back() + 1);
  }
  return cells;
}

}  // namespace

// A query that refuses no header: false covers a file without a first line as well as one lacking
// a wanted name. Order and extra columns do not matter.
bool headerNames(const std::string& path, const char* columns) {
  io::requireRegularIfPresent(path);
  io::TextLines in(path);
  std::string header;
  if (!in.next(header)) return false;
  const std::vector<std::string> cells = splitCsvLine(header);
  for (const std::string& wanted : splitCsvLine(columns))
    if (std::find(cells.begin(), cells.end(), wanted) == cells.end()) return false;
  return true;
}

bool readColumns(const char* tag, const std::string& path, const std::vector<std::string>& columns,
                 const std::function<void(const CsvRow&)>& row) {
  // Filled by onHeader while readLines runs; the rows are given its address, so it has to outlive
  // the whole read.
  std::vector<std::size_t> at;
  const auto onHeader = [&](const std::string& line, const std::vector<std::string>& header) {
    return columnsOf(header, columns, at, [&](const std::string& name) {
      utility::refuse(utility::Error::INPUT_ERROR,
                      std::string(tag) + ": " + path + " has no column " + name + " (its header is \"" + line + "\")");
    });
  };
  return readLines(tag, path, onHeader, &at, row);
}

bool readTable(const TableKey& key, const std::string& path, const std::vector<std::string>& columns,
               const std::function<void(const CsvRow&)>& row) {
  std::vector<std::size_t> at;
  const auto onHeader = [&](const std::string& line, const std::vector<std::string>& header) {
    // The whole header line is matched against the accepted kinds before any column is looked up,
    // so a table of another kind is refused as such and not for a missing column.
    bool known = false;
    for (const ChainTable* table : key.reads) known = known || isHeaderOf(*table, line);
    if (!known)
      utility::refuse(utility::Error::INPUT_ERROR,
                      wrongTableReason(key, path, chainTableOfHeader(line, path), line));
    // Every column a link asks for is in the header of each kind it reads.
    return columnsOf(header, columns, at, [&](const std::string& name) {
      utility::refuse(utility::Error::INPUT_ERROR,
                      std::string(key.step) + ": " + key.key + " \"" + path + "\" has no column " + name);
    });
  };
  return readLines(key.step, path, onHeader, &at, row);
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
  // Cleared whether or not the write succeeded, so the destructor does not give up a file already
  // closed; a second close returns false.
  file = nullptr;
  return written;
}

bool closeOutputs(const char* tag, std::initializer_list<CsvOutput*> outputs) {
  bool written = true;
  // The loop goes on after a failure so that every output is closed and each failing one is
  // reported with its own reason.
  for (CsvOutput* out : outputs) {
    if (out->close()) continue;
    const std::string reason = io::takeWriteFailure();
    utility::report("%s: failed to write %s%s\n", tag, out->name(), reason.empty() ? "" : (": " + reason).c_str());
    written = false;
  }
  // Removal waits until all are closed, because a file closed successfully before the failing one
  // must go too: no partial set of results is left.
  if (!written)
    for (CsvOutput* out : outputs) utility::removeEarlierFile(out->name());
  return written;
}

}  // namespace motor_nvh
