#pragma once
// Whether a file the run reads can be opened, and where it was looked for:
// a refusal names the path as given and the path the run read, so a user
// sees both the cause and the directory it was taken against.
#include <string>

namespace io {

// Empty when path opens for reading as a regular file; otherwise the cause
// ("No such file or directory", "Is a directory", "it is a FIFO, not a
// regular file", ...). A device or a FIFO is never opened: its reading would
// never end or would block.
std::string unreadableFileCause(const std::string& path);

// The path as the run reads it: a relative path joined to the working
// directory, which is the input document's by the time the run reads.
std::string lookedForPath(const std::string& path);

}  // namespace io
