/*
 * Reads a MatrixMarket file one line at a time and turns each refusal into a reason naming the
 * line. The caller checks isOpen(), then calls readHeader() once, then next() until it returns
 * false, taking the fields of the current line through integer() and real(). All of them share one
 * line buffer, the fields cut from it, and the line number that place() puts into reasons. The
 * header also decides whether real() accepts fractions.
 */
#include "linalg/MatrixMarketLines.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/io/BlankFields.h"
#include "core/io/ControlCharacters.h"
#include "core/io/Converter.h"
#include "core/io/ReadableFile.h"

namespace matrixfiles {

// The line source is built on the handle just opened, so `file` has to stay declared before
// `lines` in the class.
MatrixMarketLines::MatrixMarketLines(const char* path) : file(io::openRead(path, "r")), lines(file) {}

MatrixMarketLines::~MatrixMarketLines() {
  if (file != nullptr) std::fclose(file);
}

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// bytes above 127 can be.
std::string lowered(std::string_view word) {
  std::string text(word);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Needs an open file, since fileno() takes the handle unchecked.
bool MatrixMarketLines::readHeader(std::string& why, bool vector) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "not a regular file";
    return false;
  }
  size = static_cast<long long>(status.st_size);
  const bool read = lines.next(line);
  // Set before any reason is built, since place() prints it; next() counts on from here.
  number = 1;
  if (read && line.size() >= 14 && line.compare(0, 14, "%%MatrixMarket") != 0 &&
      lowered(line.substr(0, 14)) == "%%matrixmarket") {
    // The banner is matched exactly, as every reader of the format does;
    // the words after it are read in any case.
    why = place() + "the header begins with \"" + line.substr(0, 14) +
          "\"; the banner is \"%%MatrixMarket\", exactly in that letter case";
    return false;
  }
  if (!read || line.compare(0, 14, "%%MatrixMarket") != 0) {
    why = "no %%MatrixMarket header line";
    return false;
  }
  const std::size_t control = io::firstControlCharacter(line);
  if (control != std::string::npos) {
    why = place() + io::controlCharacterReason(line, control, "a matrix file");
    return false;
  }
  // The fields are views into `line`, so they hold only until the next line is read. fields[0]
  // exists because the line is known to start with the banner, but it may be longer, as in
  // "%%MatrixMarketX", which is refused here.
  io::blankFields(line, fields);
  if (fields[0] != "%%MatrixMarket") {
    why = place() + "the header begins with \"" + std::string(fields[0]) + "\", not with the word %%MatrixMarket";
    return false;
  }
  const char* const layout = vector ? "\"%%MatrixMarket matrix coordinate real general\""
                                    : "\"%%MatrixMarket matrix coordinate real general\" (or symmetric)";
  if (fields.size() == 1) return true;
  if (fields.size() != 5) {
    why = place() + "the header holds " + std::to_string(fields.size() - 1) +
          " words after %%MatrixMarket; it is " + layout;
    return false;
  }
  struct Word {
    const char* name;
    std::vector<const char*> taken;
  };
  // Where only one word is allowed it stands twice, and the list built for the reason drops the
  // repeat.
  const Word words[4] = {{"object", {"matrix", vector ? "vector" : "matrix"}},
                         {"format", {"coordinate"}},
                         {"field", {"real", "integer"}},
                         {"symmetry", {"general", vector ? "general" : "symmetric"}}};
  integerValues = lowered(fields[3]) == "integer";
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string word = lowered(fields[k + 1]);
    bool taken = false;
    for (const char* known : words[k].taken) taken = taken || word == known;
    if (taken) continue;
    std::string list;
    for (const char* known : words[k].taken)
      if (list.find(known) == std::string::npos) list += (list.empty() ? "\"" : " or \"") + std::string(known) + "\"";
    why = place() + "the header word \"" + std::string(fields[k + 1]) + "\" (the " + words[k].name +
          ") is not read: the " + (vector ? "vector" : "matrix") + " files of a solve are " + list + " there";
    return false;
  }
  return true;
}

// A false return with `why` empty means the end of the file; callers tell it from a refusal that
// way.
bool MatrixMarketLines::next(std::string& why) {
  why.clear();
  for (;;) {
    if (!lines.next(line)) return false;
    // Comments and blank lines are counted too, so reasons give the line's place in the file.
    ++number;
    const std::size_t control = io::firstControlCharacter(line);
    if (control != std::string::npos) {
      why = place() + io::controlCharacterReason(line, control, "a matrix file");
      return false;
    }
    if (!line.empty() && line[0] == '%') continue;
    io::blankFields(line, fields);
    if (!fields.empty()) return true;
  }
}

// Field k must exist: callers check fieldCount() first.
bool MatrixMarketLines::integer(std::size_t k, const char* field, long long& value, std::string& why) const {
  if (io::Converter::wholeInt(fields[k], value)) return true;
  // A count past every file's size is no count either.
  const std::string fault = io::Converter::wholeFault(fields[k], true);
  why = place() + "the " + field + " \"" + std::string(fields[k]) + "\" " +
        (fault == "is not an integer" ? fault : "is too large for a count");
  return false;
}

bool MatrixMarketLines::real(std::size_t k, const char* field, double& value, std::string& why) const {
  if (!io::Converter::wholeReal(fields[k], value)) {
    why = place() + io::Converter::fieldFault(std::string("the ") + field, fields[k], false);
    return false;
  }
  // The header's field says what every value is: a file that says
  // "integer" over fractions says two things.
  long long whole = 0;
  // `value` is already set by now; the integer reading only tests the text, so "2.5" is refused
  // under an "integer" header, and its result is dropped.
  if (!integerValues || io::Converter::wholeInt(fields[k], whole)) return true;
  why = place() + "the " + field + " \"" + std::string(fields[k]) +
        "\" is not an integer, and the header's field is \"integer\"";
  return false;
}

std::string MatrixMarketLines::place() const { return "line " + std::to_string(number) + ": "; }

}  // namespace matrixfiles
