#pragma once
// Powers of ten as 128-bit binary significands, for exact decimal
// conversion of doubles: 10^k lies in [s 2^b, (s + 1) 2^b) with
// s = high 2^64 + low in [2^127, 2^128) and b = floor(k log2 10) - 127.
#include <cstdint>

namespace io {

struct DecimalPower {
  std::uint64_t high;
  std::uint64_t low;
};

// Every power a double's text of up to 17 significant digits needs: the
// tenth powers from kLeastDecimalPower to kGreatestDecimalPower.
constexpr int kLeastDecimalPower = -310;
constexpr int kGreatestDecimalPower = 342;
extern const DecimalPower kDecimalPowers[kGreatestDecimalPower - kLeastDecimalPower + 1];

// Bounds just below 10^n (the table's comment in the source says how
// near) for the decimal exponents of normal doubles.
constexpr int kLeastDecimalBound = -307;
constexpr int kGreatestDecimalBound = 308;
extern const std::uint64_t kDecimalBounds[kGreatestDecimalBound - kLeastDecimalBound + 1];

// floor(k log2 10) for |k| up to 1233.
constexpr int floorLog2OfPowerOfTen(int k) { return (k * 1741647) >> 19; }

}  // namespace io
