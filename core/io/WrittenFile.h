#pragma once
// Ending a written file. Buffered data reaches the disk only when the stream
// is flushed or closed, so a full disk may show no earlier than here: the
// stream's error flag and the close are both checked, and a file that did
// not reach the disk whole is removed so it cannot pass for a complete one.
#include <cstdio>
#include <string>

namespace io {

// fopen for writing; a failure is noted for takeWriteFailure().
std::FILE* openWritten(const char* path, const char* mode = "w");

// Closes stream (which was written to path); a non-zero earlierError is
// the errno of a write the caller already saw fail. True when everything
// reached the file; on failure the file is removed and the reason kept for
// takeWriteFailure().
bool closeWritten(std::FILE* stream, const char* path, int earlierError = 0);

// Keeps the reason (errno text) of a write or open that failed.
void noteWriteFailure(int error);

// Removes path after a failed write and keeps the reason.
void discardFailedWrite(const char* path, int error);

// The reason of the last failed write in this thread ("No space left on
// device"), then forgets it; empty when none was kept.
std::string takeWriteFailure();
// Whether a failed write was noted since the reason was last taken.
bool hasWriteFailure();

}  // namespace io
