#include "control/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace controller {

const char RUN_LOCK_FILE[] = ".velostra.lock";

std::mutex& runMutex() {
  static std::mutex mutex;
  return mutex;
}

RunDirectoryLock::RunDirectoryLock(const std::string& directory) {
  const std::string path = directory.empty() ? std::string(RUN_LOCK_FILE) : directory + "/" + RUN_LOCK_FILE;
  descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(descriptor);
    descriptor = -1;
    return;
  }
}

RunDirectoryLock::~RunDirectoryLock() {
  if (descriptor >= 0) ::close(descriptor);  // closing releases the lock
}

}  // namespace controller
