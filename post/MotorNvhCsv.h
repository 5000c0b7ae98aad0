#pragma once
// Files of the motor vibration chain: reading the CSV lines one link hands to
// the next, and writing a link's report files so that a failed write is
// noticed and an earlier run's file never passes for this run's.
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace motor_nvh {

// Cells of a line cut at every comma, as the chain's writers write them: no
// trimming, no quotes; a trailing comma gives no empty last cell and an empty
// line gives no cell.
std::vector<std::string> splitCsvLine(const std::string& line);

// strtod/strtol on a cell, with the fallback when no number begins it or the
// value lies outside the target type. "nan" and "inf" convert: callers that
// sort or loop on a value check it with std::isfinite.
double toDouble(const std::string& text, double fallback);
int toInt(const std::string& text, int fallback);

// Calls row with the cells of every data line of a chain file: the header
// line, empty lines and lines of fewer than minCells cells are skipped. False
// when the file cannot be opened.
bool readDataLines(const std::string& path, size_t minCells,
                   const std::function<void(const std::vector<std::string>&)>& row);

// Removes the named files of the working directory; a file that is not there
// is no error, and a directory of that name stays.
void removeOutputFiles(std::initializer_list<const char*> names);

// One report file opened with mode "w"; closed on destruction.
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
// <file>" for each failed one and removes them all, so no half-written report
// stays behind. True when every file was written.
bool closeOutputs(const char* tag, std::initializer_list<CsvOutput*> outputs);

}  // namespace motor_nvh
