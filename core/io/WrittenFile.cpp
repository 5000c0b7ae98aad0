/*
 * Forwards opening, closing and giving up of written files to RunFiles, and recognises temporaries
 * by name and by lock.
 */
#include "core/io/WrittenFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "core/io/RunFiles.h"

namespace io {

namespace {

constexpr char kTemporaryMark[] = ".writing-";
constexpr size_t kTemporaryLetters = 6;  // mkostemp's XXXXXX

}  // namespace

std::FILE* openWritten(const char* path, const char* mode) { return RunFiles::open(path, mode); }

bool closeWritten(std::FILE* stream, const char* path, int earlierError) {
  return RunFiles::commit(stream, path, earlierError);
}

void abandonWritten(std::FILE* stream) { RunFiles::abandon(stream); }

bool isTemporaryName(const std::string& name) {
  const size_t mark = sizeof kTemporaryMark - 1;
  // The shortest match has 17 characters: a dot, one name character, the nine of the mark and six
  // letters, as in ".a.writing-Ab12Cd", where the mark starts at index 2.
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
  // A shared request is refused only while someone holds an exclusive lock, so two simultaneous
  // probes do not take each other for a writer.
  const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(descriptor);
  return held;
}

}  // namespace io
