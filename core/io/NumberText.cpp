#include "core/io/NumberText.h"

#include <cerrno>
#include <cstdarg>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace io {

namespace {

// Right-justifies the text [begin, end) in a field of width characters.
char* padLeft(char* begin, char* end, int width) {
  const long length = end - begin;
  if (width <= length) return end;
  const long pad = width - length;
  std::memmove(begin + pad, begin, static_cast<size_t>(length));
  std::memset(begin, ' ', static_cast<size_t>(pad));
  return begin + width;
}

constexpr int kPowerRange = 350;

// Extended-precision powers of ten 10^-350 .. 10^350, each correctly
// rounded (the library's decimal reader rounds correctly).
const long double* powersOfTen() {
  static const long double* const table = [] {
    static long double values[2 * kPowerRange + 1];
    char text[16];
    for (int n = -kPowerRange; n <= kPowerRange; ++n) {
      std::snprintf(text, sizeof text, "1e%d", n);
      values[n + kPowerRange] = std::strtold(text, nullptr);
    }
    return values;
  }();
  return table + kPowerRange;
}

const std::uint64_t kPowers[] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,           100000ull,
    1000000ull,     10000000ull,     100000000ull,     1000000000ull,     10000000000ull,     100000000000ull,
    1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
    100000000000000000ull};

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight digits, leading zeros kept; the four pairs do not wait on each other.
inline void putEight(char* out, std::uint32_t value) {
  const std::uint32_t high = value / 10000u, low = value % 10000u;
  std::memcpy(out, kDigitPairs + 2 * (high / 100u), 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (high % 100u), 2);
  std::memcpy(out + 4, kDigitPairs + 2 * (low / 100u), 2);
  std::memcpy(out + 6, kDigitPairs + 2 * (low % 100u), 2);
}

constexpr int kMaxFastPrecision = 16;

// The short path below needs x87 extended arithmetic: a 64-bit significand
// and nearest rounding. It is used only where long double is that format,
// once the arithmetic was seen to carry the 64 bits (an emulator may compute
// in double precision), and while the control word asks for extended
// precision and nearest rounding (a library may change it).
bool extendedArithmetic() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  if (std::numeric_limits<long double>::digits != 64) return false;
  static const bool carries64Bits = [] {
    volatile long double one = 1.0L;
    volatile long double last = 0x1p-63L;
    return one + last != one;
  }();
  unsigned short control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return carries64Bits && (control & 0x0f00) == 0x0300;  // 64-bit precision, nearest
#else
  return false;
#endif
}

// "%.*e" of a finite value with precision <= kMaxFastPrecision, or null
// when the value lies too close to a rounding or decade boundary to decide
// here (the caller then takes the exact library path).
//
// The digits are round(|v| 10^(precision - e)) for the decimal exponent e.
// The product is formed in extended precision from a correctly rounded
// power of ten: two roundings, so its relative error is below 2^-63 and its
// absolute error below 10^(precision+1) 2^-63 -- at most 0.011 for 17
// digits. Whenever the product lies within four times that of a half (a
// rounding tie) or of a decade boundary (where e changes), the answer is
// left to the exact path; everywhere else nearest rounding of the product
// gives exactly printf's digits.
char* putScientific(char* out, double value, int precision) {
  const long double* power = powersOfTen();
  char* at = out;
  if (std::signbit(value)) *at++ = '-';
  const double magnitude = std::fabs(value);
  std::uint64_t digits = 0;
  int exponent = 0;
  if (magnitude != 0.0) {
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    int binary = static_cast<int>(bits >> 52);  // magnitude = f 2^binary, f in [0.5, 1)
    if (binary == 0) std::frexp(magnitude, &binary);  // subnormal
    else binary -= 1022;
    exponent = ((binary - 1) * 78913) >> 18;  // floor((binary - 1) log10 2): e or e - 1
    const long double low = power[precision];
    const long double high = power[precision + 1];
    const long double slack = high * 0x1p-61L;
    for (int tries = 0;; ++tries) {
      if (tries == 3) return nullptr;
      const long double y = magnitude * power[precision - exponent];
      if (y < low + slack) {
        if (y > low - slack) return nullptr;
        --exponent;
        continue;
      }
      if (y >= high - slack) {
        if (y < high + slack) return nullptr;
        ++exponent;
        continue;
      }
      // Extended numbers in [2^63, 2^64) are spaced by 1: adding 2^63
      // rounds y to an integer (nearest), and the significand then holds
      // 2^63 plus that integer.
      const long double shifted = y + 0x1p63L;
      const long double fraction = y - (shifted - 0x1p63L);
      if (fraction > 0.5L - slack || fraction < slack - 0.5L) return nullptr;
      std::memcpy(&digits, &shifted, sizeof digits);
      digits -= std::uint64_t{1} << 63;
      break;
    }
    if (digits == kPowers[precision + 1]) {  // 9.99..95 rounds up to the next decade
      digits = kPowers[precision];
      ++exponent;
    }
  }
  // All 17 places (leading zeros included), then the last precision + 1.
  char places[40];
  places[0] = static_cast<char>('0' + digits / 10000000000000000ull);
  const std::uint64_t rest = digits % 10000000000000000ull;
  putEight(places + 1, static_cast<std::uint32_t>(rest / 100000000u));
  putEight(places + 9, static_cast<std::uint32_t>(rest % 100000000u));
  const char* first = places + 16 - precision;
  *at++ = *first;
  if (precision > 0) {
    *at = '.';
    std::memcpy(at + 1, first + 1, 16);
    at += precision + 1;
  }
  *at++ = 'e';
  unsigned e;
  if (exponent < 0) {
    *at++ = '-';
    e = static_cast<unsigned>(-exponent);
  } else {
    *at++ = '+';
    e = static_cast<unsigned>(exponent);
  }
  if (e >= 100) {
    *at++ = static_cast<char>('0' + e / 100);
    e %= 100;
  }
  std::memcpy(at, kDigitPairs + 2 * e, 2);
  return at + 2;
}

// The text [text, end) right-justified in width characters at out. Copies
// a fixed kMaxNumberText characters (the caller's buffer has room for them
// past the padding): a constant-size copy is cheaper than an exact one.
inline char* putPadded(char* out, const char* text, const char* end, int width) {
  const long length = end - text;
  char* at = out;
  for (long pad = width - length; pad > 0; --pad) *at++ = ' ';
  std::memcpy(at, text, kMaxNumberText);
  return at + length;
}

}  // namespace

char* putInt(char* out, long long value, int width) {
  if (value >= 0 && value < 100000000) {  // ids and counts: up to eight digits, written in place
    std::uint32_t v = static_cast<std::uint32_t>(value);
    const int length = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : v < 100000 ? 5
                     : v < 1000000 ? 6 : v < 10000000 ? 7 : 8;
    char* at = out;
    for (int pad = width - length; pad > 0; --pad) *at++ = ' ';
    char* end = at + length;
    char* digit = end;
    while (v >= 10) {
      digit -= 2;
      std::memcpy(digit, kDigitPairs + 2 * (v % 100), 2);
      v /= 100;
    }
    if (digit > at) *--digit = static_cast<char>('0' + v);
    return end;
  }
  char text[kMaxNumberText];
  return putPadded(out, text, std::to_chars(text, text + kMaxNumberText, value).ptr, width);
}

char* putFixed(char* out, double value, int precision, int width) {
  if (precision < 0 || precision > 17 || std::fabs(value) >= 1e17) return nullptr;
  char text[kMaxNumberText];
  const char* end = std::to_chars(text, text + kMaxNumberText, value, std::chars_format::fixed, precision).ptr;
  return putPadded(out, text, end, width);
}

char* putExp(char* out, double value, int precision, int width, char sign) {
  char* at = out;
  // The sign flag applies to every value without a minus sign, NaN and
  // infinity included, as printf does.
  if (sign != 0 && !std::signbit(value)) *at++ = sign;
  char* end = nullptr;
  if (precision >= 0 && precision <= kMaxFastPrecision && std::isfinite(value) && extendedArithmetic())
    end = putScientific(at, value, precision);
  if (end == nullptr)
    end = std::to_chars(at, out + kMaxNumberText, value, std::chars_format::scientific, precision).ptr;
  return padLeft(out, end, width);
}

void BlockWriter::print(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length > 0 && static_cast<size_t>(length) < sizeof text) {
    put(text, static_cast<size_t>(length));
  } else if (length > 0) {
    std::string longer(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&longer[0], longer.size(), format, again);
    put(longer.data(), static_cast<size_t>(length));
  }
  va_end(again);
}

void BlockWriter::write(const char* text, size_t n) {
  if (n == 0) return;
  errno = 0;
  if (stream_ == nullptr || std::fwrite(text, 1, n, stream_) != n) {
    if (!failed_) error_ = errno != 0 ? errno : EIO;
    failed_ = true;
  }
}

}  // namespace io
