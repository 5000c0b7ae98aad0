/*
 * Splits a line at blanks in one pass without copying text, so the fields hold only while the
 * line's storage stays unchanged.
 */
#include "core/io/BlankFields.h"

namespace io {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void blankFields(const std::string& line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    // Trailing blanks leave at == start, so "a b " gives two fields, not three.
    if (at > start) fields.emplace_back(line.data() + start, at - start);
  }
}

std::vector<std::string_view> blankFields(const std::string& line) {
  std::vector<std::string_view> fields;
  blankFields(line, fields);
  return fields;
}

}  // namespace io
