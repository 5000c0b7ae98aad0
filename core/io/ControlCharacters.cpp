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

std::string controlCharacterReason(std::string_view line, std::size_t at, const char* kind) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", at < line.size() ? static_cast<unsigned char>(line[at]) : 0u);
  return std::string("it holds the control character ") + code + " at column " + std::to_string(at + 1) + "; " +
         kind + " holds text, blanks and tabs only";
}

}  // namespace io
