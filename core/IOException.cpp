/*
 * Reports the exception through Error::printError with code 0 and no text.
 */
#include "core/IOException.h"

#include "core/Error.h"

namespace io {

void IOException::printError() { utility::Error::printError(0, nullptr); }

}  // namespace io
