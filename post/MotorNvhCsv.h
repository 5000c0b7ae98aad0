#pragma once
// Files of the motor vibration chain: reading the CSV lines one link hands to
// the next, and writing a link's report files so that a failed write is
// noticed and an earlier run's file never passes for this run's.
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace io {
struct TableKey;
}  // namespace io

namespace motor_nvh {

using io::TableKey;

// Cells of a line cut at every comma, as the chain's writers write them: no
// trimming, no quotes; a trailing comma gives no empty last cell and an empty
// line gives no cell.
std::vector<std::string> splitCsvLine(const std::string& line);

// One data line of a chain file. Each cell asked for is read whole
// (io::Converter): a cell that is not one finite number ends the run
// (utility::refuse) naming the link, the file, the line and the column by
// its header name: "MOTOR_NVH_OUTER_VELOCITY: resp.csv, line 4: column
// u_real "1.0x" is not a number".
class CsvRow {
 public:
  CsvRow(const char* tag, const std::string& path, int line, const std::vector<std::string>& header,
         std::vector<std::string> cells, const std::vector<std::size_t>* columns = nullptr);
  std::size_t size() const { return cells.size(); }
  bool empty(std::size_t column) const { return cells[at(column)].empty(); }
  double real(std::size_t column) const;
  int integer(std::size_t column) const;
  const std::string& text(std::size_t column) const { return cells[at(column)]; }
  // Ends the run naming the link, the file, the line, the column and its
  // cell, followed by `reason`: what is wrong with the cell.
  [[noreturn]] void refuseCell(std::size_t column, const std::string& reason) const;

 private:
  [[noreturn]] void refuse(std::size_t column, bool integer) const;
  // The cell of a column asked for: by position, or through the columns a
  // table was read by.
  std::size_t at(std::size_t column) const { return columns != nullptr ? (*columns)[column] : column; }
  const char* tag;
  const std::string& path;
  int line;
  const std::vector<std::string>& header;
  std::vector<std::string> cells;
  const std::vector<std::size_t>* columns;
};

// Calls row with every data line of a chain file: the header line and empty
// lines are skipped, CR LF reads as LF. A line of fewer than minCells cells
// and a line with a control character end the run (utility::refuse) naming the link by its tag, the file and
// the line: a file cut short or torn is never read in part. False when the
// file cannot be opened.
bool readDataLines(const char* tag, const std::string& path, size_t minCells,
                   const std::function<void(const CsvRow&)>& row);

// Calls row with every data line of the table `path` named under `key`, as
// readDataLines does, once its header line is the header of a table of a
// kind the key reads (otherwise the run ends naming the key, the file and
// the table it is, or that it is no table of the run). The row's column i
// is the cell of the column named columns[i]; a line of fewer cells than
// the last of them needs ends the run. False when the file cannot be
// opened.
bool readTable(const TableKey& key, const std::string& path, const std::vector<std::string>& columns,
               const std::function<void(const CsvRow&)>& row);

// True when the header line of the file at path names every one of
// `columns` (comma-separated), wherever they stand.
bool headerNames(const std::string& path, const char* columns);

// Calls row with every data line of the table `path` as readTable does,
// with its columns taken by name from its header line: for a table the
// chain reads under no key of its own. A column the header lacks ends the
// run naming the link by its tag, the file and the column.
bool readColumns(const char* tag, const std::string& path, const std::vector<std::string>& columns,
                 const std::function<void(const CsvRow&)>& row);

// One report file, put in place by close() only: destroyed before it, the
// file is given up and an earlier one stays as it was.
class CsvOutput {
 public:
  explicit CsvOutput(const char* name);
  ~CsvOutput();
  CsvOutput(const CsvOutput&) = delete;
  CsvOutput& operator=(const CsvOutput&) = delete;

  bool isOpen() const { return file != nullptr; }
  FILE* get() const { return file; }
  const char* name() const { return path; }
  // Flushes and closes; false when any write or the close failed.
  bool close();

 private:
  const char* path;
  FILE* file;
};

// Closes the outputs; when any write failed, logs "<tag>: failed to write
// <file>: <reason>" for each failed one and removes them all, so no half-written report
// stays behind. True when every file was written.
bool closeOutputs(const char* tag, std::initializer_list<CsvOutput*> outputs);

}  // namespace motor_nvh
