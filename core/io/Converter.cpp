#include "core/io/Converter.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/io/LeadingDigits.h"

namespace io {

namespace {

bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a real as wholeReal accepts it: [sign] mantissa [exponent],
// the exponent's letter (or none, for a bare sign) and its signed digits.
struct RealParts {
  bool negative = false;
  std::string_view mantissa;
  bool letterE = true;         // no exponent, or one written with E / e
  std::string_view exponent;   // sign and digits, without the letter
};

bool splitReal(std::string_view text, RealParts& parts) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p < end && (*p == '+' || *p == '-')) parts.negative = *p++ == '-';
  const char* const mantissa = p;
  int digits = 0;
  for (; p < end && isDigit(*p); ++p) ++digits;
  if (p < end && *p == '.')
    for (++p; p < end && isDigit(*p); ++p) ++digits;
  if (digits == 0) return false;
  parts.mantissa = std::string_view(mantissa, static_cast<std::size_t>(p - mantissa));
  if (p == end) return true;
  const char c = *p;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    parts.letterE = c == 'E' || c == 'e';
    ++p;
  } else if (c == '+' || c == '-') {
    parts.letterE = false;  // the Fortran form: the sign starts the exponent
  } else {
    return false;
  }
  const char* const exponent = p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  const char* const exponentDigits = p;
  while (p < end && isDigit(*p)) ++p;
  if (p == exponentDigits || p != end) return false;
  parts.exponent = std::string_view(exponent, static_cast<std::size_t>(end - exponent));
  return true;
}

// The value of the unsigned number text (mantissa, then "e" and exponent
// when it has one); false when it is too large for a double.
bool unsignedValue(const RealParts& parts, double& value) {
  // The plain form converts where it stands; the others are written out
  // with an 'e' first (a field is short: a large one is rare and allocates).
  char small[64];
  std::string large;
  const char* first = parts.mantissa.data();
  const char* last = first + parts.mantissa.size();
  if (!parts.exponent.empty()) {
    if (parts.letterE) {
      last = parts.exponent.data() + parts.exponent.size();
    } else {
      const std::size_t length = parts.mantissa.size() + 1 + parts.exponent.size();
      char* text = small;
      if (length > sizeof small) {
        large.resize(length);
        text = &large[0];
      }
      std::memcpy(text, parts.mantissa.data(), parts.mantissa.size());
      text[parts.mantissa.size()] = 'e';
      std::memcpy(text + parts.mantissa.size() + 1, parts.exponent.data(), parts.exponent.size());
      first = text;
      last = text + length;
    }
  }
  double parsed = 0.0;
  const std::from_chars_result result = std::from_chars(first, last, parsed);
  if (result.ec == std::errc() && result.ptr == last) {
    value = parsed;
    return true;
  }
  // Out of range: the C library tells an overflow (refused) from an
  // underflow (the rounded value, zero or subnormal).
  const std::string copy(first, last);
  parsed = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

bool Converter::wholeInt(std::string_view text, long long& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  if (p == end) return false;
  // The magnitude is gathered unsigned: LLONG_MIN's has no positive twin.
  const unsigned long long limit =
      negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL : static_cast<unsigned long long>(LLONG_MAX);
  unsigned long long magnitude = 0;
  // Eighteen digits stay below either limit: only longer texts (rare) are
  // checked digit by digit.
  const bool wide = end - p > 18;
  for (; p < end; ++p) {
    if (!isDigit(*p)) return false;
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (wide && magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
  return true;
}

bool Converter::wholeInt(std::string_view text, int& value) {
  // Up to nine digits without a sign (every id of a mesh file) lie within
  // the range: read at once.
  if (!text.empty() && text.size() <= 9) {
    int digits = 0;
    std::size_t k = 0;
    for (; k < text.size() && isDigit(text[k]); ++k) digits = digits * 10 + (text[k] - '0');
    if (k == text.size()) {
      value = digits;
      return true;
    }
  }
  long long wide = 0;
  if (!wholeInt(text, wide) || wide < INT_MIN || wide > INT_MAX) return false;
  value = static_cast<int>(wide);
  return true;
}

namespace {

// The digits from `first` to `last` (a point among them passed over) from
// the first that is not 0 on.
int significantDigits(const char* first, const char* last) {
  int count = 0;
  bool leading = true;
  for (const char* p = first; p != last; ++p) {
    if (*p == '.') continue;
    leading = leading && *p == '0';
    if (!leading) ++count;
  }
  return count;
}

}  // namespace

const char* Converter::shortReal(const char* p, const char* end, double& value) {
  // Powers of ten up to 1e22 are exact doubles: a mantissa below 2^53 times
  // or over one is a single correctly rounded operation.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  static constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const first = p;
  // Past nineteen digits the gathered mantissa may wrap: their significant
  // digits decide then.
  std::uint64_t mantissa = 0;
  for (; p != end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  int digits = static_cast<int>(p - first), scale = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    // The fraction's digits, mostly six to eight, eight at a time while
    // eight bytes of the text can be read.
    std::uint32_t run = 0;
    int count = 8;
    while (end != nullptr && end - p >= 8 && count == 8) {
      count = leadingDigits(p, run);
      if (count > 0) mantissa = mantissa * kTens[count] + run;
      p += count;
    }
    for (; p != end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    scale = -static_cast<int>(p - fraction);
    digits -= scale;
  }
  if (digits == 0 || (digits > 19 && significantDigits(first, p) > 19)) return nullptr;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool negativeExponent = false;
    if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
    const char* const exponentFirst = p;
    int exponent = 0;
    for (; p != end && isDigit(*p) && p - exponentFirst < 4; ++p) exponent = exponent * 10 + (*p - '0');
    if (p == exponentFirst || (p != end && isDigit(*p))) return nullptr;
    scale += negativeExponent ? -exponent : exponent;
  }
  if (mantissa > (std::uint64_t(1) << 53) || scale < -22 || scale > 22) return nullptr;
  const double magnitude = scale < 0 ? static_cast<double>(mantissa) / kPowers[-scale]
                                     : static_cast<double>(mantissa) * kPowers[scale];
  value = negative ? -magnitude : magnitude;
  return p;
}

bool Converter::wholeReal(std::string_view text, double& value) {
  const char* const end = text.data() + text.size();
  double quick = 0.0;
  if (!text.empty() && shortReal(text.data(), end, quick) == end) {
    value = quick;
    return true;
  }
  RealParts parts;
  double magnitude = 0.0;
  if (!splitReal(text, parts) || !unsignedValue(parts, magnitude)) return false;
  value = parts.negative ? -magnitude : magnitude;
  return true;
}

std::string Converter::wholeFault(std::string_view text, bool integer) {
  if (integer) return isIntegerText(text) ? "is outside -2147483648 to 2147483647" : "is not an integer";
  RealParts parts;
  if (splitReal(text, parts)) return "is too large for a number";
  return "is not a number";
}

bool Converter::isIntegerText(std::string_view text) {
  const std::size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return digits < text.size() && text.find_first_not_of("0123456789", digits) == std::string_view::npos;
}

std::string Converter::fieldFault(std::string_view field, std::string_view text, bool integer) {
  std::string reason(field);
  reason += " \"";
  reason += text;
  reason += "\" ";
  reason += wholeFault(text, integer);
  return reason;
}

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
  // A number outside the int range is not a valid int.
  return wholeInt(text, value);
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
  int value = 0;
  return wholeInt(text, value) ? value : 0;
}

}  // namespace io
