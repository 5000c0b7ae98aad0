#include "core/io/Converter.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "TestSupport.h"

using io::Converter;

TEST(Converter, ToStringDefaultsFormatsAndCut) {
  EXPECT_EQ(Converter::toString(1.0, nullptr), "1.0");
  EXPECT_EQ(Converter::toString(42, nullptr), "42");
  EXPECT_EQ(Converter::toString(7, "%5d"), "    7");
  EXPECT_EQ(Converter::toString(0.25, "%.3e"), "2.500e-01");
  // 1e300 in %f has 301 digits before the point: only the first 29 stay.
  std::string cut = Converter::toString(1e300, "%f");
  EXPECT_EQ(cut.size(), 29u);
  EXPECT_EQ(cut.substr(0, 2), "10");
}

// There is no leading-part reading left: the texts it took in part are
// refused whole, with their fault named as a reader names its field.
TEST(Converter, NoTextIsReadInPart) {
  int integer = -1;
  double real = -1.0;
  EXPECT_FALSE(Converter::wholeInt("12abc", integer));
  EXPECT_FALSE(Converter::wholeInt("abc", integer));
  EXPECT_FALSE(Converter::wholeInt("99999999999", integer));  // not saturated to the int range
  EXPECT_FALSE(Converter::wholeReal("2.5e3x", real));
  EXPECT_EQ(integer, -1);
  EXPECT_EQ(real, -1.0);
  EXPECT_TRUE(Converter::wholeReal("0.1", real));
  EXPECT_EQ(real, 0.1);
  EXPECT_EQ(Converter::fieldFault("the value", "2.5e3x", false), "the value \"2.5e3x\" is not a number");
  EXPECT_EQ(Converter::fieldFault("the row", "1.5", true), "the row \"1.5\" is not an integer");
  EXPECT_EQ(Converter::fieldFault("the tooth", "4294967296", true),
            "the tooth \"4294967296\" is outside -2147483648 to 2147483647");
}

// Counts of large files read whole within the range of a long long.
TEST(Converter, WholeFieldLongIntegers) {
  const struct {
    const char* text;
    bool ok;
    long long value;
  } cases[] = {
      {"1000000000000", true, 1000000000000LL},        {"-9223372036854775808", true, LLONG_MIN},
      {"9223372036854775807", true, LLONG_MAX},        {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},              {"12x", false, 0},
      {"1e12", false, 0},                              {"", false, 0},
      {"999999999999999999", true, 999999999999999999LL}, {"-1000000000000000000", true, -1000000000000000000LL},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    long long value = -99;
    EXPECT_EQ(Converter::wholeInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

TEST(Converter, StrictIntCheck) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"", true, INT_MAX},  {"42", true, 42},     {"-17", true, -17}, {"+3", true, 3},
      {"4x", false, 0},     {"1.0", false, 0},    {"-", false, 0},    {" 5", false, 0},
      {"3000000000", false, 0},
  };
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(Converter::parseInt(value, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  int value = 0;
  EXPECT_TRUE(Converter::parseInt(value, nullptr));
  EXPECT_EQ(value, INT_MAX);
}

TEST(Converter, StrictDoubleCheck) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"", true, DBL_MAX},   {"1.5", true, 1.5},     {"-2e3", true, -2000.0},
      {"3.E-2", true, 0.03}, {"+.5e+1", true, 5.0},  {"1.2.3", false, 0},
      {"1e2.0", false, 0},   {"1e2e3", false, 0},    {"1-2", false, 0},
      {"1.0d0", false, 0},   {".", false, 0},        {"1e", false, 0},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(Converter::parseDouble(value, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

TEST(Converter, CaseInsensitiveComparisonAndIntegerTest) {
  EXPECT_TRUE(Converter::equalString("Grid", "GRID"));
  EXPECT_FALSE(Converter::equalString("GRID", "GRIDS"));
  EXPECT_TRUE(Converter::equalStringN("GRID*", "grid", 4));
  EXPECT_FALSE(Converter::equalStringN("CBAR", "grid", 4));
  EXPECT_TRUE(Converter::equalStringN("a", "b", 0));
  EXPECT_EQ(Converter::isInteger("0123"), 123);
  EXPECT_EQ(Converter::isInteger("-1"), 0);
  EXPECT_EQ(Converter::isInteger("12a"), 0);
}

// A field is read whole or refused: never its leading part. The Fortran and
// NASTRAN forms read as the value the same number has written plainly (the
// C library's correctly rounded strtod of that text).
TEST(Converter, WholeFieldReals) {
  struct Case {
    const char* text;
    const char* plain;  // the same number written plainly; null: refused
    const char* fault;
  };
  const Case cases[] = {
      {"1.5", "1.5", ""},           {"-2e3", "-2e3", ""},          {"+.5e+1", ".5e+1", ""},
      {"5.", "5.", ""},             {"-0", "-0", ""},              {"4.0-2", "4.0e-2", ""},
      {"1.0D-03", "1.0e-03", ""},   {"2.5d+1", "2.5e+1", ""},      {"10.0D-1", "10.0e-1", ""},
      {"1.+3", "1.e+3", ""},        {"7-2", "7e-2", ""},           {"-.5+1", "-.5e+1", ""},
      {"1e-400", "1e-400", ""},     {"0.30000000000000004441", "0.30000000000000004441", ""},
      {"1e999", nullptr, "is too large for a number"},
      {"-1.0D+999", nullptr, "is too large for a number"},
      {"0.04abc", nullptr, "is not a number"},     {"6.0e-02abc", nullptr, "is not a number"},
      {"1.0e-03x", nullptr, "is not a number"},    {"1.5 2.0", nullptr, "is not a number"},
      {"1.5.3", nullptr, "is not a number"},       {"0.0.5", nullptr, "is not a number"},
      {"0x1", nullptr, "is not a number"},         {"0x1p3", nullptr, "is not a number"},
      {"inf", nullptr, "is not a number"},         {"-infinity", nullptr, "is not a number"},
      {"nan", nullptr, "is not a number"},         {"NAN", nullptr, "is not a number"},
      {"1e", nullptr, "is not a number"},          {"1e+", nullptr, "is not a number"},
      {"1-", nullptr, "is not a number"},          {"1.5-3-4", nullptr, "is not a number"},
      {"1.0E-2-1", nullptr, "is not a number"},    {".", nullptr, "is not a number"},
      {"-", nullptr, "is not a number"},           {"", nullptr, "is not a number"},
      {" 1", nullptr, "is not a number"},          {"1 ", nullptr, "is not a number"},
      {"1.0DE3", nullptr, "is not a number"},      {"e5", nullptr, "is not a number"},
  };
  for (const Case& c : cases) {
    double value = -9.0;
    const bool read = Converter::wholeReal(c.text, value);
    EXPECT_EQ(read, c.plain != nullptr) << c.text;
    if (c.plain == nullptr) {
      EXPECT_EQ(value, -9.0) << c.text;
      EXPECT_EQ(Converter::wholeFault(c.text, false), c.fault) << c.text;
      continue;
    }
    const double expected = std::strtod(c.plain, nullptr);
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << c.text;
  }
}

TEST(Converter, WholeFieldIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int value;
    const char* fault;
  };
  const Case cases[] = {
      {"42", true, 42, ""},
      {"+3", true, 3, ""},
      {"-17", true, -17, ""},
      {"007", true, 7, ""},
      {"999999999", true, 999999999, ""},
      {"1000000000", true, 1000000000, ""},
      {"12 3", false, 0, "is not an integer"},
      {"2147483647", true, INT_MAX, ""},
      {"-2147483648", true, INT_MIN, ""},
      {"2147483648", false, 0, "is outside -2147483648 to 2147483647"},
      {"4294967296", false, 0, "is outside -2147483648 to 2147483647"},
      {"-4294967295", false, 0, "is outside -2147483648 to 2147483647"},
      {"99999999999999999999999", false, 0, "is outside -2147483648 to 2147483647"},
      {"12abc", false, 0, "is not an integer"},
      {"1.5", false, 0, "is not an integer"},
      {"1e3", false, 0, "is not an integer"},
      {"0x1", false, 0, "is not an integer"},
      {"--5", false, 0, "is not an integer"},
      {"+", false, 0, "is not an integer"},
      {"", false, 0, "is not an integer"},
      {" 5", false, 0, "is not an integer"},
  };
  for (const Case& c : cases) {
    int value = -99;
    EXPECT_EQ(Converter::wholeInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
    if (!c.ok) {
      EXPECT_EQ(Converter::wholeFault(c.text, true), c.fault) << c.text;
    }
  }
}

// The short form is read where it stands, to the bit as strtod reads it,
// and its end is given; any other text is left to the whole reading.
TEST(Converter, ShortRealsReadAsStrtodReadsThem) {
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Case {
    const char* text;
    int length;  // of the short real it begins with; -1: none
  };
  const Case cases[] = {
      {"5.000000e-02", 12},         {"-0.000000e+00", 13},       {"+.5", 3},
      {"5.", 2},                    {"007", 3},                  {"9007199254740992", 16},
      {"9007199254740993", -1},     {"900719925474099.2e1", 19}, {"1e22", 4},
      {"1e23", -1},                 {"1e-22", 5},                {"1e-23", -1},
      {"0.0000000000000000000001", 24}, {"0.00000000000000000000001", -1},
      {"1234567890123456789e-5", -1}, {"1.0e0022", 8},           {"1.0e00022", -1},
      {"4.0-2", 3},                 {"1.0D-03", 3},              {"2.5e3x", 5},
      {"1.5 2.0", 3},               {"1e", -1},                  {"1e+", -1},
      {"e5", -1},                   {".", -1},                   {"-", -1},
      {"", -1},                     {" 1", -1},                  {"inf", -1},
      // Fractions read eight digits at a time, and every run of them.
      {"1.2345678", 9},             {"1.23456789", 10},          {"1.234567890123456", 17},
      {"0.000000001", 11},          {"12345678.87654321e-3", 20}, {"3.1234567x", 9},
      {"3.12345678.5", 10},         {"3.12345678e", -1},          {"3.1234567e-2 ", 12},
      // Leading zeros are no significant digits, however many there are.
      {"00000000000000000000001.5", 25}, {"000000000000000000001234.5", 26},
      // Twenty digits are too many however they wrap: 2^64 itself is no 0.
      {"18446744073709551616", -1}, {"0.18446744073709551616e1", -1}, {"36893488147419103232", -1},
  };
  for (const Case& c : cases) {
    double value = -9.0;
    const char* end = Converter::shortReal(c.text, nullptr, value);
    if (c.length < 0) {
      EXPECT_EQ(end, nullptr) << c.text;
      EXPECT_EQ(value, -9.0) << c.text;
      continue;
    }
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(end - c.text, c.length) << c.text;
    const std::string prefix(c.text, static_cast<std::size_t>(c.length));
    EXPECT_TRUE(same(value, std::strtod(prefix.c_str(), nullptr))) << c.text;
    // Bounded by its end, the text reads the same up to there.
    double bounded = -9.0;
    EXPECT_EQ(Converter::shortReal(prefix.data(), prefix.data() + prefix.size(), bounded),
              prefix.data() + prefix.size())
        << c.text;
    EXPECT_TRUE(same(bounded, value)) << c.text;
  }
  // Past the short form, the whole reading gives the value.
  for (const char* text : {"18446744073709551616", "0.18446744073709551616e1"}) {
    double value = 0.0;
    ASSERT_TRUE(Converter::wholeReal(text, value)) << text;
    EXPECT_TRUE(same(value, std::strtod(text, nullptr))) << text;
  }
  // Random mantissas up to 2^53 with the point anywhere and powers of ten
  // on both sides of the short form's range: whole reals read as strtod.
  std::mt19937_64 random(75);
  for (int k = 0; k < 200000; ++k) {
    const std::uint64_t mantissa = random() >> (11 + random() % 50);
    std::string digits = std::to_string(mantissa);
    const std::size_t point = random() % (digits.size() + 1);
    if (random() % 4 != 0) digits.insert(point, ".");
    std::string text = (random() % 3 == 0 ? "-" : "") + digits;
    if (random() % 3 != 0) text += (random() % 2 ? "e" : "E") + std::to_string(static_cast<int>(random() % 61) - 30);
    double value = -9.0;
    ASSERT_TRUE(Converter::wholeReal(text, value)) << text;
    EXPECT_TRUE(same(value, std::strtod(text.c_str(), nullptr))) << text;
  }
}
