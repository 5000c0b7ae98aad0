#include "formats/BdfTokenizer.h"

#include <cctype>

#include "core/io/Converter.h"

namespace io {

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The trimmed fields of one line, blank trailing fields included, and
// whether the line is in the large-field format.
struct LineFields {
  std::vector<std::string> fields;
  bool large = false;
  bool free = false;
};

LineFields splitLine(const std::string& line) {
  LineFields result;
  const std::string text = line.substr(0, line.find('$'));

  if (text.find(',') != std::string::npos) {
    // Pieces as a line reader gives them up to each comma: a final comma
    // adds no empty field after it.
    std::string::size_type start = 0;
    while (start < text.size()) {
      std::string::size_type comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      result.fields.push_back(trim(text.substr(start, comma - start)));
      start = comma + 1;
    }
    result.free = true;
    result.large = !result.fields.empty() && result.fields.front().find('*') != std::string::npos;
    return result;
  }

  if (text.empty()) return result;
  const std::string name = text.substr(0, 8);
  result.large = name.find('*') != std::string::npos;
  result.fields.push_back(trim(name));
  // No stop at column 72 or 80: text after the last data field is cut into
  // fields like the rest.
  const std::string::size_type width = result.large ? 16 : 8;
  for (std::string::size_type at = 8; at < text.size(); at += width) {
    result.fields.push_back(trim(text.substr(at, width)));
  }
  return result;
}

// In the fixed formats the columns after the data fields are the
// continuation field, whatever they hold. A free-field line may instead run
// on past its tenth field with data, so there only a blank or a marker
// (beginning with '+' or '*') counts as the continuation field.
bool isContinuationField(const LineFields& line, std::vector<std::string>::size_type at) {
  if (!line.free) return true;
  const std::string& field = line.fields[at];
  return field.empty() || field[0] == '+' || field[0] == '*';
}

void dropTrailingBlanks(std::vector<std::string>& fields) {
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
}

}  // namespace

std::string trim(const std::string& text) {
  std::string::size_type first = 0;
  std::string::size_type last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::vector<std::string> tokenizeBdfLine(const std::string& line) {
  std::vector<std::string> fields = splitLine(line).fields;
  dropTrailingBlanks(fields);
  return fields;
}

std::vector<std::string> tokenizeBdfCard(const std::vector<std::string>& lines) {
  std::vector<std::string> card;
  for (std::vector<std::string>::size_type n = 0; n < lines.size(); ++n) {
    const LineFields line = splitLine(lines[n]);
    if (n == 0) card.push_back(line.fields.empty() ? std::string() : line.fields.front());
    // Fields 1 .. dataCount are data, blank or not; the next one is the
    // continuation field.
    const std::vector<std::string>::size_type dataCount = line.large ? 4 : 8;
    for (std::vector<std::string>::size_type i = 1; i <= dataCount; ++i) {
      card.push_back(i < line.fields.size() ? line.fields[i] : std::string());
    }
    auto rest = dataCount + 1;
    if (rest < line.fields.size() && isContinuationField(line, rest)) ++rest;
    for (; rest < line.fields.size(); ++rest) card.push_back(line.fields[rest]);
  }
  dropTrailingBlanks(card);
  return card;
}

bool parseInt(const std::string& text, int& value) { return Converter::wholeInt(trim(text), value); }

bool parseDouble(const std::string& text, double& value) { return Converter::wholeReal(trim(text), value); }

}  // namespace io
