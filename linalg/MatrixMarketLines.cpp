#include "linalg/MatrixMarketLines.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "core/io/BlankFields.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/ReadableFile.h"

namespace matrixfiles {

MatrixMarketLines::MatrixMarketLines(const char* path) : file(io::openRead(path, "r")) {}

MatrixMarketLines::~MatrixMarketLines() {
  if (file != nullptr) std::fclose(file);
  std::free(buffer);
}

bool MatrixMarketLines::readHeader(std::string& why) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "not a regular file";
    return false;
  }
  size = static_cast<long long>(status.st_size);
  const ssize_t read = getline(&buffer, &capacity, file);
  number = 1;
  if (read < 14 || std::strncmp(buffer, "%%MatrixMarket", 14) != 0) {
    why = "no %%MatrixMarket header line";
    return false;
  }
  return true;
}

bool MatrixMarketLines::next(std::string& why) {
  why.clear();
  for (;;) {
    // getline counts the bytes it read: a NUL is part of the line, not its end.
    const ssize_t read = getline(&buffer, &capacity, file);
    if (read <= 0) return false;
    ++number;
    line.assign(buffer, static_cast<std::size_t>(read));
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') line.erase(line.size() - 2, 1);
    const std::size_t control = io::firstControlCharacter(line);
    if (control != std::string::npos) {
      why = place() + io::controlCharacterReason(line, control, "a matrix file");
      return false;
    }
    if (line[0] == '%') continue;
    io::blankFields(line, fields);
    if (!fields.empty()) return true;
  }
}

bool MatrixMarketLines::integer(std::size_t k, const char* field, long long& value, std::string& why) const {
  if (io::Converter::wholeInt(fields[k], value)) return true;
  // A count past every file's size is no count either.
  const std::string fault = io::Converter::wholeFault(fields[k], true);
  why = place() + "the " + field + " \"" + std::string(fields[k]) + "\" " +
        (fault == "is not an integer" ? fault : "is too large for a count");
  return false;
}

bool MatrixMarketLines::real(std::size_t k, const char* field, double& value, std::string& why) const {
  if (io::Converter::wholeReal(fields[k], value)) return true;
  why = place() + io::Converter::fieldFault(std::string("the ") + field, fields[k], false);
  return false;
}

std::string MatrixMarketLines::place() const { return "line " + std::to_string(number) + ": "; }

}  // namespace matrixfiles
