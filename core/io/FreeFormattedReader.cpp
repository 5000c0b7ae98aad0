#include "core/io/FreeFormattedReader.h"

namespace io {

FreeFormattedReader::FreeFormattedReader(const char* path) : TextLineReader(path) {}

FreeFormattedReader::FreeFormattedReader(File* file) : TextLineReader(file) {}

int FreeFormattedReader::readInt() { return parseInt(readString()); }

double FreeFormattedReader::readDouble() { return parseDouble(readString()); }

}  // namespace io
