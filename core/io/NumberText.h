#pragma once
// Number formatting for large data files: each function writes exactly what
// snprintf writes for the format named beside it, several times faster.
// The caller's buffer must hold kMaxNumberText characters plus any width.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/io/DecimalPowers.h"

namespace io {

constexpr int kMaxNumberText = 40;

// "%*d" (width 0: "%d"). Returns the end of the text; no terminating null.
char* putInt(char* out, long long value, int width = 0);

// "%*.*f" with the given precision (0 to 17) for values below 1e17 in
// magnitude (and NaN and infinities); null for larger values or precisions,
// whose text may not fit: the caller formats those itself.
char* putFixed(char* out, double value, int precision, int width = 0);

// "%*.*e" with the given precision (0 to 17); sign ' ' gives the "% .*e"
// form, '+' the "%+.*e" form, 0 neither. Returns the end of the text.
char* putExp(char* out, double value, int precision, int width = 0, char sign = 0);

// putExp with the precision (1 to 16) and sign form fixed where the data
// files' lines are composed: the common values take an inline path with no
// choice of form left to make, the others putExp's own.
template <int Precision, char Sign = 0>
char* putExpAs(char* out, double value, int width = 0);

// "%8d" of a value below 10^8 as the eight bytes of a word, the first
// character lowest: the "%*d" text of a narrower width w (for a value below
// 10^w) is the word shifted right by 8 (8 - w) bits.
inline std::uint64_t eightPlaces(std::uint32_t value);

// putInt, with ids and counts (0 to 10^8 - 1, width at most 8) on an
// inline path that writes 8 characters.
inline char* putIntInline(char* out, long long value, int width = 0);

// "%*d" of a value from 0 to 10^Width - 1 (Width 1 to 8): exactly Width
// characters, without a count of its digits. Writes 8 characters.
template <int Width>
char* putIntInWidth(char* out, std::uint32_t value);

// putExp, with the forms of the largest files ("%.15e", "% .15e",
// "%.16e") on the inline path: where the form is a constant the choice
// folds away.
inline char* putExpInline(char* out, double value, int precision, int width, char sign);

// Collects text for a stream and hands it over in large blocks: data files
// are written in blocks, not line by line. A block goes to the stream's file
// in one write, after whatever the stream itself still held, so text printed
// into the stream before or after the writer's keeps its place. A failed
// write is remembered, ends the writing, and is reported by flush, failed()
// and error(): the caller hands error() to the checked close (the stream's
// own error state does not see it).
class BlockWriter {
 public:
  explicit BlockWriter(FILE* stream) : stream_(stream), text_(new char[kBlock + kRoom]) {}
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Room for n more characters (at most kRoom); advance(end) keeps what
  // was written there.
  char* room(size_t n) {
    if (used_ + n > kBlock + kRoom) flush();
    return text_.get() + used_;
  }
  void advance(char* end) {
    used_ = static_cast<size_t>(end - text_.get());
    if (used_ >= kBlock) flush();
  }
  void put(const char* text, size_t n) {
    if (n > kRoom) {  // a long text goes out whole, after what is collected
      flush();
      write(text, n);
      return;
    }
    char* at = room(n);
    std::memcpy(at, text, n);
    advance(at + n);
  }
  void put(const std::string& text) { put(text.data(), text.size()); }
  void put(char c) {
    if (used_ + 1 > kBlock + kRoom) flush();
    text_[used_++] = c;
    if (used_ >= kBlock) flush();
  }
  // The number as putExp / putInt write it.
  void exp(double value, int precision, int width = 0, char sign = 0) {
    advance(putExpInline(room(kMaxNumberText + static_cast<size_t>(width > 0 ? width : 0)), value, precision, width, sign));
  }
  // A few values as exp writes them, separated by `separator`, then a
  // newline (a line of a VTK point table: "%.15e %.15e %.15e\n").
  void expLine(std::initializer_list<double> values, int precision, char separator = ' ') {
    char* at = room(values.size() * (kMaxNumberText + 1) + 1);
    for (double value : values) {
      at = putExpInline(at, value, precision, 0, 0);
      *at++ = separator;
    }
    if (values.size() == 0) *at++ = '\n';
    else at[-1] = '\n';
    advance(at);
  }
  // expLine of one value or of three (a point, a vector) in the inline form
  // of a fixed precision: "%.15e\n", "%.15e %.15e %.15e\n".
  template <int Precision>
  void expLine(double value) {
    char* at = putExpAs<Precision>(room(kMaxNumberText + 1), value);
    *at++ = '\n';
    advance(at);
  }
  template <int Precision>
  void expLine(double x, double y, double z) {
    char* at = putExpAs<Precision>(room(3 * (kMaxNumberText + 1)), x);
    *at++ = ' ';
    at = putExpAs<Precision>(at, y);
    *at++ = ' ';
    at = putExpAs<Precision>(at, z);
    *at++ = '\n';
    advance(at);
  }
  void integer(long long value, int width = 0) {
    char* at = room(kMaxNumberText + static_cast<size_t>(width > 0 ? width : 0));
    advance(putIntInline(at, value, width));
  }
  // "%d\n".
  void integerLine(long long value) {
    char* at = putIntInline(room(kMaxNumberText + 1), value);
    *at++ = '\n';
    advance(at);
  }
  // "%d\n" of each value (a column of ids or codes), composed in the block
  // a few dozen lines at a time.
  void integerLines(const int* values, size_t count) {
    for (size_t k = 0; k < count; k += kLineRun) {
      const size_t end = count - k < kLineRun ? count : k + kLineRun;
      char* at = room(kLineRun * (kMaxNumberText + 1));
      for (size_t j = k; j < end; ++j) {
        at = putIntInline(at, values[j]);
        *at++ = '\n';
      }
      advance(at);
    }
  }
  // "%d %d ... %d\n" of first and then the values (a cell's point count
  // and its points), composed in the block a few dozen at a time.
  void integerLine(long long first, const int* values, size_t count) {
    char* at = putIntInline(room(kMaxNumberText + 1), first);
    for (size_t k = 0; k < count; ++k) {
      if (k % kLineRun == 0) {
        advance(at);
        at = room(kLineRun * (kMaxNumberText + 1) + 1);
      }
      *at++ = ' ';
      at = putIntInline(at, values[k]);
    }
    *at++ = '\n';
    advance(at);
  }
  // Headers and other short texts, formatted as printf does.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Writes what is collected; false when any write so far failed.
  bool flush() {
    write(text_.get(), used_);
    used_ = 0;
    return !failed_;
  }
  // Drops what is collected, unwritten: for a file given up.
  void discard() { used_ = 0; }
  bool failed() const { return failed_; }
  // errno of the first failed write (EIO when the library gave none).
  int error() const { return error_; }

  static constexpr size_t kRoom = 4096;
  static constexpr size_t kLineRun = 64;  // kLineRun numbers fit in kRoom

 private:
  static constexpr size_t kBlock = 1 << 16;
  void write(const char* text, size_t n);
  void fail(int error);

  FILE* stream_;
  std::unique_ptr<char[]> text_;
  size_t used_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

// The inline forms' machinery.
namespace text_detail {

inline void putWord(char* out, std::uint64_t word) { std::memcpy(out, &word, sizeof word); }

constexpr std::uint64_t kPowersOfTen[] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,           100000ull,
    1000000ull,     10000000ull,     100000000ull,     1000000000ull,     10000000000ull,     100000000000ull,
    1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
    100000000000000000ull};

// The eight digits of value (below 10^8, leading zeros kept) as the bytes of
// one word, the first digit lowest: stored with one 8-byte write, so a
// following read of the text never waits on a pile of small stores. Each
// step splits every lane of the word at once (10486 / 2^20 and 103 / 2^10
// divide by 100 and by 10 exactly in the lanes' ranges); a lane x split
// into q and x - n q is taken as q + 2^b (x - n q) = 2^b x - (n 2^b - 1) q.
inline std::uint64_t eightDigits(std::uint32_t value) {
  const std::uint64_t halves = (value / 10000u) | (static_cast<std::uint64_t>(value % 10000u) << 32);
  const std::uint64_t hundreds = ((halves * 10486u) >> 20) & 0x0000007f0000007full;
  const std::uint64_t pairs = (halves << 16) - hundreds * 6553599u;
  const std::uint64_t tens = ((pairs * 103u) >> 10) & 0x000f000f000f000full;
  return ((pairs << 8) - tens * 2559u) | 0x3030303030303030ull;
}

// The sixteen digits of high and low (each below 10^8, leading zeros kept)
// at out, high's first; returns the first digit's character.
#if defined(__SSE2__)
// A constant the compiler takes as unknown: it would turn a multiply by it
// into a longer run of shifts and adds.
inline __m128i opaque(__m128i value) {
  __asm__("" : "+x"(value));
  return value;
}

// Both numbers at once, as the halves of a vector: each splits by 10^4 into
// two numbers below 10^4 (the multiply by 0xd1b71759 / 2^45 divides exactly
// below 10^8), each of those by 100 (5243 / 2^19, exact below 10^4), each
// of those pairs y by 10 (6554 / 2^16, exact below 100) into q and y - 10 q;
// a lane of two digits, q first, is q + 256 (y - 10 q) = 256 y - 2559 q.
inline char putSixteenDigits(char* out, std::uint32_t high, std::uint32_t low) {
  const __m128i both = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
  const __m128i tenThousands = _mm_srli_epi64(_mm_mul_epu32(both, _mm_set1_epi32(static_cast<int>(0xd1b71759u))), 45);
  const __m128i belowTenThousand = _mm_sub_epi32(both, _mm_mul_epu32(tenThousands, _mm_set1_epi32(10000)));
  const __m128i fours = _mm_or_si128(tenThousands, _mm_slli_epi64(belowTenThousand, 32));
  const __m128i quads = _mm_packs_epi32(fours, fours);  // four numbers below 10^4, in order
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(quads, _mm_set1_epi16(5243)), 3);
  const __m128i pairs = _mm_unpacklo_epi16(hundreds, _mm_sub_epi16(quads, _mm_mullo_epi16(hundreds, opaque(_mm_set1_epi16(100)))));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i lanes = _mm_sub_epi16(_mm_slli_epi16(pairs, 8), _mm_mullo_epi16(tens, opaque(_mm_set1_epi16(2559))));
  const __m128i digits = _mm_add_epi8(lanes, _mm_set1_epi8('0'));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits);
  return static_cast<char>(_mm_cvtsi128_si32(digits));
}
#else
inline char putSixteenDigits(char* out, std::uint32_t high, std::uint32_t low) {
  const std::uint64_t first = eightDigits(high);
  putWord(out, first);
  putWord(out + 8, eightDigits(low));
  return static_cast<char>(first);
}
#endif

// "e-99" to "e+99", four characters each, from exponent -99.
struct ExponentTexts {
  char text[199][4];
};
constexpr ExponentTexts makeExponentTexts() {
  ExponentTexts texts{};
  for (int e = -99; e <= 99; ++e) {
    char* text = texts.text[e + 99];
    const int magnitude = e < 0 ? -e : e;
    text[0] = 'e';
    text[1] = e < 0 ? '-' : '+';
    text[2] = static_cast<char>('0' + magnitude / 10);
    text[3] = static_cast<char>('0' + magnitude % 10);
  }
  return texts;
}
inline constexpr ExponentTexts kExponentTexts = makeExponentTexts();

// putExp's way for every form and value (the inline forms' values outside
// their path go to it).
char* putExpGeneral(char* out, double value, int precision, int width, char sign);

}  // namespace text_detail

namespace text_detail {

// A value's "%.*e" digits (Precision + 1 of them, as one integer) and its
// decimal exponent.
struct Scientific {
  std::uint64_t digits;
  int exponent;
};

// The digits and exponent of a value from 2^-328 to below 2^328 (a decimal
// exponent of two digits), rounded as printf rounds; false for other values
// and for the rare ones whose rounding is not known here, which go the
// general way.
template <int Precision>
__attribute__((always_inline)) inline bool scientific(double value, Scientific& result) {
  static_assert(Precision >= 1 && Precision <= 16, "the inline form holds precisions 1 to 16");
  std::uint64_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  const std::uint64_t bits = raw & ~(std::uint64_t{1} << 63);
  const std::uint64_t biased = bits >> 52;
  // Values from 2^-328 to below 2^328: their decimal exponents lie from -98
  // to 98, so the exponent's text has two digits even after a round up to
  // the next decade. The others (zeros, subnormals, infinities and NaN
  // among them) go the general way.
  constexpr std::uint64_t kLeast = 1023 - 328;
  constexpr std::uint64_t kBeyond = 1023 + 328;
  if (biased - kLeast >= kBeyond - kLeast) return false;
  // value = significand 2^binary with the significand's top bit set; its
  // decimal exponent is the binary one's estimate or one more, as the
  // compare with the bound just below that next power tells.
  const std::uint64_t significand = (bits << 11) | (std::uint64_t{1} << 63);
  const int binary = static_cast<int>(biased) - 1086;
  const int least = ((binary + 63) * 78913) >> 18;
  const int decimal = least + static_cast<int>(bits >= kDecimalBounds[least + 1 - kLeastDecimalBound]);
  // value 10^k as the integer part whole and 64 bits of fraction, both
  // truncated. Below the greatest precision the product takes the power's
  // high word alone and the fraction the upper word's bits alone: each
  // leaves out less than one unit of the upper word's last place, which is
  // 2^(64 - shift) units of the fraction, and shift > 62 - log2 of the
  // whole part's bound 10^(Precision + 1). So the exact fraction lies in
  // [fraction, fraction + reach) with reach as below.
  const int k = Precision - decimal;
  const DecimalPower& power = kDecimalPowers[k - kLeastDecimalPower];
  using Wide = unsigned __int128;
  Wide product = static_cast<Wide>(significand) * power.high;
  if (Precision >= 16) product += (static_cast<Wide>(significand) * power.low) >> 64;
  // The integer part is the upper word less its last `shift` bits: with a
  // whole part from 10^(Precision - 1) to below 10^(Precision + 1) (a wrong
  // estimate is one off) and an upper word of at least 2^62, shift is 3 to 63.
  const int shift = -1 - floorLog2OfPowerOfTen(k) - binary;
  const std::uint64_t upper = static_cast<std::uint64_t>(product >> 64);
  const std::uint64_t whole = upper >> shift;
  std::uint64_t fraction = upper << (64 - shift);
  // Both words at the greatest precision (its whole part leaves fewer bits
  // of fraction): the exact fraction is then less than 1.25 units above.
  if (Precision >= 16) fraction |= static_cast<std::uint64_t>(product) >> shift;
  constexpr std::uint64_t reach = Precision >= 16 ? 3 : 8 * kPowersOfTen[Precision + 1] + 1;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  // A wrong estimate, or a fraction whose side of a half (the rounding) is
  // not known here.
  if (whole - kPowersOfTen[Precision] >= kPowersOfTen[Precision + 1] - kPowersOfTen[Precision] ||
      kHalf - fraction < reach)
    return false;
  std::uint64_t digits = whole + static_cast<std::uint64_t>(fraction > kHalf);
  int exponent = decimal;
  if (digits == kPowersOfTen[Precision + 1]) {  // 9.99..95 rounds up to the next decade
    digits = kPowersOfTen[Precision];
    ++exponent;
  }
  result.digits = digits;
  result.exponent = exponent;
  return true;
}

// The text of digits and exponent made by `scientific`, with a minus sign
// when `negative` (0 or 1), right-justified in width characters.
template <int Precision, char Sign>
__attribute__((always_inline)) inline char* putScientific(char* out, const Scientific& number, int negative, int width) {
  static_assert(Sign == 0 || Sign == ' ' || Sign == '+', "a sign form is none, ' ' or '+'");
  char* at = out;
  if (width > 0) {
    // One store of spaces for the common widths: the count differs with
    // the sign, and a loop of that count would be mispredicted.
    const int pad = width - (Precision + 6 + (Sign != 0 ? 1 : negative));
    if (width <= 16) {
      std::memset(at, ' ', 16);
      at += pad > 0 ? pad : 0;
    } else {
      for (int n = 0; n < pad; ++n) *at++ = ' ';
    }
  }
  // The sign's place is written always; it is kept when there is a sign (a
  // branch on random signs would be mispredicted).
  if (Sign == 0) {
    at[0] = '-';
    at += negative;
  } else {
    at[0] = static_cast<char>(Sign + negative * ('-' - Sign));
    ++at;
  }
  // Up to seven digits: the first digit, the point and the others are one
  // word of eight places made in the integer unit (the vector way below
  // makes sixteen places and hands its first digit back through a move
  // between the units, which the next number's text waits for).
  if (Precision <= 6) {
    const std::uint64_t places = eightDigits(static_cast<std::uint32_t>(number.digits * kPowersOfTen[7 - Precision]));
    putWord(at, (places & 0xffu) | (std::uint64_t{'.'} << 8) | ((places << 8) & ~std::uint64_t{0xffff}));
    at += Precision + 2;
    std::memcpy(at, kExponentTexts.text[number.exponent + 99], 4);
    return at + 4;
  }
  // The first digit, the point, then the others: sixteen places are made
  // and the exponent is written over those past the precision.
  if (Precision >= 16) {
    const std::uint64_t rest = number.digits % kPowersOfTen[16];
    at[0] = static_cast<char>('0' + number.digits / kPowersOfTen[16]);
    putSixteenDigits(at + 2, static_cast<std::uint32_t>(rest / 100000000u), static_cast<std::uint32_t>(rest % 100000000u));
  } else {
    const std::uint64_t places = number.digits * kPowersOfTen[15 - Precision];
    at[0] = putSixteenDigits(at + 1, static_cast<std::uint32_t>(places / 100000000u),
                             static_cast<std::uint32_t>(places % 100000000u));
  }
  at[1] = '.';
  at += Precision + 2;
  std::memcpy(at, kExponentTexts.text[number.exponent + 99], 4);
  return at + 4;
}

inline int signOf(double value) {
  std::uint64_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  return static_cast<int>(raw >> 63);
}

}  // namespace text_detail

template <int Precision, char Sign>
__attribute__((always_inline)) inline char* putExpAs(char* out, double value, int width) {
  text_detail::Scientific number;
  if (!text_detail::scientific<Precision>(value, number))
    return text_detail::putExpGeneral(out, value, Precision, width, Sign);
  return text_detail::putScientific<Precision, Sign>(out, number, text_detail::signOf(value), width);
}

// putExpAs's text of one value made once and written in several places
// (the two lines of a symmetric matrix's entry): the digits are found once.
template <int Precision, char Sign = 0>
class ExpText {
 public:
  explicit ExpText(double value) : value_(value), inline_(text_detail::scientific<Precision>(value, number_)) {}
  // The text at out; returns its end.
  __attribute__((always_inline)) char* put(char* out) const {
    if (!inline_) return text_detail::putExpGeneral(out, value_, Precision, 0, Sign);
    return text_detail::putScientific<Precision, Sign>(out, number_, text_detail::signOf(value_), 0);
  }

 private:
  double value_;
  text_detail::Scientific number_{};
  bool inline_;
};

namespace text_detail {
// The eight places of value (below 10^8), first lowest, with the zeros
// before the first digit other than zero (the last place always counts as
// one) made spaces; `leading` is the count of those spaces.
inline std::uint64_t eightPlaces(std::uint32_t value, int& leading) {
  const std::uint64_t word = eightDigits(value);
  const std::uint64_t counted =
      ((word - 0x3030303030303030ull + 0x7f7f7f7f7f7f7f7full) & 0x8080808080808080ull) | (std::uint64_t{1} << 63);
  const int first = __builtin_ctzll(counted) - 7;
  leading = first >> 3;
  return word - (((std::uint64_t{1} << first) - 1) & 0x1010101010101010ull);
}
}  // namespace text_detail

inline std::uint64_t eightPlaces(std::uint32_t value) {
  int leading;
  return text_detail::eightPlaces(value, leading);
}

inline char* putIntInline(char* out, long long value, int width) {
  if (value < 0 || value >= 100000000 || width > 8) return putInt(out, value, width);
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  // The digit count by compares: the ids of a file mostly share their
  // count, so the compares are foreseen and the text's end is known early
  // (a count taken from the digits made would make every next number wait
  // for this one's).
  const int digits = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : v < 100000 ? 5
                   : v < 1000000 ? 6 : v < 10000000 ? 7 : 8;
  const int length = digits > width ? digits : width;
  // The eight places with the zeros before the digits made spaces, then the
  // places before the text shifted out.
  const std::uint64_t zeros = ~(~std::uint64_t{0} << (8 * (8 - digits)));
  text_detail::putWord(out, (text_detail::eightDigits(v) - (zeros & 0x1010101010101010ull)) >> (8 * (8 - length)));
  return out + length;
}

template <int Width>
inline char* putIntInWidth(char* out, std::uint32_t value) {
  static_assert(Width >= 1 && Width <= 8, "the inline form holds widths 1 to 8");
  text_detail::putWord(out, eightPlaces(value) >> (8 * (8 - Width)));
  return out + Width;
}

__attribute__((always_inline)) inline char* putExpInline(char* out, double value, int precision, int width,
                                                       char sign) {
  if (precision == 15 && sign == 0) return putExpAs<15>(out, value, width);
  if (precision == 15 && sign == ' ') return putExpAs<15, ' '>(out, value, width);
  if (precision == 16 && sign == 0) return putExpAs<16>(out, value, width);
  return putExp(out, value, precision, width, sign);
}

}  // namespace io
