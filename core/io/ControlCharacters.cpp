#include "core/io/ControlCharacters.h"

#include <cstdio>

namespace io {

std::size_t firstControlCharacter(std::string_view line) {
  std::size_t length = line.size();
  if (length > 0 && line[length - 1] == '\n') --length;
  for (std::size_t at = 0; at < length; ++at) {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) return at;
  }
  return std::string_view::npos;
}

std::string controlCharacterReason(std::string_view line, std::size_t at) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", at < line.size() ? static_cast<unsigned char>(line[at]) : 0u);
  return std::string("it holds the control character ") + code + " at column " + std::to_string(at + 1) +
         "; a mesh file holds text, blanks and tabs only";
}

}  // namespace io
