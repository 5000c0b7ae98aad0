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

  // Decimal strtol of the next token: 0 without digits, trailing text ignored.
  int readInt();
  double readDouble();
};

}  // namespace io
