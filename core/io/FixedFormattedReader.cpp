/*
 * Cuts fields out of fixed-column lines and converts them to numbers. A field is first clipped to
 * the text and to a length limit, then stripped of blanks, and only then converted as a whole. The
 * conversions are static and keep no state; only dataContinue moves through the file, reading one
 * line per call.
 */
#include "core/io/FixedFormattedReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace io {

namespace {

// Blanks (and a line end) dropped, then the whole field as a real (Converter::wholeReal,
// which reads the exponent written as a bare sign: "1.5-3"); a blank field
// is 0, and one that is no number NaN, never its leading part.
std::string withoutBlanks(const std::string& text) {
  // Blanks inside a field go too, so "1 2" reads as 12.
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\r' && c != '\n') kept.push_back(c);
  return kept;
}

double fixedReal(const std::string& text) {
  const std::string kept = withoutBlanks(text);
  if (kept.empty()) return 0.0;
  double value = 0.0;
  return Converter::wholeReal(kept, value) ? value : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

FixedFormattedReader::FixedFormattedReader(File* file) : TextLineReader(file) {}

std::string FixedFormattedReader::field(const char* text, int start, int count, int limit) {
  if (text == nullptr || start < 0 || count <= 0) return std::string();
  size_t length = std::strlen(text);
  // A start equal to the length passes and gives an empty field; a greater one would make the
  // subtraction below wrap around.
  if (length < static_cast<size_t>(start)) return std::string();
  size_t n = static_cast<size_t>(count < limit ? count : limit);
  return std::string(text + start, std::min(n, length - static_cast<size_t>(start)));
}

bool FixedFormattedReader::readInt(const char* text, int start, int count, int& value) {
  const std::string kept = withoutBlanks(field(text, start, count, MAX_INT_FIELD));
  if (kept.empty()) {
    value = 0;
    return true;
  }
  return wholeInt(kept, value);
}

double FixedFormattedReader::readDouble(const char* text, int start, int count) {
  return fixedReal(field(text, start, count, MAX_REAL_FIELD));
}

double FixedFormattedReader::my_atof(const char* text) {
  return fixedReal(field(text, 0, MAX_INT_FIELD, MAX_INT_FIELD));
}

int FixedFormattedReader::dataContinue(const char* current, int* fieldWidth) {
  // Columns 74 to 80, cut at the newline.
  std::string name;
  // The name is copied before readLine, so the comparison does not depend on current outliving
  // that call. A shorter line leaves the name empty, and then a leading '+' or '*' alone is enough
  // to continue.
  if (current != nullptr && std::strlen(current) >= 74) {
    name.assign(current + 73, std::min<size_t>(7, std::strlen(current + 73)));
    size_t newline = name.find('\n');
    if (newline != std::string::npos) name.resize(newline);
  }
  const char* next = readLine();
  if (next == nullptr) return 1;
  char first = next[0];
  if (first != '+' && first != '*') return 1;
  size_t available = std::strlen(next + 1);
  // Keeps the comparison below inside the line.
  if (available < name.size()) return 1;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(next[1 + i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return 1;
  }
  if (fieldWidth != nullptr) *fieldWidth = (first == '+') ? 8 : 16;
  return 0;
}

}  // namespace io

