#pragma once
// Reads a text file as a stream of blank- or comma-separated tokens.
#include "core/io/TextLineReader.h"

namespace io {

class FreeFormattedReader : public TextLineReader {
 public:
  // Opens its own file at the path for reading.
  explicit FreeFormattedReader(const char* path);
  // Opens the caller's file for reading; the caller keeps ownership.
  explicit FreeFormattedReader(File* file);

  // The next token read whole as an integer or a real (Converter::wholeInt,
  // wholeReal), blanks such as a tab or a lone carriage return around it
  // aside; a token of such blanks alone is passed over. False, value
  // untouched, at the end of the file (getToken() is then empty) or when the
  // token is not one number (getToken() holds it as written, getLinesRead()
  // is its line): never its leading part.
  bool readInt(int& value);
  bool readReal(double& value);
  const std::string& getToken() const { return token; }

 private:
  // The next token that is not blanks alone, trimmed; "" at the end of the file.
  const std::string& nextNumberToken();
};

}  // namespace io
