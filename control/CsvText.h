#pragma once
// Splitting of the CSV lines our reports are written in, and the path of a
// report inside a run directory.
#include <string>
#include <vector>

namespace controller {

// Cells of one line: commas outside double quotes separate cells; a double
// quote switches quoting and is dropped, except that two in a row inside
// quotes stand for one. Quoting may begin anywhere in a cell and an
// unterminated quote runs to the end of the line. Nothing is trimmed; every
// line, even an empty one, yields at least one cell.
std::vector<std::string> splitCsvLine(const std::string& line);

// directory + '/' + fileName, without doubling a trailing '/' or '\', and the
// file name alone for an empty directory.
std::string joinPath(const std::string& directory, const std::string& fileName);

}  // namespace controller
