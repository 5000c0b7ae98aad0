#pragma once
// Number and text conversions shared by the formatted readers and the writer.
#include <string>
#include <string_view>

namespace io {

class Converter {
 public:
  // printf-style formatting of one value (defaults "%d" and "%.1f"); the
  // result is cut to MAX_NUMBER_TEXT characters.
  static constexpr int MAX_NUMBER_TEXT = 29;
  static std::string toString(int value, const char* format);
  static std::string toString(double value, const char* format);

  // Strict checks: a null or empty text gives the largest value and true;
  // otherwise true only for a well-formed number, which is then stored.
  static bool parseInt(int& value, const char* text);
  static bool parseDouble(double& value, const char* text);

  // A field as a mesh file holds it, read whole: the text is one number and
  // nothing else (no blanks, no text after it), or it is refused (false,
  // value untouched); a reader never takes the leading part of a field.
  // Integers: an optional sign and decimal digits, within the int range.
  // Reals: an optional sign, digits with at most one point, and an optional
  // exponent, written with E, e, D or d (as Fortran writes doubles), or as a
  // bare sign directly after the digits ("4.0-2" is 0.04, as NASTRAN writes
  // it); correctly rounded. Hexadecimal, inf, nan and values too large for a
  // double are refused; one too small for it reads as its rounded value.
  static bool wholeInt(std::string_view text, int& value);
  // The same within the range of a long long (counts of large files).
  static bool wholeInt(std::string_view text, long long& value);
  static bool wholeReal(std::string_view text, double& value);
  // The real a text begins with when it is written as mesh files write
  // most numbers: [sign] digits [. digits] [E or e [sign] digits], its
  // digits an integer of at most 2^53 and its power of ten within 1e-22 to
  // 1e22, so that one operation on exact doubles gives the value correctly
  // rounded (as wholeReal gives it). The end of that real, value set; null, value untouched, for
  // any other text, which wholeReal then judges. The caller decides whether
  // the field ends there. `end` is one past the text, or null for a text
  // that ends at its NUL.
  static const char* shortReal(const char* text, const char* end, double& value);
  // Why wholeInt (integer) or wholeReal refuses the text: "is not a
  // number", "is too large for a number", "is not an integer", "is outside
  // -2147483648 to 2147483647".
  static std::string wholeFault(std::string_view text, bool integer);
  // True when `text` is an integer as written: an optional sign and decimal
  // digits, nothing else (whatever its size).
  static bool isIntegerText(std::string_view text);
  // The refusal of a field that does not read whole, naming it:
  // `<field> "<text>" <wholeFault>`, e.g. `the value "1.5x" is not a number`.
  static std::string fieldFault(std::string_view field, std::string_view text, bool integer);

  static bool equalString(const char* a, const char* b);
  static bool equalStringN(const char* a, const char* b, int n);
  // 0 when any character is not a decimal digit or the value lies past the
  // int range, else the decimal value.
  static int isInteger(const char* text);
};

}  // namespace io
