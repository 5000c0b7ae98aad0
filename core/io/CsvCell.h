#pragma once
// A text cell of a CSV report: as it stands, unless it holds a comma,
// a double quote or a line break, which would split or end its record; then
// it is quoted with inner quotes doubled, as the CSV readers expect.
#include <string>

namespace io {

inline std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace io
