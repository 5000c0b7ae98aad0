#include "core/io/WrittenFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "core/io/ReadableFile.h"
#include "core/io/RunFileRemoval.h"

namespace io {

namespace {

thread_local std::string lastFailure;

// The state the gate keeps for the run in progress (runs are serialised).
struct Gate {
  std::mutex mutex;
  std::map<std::FILE*, std::string> temporaries;  // stream of openWritten -> its own name
  std::vector<std::pair<dev_t, ino_t>> readFiles;
  bool runInProgress = false;
  std::string runFailure;
};

Gate& gate() {
  static Gate instance;
  return instance;
}

void keepRunFailure(const char* path, const std::string& reason) {
  std::lock_guard<std::mutex> lock(gate().mutex);
  if (gate().runInProgress && gate().runFailure.empty())
    gate().runFailure = std::string("Failed to write ") + (path != nullptr ? path : "") + ": " + reason;
}

void fail(const char* path, int error) {
  noteWriteFailure(error);
  keepRunFailure(path, lastFailure);
}

void failWith(const char* path, const std::string& reason) {
  lastFailure = reason;
  keepRunFailure(path, reason);
}

constexpr char kTemporaryMark[] = ".writing-";
constexpr size_t kTemporaryLetters = 6;  // mkostemp's XXXXXX

// The temporary name beside path: in its directory, hidden, unique. It must
// fit wherever the file's own name fits, so a name too long to take the dot
// and the suffix is cut (at the start of a character) to make room.
std::string temporaryPattern(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  long longest = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  const size_t added = 1 + (sizeof kTemporaryMark - 1) + kTemporaryLetters;
  const size_t room = static_cast<size_t>(longest) > added ? static_cast<size_t>(longest) - added : 1;
  if (name.size() > room) {
    size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return directory + "." + name + kTemporaryMark + std::string(kTemporaryLetters, 'X');
}

mode_t creationMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// The permission bits the written file gets: the earlier file's, so a
// rewrite never widens or narrows who may read it; a new file's by the umask.
mode_t writtenMode(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 0777;
  return creationMode();
}

std::string takeTemporary(std::FILE* stream) {
  std::lock_guard<std::mutex> lock(gate().mutex);
  auto found = gate().temporaries.find(stream);
  if (found == gate().temporaries.end()) return "";
  std::string temporary = std::move(found->second);
  gate().temporaries.erase(found);
  return temporary;
}

}  // namespace

void noteWriteFailure(int error) { lastFailure = error != 0 ? std::strerror(error) : ""; }

void guardReadFiles(const std::vector<std::string>& paths) {
  std::vector<std::pair<dev_t, ino_t>> files;
  for (const std::string& path : paths) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) files.emplace_back(status.st_dev, status.st_ino);
  }
  std::lock_guard<std::mutex> lock(gate().mutex);
  gate().readFiles = std::move(files);
}

namespace {

bool guardedRead(const struct stat& status) {
  std::lock_guard<std::mutex> lock(gate().mutex);
  for (const auto& [device, inode] : gate().readFiles)
    if (device == status.st_dev && inode == status.st_ino) return true;
  return false;
}

}  // namespace

bool readByRun(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && guardedRead(status);
}

std::string unwritableFileCause(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return "";
  if (guardedRead(status)) return kReadByRunReason;
  return irregularFileCause(status.st_mode);
}

std::FILE* openWritten(const char* path, const char* mode) {
  if (path == nullptr) {
    fail("", EINVAL);
    return nullptr;
  }
  const std::string cause = unwritableFileCause(path);
  if (!cause.empty()) {
    failWith(path, cause);
    return nullptr;
  }
  errno = 0;
  if (mode != nullptr && mode[0] == 'a') {
    std::FILE* stream = std::fopen(path, mode);
    if (stream == nullptr) fail(path, errno);
    return stream;
  }
  std::string temporary = temporaryPattern(path);
  const int descriptor = ::mkostemp(&temporary[0], O_CLOEXEC);
  if (descriptor < 0) {
    fail(path, errno);
    return nullptr;
  }
  ::fchmod(descriptor, writtenMode(path));
  // Held until the stream is closed (or the process ends): the mark by which
  // a later run tells a temporary still being written from one left behind.
  ::flock(descriptor, LOCK_EX | LOCK_NB);
  std::FILE* stream = ::fdopen(descriptor, "w");
  if (stream == nullptr) {
    const int error = errno;
    ::close(descriptor);
    ::unlink(temporary.c_str());
    fail(path, error);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(gate().mutex);
  gate().temporaries[stream] = std::move(temporary);
  return stream;
}

bool closeWritten(std::FILE* stream, const char* path, int earlierError) {
  if (stream == nullptr) return false;
  const std::string temporary = takeTemporary(stream);
  errno = 0;
  bool ok = earlierError == 0 && std::fflush(stream) == 0 && std::ferror(stream) == 0;
  int error = earlierError != 0 ? earlierError : ok ? 0 : errno;
  // Put in place while the stream (and so its lock) is still held: a later
  // run never takes the temporary for one left behind.
  if (ok && !temporary.empty() && ::rename(temporary.c_str(), path) != 0) {
    ok = false;
    error = errno;
  }
  if (std::fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    // The earlier copy goes too: it is no result of this run.
    if (path != nullptr && unwritableFileCause(path).empty()) removeRunFile(path);
    fail(path, error != 0 ? error : EIO);
  }
  return ok;
}

void abandonWritten(std::FILE* stream) {
  if (stream == nullptr) return;
  const std::string temporary = takeTemporary(stream);
  std::fclose(stream);
  if (!temporary.empty()) ::unlink(temporary.c_str());
}

bool isTemporaryName(const std::string& name) {
  const size_t mark = sizeof kTemporaryMark - 1;
  if (name.size() < 2 + mark + kTemporaryLetters || name[0] != '.') return false;
  const size_t at = name.size() - kTemporaryLetters - mark;
  if (name.compare(at, mark, kTemporaryMark) != 0) return false;
  for (size_t i = name.size() - kTemporaryLetters; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool temporaryInUse(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(descriptor);
  return held;
}

bool hasWriteFailure() { return !lastFailure.empty(); }

std::string takeWriteFailure() {
  std::string reason;
  reason.swap(lastFailure);
  return reason;
}

std::string runWriteFailure() {
  std::lock_guard<std::mutex> lock(gate().mutex);
  return gate().runFailure;
}

void beginRunWrites() {
  std::lock_guard<std::mutex> lock(gate().mutex);
  gate().runInProgress = true;
  gate().runFailure.clear();
}

void endRunWrites() {
  std::lock_guard<std::mutex> lock(gate().mutex);
  gate().runInProgress = false;
  gate().runFailure.clear();
}

}  // namespace io
