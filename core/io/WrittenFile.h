#pragma once
// The writes every step of a run makes, through the run's file owner
// (RunFiles), which holds the rules. Writing a file whole or not at all. A file is written under a name of its
// own beside it (created exclusively, so no other file is ever written
// through) and put in place by a rename only once every byte was handed to
// the system without error (flushed; not synced to the disk: every other
// process sees the file whole or not at all, and a machine that stops before
// the disk holds it leaves a file whose fingerprint no longer matches, which
// the next run refuses or redoes). A write that fails removes that name and
// the file's earlier copy, so no cut file is ever left, and the failure is
// kept for the run, which then fails naming the file; a write given up
// (abandonWritten) removes that name and leaves the earlier copy as it was.
// A rewritten file keeps the earlier copy's permission bits. A name that is a
// FIFO, a device or a directory, or a file the run reads, is never written.
#include <cstdio>
#include <string>
#include <vector>

namespace io {

// fopen for writing through the rules above ("w", "wb"; "a" appends: the
// file's earlier rows are copied into the temporary, so a cut append leaves
// them as they were); a failure is noted for takeWriteFailure() and for the
// run.
[[nodiscard]] std::FILE* openWritten(const char* path, const char* mode = "w");

// Closes stream (which was written to path); a non-zero earlierError is
// the errno of a write the caller already saw fail. True when everything
// reached the file, which is then in place; on failure nothing of it is
// left and the reason is kept for takeWriteFailure() and for the run.
[[nodiscard]] bool closeWritten(std::FILE* stream, const char* path, int earlierError = 0);

// Closes a stream of openWritten without keeping what was written (a write
// given up); any other stream is closed as fclose does.
void abandonWritten(std::FILE* stream);

// Whether name (without a directory) is the form of the temporary name a
// write uses beside its file: ".NAME.writing-XXXXXX".
bool isTemporaryName(const std::string& name);
// Whether the temporary at path is still being written: its writer holds a
// lock on it from its creation until it is put in place or given up, and a
// process that ends releases it.
bool temporaryInUse(const std::string& path);

// Keeps the reason (errno text) of a write or open that failed.
void noteWriteFailure(int error);

// The reason of the last failed write in this thread ("No space left on
// device"), then forgets it; empty when none was kept.
std::string takeWriteFailure();
// Whether a failed write was noted since the reason was last taken.
bool hasWriteFailure();

// The run's record of failed writes: "Failed to write <path>: <reason>" for
// the first file of the run in progress that was not written whole, empty
// when none. A run starts the record empty and ends it; writes outside a
// run are not recorded.
std::string runWriteFailure();
void beginRunWrites();
void endRunWrites();

// The files a run reads without writing them (the document, the mesh, the
// force files, an earlier run's files): no write and no removal of the gate
// touches them, whatever name reaches them. Replaces the earlier list; an
// empty list guards nothing.
void guardReadFiles(const std::vector<std::string>& paths);
// Whether path is one of those files, by whatever name reaches it.
bool readByRun(const std::string& path);
// What a file the run reads is to a write or a removal.
inline constexpr char kReadByRunReason[] =
    "it is a file this run reads; a run never writes over or removes a file it reads";
// Why path must not be written or removed ("... is a file this run reads"),
// or why it is no file that can be written (a FIFO, a device, a directory);
// empty when it may be.
std::string unwritableFileCause(const std::string& path);

}  // namespace io
