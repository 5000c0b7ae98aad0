#pragma once
// Control characters in a line of a text file: a mesh line holds text,
// blanks and tabs (and a CR before its line feed) only. Any other control
// character -- a NUL above all, which a C string would take for the line's
// end -- makes the line something other than what it shows, so the readers
// refuse it instead of reading part of it.
#include <cstddef>
#include <string>
#include <string_view>

namespace io {

// The position of the first byte of the line that is a control character
// other than blank, tab, CR and a line feed at its end (DEL counts as one),
// or npos.
std::size_t firstControlCharacter(std::string_view line);

// The reason a reader gives: "it holds the control character 0x00 at
// column 5; a mesh file holds text, blanks and tabs only" (column from 1;
// `kind` names the file's kind).
std::string controlCharacterReason(std::string_view line, std::size_t at, const char* kind = "a mesh file");

}  // namespace io
