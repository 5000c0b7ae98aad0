/*
 * Trims each token of the inherited line reader and converts it only when the whole of it is a
 * number.
 */
#include "core/io/FreeFormattedReader.h"

#include <cctype>

namespace io {

namespace {

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

FreeFormattedReader::FreeFormattedReader(const char* path) : TextLineReader(path) {}

FreeFormattedReader::FreeFormattedReader(File* file) : TextLineReader(file) {}

const std::string& FreeFormattedReader::nextNumberToken() {
  for (;;) {
    readString();
    std::size_t first = 0;
    while (first < token.size() && isBlank(token[first])) ++first;
    std::size_t last = token.size();
    while (last > first && isBlank(token[last - 1])) --last;
    // An empty token marks the end of the file and must end the loop too; only a token of blanks
    // alone goes round again.
    if (last > first || token.empty()) {
      // Trimmed in place: a number of a long file costs no copy.
      token.erase(last);
      // The tail is cut first because last counts from the untrimmed start: "\t12\r" has first 1
      // and last 3.
      token.erase(0, first);
      return token;
    }
  }
}

bool FreeFormattedReader::readInt(int& value) {
  const std::string& text = nextNumberToken();
  return !text.empty() && wholeInt(text, value);
}

bool FreeFormattedReader::readReal(double& value) {
  const std::string& text = nextNumberToken();
  return !text.empty() && wholeReal(text, value);
}

}  // namespace io
