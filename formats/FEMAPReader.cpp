#include "formats/FEMAPReader.h"

#include <cstdio>
#include <cstring>

namespace io {

FEMAPReader::FEMAPReader(File* file) : FreeFormattedReader(file) {}

bool FEMAPReader::isDelimiter(const char* line) const {
  return line != nullptr && std::strlen(line) >= 5 && std::strncmp(line, delimiter, 5) == 0;
}

bool FEMAPReader::readVersion() {
  const char* line = readLine();
  while (line != nullptr) {
    if (!isDelimiter(line)) {
      line = readLine();
      continue;
    }
    line = readLine();
    if (line == nullptr) return false;
    if (std::strncmp(line, headerBlockId, 6) != 0) continue;
    if (readLine() == nullptr) return false;  // the title
    if (readLine() == nullptr) return false;
    reset();
    const std::string text = readString();
    if (!wholeReal(text, version)) {
      version = 0.0;
      badVersion = text;
      badVersionLine = getLineCount();
    }
    std::printf("Version: %.1f\n", version);
    line = readLine();
    if (isDelimiter(line)) return true;
  }
  return false;
}

}  // namespace io
