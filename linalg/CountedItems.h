#pragma once
// Counted items of the matrix and vector files. A count read from a file is
// checked against the file's size before anything is allocated for it, so a
// corrupt count cannot ask for gigabytes; counted tokens are read so that a
// file that ends early, or holds a word where a number belongs, is noticed.
#include <cstdio>

#include "core/io/File.h"
#include "core/io/FreeFormattedReader.h"

namespace matrixfiles {

// True when the open file is large enough for `count` items of at least
// `itemBytes` bytes each (separators included). Otherwise prints
// "<path>: corrupt <kind> (it announces <count> <items> but its <n> bytes hold
// at most <m>)" with the error printer and returns false.
bool fileHolds(FILE* stream, const char* path, const char* kind, long long count, const char* items,
               int itemBytes);

// The next token as a number: false at the end of the file, or when the token
// is not a whole number (trailing blanks such as a carriage return aside).
// Tokens of blanks alone (a line ending in a blank and a carriage return) are passed over.
bool readCountedInt(io::FreeFormattedReader& reader, int& value);
bool readCountedDouble(io::FreeFormattedReader& reader, double& value);

// The leading dim and len of a text matrix or index file read by `reader` from
// `file`: false (error code 1 printed) when the file is not open, and false
// unless dim > 0, len >= dim and the file holds len entries of `entryBytes`.
bool readMatrixSizes(io::File& file, io::FreeFormattedReader& reader, const char* kind, int entryBytes, int& dim,
                     int& len);

}  // namespace matrixfiles
