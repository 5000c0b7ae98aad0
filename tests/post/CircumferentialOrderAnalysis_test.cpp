// Circumferential orders -K..K of the outer normal velocity per frequency.
#include "post/CircumferentialOrderAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <sys/stat.h>

#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/RunFailure.h"
#include "core/io/RunRefusal.h"

// The header line of the table the link reads, as its writer writes it.
#define OUTER_HEADER "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,vn_abs"

namespace {

using nvhtest::csvRows;
using nvhtest::num;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;
using Complex = std::complex<double>;

const double kTwoPi = 6.283185307179586476925286766559;

class OrderAnalysis : public nvhtest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    settings().ENABLED = 1;
  }
  config::MOTOR_NVH_CIRCUMFERENTIAL_FFT& settings() { return conditions.motor_nvh_input.motor_nvh_circumferential_fft; }
  // Outer-node lines of n points over `span` radians about (cx, cy) with
  // normal velocity vn(theta) at frequency f.
  static std::string points(double f, int n, double span, const std::function<Complex(double)>& vn,
                            double cx = 0.0, double cy = 0.0) {
    std::string text;
    char line[512];
    for (int i = 0; i < n; ++i) {
      const double t = span * i / n;
      const Complex v = vn(t);
      std::snprintf(line, sizeof line, "%.17g,%d,%.17g,%.17g,%.17g,%.17g,%.17g,0,0,%.17g,%.17g,%.17g\n", f, i + 1, t,
                    cx + std::cos(t), cy + std::sin(t), std::cos(t), std::sin(t), v.real(), v.imag(), std::abs(v));
      text += line;
    }
    return text;
  }
  // Order -> value of the orders file's rows of one frequency.
  static std::map<int, Complex> spectrum(size_t frequencyIndex = 0) {
    std::map<int, Complex> result;
    std::vector<double> frequencies;
    for (const auto& row : csvRows("motor_nvh_circumferential_orders.csv")) {
      if (frequencies.empty() || frequencies.back() != num(row[0])) frequencies.push_back(num(row[0]));
      if (frequencies.size() == frequencyIndex + 1) result[std::stoi(row[1])] = Complex(num(row[2]), num(row[3]));
    }
    return result;
  }

};

TEST_F(OrderAnalysis, CosineOfOrderThreeSplitsIntoPlusAndMinusThree) {
  writeFile("motor_nvh_outer_velocity.csv",
            OUTER_HEADER "\n" + points(50.0, 36, kTwoPi, [](double t) { return Complex(std::cos(3 * t), 0.0); }));
  settings().NUM_ANGLE_SAMPLES = 16;
  ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
  const auto rows = csvRows("motor_nvh_circumferential_orders.csv");
  // Orders 0..8, then -1..-7: -8 is the bin 8 of a 16-point grid.
  ASSERT_EQ(rows.size(), 16u);
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(rows[i][1], std::to_string(i));
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(rows[8 + i][1], std::to_string(-i));
  const auto X = spectrum();
  for (const auto& [order, value] : X) {
    const double expected = std::abs(order) == 3 ? 0.5 : 0.0;
    EXPECT_NEAR(std::abs(value), expected, 0.02) << order;  // linear resampling of 36 points
  }
  EXPECT_NEAR(std::abs(X.at(3)), std::abs(X.at(-3)), 1e-12);
  const auto summary = csvRows("motor_nvh_circumferential_order_summary.csv");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(std::abs(std::stoi(summary[0][1])), 3);
  EXPECT_EQ(summary[0][10], "vn");
}

// Exactly on the grid: e^{+i3t} is order 3 alone, e^{-i3t} order -3 alone,
// and the energy over all written orders is the mean square (Parseval).
TEST_F(OrderAnalysis, TravellingWavesLandInTheirOwnDirection) {
  for (const int direction : {1, -1}) {
    writeFile("motor_nvh_outer_velocity.csv", OUTER_HEADER "\n" + points(50.0, 12, kTwoPi, [&](double t) {
                return std::polar(2.0, direction * 3 * t);
              }));
    settings().NUM_ANGLE_SAMPLES = 12;
    ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
    const auto X = spectrum();
    ASSERT_EQ(X.size(), 12u);  // 0..6, -1..-5
    for (const auto& [order, value] : X)
      EXPECT_NEAR(std::abs(value), order == 3 * direction ? 2.0 : 0.0, 1e-12) << order;
    const auto summary = csvRows("motor_nvh_circumferential_order_summary.csv");
    EXPECT_EQ(summary[0][1], std::to_string(3 * direction));
    EXPECT_NEAR(num(summary[0][7]), 4.0, 1e-12);
  }
}

// A standing wave A cos(r (t - t0)) is two halves of order r and -r of one
// amplitude, summed from different samples: rounding must not decide which
// is named, the positive order is, in every row.
TEST_F(OrderAnalysis, AStandingWaveNamesItsPositiveOrder) {
  std::string text = OUTER_HEADER "\n";
  std::vector<int> expected;
  double f = 10.0;
  for (const int r : {1, 2, 3, 4, 5, 6, 9})
    for (const int n : {36, 72, 100})
      for (const double t0 : {0.0, 0.1, 0.7, 2.0}) {
        const Complex A = std::polar(1e-3 * r, 0.3 * n + t0);
        text += points(f, n, kTwoPi, [&](double t) { return A * std::cos(r * (t - t0)); });
        expected.push_back(r);
        f += 10.0;
      }
  writeFile("motor_nvh_outer_velocity.csv", text);
  settings().NUM_ANGLE_SAMPLES = 144;
  ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
  const auto summary = csvRows("motor_nvh_circumferential_order_summary.csv");
  ASSERT_EQ(summary.size(), expected.size());
  for (size_t i = 0; i < summary.size(); ++i) EXPECT_EQ(std::stoi(summary[i][1]), expected[i]) << summary[i][0];
}

TEST_F(OrderAnalysis, OddGridsAndSmallOrderLimits) {
  struct Case {
    int samples, maxOrder;
    std::vector<int> orders;
  };
  const Case cases[] = {
      {5, 50, {0, 1, 2, -1, -2}},  // odd: -2 is its own bin
      {0, 50, {0, 1, 2, -1}},      // the 4-point grid
      {64, 2, {0, 1, 2, -1, -2}},
      {64, -3, {0}},
  };
  writeFile("motor_nvh_outer_velocity.csv", OUTER_HEADER "\n" + points(1.0, 7, kTwoPi, [](double) { return Complex(1, 0); }));
  for (const Case& c : cases) {
    settings().NUM_ANGLE_SAMPLES = c.samples;
    settings().MAX_ORDER = c.maxOrder;
    ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
    std::vector<int> orders;
    for (const auto& row : csvRows("motor_nvh_circumferential_orders.csv")) orders.push_back(std::stoi(row[1]));
    EXPECT_EQ(orders, c.orders) << c.samples << " " << c.maxOrder;
    EXPECT_NEAR(num(csvRows("motor_nvh_circumferential_order_summary.csv")[0][3]), 1.0, 1e-14);
  }
}

// A half model about CENTER expanded anti-periodically gives the spectrum of
// the full model, wherever the machine lies.
TEST_F(OrderAnalysis, SectorExpansionTurnsAboutCenter) {
  auto wave = [](double t) { return Complex(std::cos(3 * t), 0.0); };
  settings().NUM_ANGLE_SAMPLES = 24;
  writeFile("motor_nvh_outer_velocity.csv", OUTER_HEADER "\n" + points(2.0, 24, kTwoPi, wave));
  ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
  const auto full = spectrum();
  settings().EXPAND_TO_FULL_CIRCLE = 1;
  settings().SOURCE_ANGLE_DEG = 180.0;
  settings().EXPANSION_SIGN = -1;
  conditions.motor_nvh_input.motor_nvh_outer_velocity.CENTER = {4.0, -2.5};
  writeFile("motor_nvh_outer_velocity.csv", OUTER_HEADER "\n" + points(2.0, 12, kTwoPi / 2, wave, 4.0, -2.5));
  ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
  const auto expanded = spectrum();
  ASSERT_EQ(full.size(), expanded.size());
  for (const auto& [order, value] : full) EXPECT_NEAR(std::abs(value - expanded.at(order)), 0.0, 1e-12) << order;
  // The copies lie on the machine: every expanded point is 1 from CENTER,
  // its normal pointing away from it.
  const auto points = csvRows("motor_nvh_outer_velocity_expanded.csv");
  ASSERT_EQ(points.size(), 24u);
  for (const auto& p : points) {
    EXPECT_NEAR(std::hypot(num(p[4]) - 4.0, num(p[5]) + 2.5), 1.0, 1e-12);
    EXPECT_NEAR((num(p[4]) - 4.0) * num(p[6]) + (num(p[5]) + 2.5) * num(p[7]), 1.0, 1e-12);
  }
  EXPECT_EQ(points[12][2], "1");
}

// A quarter ring's outer velocity split by the cyclic signs of its modes:
// the periodic family (order 4) repeats from copy to copy, the
// anti-periodic family (order 2) changes sign. Copied family by family the
// quarter gives the whole ring's orders 2 and 4 alone, whatever
// EXPANSION_SIGN says; a given sign is set aside with a warning.
TEST_F(OrderAnalysis, AResponseSplitBySignIsCopiedFamilyByFamily) {
  const auto periodic = [](double t) { return Complex(std::cos(4 * t), 0.0); };
  const auto antiPeriodic = [](double t) { return Complex(0.0, 0.5 * std::cos(2 * t)); };
  std::string text =
      "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,vn_abs,periodic_un_real,"
      "periodic_un_imag,periodic_vn_real,periodic_vn_imag,antiperiodic_un_real,antiperiodic_un_imag,"
      "antiperiodic_vn_real,antiperiodic_vn_imag\n";
  const std::string lines = points(30.0, 36, kTwoPi / 4, [&](double t) { return periodic(t) + antiPeriodic(t); });
  size_t at = 0;
  for (int i = 0; i < 36; ++i) {
    const size_t end = lines.find('\n', at);
    const double t = kTwoPi / 4 * i / 36;
    char split[256];
    std::snprintf(split, sizeof split, ",0,0,%.17g,%.17g,0,0,%.17g,%.17g", periodic(t).real(), periodic(t).imag(),
                  antiPeriodic(t).real(), antiPeriodic(t).imag());
    text += lines.substr(at, end - at) + split + "\n";
    at = end + 1;
  }
  writeFile("motor_nvh_outer_velocity.csv", text);
  settings().NUM_ANGLE_SAMPLES = 144;
  settings().EXPAND_TO_FULL_CIRCLE = 1;
  settings().SOURCE_ANGLE_DEG = 90.0;
  struct Case {
    int sign, given;
  };
  for (const Case c : {Case{1, 0}, Case{1, 1}, Case{-1, 1}}) {
    settings().EXPANSION_SIGN = c.sign;
    settings().expansion_sign_given = c.given;
    writeFile("check", "");
    ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
    for (const auto& [order, value] : spectrum()) {
      const Complex expected = std::abs(order) == 4 ? Complex(0.5, 0.0)
                               : std::abs(order) == 2 ? Complex(0.0, 0.25)
                                                      : Complex();
      EXPECT_NEAR(std::abs(value - expected), 0.0, 1e-12) << order << " sign " << c.sign;
    }
    char warning[128];
    std::snprintf(warning, sizeof warning, "EXPANSION_SIGN %d is set aside", c.sign);
    EXPECT_EQ(readFile("check").find(warning) != std::string::npos, c.given != 0) << c.sign;
  }
  // Without the split every copy takes EXPANSION_SIGN: anti-periodic copies
  // turn the periodic order 4 into orders 2 and 6, and the user is told.
  writeFile("motor_nvh_outer_velocity.csv",
            OUTER_HEADER "\n" + points(30.0, 36, kTwoPi / 4, [&](double t) { return periodic(t) + antiPeriodic(t); }));
  settings().EXPANSION_SIGN = -1;
  writeFile("check", "");
  ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
  EXPECT_NEAR(std::abs(spectrum().at(4)), 0.0, 1e-12);
  EXPECT_NE(readFile("check").find("WARNING: MOTOR_NVH_CIRCUMFERENTIAL_FFT: motor_nvh_outer_velocity.csv carries no "
                                   "split of the response by the cyclic signs of its modes: every copy around the "
                                   "circle takes EXPANSION_SIGN -1, which gives wrong orders where periodic and "
                                   "anti-periodic modes both respond"),
            std::string::npos);
}

TEST_F(OrderAnalysis, DuplicateAnglesMerge) {
  writeFile("motor_nvh_outer_velocity.csv",
            OUTER_HEADER "\n"
            "1,1,0,1,0,1,0,0,0,2,0,2\n"
            "1,2,6.283185307179586,1,0,1,0,0,0,4,0,4\n"  // 2 pi: the same point as angle 0
            "1,4,1e300,1,0,1,0,0,0,4,0,4\n");             // reduced with fmod, no endless loop
  ASSERT_TRUE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
  const auto points = csvRows("motor_nvh_outer_velocity_expanded.csv");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0][2], "-1");
  EXPECT_DOUBLE_EQ(num(points[0][10]), 3.0);
}

// A line with a cell that is not one whole finite number ends the link
// naming it; the link leaves none of its files. (Such lines were once left
// out with a count.)
TEST_F(OrderAnalysis, ALineThatDoesNotReadWholeEndsTheLinkNamingIt) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"1,3,-inf,1,0,1,0,0,0,4,0,4\n", "line 3: column theta_rad \"-inf\" is not a number"},
      {"nan,5,1,1,0,1,0,0,0,4,0,4\n", "line 3: column frequency_hz \"nan\" is not a number"},
      {"1,6,3.14159,1,0,1,0,0,0,nan,0,4\n", "line 3: column vn_real \"nan\" is not a number"},
      {"1,6.5,3.14159,1,0,1,0,0,0,1,0,4\n", "line 3: column node_id \"6.5\" is not an integer"},
      {"1,6,3.14159,1,0,1,0,0,0,1\n", "line 3: it holds 10 cells; the link reads the first 12: the row is cut short"},
  };
  for (const auto& c : cases) {
    writeFile("motor_nvh_outer_velocity.csv", std::string(OUTER_HEADER "\n1,1,0,1,0,1,0,0,0,2,0,2\n") + c.line);
    try {
      motor_nvh::runConfiguredCircumferentialOrderAnalysis();
      ADD_FAILURE() << c.line;
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()),
                std::string("MOTOR_NVH_CIRCUMFERENTIAL_FFT: motor_nvh_outer_velocity.csv, ") + c.reason);
    }
    for (const char* name : motor_nvh::kCircumferentialOrderFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
}

TEST_F(OrderAnalysis, FailuresSayWhyAndLeaveNoEarlierRunsFiles) {
  writeFile("empty.csv", OUTER_HEADER "\n");
  struct Case {
    const char* input;
    double sourceDeg;
    int samples;
    const char* expandedFile;
    const char* message;
  };
  const Case cases[] = {
      {"absent.csv", 180, 256, "x.csv", "MOTOR_NVH_CIRCUMFERENTIAL_FFT: failed to read absent.csv\n"},
      {"empty.csv", 180, 256, "x.csv", "MOTOR_NVH_CIRCUMFERENTIAL_FFT: empty.csv holds no outer node line.\n"},
      {"empty.csv", 1e-9, 256, "x.csv",
       "MOTOR_NVH_CIRCUMFERENTIAL_FFT: skipped because a sector of 1e-09 degrees would need 360000000000 copies to "
       "fill 360 degrees (at most 1000000).\n"},
      {"empty.csv", 0.0, 256, "x.csv",
       "MOTOR_NVH_CIRCUMFERENTIAL_FFT: skipped because SOURCE_ANGLE_DEG = 0 is not a positive angle.\n"},
      // Five copies of 70 degrees leave 10 degrees of the circle empty.
      {"empty.csv", 70, 256, "x.csv",
       "MOTOR_NVH_CIRCUMFERENTIAL_FFT: skipped because 5 copies of a sector of SOURCE_ANGLE_DEG = 70 degrees fill "
       "350 degrees, not the 360 of TARGET_ANGLE_DEG: they would overlap or leave a gap.\n"},
      {"empty.csv", 180, 2000000, "x.csv",
       "MOTOR_NVH_CIRCUMFERENTIAL_FFT: skipped because NUM_ANGLE_SAMPLES = 2000000 is more than 1000000.\n"},
      {"empty.csv", 180, 256, "empty.csv",
       "MOTOR_NVH_CIRCUMFERENTIAL_FFT: EXPANDED_OUTER_VELOCITY_FILE empty.csv is the input file.\n"},
  };
  settings().EXPAND_TO_FULL_CIRCLE = 1;
  for (const Case& c : cases) {
    for (const char* name : motor_nvh::kCircumferentialOrderFiles) writeFile(name, "earlier run\n");
    settings().OUTER_VELOCITY_FILE = c.input;
    settings().SOURCE_ANGLE_DEG = c.sourceDeg;
    settings().NUM_ANGLE_SAMPLES = c.samples;
    settings().EXPANDED_OUTER_VELOCITY_FILE = c.expandedFile;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::runConfiguredCircumferentialOrderAnalysis());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    const std::string first = c.message;
    if (first.find("holds no") == std::string::npos && first.find("is the input") == std::string::npos) {
      for (const char* name : motor_nvh::kCircumferentialOrderFiles) EXPECT_FALSE(fileExists(name)) << name;
    }
  }
  EXPECT_EQ(readFile("empty.csv"), OUTER_HEADER "\n");  // the input named as output is untouched
  // The expanded file was asked for, and a directory holding a user's file
  // stands where it goes: no run removes it, nor an empty one (a run writes
  // no directory); the link ends naming it and the system's reason.
  ASSERT_EQ(mkdir("expanded.d", 0700), 0);
  writeFile("expanded.d/kept", "a user's file\n");
  settings().OUTER_VELOCITY_FILE = "empty.csv";
  settings().SOURCE_ANGLE_DEG = 180;
  settings().NUM_ANGLE_SAMPLES = 256;
  settings().EXPANDED_OUTER_VELOCITY_FILE = "expanded.d";
  try {
    motor_nvh::runConfiguredCircumferentialOrderAnalysis();
    ADD_FAILURE() << "the link ran over a directory of its output's name";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Cannot remove the earlier file expanded.d: Is a directory");
  }
  EXPECT_EQ(readFile("expanded.d/kept"), "a user's file\n");
}

}  // namespace
