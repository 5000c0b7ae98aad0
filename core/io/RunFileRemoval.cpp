#include "core/io/RunFileRemoval.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/io/WrittenFile.h"

namespace io {

std::string removeRunFile(const std::string& path) {
  // Asked first: a read-only file system refuses even to remove what is not there.
  struct stat status {};
  if (path.empty() || (::lstat(path.c_str(), &status) != 0 && errno == ENOENT)) return "";
  if (readByRun(path))
    return "Cannot remove the earlier file " + path + ": " + kReadByRunReason;
  // A run removes only the files it writes again, and it writes no directory.
  if (S_ISDIR(status.st_mode)) return "Cannot remove the earlier file " + path + ": " + std::strerror(EISDIR);
  if (std::remove(path.c_str()) == 0 || errno == ENOENT) return "";
  return "Cannot remove the earlier file " + path + ": " + std::strerror(errno);
}

}  // namespace io
