#pragma once
// Whether a file the run reads can be opened, and where it was looked for:
// a refusal names the path as given and the path the run read, so a user
// sees both the cause and the directory it was taken against.
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace io {

// Empty when path opens for reading as a regular file; otherwise the cause
// ("No such file or directory", "Is a directory", "it is a FIFO, not a
// regular file", ...). A device or a FIFO is never opened: its reading would
// never end or would block.
std::string unreadableFileCause(const std::string& path);

// What a file of mode is when it is no regular file ("Is a directory", "it
// is a FIFO, not a regular file"); empty for a regular file.
std::string irregularFileCause(mode_t mode);

// The one check every read of the run passes: a file that is there but is
// no regular file (a FIFO, a device, a link to one) ends the run at once
// (RunFailure), naming it, instead of blocking or reading for ever. A file
// that is not there, or a directory, is left to the reader, which says so.
void requireRegularIfPresent(const std::string& path);

// fopen for reading behind that check.
std::FILE* openRead(const char* path, const char* mode = "rb");

// The path as the run reads it: a relative path joined to the working
// directory, which is the input document's by the time the run reads.
std::string lookedForPath(const std::string& path);

}  // namespace io
