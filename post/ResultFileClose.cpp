/*
 * Reads the stream's error flag before the close, while the stream still exists.
 */
#include "post/ResultFileClose.h"

#include <cstdio>

#include "core/File.h"

namespace post {

bool closedCleanly(io::File& file) {
  const bool streamError = file.isOpen() && std::ferror(file.getStream()) != 0;
  return file.close() == 0 && !streamError;
}

}  // namespace post
