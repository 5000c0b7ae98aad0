#pragma once
// Text reader of FEMAP neutral files: data blocks opened and closed by a
// "   -1" line, the block id on the line after the opening one.
#include <string>

#include "core/io/FreeFormattedReader.h"

namespace io {

class FEMAPReader : public FreeFormattedReader {
 public:
  explicit FEMAPReader(File* file);

  // Finds the header block 100 and takes the version from it; false at end
  // of file. A version that does not read whole as a number leaves version
  // 0 and its text and line in badVersion and badVersionLine.
  bool readVersion();
  bool isDelimiter(const char* line) const;

  const char* currentLine = nullptr;
  const char* delimiter = "   -1";
  const char* headerBlockId = "   100";
  // Kept as the file states it, so that 4.41 compares equal to 4.41.
  double version = 0.0;
  std::string badVersion;
  int badVersionLine = 0;
};

}  // namespace io
