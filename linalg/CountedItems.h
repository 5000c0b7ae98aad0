#pragma once
// Counted items of the matrix and vector files. A count read from a file is
// checked against the file's size before anything is allocated for it, so a
// corrupt count cannot ask for gigabytes; counted tokens are read whole, so
// that a file that ends early, or holds a word or a number with text after
// it where a number belongs, is refused naming its line and the field.
#include <cstdio>
#include <string>

#include "core/io/File.h"
#include "core/io/FreeFormattedReader.h"

namespace matrixfiles {

// True when the open file is large enough for `count` items of at least
// `itemBytes` bytes each (separators included). Otherwise prints
// "<path>: corrupt <kind> (it announces <count> <items> but its <n> bytes hold
// at most <m>)" with the error printer and returns false.
bool fileHolds(FILE* stream, const char* path, const char* kind, long long count, const char* items,
               int itemBytes);

// The next token read whole as the named field ("dimension", "row",
// "value", ...): false at the end of the file, for a token that is not one
// number, or on a line with a control character, with the reason in `why`:
// "line 3: the value "1.5x" is not a number", "the file ends after line 3,
// before the value: it is cut short".
bool readCountedInt(io::FreeFormattedReader& reader, int& value, const char* field, std::string& why);
bool readCountedDouble(io::FreeFormattedReader& reader, double& value, const char* field, std::string& why);

// True at the end of the file: after its counted items a file holds
// nothing; otherwise false with "line 7: "4.0" follows the items its counts
// announce" in `why`.
bool readCountedEnd(io::FreeFormattedReader& reader, std::string& why);

// Prints "<path>: corrupt <kind> (<why>)" with the error printer; false.
bool corrupt(const char* path, const char* kind, const std::string& why);

// The leading dim and len of a text matrix or index file read by `reader` from
// `file`: false (error code 1 printed) when the file is not open, and false
// unless they read whole, dim > 0, len >= dim and the file holds len entries
// of `entryBytes` (the reason printed as corrupt() prints it).
bool readMatrixSizes(io::File& file, io::FreeFormattedReader& reader, const char* kind, int entryBytes, int& dim,
                     int& len);

}  // namespace matrixfiles
