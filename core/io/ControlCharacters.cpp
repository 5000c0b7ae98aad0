#include "core/io/ControlCharacters.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace io {

std::size_t firstControlCharacter(std::string_view line) {
  std::size_t length = line.size();
  if (length > 0 && line[length - 1] == '\n') --length;
  // Every line of a mesh passes here: eight bytes at a time, a word without
  // a byte below blank (a tab or CR is one too) or DEL is passed over; the
  // test may flag a clean word, never miss one, and a flagged word is looked
  // at byte by byte.
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  std::size_t from = 0;
  for (; from + 8 <= length; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + from, 8);
    const std::uint64_t below = (word - ones * 0x20) & ~word & highs;
    const std::uint64_t del = word ^ (ones * 0x7f);
    if ((below | ((del - ones) & ~del & highs)) != 0) break;
  }
  for (std::size_t at = from; at < length; ++at) {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) return at;
  }
  return std::string_view::npos;
}

namespace {

// A line of UTF-16 text read as bytes: its byte-order mark, or a zero byte
// beside every other character (ASCII text in UTF-16 has one each).
bool looksLikeUtf16(std::string_view line) {
  if (line.size() >= 2 && ((line[0] == '\xFF' && line[1] == '\xFE') || (line[0] == '\xFE' && line[1] == '\xFF')))
    return true;
  std::size_t zeros = 0;
  for (char c : line) zeros += c == '\0';
  return line.size() >= 4 && zeros * 3 >= line.size();
}

}  // namespace

std::string controlCharacterReason(std::string_view line, std::size_t at, const char* kind) {
  if (at < line.size() && line[at] == '\0' && looksLikeUtf16(line))
    return std::string("it holds zero bytes between its characters (the first at column ") +
           std::to_string(at + 1) + "), as UTF-16 text does; " + kind +
           " is read as UTF-8 text: save it as UTF-8";
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", at < line.size() ? static_cast<unsigned char>(line[at]) : 0u);
  return std::string("it holds the control character ") + code + " at column " + std::to_string(at + 1) + "; " +
         kind + " holds text, blanks and tabs only";
}

}  // namespace io
