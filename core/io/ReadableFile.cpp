/*
 * Judges a path by the mode stat reports and words any objection as text, with an empty string
 * meaning none. openRead goes through requireRegularIfPresent first, so its fopen is reached only
 * for a regular file, a directory or a path stat fails on.
 */
#include "core/io/ReadableFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/io/RunFailure.h"

namespace io {

std::string irregularFileCause(mode_t mode) {
  if (S_ISREG(mode)) return "";
  // A directory opens with fopen on some systems but holds no file.
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  const char* kind = S_ISCHR(mode)    ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "no regular file";
  return std::string("it is ") + kind + ", not a regular file";
}

std::string unreadableFileCause(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return irregularFileCause(status.st_mode);
  // The mode does not tell whether this process may read the file; only a trial open does, so it
  // comes after the regular-file check.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return std::string();
}

void requireRegularIfPresent(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return;
  // failRun throws, so openRead never reaches its fopen here.
  utility::failRun("ERROR: \"" + path + "\" cannot be read: " + unreadableFileCause(path) +
                   "; a run reads its files whole");
}

std::FILE* openRead(const char* path, const char* mode) {
  if (path == nullptr) return nullptr;
  requireRegularIfPresent(path);
  return std::fopen(path, mode);
}

std::string lookedForPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char directory[PATH_MAX];
  // On failure the path goes back still relative. Otherwise "a.txt" in /tmp/run gives
  // "/tmp/run/a.txt"; ".." parts are not resolved.
  if (getcwd(directory, sizeof directory) == nullptr) return path;
  return std::string(directory) + "/" + path;
}

}  // namespace io
