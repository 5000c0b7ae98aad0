#pragma once
// The blank-separated fields of a line of a text file: blanks, tabs, CRs and
// line feeds separate them, and every other byte (a NUL included) belongs to
// a field, so a field is what the line shows and nothing of it is skipped.
#include <string>
#include <string_view>
#include <vector>

namespace io {

// The fields of `line` in `fields` (cleared first), each a view into `line`;
// a reader going through many lines keeps one vector for them all.
void blankFields(const std::string& line, std::vector<std::string_view>& fields);
std::vector<std::string_view> blankFields(const std::string& line);

// The views would outlive a temporary line.
void blankFields(std::string&& line, std::vector<std::string_view>& fields) = delete;
std::vector<std::string_view> blankFields(std::string&& line) = delete;

}  // namespace io
