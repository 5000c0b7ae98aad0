#pragma once
// Bulk-data lines in fixed-field format for the tokenizer and importer tests.
#include <cstddef>
#include <string>
#include <vector>

namespace bdftest {

// A fixed-field line: the name in columns 1-8, then each field left-aligned
// in `width` columns (8 small, 16 large), then `tail` as it is; no newline.
inline std::string fixedLine(const std::vector<std::string>& fields, std::size_t width,
                             const std::string& tail = "") {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string cell = fields[i];
    cell.resize(i == 0 ? 8 : width, ' ');
    line += cell;
  }
  return line + tail;
}

}  // namespace bdftest
