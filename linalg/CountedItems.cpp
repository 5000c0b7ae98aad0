#include "linalg/CountedItems.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/io/Error.h"

namespace matrixfiles {
namespace {

long long fileBytes(FILE* stream) {
  struct stat st;
  if (stream == nullptr || fstat(fileno(stream), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

bool onlyBlanks(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  }
  return true;
}

// The next token that is not blanks alone; null at the end of the file.
const char* nextToken(io::FreeFormattedReader& reader) {
  for (;;) {
    const char* token = reader.readString();
    if (*token == '\0') return nullptr;
    if (!onlyBlanks(token)) return token;
  }
}

}  // namespace

bool fileHolds(FILE* stream, const char* path, const char* kind, long long count, const char* items,
               int itemBytes) {
  const long long bytes = fileBytes(stream);
  // The last item may lack its line end or separator.
  const long long most = bytes < 0 ? LLONG_MAX : (bytes + 1) / itemBytes;
  if (count <= most) return true;
  utility::Error::printError("%s: corrupt %s (it announces %lld %s but its %lld bytes hold at most %lld)\n", path,
                             kind, count, items, bytes, most);
  return false;
}

bool readCountedInt(io::FreeFormattedReader& reader, int& value) {
  const char* token = nextToken(reader);
  if (token == nullptr) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(token, &end, 10);
  if (end == token || !onlyBlanks(end) || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool readCountedDouble(io::FreeFormattedReader& reader, double& value) {
  const char* token = nextToken(reader);
  if (token == nullptr) return false;
  char* end = nullptr;
  const double v = std::strtod(token, &end);
  if (end == token || !onlyBlanks(end)) return false;
  value = v;
  return true;
}

bool readMatrixSizes(io::File& file, io::FreeFormattedReader& reader, const char* kind, int entryBytes, int& dim,
                     int& len) {
  if (!reader.isOpen()) {
    utility::Error::printError(1, file.getPath());
    return false;
  }
  if (!readCountedInt(reader, dim) || !readCountedInt(reader, len) || dim <= 0 || len < dim) return false;
  return fileHolds(file.getStream(), file.getPath(), kind, len, "entries", entryBytes);
}

}  // namespace matrixfiles
