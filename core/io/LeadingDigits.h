#pragma once
// The run of decimal digits a field of a text file begins with, read eight
// bytes at a time: a field's width varies from field to field, and a loop
// that stops at its last digit would mispredict there.
#include <cstdint>
#include <cstring>

namespace io {

// The digits at p, eight bytes of which can be read: their count (0 for
// none, 8 for eight or more) and, for one to eight, the value of the first
// `count` of them.
inline int leadingDigits(const char* p, std::uint32_t& value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kZeros = 0x3030303030303030ULL, kHigh = 0xF0F0F0F0F0F0F0F0ULL;
  std::uint64_t word = 0;
  std::memcpy(&word, p, 8);
  // A byte is a digit when its high half is 3 and its low half is at most 9
  // (adding 6 keeps the high half 3). A carry out of a byte only comes from
  // one that is no digit, and only the bytes before the first such count.
  const std::uint64_t other = ((word & kHigh) ^ kZeros) | (((word + 0x0606060606060606ULL) & kHigh) ^ kZeros);
  const int count = other == 0 ? 8 : __builtin_ctzll(other) / 8;
  if (count == 0) return 0;
  // The digits, first byte first, as the high bytes of a word of eight
  // digits led by zeros, summed in pairs, fours and eights.
  std::uint64_t digits = (word - kZeros) << (8 * (8 - count));
  digits = digits * 10 + (digits >> 8);
  digits = (((digits & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((digits >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
  value = static_cast<std::uint32_t>(digits);
  return count;
#else
  int count = 0;
  std::uint32_t digits = 0;
  for (; count < 8 && static_cast<unsigned char>(p[count] - '0') <= 9; ++count) digits = digits * 10 + (p[count] - '0');
  value = digits;
  return count;
#endif
}

}  // namespace io
