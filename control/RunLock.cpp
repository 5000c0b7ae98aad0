#include "control/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "core/io/Logs.h"
#include "core/io/RunFiles.h"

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

// The temporaries removed by the last lock taken, until the run's log
// takes them.
std::mutex removalsMutex;
std::vector<std::string> removals;

// The lock file as a user finds it: its absolute path where one can be had.
std::string shownLockPath(const std::string& directory) {
  char resolved[PATH_MAX];
  if (::realpath(directory.empty() ? "." : directory.c_str(), resolved) == nullptr) return lockPath(directory);
  const std::string path = resolved;
  return path == "/" ? path + RUN_LOCK_FILE : path + "/" + RUN_LOCK_FILE;
}

// The lock of one directory, held until the descriptor closes; -1 where
// none can be had. The lock file is opened where it is, never through a
// link: a link there is refused (refusal), so no run creates or locks a
// file wherever a link points.
int lockDirectory(const std::string& directory, std::string& refusal) {
  const std::string path = lockPath(directory);
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  if (descriptor < 0 && errno != ELOOP) descriptor = ::open(path.c_str(), O_RDONLY | kFlags);
  if (descriptor < 0 && errno == ELOOP) {
    refusal = "ERROR: the lock file " + shownLockPath(directory) +
              " is a symbolic link; a run locks its directory only through a file of its own, never through a "
              "link: remove the link";
    return -1;
  }
  if (descriptor < 0) return -1;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
  if (errno == EWOULDBLOCK)
    std::fprintf(stderr, "Waiting for another run to release the lock %s\n", shownLockPath(directory).c_str());
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// With the directory's lock held, no other run of this system writes there,
// and a writer that still writes there (this process's, or one whose files
// reach the directory by another name) holds the lock of its temporary; so
// a recorded temporary nobody holds was left by a run that was stopped
// while it wrote, and nothing will ever put it in place.
void removeLeftTemporaries(const std::string& directory, int descriptor) {
  std::vector<std::string> removed = io::RunFiles::sweepLeftTemporaries(directory, descriptor);
  const std::lock_guard<std::mutex> lock(removalsMutex);
  removals.insert(removals.end(), removed.begin(), removed.end());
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
  {
    const std::lock_guard<std::mutex> lock(removalsMutex);
    removals.clear();
  }
  for (const auto& entry : directories) {
    std::string refused;
    const int descriptor = lockDirectory(std::get<2>(entry), refused);
    if (refusal.empty()) refusal = refused;
    if (descriptor < 0) continue;
    descriptors.push_back(descriptor);
    removeLeftTemporaries(std::get<2>(entry), descriptor);
    io::RunFiles::recordTemporariesIn(std::get<2>(entry), descriptor);
  }
}

RunDirectoryLock::~RunDirectoryLock() {
  for (const int descriptor : descriptors) {
    io::RunFiles::stopRecording(descriptor);
    ::close(descriptor);  // closing releases the lock
  }
}

void reportRemovedTemporaries() {
  std::vector<std::string> removed;
  {
    const std::lock_guard<std::mutex> lock(removalsMutex);
    removed.swap(removals);
  }
  for (const std::string& path : removed)
    utility::Checker::printCheck("Removed %s: the temporary of a file a stopped run was writing\n", path.c_str());
}

}  // namespace controller
