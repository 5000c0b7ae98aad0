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

bool isFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The blank-separated tokens of a line without commas, with where each
// begins and ends.
struct Token {
  std::string::size_type begin, end;
};

std::vector<Token> blankTokens(const std::string& text) {
  std::vector<Token> tokens;
  std::string::size_type at = 0;
  while (at < text.size()) {
    while (at < text.size() && isFieldBlank(text[at])) ++at;
    const std::string::size_type begin = at;
    while (at < text.size() && !isFieldBlank(text[at])) ++at;
    if (at > begin) tokens.push_back({begin, at});
  }
  return tokens;
}

// Whether a line without commas is written with blanks between its fields
// rather than in columns: a token ends and the next begins inside one
// column field (the name field, columns 1 to 8, or one of the 8 or 16
// columns after it), which no column layout has. Fields that fill their
// columns and touch the next ("1.2345671.234567") stay in columns.
bool blankSeparated(const std::string& text, const std::vector<Token>& tokens, std::string::size_type width) {
  const auto cell = [width](std::string::size_type column) {
    return column < 8 ? 0 : 1 + (column - 8) / width;
  };
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    if (cell(tokens[k - 1].end - 1) != cell(tokens[k].begin)) continue;
    // The large-field marker may stand apart from the name ("GRID *").
    if (tokens[k].begin < 8 && text[tokens[k].begin] == '*') continue;
    return true;
  }
  return false;
}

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
  const std::string::size_type width = result.large ? 16 : 8;
  const std::vector<Token> tokens = blankTokens(text);
  if (blankSeparated(text, tokens, width)) {
    // Free field with blanks for commas: each token is a field.
    for (const Token& token : tokens) result.fields.push_back(text.substr(token.begin, token.end - token.begin));
    result.free = true;
    result.large = !result.fields.empty() && result.fields.front().find('*') != std::string::npos;
    return result;
  }
  result.fields.push_back(trim(name));
  // No stop at column 72 or 80: text after the last data field is cut into
  // fields like the rest.
  for (std::string::size_type at = 8; at < text.size(); at += width) {
    result.fields.push_back(trim(text.substr(at, width)));
  }
  return result;
}

// A continuation marker: a field beginning with '+' or '*' that is no
// number ("+5" is one).
bool isMarker(const std::string& field) {
  if (field.empty() || (field[0] != '+' && field[0] != '*')) return false;
  double value = 0.0;
  return !Converter::wholeReal(field, value);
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

BdfLineRole bdfLineRole(const std::string& line) { return bdfLineRole(tokenizeBdfLine(line)); }

BdfLineRole bdfLineRole(const std::vector<std::string>& fields) {
  if (fields.empty()) return BdfLineRole::NOTHING;
  const std::string& name = fields[0];
  if (name.empty() || name[0] == '+' || name[0] == '*') return BdfLineRole::CONTINUATION;
  if ((name[0] >= '0' && name[0] <= '9') || name[0] == '-' || name[0] == '.') return BdfLineRole::RUN_ON;
  return BdfLineRole::CARD;
}

namespace {

// The count of a line's fields without the blank ones at its end.
std::size_t filledCount(const std::vector<std::string>& fields) {
  std::size_t count = fields.size();
  while (count > 0 && fields[count - 1].empty()) --count;
  return count;
}

// announcesBdfContinuation of a line as splitLine splits it.
bool announces(const LineFields& split) {
  const std::size_t count = filledCount(split.fields);
  if (count < 2) return false;
  if (split.free) return isMarker(split.fields[count - 1]) && count <= 10;
  const std::size_t at = split.large ? 5 : 9;
  return count > at && !split.fields[at].empty() && (split.fields[at][0] == '+' || split.fields[at][0] == '*');
}

// bdfLineRole of a line as splitLine splits it: blank fields at its end
// leave its first field as it is.
BdfLineRole roleOf(const LineFields& split) {
  return filledCount(split.fields) == 0 ? BdfLineRole::NOTHING : bdfLineRole(split.fields);
}

}  // namespace

bool announcesBdfContinuation(const std::string& line) { return announces(splitLine(line)); }

std::vector<std::string> tokenizeBdfCard(const std::vector<std::string>& lines) {
  bool more = false;
  return tokenizeBdfCard(lines, more);
}

std::vector<std::string> tokenizeBdfCard(const std::vector<std::string>& lines, bool& lastAnnouncesMore) {
  std::vector<std::string> card;
  std::vector<std::string>::size_type given = 0;  // the card's fields up to the last one a line gave
  lastAnnouncesMore = false;
  // Each line is split once: its role and whether it announces a next line
  // come from the same fields.
  for (std::vector<std::string>::size_type n = 0; n < lines.size(); ++n) {
    LineFields line = splitLine(lines[n]);
    if (n + 1 == lines.size()) lastAnnouncesMore = announces(line);
    if (n > 0 && roleOf(line) == BdfLineRole::RUN_ON) {
      // Fields running on from the line before, without a marker: they
      // follow its last field directly.
      dropTrailingBlanks(line.fields);
      card.resize(given);
      card.insert(card.end(), line.fields.begin(), line.fields.end());
      given = card.size();
      continue;
    }
    if (n == 0) card.push_back(line.fields.empty() ? std::string() : line.fields.front());
    // A free-field line may end early with its continuation marker: the
    // data fields it leaves out are blank.
    dropTrailingBlanks(line.fields);
    if (line.free && line.fields.size() >= 2 && line.fields.size() <= 10 && isMarker(line.fields.back()))
      line.fields.back().clear();
    // Fields 1 .. dataCount are data, blank or not; the next one is the
    // continuation field.
    const std::vector<std::string>::size_type dataCount = line.large ? 4 : 8;
    const std::vector<std::string>::size_type start = card.size();
    for (std::vector<std::string>::size_type i = 1; i <= dataCount; ++i) {
      card.push_back(i < line.fields.size() ? line.fields[i] : std::string());
    }
    auto rest = dataCount + 1;
    if (rest < line.fields.size() && isContinuationField(line, rest)) ++rest;
    for (; rest < line.fields.size(); ++rest) card.push_back(line.fields[rest]);
    given = start;
    for (auto k = start; k < card.size(); ++k)
      if (!card[k].empty()) given = k + 1;
  }
  dropTrailingBlanks(card);
  return card;
}

bool parseInt(const std::string& text, int& value) { return Converter::wholeInt(trim(text), value); }

bool parseDouble(const std::string& text, double& value) { return Converter::wholeReal(trim(text), value); }

}  // namespace io
