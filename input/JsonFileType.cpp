/*
 * Turns a file-type member of the input, given as text or as a number, into an io::file_type that
 * the calling block accepts. Text is normalized first, then read as digits or looked up in
 * io::kmap; both routes and plain integers end in one range and filter check. The two predicates
 * serve as that filter.
 */
#include "input/JsonFileType.h"

#include <cctype>

#include "core/io/Converter.h"
#include "input/JsonConversion.h"

namespace {

// Trims white space, lowers the letters and turns '-' and ' ' into '_'.
std::string normalizeName(const std::string& text) {
  const char* blanks = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  std::string name = text.substr(first, last - first + 1);
  for (char& c : name) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '-' || c == ' ') c = '_';
  }
  return name;
}

// Empty text gives false, so a blank string goes to the name lookup. A sign does too: "-5" has
// already become "_5" by then.
bool isDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool _is_allowed_input_mesh(io::file_type type) {
  const int t = static_cast<int>(type);
  return (t >= 0 && t <= 15) || t == 22 || t == 23 || t == 24 || t == 26;
}

bool _is_allowed_post_data(io::file_type type) {
  const int t = static_cast<int>(type);
  return t >= 0 && t <= 19 && t != 7 && t != 8;
}

std::string postDataFileRefusal(const std::string& detail) {
  return "Invalid POST_DATA_FILE. " + detail +
         " Allowed examples: NONE, MORVIK, HYPERVIEW, JSON, GMSH, HDF5, GiD, "
         "ORMEL_CSV (some formats may be restricted for post).";
}

// detail is written only on failure and never cleared, so the caller must pass it empty to tell
// success from refusal.
bool _try_parse_file_type(const Json::Value& object, const char* key, io::file_type& type,
                          bool (*filter)(io::file_type), std::string& detail) {
  if (!_json_has(object, key)) return false;
  const Json::Value& member = object[key];
  int number = 0;
  if (member.isString()) {
    const std::string name = normalizeName(member.asString());
    if (isDigits(name)) {
      // Digits past the int range are no file type either.
      if (!io::Converter::wholeInt(name, number)) number = -1;
    } else {
      const auto found = io::kmap.find(name);
      if (found == io::kmap.end()) {
        // The caller lists the names its key takes.
        detail = std::string("Unknown ") + key + " value. Use enum number or a known name.";
        return true;
      }
      number = static_cast<int>(found->second);
    }
  } else if (member.isInt()) {
    // isInt also holds for an integral real: 5.0 is read as 5, while 2.5 is refused below.
    number = member.asInt();
  } else {
    detail = std::string(key) + " must be a string or integer.";
    return true;
  }
  // Numbers beyond the enumeration's value range (0 to 31) are no file type
  // and must not be cast to one.
  if (number >= 0 && number <= 31 && filter(static_cast<io::file_type>(number))) {
    // The range test runs before filter, which therefore never sees a number outside 0 to 31; 20
    // passes the range but _is_allowed_post_data refuses it.
    type = static_cast<io::file_type>(number);
  } else {
    detail = std::string("Unsupported ") + key + " for this block.";
  }
  return true;
}
