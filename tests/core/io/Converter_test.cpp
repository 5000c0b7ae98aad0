#include "core/io/Converter.h"

#include <cfloat>
#include <climits>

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

TEST(Converter, PlainParsing) {
  EXPECT_EQ(Converter::parseInt("12abc"), 12);
  EXPECT_EQ(Converter::parseInt("abc"), 0);
  EXPECT_EQ(Converter::parseInt("99999999999"), INT_MAX);
  EXPECT_EQ(Converter::parseInt(nullptr), 0);
  EXPECT_DOUBLE_EQ(Converter::parseDouble("2.5e3x"), 2500.0);
  EXPECT_FLOAT_EQ(Converter::parseFloat("0.1"), 0.1f);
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
