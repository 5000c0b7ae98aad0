/*
 * Turns a false result or a non-empty reason from the io helpers into a RunFailure; each such path
 * ends in failRun, which logs before it throws.
 */
#include "core/io/RunFailure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/io/Logs.h"
#include "core/io/RunFileRemoval.h"
#include "core/io/RunFiles.h"
#include "core/io/StepFileTable.h"
#include "core/io/WrittenFile.h"

namespace utility {

void failRun(const std::string& reason) {
  // Passed as an argument, so a % in a path is not read as a format.
  Checker::printCheck("%s\n", reason.c_str());
  throw RunFailure(reason);
}

void requireWritten(bool written, const char* path) {
  if (written) return;
  std::string reason = std::string("Failed to write ") + (path != nullptr ? path : "");
  const std::string cause = io::takeWriteFailure();
  if (!cause.empty()) reason += ": " + cause;
  failRun(reason);
}

void requireNoWriteFailure(bool written, const char* path) {
  // hasWriteFailure only looks, leaving the cause for requireWritten to take and clear.
  if (!written && io::hasWriteFailure()) requireWritten(false, path);
}

void removeEarlierFilesOf(const char* step) {
  std::vector<std::string> writes;
  for (const io::StepFile* file : io::filesWrittenBy(step)) writes.push_back(file->file);
  // Tries every file, yet returns only the first refusal.
  const std::string left = io::RunFiles::beginStep(writes);
  if (!left.empty()) failRun(left);
}

void removeEarlierFile(const char* path) {
  const std::string reason = io::removeRunFile(path != nullptr ? path : "");
  if (!reason.empty()) failRun(reason);
}

}  // namespace utility
