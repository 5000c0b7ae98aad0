#pragma once
// The lines of a MatrixMarket file as the matrix and vector readers take
// them: a "%%MatrixMarket" header line, then lines of blank-separated fields,
// comment lines ("%") and blank lines carrying nothing. Every field is read
// whole (io::Converter) or refused naming its line; a line is all its bytes
// up to its line end (io::TextLines), and one holding a control character is
// refused.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/TextLines.h"

namespace matrixfiles {

class MatrixMarketLines {
 public:
  // Opens the file; isOpen() tells whether it could be.
  explicit MatrixMarketLines(const char* path);
  ~MatrixMarketLines();
  MatrixMarketLines(const MatrixMarketLines&) = delete;
  MatrixMarketLines& operator=(const MatrixMarketLines&) = delete;

  bool isOpen() const { return file != nullptr; }
  // False with the reason when the file is no regular file (a device would
  // deliver bytes without end) or its first line is no "%%MatrixMarket"
  // header of the kind the reader takes: "%%MatrixMarket matrix coordinate
  // real general", "integer" for "real" and, for a matrix, "symmetric" for
  // "general" allowed (letters in any case; a vector may say "vector" for
  // "matrix"), or the banner alone, read as that. Any other word ("array",
  // "complex", "pattern", "skew-symmetric", "hermitian") is refused by name.
  bool readHeader(std::string& why, bool vector = false);
  // The next line that carries fields; false at the end of the file, or
  // with `why` set when the line holds a control character.
  bool next(std::string& why);
  // The file's size in bytes, known once the header is read.
  long long bytes() const { return size; }
  // The current line's number (from 1) and fields.
  int lineNumber() const { return number; }
  std::size_t fieldCount() const { return fields.size(); }
  // Field k (from 0) of the current line read whole as the named field:
  // false with "line 5: the row "1.5" is not an integer" in `why`.
  bool integer(std::size_t k, const char* field, long long& value, std::string& why) const;
  // A value under an "integer" header is refused unless written as one.
  bool real(std::size_t k, const char* field, double& value, std::string& why) const;
  // "line 5: " for a reason about the current line.
  std::string place() const;

 private:
  FILE* file = nullptr;
  io::TextLines lines;
  std::string line;
  std::vector<std::string_view> fields;
  int number = 0;
  long long size = 0;
  bool integerValues = false;  // the header's field is "integer"
};

}  // namespace matrixfiles
