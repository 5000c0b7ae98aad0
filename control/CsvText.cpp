/*
 * Scans a CSV line once with one quoting flag as its state, and joins a directory to a file name.
 */
#include "control/CsvText.h"

namespace controller {

std::vector<std::string> splitCsvLine(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ',' && !inQuotes) {
      cells.push_back(cell);
      cell.clear();
    } else if (c == '"') {
      // Skips the pair's second quote: "a""b" gives a"b.
      if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else {
      cell += c;
    }
  }
  // No comma closes the last cell: "a," gives "a" and an empty cell.
  cells.push_back(cell);
  return cells;
}

std::string joinPath(const std::string& directory, const std::string& fileName) {
  if (directory.empty()) return fileName;
  const char last = directory.back();
  if (last == '/' || last == '\\') return directory + fileName;
  return directory + '/' + fileName;
}

}  // namespace controller
