// The CSV cell reading shared by the links of the motor vibration chain.
#include "post/MotorNvhCsv.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"

namespace {

using Cells = std::vector<std::string>;

TEST(MotorNvhCsv, SplitsAtEveryCommaWithoutTrimmingOrQuotes) {
  const struct {
    const char* line;
    Cells cells;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {",a", {"", "a"}},
      {" a , b\r", {" a ", " b\r"}},
      {"\"x,y\",z", {"\"x", "y\"", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(motor_nvh::splitCsvLine(c.line), c.cells) << c.line;
}

TEST(MotorNvhCsv, NumbersWithFallbacks) {
  EXPECT_DOUBLE_EQ(motor_nvh::toDouble(" 2.5e1xyz", 9.0), 25.0);
  EXPECT_DOUBLE_EQ(motor_nvh::toDouble("0x10", 9.0), 16.0);
  EXPECT_DOUBLE_EQ(motor_nvh::toDouble("abc", 9.0), 9.0);
  EXPECT_DOUBLE_EQ(motor_nvh::toDouble("", 9.0), 9.0);
  EXPECT_DOUBLE_EQ(motor_nvh::toDouble("1e999", 9.0), 9.0);
  EXPECT_DOUBLE_EQ(motor_nvh::toDouble("1e-320", 9.0), 9.0);
  EXPECT_TRUE(std::isnan(motor_nvh::toDouble("nan", 9.0)));
  EXPECT_TRUE(std::isinf(motor_nvh::toDouble("-inf", 9.0)));
  EXPECT_EQ(motor_nvh::toInt(" 42abc", 0), 42);
  EXPECT_EQ(motor_nvh::toInt("-7", 0), -7);
  EXPECT_EQ(motor_nvh::toInt("3.9", 0), 3);
  EXPECT_EQ(motor_nvh::toInt("x", 0), 0);
  EXPECT_EQ(motor_nvh::toInt("2147483648", 0), 0);
  EXPECT_EQ(motor_nvh::toInt("-2147483648", 0), -2147483647 - 1);
}

TEST(MotorNvhCsv, OutputsReportAFailedWrite) {
  testsupport::ScratchDir scratch;
  motor_nvh::CsvOutput ok("ok.csv");
  ASSERT_TRUE(ok.isOpen());
  std::fprintf(ok.get(), "a,b\n");
  EXPECT_TRUE(ok.close());
  EXPECT_EQ(testsupport::readFile("ok.csv"), "a,b\n");
  motor_nvh::CsvOutput full("/dev/full");
  ASSERT_TRUE(full.isOpen());
  std::fprintf(full.get(), "a,b\n");
  EXPECT_FALSE(full.close());
}

}  // namespace
