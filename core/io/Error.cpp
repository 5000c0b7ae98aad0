/*
 * Prints messages to standard error and returns, so ending the run is left to the caller.
 */
#include "core/io/Error.h"

#include <cstdarg>
#include <cstdio>

namespace utility {

void Error::printError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void Error::printError(char* text) {
  if (text != nullptr) std::fputs(text, stderr);
}

void Error::printError(int code, const char* name) {
  switch (code) {
    case FILE_OPEN_ERROR:
      std::fprintf(stderr, "%s file couldn't open.\n", name != nullptr ? name : "");
      break;
    case INPUT_ERROR:
      std::fputs("error occurred at reading input file\n", stderr);
      break;
    // MESH_ERROR, MATRIX_ERROR and the 0 that IOException passes end here; name is not printed for
    // them.
    default:
      std::fputs("error occurred.\n", stderr);
      break;
  }
}

}  // namespace utility
