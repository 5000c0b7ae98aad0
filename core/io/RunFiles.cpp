#include "core/io/RunFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "core/io/Logs.h"
#include "core/io/ReadableFile.h"
#include "core/io/WrittenFile.h"

namespace io {

namespace {

thread_local std::string lastFailure;

constexpr size_t kNoStep = static_cast<size_t>(-1);

// A file the run put in place, as it was when it did.
struct PutInPlace {
  std::string path;  // absolute
  dev_t device = 0;
  ino_t inode = 0;
};

// A directory whose lock the run holds, and the lock file's descriptor.
struct Record {
  dev_t device = 0;
  ino_t inode = 0;
  int descriptor = -1;
  std::string directory;
};

// The state of the run in progress (runs are serialised).
struct Owner {
  std::mutex mutex;
  std::map<std::FILE*, std::string> temporaries;  // stream of open() -> its temporary
  std::vector<std::pair<dev_t, ino_t>> readFiles;
  std::set<std::string> plannedWrites;
  bool runInProgress = false;
  bool resultsBegun = false;
  std::string runFailure;
  std::vector<PutInPlace> results;
  // Where in results the step in progress began; none outside a step.
  size_t stepStart = kNoStep;
  std::set<std::string> keptForFailure;       // absolute
  std::map<std::string, mode_t> removedModes;  // absolute -> permission bits
  std::vector<Record> records;
};

Owner& owner() {
  static Owner instance;
  return instance;
}

std::string absoluteName(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

void keepRunFailure(const char* path, const std::string& reason) {
  std::lock_guard<std::mutex> lock(owner().mutex);
  if (owner().runInProgress && owner().runFailure.empty())
    owner().runFailure = std::string("Failed to write ") + (path != nullptr ? path : "") + ": " + reason;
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

// The permission bits the written file gets: the earlier file's (there, or
// removed by this run before it wrote), so a rewrite never widens or
// narrows who may read it; a new file's by the umask.
mode_t writtenMode(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 0777;
  std::lock_guard<std::mutex> lock(owner().mutex);
  const auto removed = owner().removedModes.find(absoluteName(path));
  return removed != owner().removedModes.end() ? removed->second : creationMode();
}

std::string takeTemporary(std::FILE* stream) {
  std::lock_guard<std::mutex> lock(owner().mutex);
  auto found = owner().temporaries.find(stream);
  if (found == owner().temporaries.end()) return "";
  std::string temporary = std::move(found->second);
  owner().temporaries.erase(found);
  return temporary;
}

bool guardedRead(const struct stat& status) {
  std::lock_guard<std::mutex> lock(owner().mutex);
  for (const auto& [device, inode] : owner().readFiles)
    if (device == status.st_dev && inode == status.st_ino) return true;
  return false;
}

bool writeAll(int descriptor, const std::string& text) {
  const char* at = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// Records a temporary just made in the lock file of its directory, when the
// run holds that lock: "<inode> <name>" on a line of its own.
void recordTemporary(const std::string& temporary, int descriptor) {
  const size_t slash = temporary.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : temporary.substr(0, slash);
  const std::string name = slash == std::string::npos ? temporary : temporary.substr(slash + 1);
  struct stat place {}, made {};
  if (::stat(directory.c_str(), &place) != 0 || ::fstat(descriptor, &made) != 0) return;
  std::lock_guard<std::mutex> lock(owner().mutex);
  for (const Record& record : owner().records) {
    if (record.device != place.st_dev || record.inode != place.st_ino) continue;
    if (::lseek(record.descriptor, 0, SEEK_END) >= 0)
      writeAll(record.descriptor, std::to_string(made.st_ino) + " " + name + "\n");
    return;
  }
}

// Copies what path holds to the end of descriptor (the start of an append).
int copyInto(const char* path, int descriptor) {
  const int source = ::open(path, O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno == ENOENT ? 0 : errno;
  char buffer[1 << 16];
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(source, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (!writeAll(descriptor, std::string(buffer, static_cast<size_t>(got)))) {
      error = errno;
      break;
    }
  }
  ::close(source);
  return error;
}

std::string removalFailure(const std::string& path, const std::string& reason) {
  return "Cannot remove the earlier file " + path + ": " + reason;
}

// One line of the record: "<inode> <temporary name>".
bool isRecordLine(const std::string& line) {
  const size_t space = line.find(' ');
  if (space == std::string::npos || space == 0) return false;
  for (size_t i = 0; i < space; ++i)
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  const std::string name = line.substr(space + 1);
  return isTemporaryName(name) && name.find('/') == std::string::npos;
}

// The lock file's text into text; true when it is a record (empty, or
// whole lines of the record's form).
bool readRecord(int lockDescriptor, std::string& text) {
  std::string chunk(4096, '\0');
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(lockDescriptor, &chunk[0], chunk.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    text.append(chunk, 0, static_cast<size_t>(got));
    at += got;
  }
  if (text.empty()) return true;
  if (text.back() != '\n') return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (!isRecordLine(line)) return false;
  return true;
}

// Reads the record of temporaries in the lock file, forgets those no longer
// there (put in place or given up) and, with removeLeft, removes those no
// writer holds any more (a stopped run's); rewrites the record when it
// changed. Returns the paths removed.
std::vector<std::string> compactRecord(const std::string& directory, int lockDescriptor, bool removeLeft) {
  std::vector<std::string> removed;
  std::string text;
  // Only a record is read, and only a record rewritten: a lock file holding
  // anything else is a user's file of that name, left as it is.
  if (!readRecord(lockDescriptor, text) || text.empty()) return removed;
  std::string kept;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t space = line.find(' ');
    const std::string name = line.substr(space + 1);
    const std::string path = directory.empty() ? name : directory + "/" + name;
    struct stat status {};
    // Only the regular file that was recorded: anything that took its name
    // since is not the engine's.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        std::to_string(status.st_ino) != line.substr(0, space))
      continue;
    if (removeLeft && !temporaryInUse(path) && ::unlink(path.c_str()) == 0) {
      removed.push_back(path);
      continue;
    }
    kept += line + "\n";
  }
  // A lock file this run could open only for reading keeps its record as it
  // was.
  if (kept != text && ::ftruncate(lockDescriptor, 0) == 0) {
    ::lseek(lockDescriptor, 0, SEEK_SET);
    writeAll(lockDescriptor, kept);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

}  // namespace

// ---- the run

namespace {

// The owner's state at the start (inProgress) and the end of a run: no
// failure, no plan, nothing put in place yet.
void resetRun(bool inProgress) {
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().runInProgress = inProgress;
  owner().resultsBegun = false;
  owner().runFailure.clear();
  owner().readFiles.clear();
  owner().plannedWrites.clear();
  owner().results.clear();
  owner().stepStart = kNoStep;
  owner().keptForFailure.clear();
  owner().removedModes.clear();
}

// Removes each file of results that is still the one the run put there
// (latest first), save those of kept; why each that stays could not go.
std::vector<std::string> removePutInPlace(const std::vector<PutInPlace>& results, const std::set<std::string>& kept);

}  // namespace

RunFiles::RunFiles() { resetRun(true); }

RunFiles::~RunFiles() { resetRun(false); }

void RunFiles::plan(const std::vector<std::string>& reads, const std::vector<std::string>& writes) {
  guardReadFiles(reads);
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().plannedWrites = std::set<std::string>(writes.begin(), writes.end());
  owner().resultsBegun = true;
  owner().results.clear();
}

void RunFiles::beginPhase() {
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().results.clear();
  owner().stepStart = kNoStep;
}

bool RunFiles::inPlace() {
  std::lock_guard<std::mutex> lock(owner().mutex);
  return owner().runInProgress;
}

std::string RunFiles::beginStep(const std::vector<std::string>& writes) {
  std::string firstLeft;
  for (const std::string& path : writes) {
    // A name the step writes that the run reads is the step's input: the
    // step refuses it, and it stays.
    if (path.empty() || readByRun(path)) continue;
    const std::string left = remove(path);
    if (firstLeft.empty()) firstLeft = left;
  }
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().stepStart = owner().results.size();
  return firstLeft;
}

std::vector<std::string> RunFiles::abandonStep() {
  std::vector<PutInPlace> results;
  std::set<std::string> kept;
  {
    std::lock_guard<std::mutex> lock(owner().mutex);
    std::vector<PutInPlace>& all = owner().results;
    const size_t start = std::min(owner().stepStart, all.size());
    results.assign(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
    all.resize(start);
    owner().stepStart = kNoStep;
    kept = owner().keptForFailure;
  }
  return removePutInPlace(results, kept);
}

bool RunFiles::planned(const std::string& path) const {
  std::lock_guard<std::mutex> lock(owner().mutex);
  return owner().plannedWrites.count(path) != 0;
}

std::vector<std::string> RunFiles::abandonRun() {
  std::vector<PutInPlace> results;
  std::set<std::string> kept;
  {
    std::lock_guard<std::mutex> lock(owner().mutex);
    results.swap(owner().results);
    owner().stepStart = kNoStep;
    kept = owner().keptForFailure;
    owner().resultsBegun = false;
  }
  return removePutInPlace(results, kept);
}

namespace {

std::vector<std::string> removePutInPlace(const std::vector<PutInPlace>& results, const std::set<std::string>& kept) {
  std::vector<std::string> left;
  std::set<std::string> done;
  // The last file put at a name is the one there: latest first.
  for (auto at = results.rbegin(); at != results.rend(); ++at) {
    const PutInPlace& file = *at;
    if (!done.insert(file.path).second) continue;
    if (kept.count(file.path) != 0) {
      utility::Checker::printCheck("Kept %s: the report this failed run's refusal names; it is no result\n",
                                   file.path.c_str());
      continue;
    }
    struct stat status {};
    // Only the file the run put there: one that took its place since is not
    // the run's to remove.
    if (::lstat(file.path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_dev != file.device ||
        status.st_ino != file.inode)
      continue;
    if (::unlink(file.path.c_str()) != 0 && errno != ENOENT)
      left.push_back("Cannot remove " + file.path + ": " + std::strerror(errno));
  }
  return left;
}

}  // namespace

// ---- the operations of every writer

std::FILE* RunFiles::open(const char* path, const char* mode) {
  if (path == nullptr) {
    fail("", EINVAL);
    return nullptr;
  }
  const std::string cause = unwritableFileCause(path);
  if (!cause.empty()) {
    failWith(path, cause);
    return nullptr;
  }
  std::string temporary = temporaryPattern(path);
  const int descriptor = ::mkostemp(&temporary[0], O_CLOEXEC);
  if (descriptor < 0) {
    fail(path, errno);
    return nullptr;
  }
  // Given up: the temporary goes, the file stays as it was.
  auto giveUp = [&](int error) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    fail(path, error);
    return nullptr;
  };
  // Held until the stream is closed (or the process ends): the mark by which
  // a later run tells a temporary still being written from one left behind.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) return giveUp(errno);
  recordTemporary(temporary, descriptor);
  if (::fchmod(descriptor, writtenMode(path)) != 0) return giveUp(errno);
  if (mode != nullptr && mode[0] == 'a') {
    const int error = copyInto(path, descriptor);
    if (error != 0) return giveUp(error);
  }
  std::FILE* stream = ::fdopen(descriptor, "w");
  if (stream == nullptr) return giveUp(errno);
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().temporaries[stream] = std::move(temporary);
  return stream;
}

bool RunFiles::commit(std::FILE* stream, const char* path, int earlierError) {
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
  struct stat placed {};
  const bool known = ok && ::fstat(::fileno(stream), &placed) == 0;
  if (std::fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    // The earlier copy goes too: it is no result of this run. One that
    // cannot go is named by the run's failure.
    const std::string left = path != nullptr && unwritableFileCause(path).empty() ? remove(path) : "";
    fail(path, error != 0 ? error : EIO);
    if (!left.empty()) lastFailure += "; " + left;
    return false;
  }
  if (known && path != nullptr) {
    std::lock_guard<std::mutex> lock(owner().mutex);
    if (owner().resultsBegun) owner().results.push_back({absoluteName(path), placed.st_dev, placed.st_ino});
  }
  return true;
}

void RunFiles::abandon(std::FILE* stream) {
  if (stream == nullptr) return;
  const std::string temporary = takeTemporary(stream);
  std::fclose(stream);
  if (!temporary.empty()) ::unlink(temporary.c_str());
}

std::string RunFiles::remove(const std::string& path) {
  // Asked first: a read-only file system refuses even to remove what is not there.
  struct stat status {};
  if (path.empty() || (::lstat(path.c_str(), &status) != 0 && errno == ENOENT)) return "";
  if (readByRun(path)) return removalFailure(path, kReadByRunReason);
  // A run removes only the files it writes again, and it writes no directory.
  if (S_ISDIR(status.st_mode)) return removalFailure(path, std::strerror(EISDIR));
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) return removalFailure(path, std::strerror(errno));
  if (S_ISREG(status.st_mode)) {
    std::lock_guard<std::mutex> lock(owner().mutex);
    if (owner().runInProgress) owner().removedModes[absoluteName(path)] = status.st_mode & 0777;
  }
  return "";
}

std::FILE* RunFiles::createLog(const std::string& path, int& error) {
  error = 0;
  struct stat status {};
  mode_t mode = creationMode();
  if (::lstat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
      error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
      return nullptr;
    }
    if (S_ISREG(status.st_mode)) mode = status.st_mode & 0777;
    // A link is replaced, never followed: the log is the run's own file.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      error = errno;
      return nullptr;
    }
  }
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (descriptor < 0) {
    error = errno;
    return nullptr;
  }
  // Created by the umask: the earlier log's bits are set as they were.
  ::fchmod(descriptor, mode);
  std::FILE* stream = ::fdopen(descriptor, "w");
  if (stream == nullptr) {
    error = errno;
    ::close(descriptor);
  }
  return stream;
}

void RunFiles::keepForFailure(const std::string& path) {
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().keptForFailure.insert(absoluteName(path));
}

// ---- the record of temporaries

void RunFiles::recordTemporariesIn(const std::string& directory, int lockDescriptor) {
  struct stat status {};
  if (::stat(directory.empty() ? "." : directory.c_str(), &status) != 0) return;
  // A lock file that holds anything but a record is written to by no run.
  std::string text;
  if (!readRecord(lockDescriptor, text)) return;
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().records.push_back({status.st_dev, status.st_ino, lockDescriptor, directory});
}

void RunFiles::stopRecording(int lockDescriptor) {
  std::string directory;
  {
    std::lock_guard<std::mutex> lock(owner().mutex);
    auto& records = owner().records;
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const Record& record) { return record.descriptor == lockDescriptor; });
    if (found == records.end()) return;
    directory = found->directory;
    records.erase(found);
  }
  // A run that ends leaves its lock file as it found it: the temporaries it
  // put in place or gave up are forgotten.
  compactRecord(directory, lockDescriptor, false);
}

std::vector<std::string> RunFiles::sweepLeftTemporaries(const std::string& directory, int lockDescriptor) {
  return compactRecord(directory, lockDescriptor, true);
}

// ---- the gate's record of the run (WrittenFile.h)

void noteWriteFailure(int error) { lastFailure = error != 0 ? std::strerror(error) : ""; }

bool hasWriteFailure() { return !lastFailure.empty(); }

std::string takeWriteFailure() {
  std::string reason;
  reason.swap(lastFailure);
  return reason;
}

std::string runWriteFailure() {
  std::lock_guard<std::mutex> lock(owner().mutex);
  return owner().runFailure;
}

void beginRunWrites() {
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().runInProgress = true;
  owner().runFailure.clear();
}

void endRunWrites() {
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().runInProgress = false;
  owner().runFailure.clear();
}

void guardReadFiles(const std::vector<std::string>& paths) {
  std::vector<std::pair<dev_t, ino_t>> files;
  for (const std::string& path : paths) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) files.emplace_back(status.st_dev, status.st_ino);
  }
  std::lock_guard<std::mutex> lock(owner().mutex);
  owner().readFiles = std::move(files);
}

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

}  // namespace io
