#pragma once
// Reading the control input file as the input phase does.
#include <string>

namespace io {

// Reads the control input at path, then, for a JSON document, the block
// readers in their order (input/JsonBlockReaders.h). True when the document
// is JSON; the parsed document stays held after the file is closed.
bool readControlInputFile(const std::string& path);

}  // namespace io
