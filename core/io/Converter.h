#pragma once
// Number and text conversions shared by the formatted readers and the writer.
#include <string>

namespace io {

class Converter {
 public:
  // Decimal strtol, saturated to the int range; 0 for a null text.
  static int parseInt(const char* text);
  static double parseDouble(const char* text);
  static float parseFloat(const char* text);

  // printf-style formatting of one value (defaults "%d" and "%.1f"); the
  // result is cut to MAX_NUMBER_TEXT characters.
  static constexpr int MAX_NUMBER_TEXT = 29;
  static std::string toString(int value, const char* format);
  static std::string toString(double value, const char* format);

  // Strict checks: a null or empty text gives the largest value and true;
  // otherwise true only for a well-formed number, which is then stored.
  static bool parseInt(int& value, const char* text);
  static bool parseDouble(double& value, const char* text);

  static bool equalString(const char* a, const char* b);
  static bool equalStringN(const char* a, const char* b, int n);
  // 0 when any character is not a decimal digit, else the decimal value.
  static int isInteger(const char* text);
};

}  // namespace io
