#pragma once
// A run that cannot do what its input asks ends as a failure whose reason
// is the exception text: the entry points print it on standard error (the
// command line then exits with 255) or return it in the failed record.
#include <stdexcept>
#include <string>

namespace utility {

class RunFailure : public std::runtime_error {
 public:
  explicit RunFailure(const std::string& reason) : std::runtime_error(reason) {}
};

// Writes the reason to the check log and throws it as a RunFailure.
[[noreturn]] void failRun(const std::string& reason);

// Ends the run when a hand-over, scratch or result file was not written
// whole: "Failed to write <path>: <reason>".
void requireWritten(bool written, const char* path);

// For writers that may decline a file (a cell type the format cannot
// hold) and say so with false: ends the run only when a write failed since
// the last takeWriteFailure().
void requireNoWriteFailure(bool written, const char* path);

// Removes a file an earlier run left where this run writes
// (io::removeRunFile); a missing file is fine. One that cannot be removed
// ends the run ("Cannot remove the earlier file <path>: <reason>") rather
// than pass for this run's.
void removeEarlierFile(const char* path);

// Before a step writes: the earlier copies of the files step (its switch)
// writes, its entries of the run's one table of step files, go through the
// run's owner of files (io::RunFiles::beginStep), save a file the run
// reads. One that cannot go ends the run, naming it and the reason.
void removeEarlierFilesOf(const char* step);

}  // namespace utility
