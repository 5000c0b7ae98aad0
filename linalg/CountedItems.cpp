#include "linalg/CountedItems.h"

#include <sys/stat.h>

#include <climits>

#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/Error.h"

namespace matrixfiles {
namespace {

long long fileBytes(FILE* stream) {
  struct stat st;
  if (stream == nullptr || fstat(fileno(stream), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// Why the token just taken (or the end of the file) gives no number.
template <typename Read>
bool readCounted(io::FreeFormattedReader& reader, const char* field, bool integer, std::string& why, Read read) {
  const bool number = read();
  const std::string& text = reader.getToken();
  const std::string line = "line " + std::to_string(reader.getLinesRead());
  // A control character cuts the line where the tokens stop (a NUL above
  // all): its other numbers would go unread. The reader found it as it read
  // the line: a line of many numbers is not searched again for each.
  const std::size_t control = reader.getControlCharacter();
  if (!text.empty() && control != std::string::npos) {
    why = line + ": " + io::controlCharacterReason(reader.getLineText(), control, "a matrix file");
    return false;
  }
  if (number) return true;
  if (text.empty())
    why = "the file ends after line " + std::to_string(reader.getLinesRead()) + ", before the " + field +
          ": it is cut short";
  else
    why = line + ": " + io::Converter::fieldFault(std::string("the ") + field, text, integer);
  return false;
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

bool readCountedInt(io::FreeFormattedReader& reader, int& value, const char* field, std::string& why) {
  return readCounted(reader, field, true, why, [&] { return reader.readInt(value); });
}

bool readCountedDouble(io::FreeFormattedReader& reader, double& value, const char* field, std::string& why) {
  return readCounted(reader, field, false, why, [&] { return reader.readReal(value); });
}

bool readCountedEnd(io::FreeFormattedReader& reader, std::string& why) {
  int ignored = 0;
  reader.readInt(ignored);
  if (reader.getToken().empty()) return true;
  why = "line " + std::to_string(reader.getLinesRead()) + ": \"" + reader.getToken() +
        "\" follows the items its counts announce";
  return false;
}

bool corrupt(const char* path, const char* kind, const std::string& why) {
  utility::Error::printError("%s: corrupt %s (%s)\n", path, kind, why.c_str());
  return false;
}

bool readMatrixSizes(io::File& file, io::FreeFormattedReader& reader, const char* kind, int entryBytes, int& dim,
                     int& len) {
  if (!reader.isOpen()) {
    utility::Error::printError(1, file.getPath());
    return false;
  }
  std::string why;
  if (!readCountedInt(reader, dim, "dimension", why) || !readCountedInt(reader, len, "entry count", why))
    return corrupt(file.getPath(), kind, why);
  if (dim <= 0 || len < dim) return false;
  return fileHolds(file.getStream(), file.getPath(), kind, len, "entries", entryBytes);
}

}  // namespace matrixfiles
