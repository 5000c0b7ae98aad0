/*
 * Recognises the lines that open a bulk section or end the deck, and gathers the lines of one card
 * from its first line on, letting the role of each later line decide whether it is skipped, taken
 * or ends the card.
 */
#include "formats/BdfCardLines.h"

#include <cctype>

#include "formats/BdfTokenizer.h"

namespace io {

namespace {

// `word` must be in upper case, since only the line's characters are converted.
bool beginsAnyCase(const std::string& line, const char* word) {
  const std::string text = trim(line);
  std::size_t k = 0;
  for (; word[k] != '\0'; ++k)
    if (k >= text.size() || std::toupper(static_cast<unsigned char>(text[k])) != word[k]) return false;
  return true;
}

}  // namespace

bool isBdfBulkBegin(const std::string& line) { return beginsAnyCase(line, "BEGIN BULK"); }

bool isBdfDeckEnd(const std::string& line) { return beginsAnyCase(line, "ENDDATA"); }

std::size_t groupBdfCard(const std::vector<std::string>& lines, std::size_t first,
                         std::vector<std::string>& cardLines) {
  // `first` must be a valid index; it is not checked.
  cardLines.assign(1, lines[first]);
  std::size_t last = first;
  for (std::size_t next = first + 1; next < lines.size(); ++next) {
    const BdfLineRole role = bdfLineRole(lines[next]);
    if (role == BdfLineRole::NOTHING) continue;
    if (role == BdfLineRole::CARD) break;
    cardLines.push_back(lines[next]);
    last = next;
  }
  return last;
}

}  // namespace io
