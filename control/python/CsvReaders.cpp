#include "control/python/CsvReaders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "control/CsvText.h"
#include "core/io/ReadableFile.h"
#include "core/io/TextLines.h"

namespace py = pybind11;

namespace controller::python_api {

namespace {

// The text names the file; the system's reason comes as its chained cause
// (an OSError with errno, reason and path), so the message stays as it was
// and the reason is never lost.
[[noreturn]] void failedToOpen(const std::string& csvPath, int error) {
  PyErr_SetObject(PyExc_OSError, py::make_tuple(error, std::strerror(error), csvPath).ptr());
  py::raise_from(PyExc_RuntimeError, ("failed to open CSV: " + csvPath).c_str());
  throw py::error_already_set();
}

// The records of the file, each keyed by the header above it. With
// tablesAfterEmptyLines, an empty line ends a table and the next line is the
// header of the next; otherwise empty lines are skipped and the first line
// is the only header.
py::list readCsvRows(const std::string& csvPath, bool tablesAfterEmptyLines) {
  // The read gate every reader of the run passes: a FIFO or a device is
  // refused at once rather than read for ever or waited on.
  io::requireRegularIfPresent(csvPath);
  errno = 0;
  io::TextLines in(csvPath);
  const int openError = errno != 0 ? errno : EIO;
  // A directory opens as a stream on Linux and then reads as empty; it is no
  // report either.
  std::error_code ignored;
  if (std::filesystem::is_directory(csvPath, ignored)) failedToOpen(csvPath, EISDIR);
  if (!in.isOpen()) failedToOpen(csvPath, openError);
  py::list rows;
  std::string line;
  if (!in.next(line)) return rows;
  std::vector<py::str> keys;
  const auto takeHeader = [&keys](const std::string& header) {
    keys.clear();
    for (const std::string& cell : splitCsvLine(header)) keys.emplace_back(cell);
  };
  takeHeader(line);

  bool headerNext = false;
  while (in.next(line)) {
    if (line.empty()) {
      headerNext = tablesAfterEmptyLines;
      continue;
    }
    if (headerNext) {
      takeHeader(line);
      headerNext = false;
      continue;
    }
    const std::vector<std::string> cells = splitCsvLine(line);
    py::dict row;
    // A repeated header name keeps its first position and the last column's value.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      row[keys[i]] = py::str(i < cells.size() ? cells[i] : std::string());
    }
    rows.append(std::move(row));
  }
  // Stopping on a read error would pass a truncated report off as complete.
  if (in.failed()) throw std::runtime_error("failed to read CSV: " + csvPath);
  return rows;
}

}  // namespace

py::list getCsvRows(const std::string& csvPath) { return readCsvRows(csvPath, false); }

py::list getCsvTableRows(const std::string& csvPath) { return readCsvRows(csvPath, true); }

py::object getCsvFirstRow(const std::string& csvPath) {
  py::list rows = getCsvRows(csvPath);
  if (rows.empty()) return py::dict();
  return rows[0];
}

}  // namespace controller::python_api
