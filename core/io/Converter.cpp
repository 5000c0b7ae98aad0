#include "core/io/Converter.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace io {

namespace {

int saturate(long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

int Converter::parseInt(const char* text) {
  if (text == nullptr) return 0;
  return saturate(std::strtol(text, nullptr, 10));
}

double Converter::parseDouble(const char* text) {
  if (text == nullptr) return 0.0;
  return std::strtod(text, nullptr);
}

float Converter::parseFloat(const char* text) { return static_cast<float>(parseDouble(text)); }

std::string Converter::toString(int value, const char* format) {
  char buffer[MAX_NUMBER_TEXT + 1];
  int n = std::snprintf(buffer, sizeof buffer, format != nullptr ? format : "%d", value);
  if (n < 0) return std::string();
  return std::string(buffer);
}

std::string Converter::toString(double value, const char* format) {
  char buffer[MAX_NUMBER_TEXT + 1];
  int n = std::snprintf(buffer, sizeof buffer, format != nullptr ? format : "%.1f", value);
  if (n < 0) return std::string();
  return std::string(buffer);
}

bool Converter::parseInt(int& value, const char* text) {
  if (isEmpty(text)) {
    value = INT_MAX;
    return true;
  }
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (*p == '\0') return false;
  for (const char* q = p; *q != '\0'; ++q) {
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  }
  // A number outside the int range is not a valid int.
  errno = 0;
  long v = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

bool Converter::parseDouble(double& value, const char* text) {
  if (isEmpty(text)) {
    value = DBL_MAX;
    return true;
  }
  bool point = false;
  bool exponent = false;
  int mantissaDigits = 0;
  int exponentDigits = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      (exponent ? exponentDigits : mantissaDigits)++;
    } else if (c == '.') {
      if (point || exponent) return false;
      point = true;
    } else if (c == 'E' || c == 'e') {
      if (exponent) return false;
      exponent = true;
    } else if (c == '+' || c == '-') {
      bool first = (p == text);
      bool afterExponent = (p > text && (p[-1] == 'E' || p[-1] == 'e'));
      if (!first && !afterExponent) return false;
    } else {
      return false;
    }
  }
  // Without digits (".", "-", "1e") there is no number to take.
  if (mantissaDigits == 0 || (exponent && exponentDigits == 0)) return false;
  value = std::strtod(text, nullptr);
  return true;
}

bool Converter::equalString(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  return std::strlen(a) == std::strlen(b) && strcasecmp(a, b) == 0;
}

bool Converter::equalStringN(const char* a, const char* b, int n) {
  if (n <= 0) return true;
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  return strncasecmp(a, b, static_cast<size_t>(n)) == 0;
}

int Converter::isInteger(const char* text) {
  if (text == nullptr) return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  }
  return parseInt(text);
}

}  // namespace io
