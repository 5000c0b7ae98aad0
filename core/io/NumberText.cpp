#include "core/io/NumberText.h"

#include <array>
#include <cerrno>
#include <cstdarg>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include <unistd.h>

#include "core/io/DecimalPowers.h"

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

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

using text_detail::eightDigits;
using text_detail::putSixteenDigits;
using text_detail::putWord;
const std::uint64_t* const kPowers = text_detail::kPowersOfTen;

// pad (at most kMaxPad) spaces at out; writes kMaxPad characters. The count
// changes from number to number (a sign, one digit more): one fixed store
// where a loop of that count would be mispredicted.
constexpr int kMaxPad = 16;
inline char* putSpaces(char* out, int pad) {
  std::memset(out, ' ', kMaxPad);
  return out + pad;
}

constexpr int kMaxFastPrecision = 16;

// |value| 10^k (value = significand 2^binary) as an integer part and the
// first 64 bits of its fraction, both truncated. The power's significand is
// at most one unit of its 128th bit below 10^k, so the exact product exceeds
// whole + fraction / 2^64 by less than 2^-64 (the fraction's own unit)
// plus 2^-66 whenever the integer part is below 2^60. False when k lies
// outside the table or the product outside that range.
inline bool scaled(std::uint64_t significand, int binary, int k, std::uint64_t& whole, std::uint64_t& fraction) {
  if (k < kLeastDecimalPower || k > kGreatestDecimalPower) return false;
  const DecimalPower& power = kDecimalPowers[k - kLeastDecimalPower];
  using Wide = unsigned __int128;
  const Wide low = static_cast<Wide>(significand) * power.low;
  const Wide high = static_cast<Wide>(significand) * power.high + static_cast<std::uint64_t>(low >> 64);
  // The product is high 2^64 + (low mod 2^64), times 2^(binary + b): its
  // integer part is the upper word of high without its last `shift` bits,
  // which begin the fraction.
  const int shift = 127 - floorLog2OfPowerOfTen(k) - binary - 128;
  if (shift < 3 || shift > 63) return false;
  const std::uint64_t upper = static_cast<std::uint64_t>(high >> 64);
  const std::uint64_t lower = static_cast<std::uint64_t>(high);
  whole = upper >> shift;
  fraction = (upper << (64 - shift)) | (lower >> shift);
  return true;
}

// The bits of a double near 10^n, n from kLeastDecimalPower: a bound whose
// compare with a value's bits (positive doubles order as their bits do)
// guesses the value's decimal exponent without a branch.
const std::uint64_t* decimalPowerBits() {
  static const std::uint64_t* const table = [] {
    static std::uint64_t values[kGreatestDecimalPower - kLeastDecimalPower + 1];
    for (int n = kLeastDecimalPower; n <= kGreatestDecimalPower; ++n) {
      const DecimalPower& power = kDecimalPowers[n - kLeastDecimalPower];
      const double near = std::ldexp(static_cast<double>(power.high >> 11), floorLog2OfPowerOfTen(n) - 52);
      std::memcpy(&values[n - kLeastDecimalPower], &near, sizeof near);
    }
    return values;
  }();
  return table - kLeastDecimalPower;
}

// The decimal digits (precision + 1 of them) and exponent of "%.*e" of a
// finite value, rounded as printf rounds; false when the value lies so near
// a rounding tie that the truncated product cannot tell the side (exact
// ties among them), which the caller leaves to the exact library path.
bool scientificDigits(double value, int precision, std::uint64_t& digits, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits &= ~(std::uint64_t{1} << 63);
  if (bits == 0) {
    digits = 0;
    exponent = 0;
    return true;
  }
  // value = significand 2^binary with the significand's top bit set.
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  int binary;
  if (biased == 0) {  // subnormal
    const int lead = __builtin_clzll(significand);
    significand <<= lead;
    binary = -1074 - lead;
  } else {
    significand = (significand | (std::uint64_t{1} << 52)) << 11;
    binary = biased - 1075 - 11;
  }
  // 10^e <= 2^(binary + 63) <= value < 2^(binary + 64) < 10^(e + 2): the
  // decimal exponent is e or e + 1, which the compare with a near 10^(e + 1)
  // tells but for values within a rounding of it; the digits' count shows
  // the rare wrong guess, which is then redone.
  const int least = ((binary + 63) * 78913) >> 18;
  const int next = least + 1 < kLeastDecimalPower ? kLeastDecimalPower : least + 1;  // deep subnormals
  int guess = least + static_cast<int>(bits >= decimalPowerBits()[next]);
  std::uint64_t whole, fraction;
  if (!scaled(significand, binary, precision - guess, whole, fraction)) return false;
  if (whole >= kPowers[precision + 1]) {
    ++guess;
    if (!scaled(significand, binary, precision - guess, whole, fraction)) return false;
  } else if (whole < kPowers[precision] && guess > least) {
    --guess;
    if (!scaled(significand, binary, precision - guess, whole, fraction)) return false;
  }
  // The exact fraction lies in [fraction, fraction + 1.25) units of 2^-64:
  // within that reach of a half the side is not known here.
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (fraction - (kHalf - 4) <= 8) return false;
  digits = whole + (fraction > kHalf ? 1 : 0);
  if (digits == kPowers[precision + 1]) {  // 9.99..95 rounds up to the next decade
    digits = kPowers[precision];
    ++guess;
  }
  exponent = guess;
  return true;
}

// "%*.*e" of a finite value with precision <= kMaxFastPrecision at out,
// sign (' ' or '+', or 0 for none) standing for an absent minus sign; or
// null where scientificDigits leaves it to the exact path. Writes up to
// kMaxNumberText characters past the padding, beyond the text's end too.
char* putAnyScientific(char* out, double value, int precision, int width, char sign) {
  std::uint64_t digits;
  int exponent;
  if (!scientificDigits(value, precision, digits, exponent)) return nullptr;
  // Random signs would defeat a branch: the sign's place is written always
  // and kept when there is a sign.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int negative = static_cast<int>(bits >> 63);
  const char signText = static_cast<char>(sign + negative * ('-' - sign));
  const int signLength = static_cast<int>(signText != 0);
  const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  char* at = out;
  if (width > 0) {
    const int length = signLength + 1 + (precision > 0 ? precision + 1 : 0) + (magnitude >= 100 ? 5 : 4);
    const int pad = width - length;
    if (pad > 0 && width <= kMaxPad) at = putSpaces(at, pad);
    else for (int n = pad; n > 0; --n) *at++ = ' ';
  }
  at[0] = signText;
  at += signLength;
  // Seventeen places: the first digit, then sixteen more, of which the
  // first precision stay (the exponent is written over the rest).
  const std::uint64_t places = digits * kPowers[kMaxFastPrecision - precision];
  const std::uint64_t rest = places % 10000000000000000ull;
  at[0] = static_cast<char>('0' + places / 10000000000000000ull);
  at[1] = '.';
  putSixteenDigits(at + 2, static_cast<std::uint32_t>(rest / 100000000u), static_cast<std::uint32_t>(rest % 100000000u));
  at += precision > 0 ? precision + 2 : 1;
  at[0] = 'e';
  at[1] = exponent < 0 ? '-' : '+';
  at += 2;
  unsigned e = magnitude;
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
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    // The digit count by compares: the ids of a file mostly share their
    // count, so the compares are foreseen and the text's end is known early
    // (a count computed from the bit length would make every next number
    // wait for this one's).
    const int length = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : v < 100000 ? 5
                     : v < 1000000 ? 6 : v < 10000000 ? 7 : 8;
    char* at = out;
    const int pad = width - length;
    if (pad > 0 && width <= kMaxPad) at = putSpaces(at, pad);
    else for (int n = pad; n > 0; --n) *at++ = ' ';
    // The eight places with the leading zeros shifted out: the number's
    // digits first, then zero bytes past its end.
    putWord(at, eightDigits(v) >> (8 * (8 - length)));
    return at + length;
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

char* text_detail::putExpGeneral(char* out, double value, int precision, int width, char sign) {
  if (precision >= 0 && precision <= kMaxFastPrecision && std::isfinite(value)) {
    if (char* end = putAnyScientific(out, value, precision, width, sign)) return end;
  }
  // The sign flag applies to every value without a minus sign, NaN and
  // infinity included, as printf does.
  char* at = out;
  if (sign != 0 && !std::signbit(value)) *at++ = sign;
  char* end = std::to_chars(at, out + kMaxNumberText, value, std::chars_format::scientific, precision).ptr;
  return padLeft(out, end, width);
}

namespace {

// The inline form of each precision and sign, for callers that choose the
// form at run time.
using InlineForm = char* (*)(char*, double, int);

template <char Sign, int... Precision>
constexpr std::array<InlineForm, sizeof...(Precision)> inlineForms(std::integer_sequence<int, Precision...>) {
  return {{&putExpAs<Precision + 1, Sign>...}};
}

constexpr std::array<InlineForm, 16> kPlainForms = inlineForms<0>(std::make_integer_sequence<int, 16>());
constexpr std::array<InlineForm, 16> kSpaceForms = inlineForms<' '>(std::make_integer_sequence<int, 16>());
constexpr std::array<InlineForm, 16> kPlusForms = inlineForms<'+'>(std::make_integer_sequence<int, 16>());

}  // namespace

char* putExp(char* out, double value, int precision, int width, char sign) {
  if (precision >= 1 && precision <= 16) {
    if (sign == 0) return kPlainForms[static_cast<size_t>(precision - 1)](out, value, width);
    if (sign == ' ') return kSpaceForms[static_cast<size_t>(precision - 1)](out, value, width);
    if (sign == '+') return kPlusForms[static_cast<size_t>(precision - 1)](out, value, width);
  }
  return text_detail::putExpGeneral(out, value, precision, width, sign);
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

void BlockWriter::fail(int error) {
  if (!failed_) error_ = error != 0 ? error : EIO;
  failed_ = true;
}

void BlockWriter::write(const char* text, size_t n) {
  if (n == 0 || failed_) return;  // after a failed write the file is given up: nothing more goes to it
  errno = 0;
  if (stream_ == nullptr) return fail(EIO);
  // What the stream holds (a header printed into it) goes first. The block
  // then reaches the file in one call: through the stream's small buffer it
  // would take two, a buffer's worth copied and the rest.
  if (std::fflush(stream_) != 0) return fail(errno);
  const int descriptor = ::fileno(stream_);
  if (descriptor < 0) {  // a stream without a file of its own
    if (std::fwrite(text, 1, n, stream_) != n) fail(errno);
    return;
  }
  while (n > 0) {
    const ssize_t written = ::write(descriptor, text, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(written < 0 ? errno : EIO);
    text += written;
    n -= static_cast<size_t>(written);
  }
}

}  // namespace io
