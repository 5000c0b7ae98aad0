/*
 * Prints the general error line, whatever code the exception holds.
 */
#include "core/io/IOException.h"

#include "core/io/Error.h"

namespace io {

void IOException::printError() { utility::Error::printError(0, nullptr); }

}  // namespace io
