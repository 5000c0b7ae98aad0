#include "formats/FEMAPReader.h"

#include <cstdio>
#include <cctype>
#include <cstring>

namespace io {

FEMAPReader::FEMAPReader(File* file) : FreeFormattedReader(file) {}

bool FEMAPReader::isDelimiter(const char* line) const {
  return line != nullptr && std::strlen(line) >= 5 && std::strncmp(line, delimiter, 5) == 0;
}

std::vector<std::string> FEMAPReader::recordFields(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    while (at < end && text[at] == ' ') ++at;
    if (at >= end) break;
    const std::size_t start = at;
    while (at < end && text[at] != ' ' && text[at] != ',') ++at;
    std::size_t first = start, last = at;
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    fields.push_back(text.substr(first, last - first));
    while (at < end && text[at] == ' ') ++at;
    if (at < end && text[at] == ',') ++at;
  }
  return fields;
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
    // The version decides every record's layout: it is read from its own
    // field, never from the lines after a blank one.
    const std::vector<std::string> fields = recordFields(getLineText());
    badVersion.clear();
    if (fields.empty() || fields[0].empty())
      badVersion = "the version is blank";
    else if (!wholeReal(fields[0], version))
      badVersion = "the version \"" + fields[0] + "\" " + wholeFault(fields[0], false);
    else if (fields.size() > 1)
      badVersion = "field 2 \"" + fields[1] + "\" follows the version, the only field of its line";
    else if (!(version > 0.0))
      // No layout belongs to it: the records below would be read by the
      // layout of another version and refused for a field they do not hold.
      badVersion = "the version \"" + fields[0] + "\" is not above 0; a FEMAP version is a positive number such as "
                   "4.41 or 8.3";
    if (!badVersion.empty()) {
      version = 0.0;
      badVersionLine = getLineCount();
    }
    std::printf("Version: %.1f\n", version);
    line = readLine();
    if (isDelimiter(line)) return true;
  }
  return false;
}

}  // namespace io
