// The run of digits a field begins with, read eight bytes at a time.
#include "core/io/LeadingDigits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The plain loop: the digits one by one, at most eight of them.
int plainLeadingDigits(const char* p, std::uint32_t& value) {
  int count = 0;
  value = 0;
  for (; count < 8 && p[count] >= '0' && p[count] <= '9'; ++count) value = value * 10 + (p[count] - '0');
  return count;
}

// Every length of run before every kind of byte (the bytes next to the
// digits, '/' and ':', among them), at every place in eight bytes.
TEST(LeadingDigits, CountAndValueOfEveryRunAsThePlainLoopGivesThem) {
  const std::string stops = std::string("/: .,-+eE\t\n\xff\x80", 14) + std::string(1, '\0');
  std::mt19937 random(8);
  for (int k = 0; k < 200000; ++k) {
    char bytes[9] = {};
    const int run = static_cast<int>(random() % 9);
    for (int i = 0; i < 8; ++i) {
      if (i < run) bytes[i] = static_cast<char>('0' + random() % 10);
      else bytes[i] = random() % 2 ? stops[random() % stops.size()] : static_cast<char>(random());
    }
    std::uint32_t expected = 0, value = 0;
    const int count = plainLeadingDigits(bytes, expected);
    ASSERT_EQ(io::leadingDigits(bytes, value), count) << bytes;
    if (count > 0) {
      EXPECT_EQ(value, expected) << bytes;
    }
  }
  std::uint32_t value = 0;
  EXPECT_EQ(io::leadingDigits("99999999", value), 8);
  EXPECT_EQ(value, 99999999u);
  EXPECT_EQ(io::leadingDigits("00000007", value), 8);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(io::leadingDigits("x1234567", value), 0);
}

}  // namespace
