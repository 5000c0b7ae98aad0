#include "core/io/RunFailure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/io/Logs.h"
#include "core/io/WrittenFile.h"

namespace utility {

void failRun(const std::string& reason) {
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
  if (!written && io::hasWriteFailure()) requireWritten(false, path);
}

std::string earlierFileLeft(const char* path) {
  // Asked first: a read-only file system refuses even to remove what is not there.
  struct stat status;
  if (path == nullptr || (lstat(path, &status) != 0 && errno == ENOENT)) return "";
  // The gate's guard: a file the run reads is never removed, by any name.
  const std::string unwritable = io::unwritableFileCause(path);
  if (unwritable.find("this run reads") != std::string::npos)
    return std::string("Cannot remove the earlier file ") + path + ": " + unwritable;
  if (std::remove(path) == 0 || errno == ENOENT) return "";
  return std::string("Cannot remove the earlier file ") + path + ": " + std::strerror(errno);
}

void removeEarlierFile(const char* path) {
  const std::string reason = earlierFileLeft(path);
  if (!reason.empty()) failRun(reason);
}

}  // namespace utility
