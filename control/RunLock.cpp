#include "control/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>

namespace controller {

const char RUN_LOCK_FILE[] = ".velostra.lock";

std::mutex& runMutex() {
  static std::mutex mutex;
  return mutex;
}

namespace {

std::string lockPath(const std::string& directory) {
  return directory.empty() ? std::string(RUN_LOCK_FILE) : directory + "/" + RUN_LOCK_FILE;
}

// The lock of one directory, held until the descriptor closes; -1 where
// none can be had.
int lockDirectory(const std::string& directory) {
  const std::string path = lockPath(directory);
  int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return -1;
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

RunDirectoryLock::RunDirectoryLock(const std::string& directory) : RunDirectoryLock(directory, directory) {}

RunDirectoryLock::RunDirectoryLock(const std::string& directory, const std::string& filesDirectory) {
  // Each directory once, and every run takes its directories in one order
  // (by device and inode), so two runs that share both never wait for each
  // other's second lock while holding the first.
  std::vector<std::tuple<dev_t, ino_t, std::string>> directories;
  for (const std::string& each : {directory, filesDirectory}) {
    struct stat status {};
    if (::stat(each.empty() ? "." : each.c_str(), &status) != 0) {
      directories.emplace_back(0, 0, each);
      continue;
    }
    const bool known = std::any_of(directories.begin(), directories.end(), [&](const auto& other) {
      return std::get<0>(other) == status.st_dev && std::get<1>(other) == status.st_ino;
    });
    if (!known) directories.emplace_back(status.st_dev, status.st_ino, each);
  }
  std::sort(directories.begin(), directories.end());
  for (const auto& entry : directories) {
    const int descriptor = lockDirectory(std::get<2>(entry));
    if (descriptor >= 0) descriptors.push_back(descriptor);
  }
}

RunDirectoryLock::~RunDirectoryLock() {
  for (const int descriptor : descriptors) ::close(descriptor);  // closing releases the lock
}

}  // namespace controller
