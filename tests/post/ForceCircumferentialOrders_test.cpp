// Circumferential orders of nodal force spectra on a ring of nodes.
#include "post/ForceCircumferentialOrders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "FreshConditions.h"
#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"

namespace {

using nvhtest::csvRows;
using nvhtest::num;
using testsupport::fileExists;
using testsupport::readFile;

// Feeds synthetic nodal forces on a unit circle to the order writer and reads back the CSV files,
// the log and stderr. Most tests change a setting, build time blocks with the fixture's ring
// helper, run the writer and pick the rows of one component at 100 Hz. The remaining cases check
// refusals: the return value, the exact reason on stderr and, for several of them, that no orders
// file appears. The last test bypasses the fixture and calls the row writer directly with open
// files.
const double kPi = 3.14159265358979323846;
const char kOrders[] = "motor_nvh_force_circumferential_orders.csv";
const char kSummary[] = "motor_nvh_force_circumferential_order_summary.csv";
const char kGrid[] = "motor_nvh_force_circumferential_grid.csv";

// The settings are changed through a reference into the shared conditions, so a test sets them
// before it calls the writer. Members are constructed in declaration order and destroyed in
// reverse, so the scratch directory exists before the log and outlives it.
class ForceOrders : public testsupport::FreshConditions {
 protected:
  void SetUp() override {
    FreshConditions::SetUp();
    // Four samples per period at 100 Hz give a step of 1 / (100 * 4) = 0.0025 s, the spacing
    // ring() uses. The one-sided harmonics are 0, 1 and 2, which is the "frequencies=3" of the log
    // lines.
    settings().FFT_FUNDAMENTAL_FREQUENCY = 100.0;
    settings().FFT_SAMPLES_PER_PERIOD = 4;
  }
  config::MOTOR_NVH_NODAL_FORCE& settings() { return conditions.motor_nvh_input.motor_nvh_nodal_force; }

  // Nodes 1 .. count at angles from..to (exclusive) on the unit circle, over
  // four time steps of one period; each node's force is radial with the
  // magnitude amplitude(node index) * cos(2 pi n / 4).
  static std::vector<motor_nvh::NodeForceTimeBlock> ring(int count, double from, double to,
                                                          double (*amplitude)(int)) {
    std::vector<motor_nvh::NodeForceTimeBlock> blocks(4);
    for (int n = 0; n < 4; ++n) {
      blocks[n].time = 0.0025 * n;
      for (int i = 0; i < count; ++i) {
        const double theta = from + (to - from) * i / count;
        // One cosine cycle over the four blocks (1, 0, -1, 0) puts the whole force in harmonic 1,
        // so the tests look at 100 Hz and find amplitude(i) there undiminished.
        const double f = amplitude(i) * std::cos(2 * kPi * n / 4);
        // Node ids start at 1 while the index i starts at 0. The end angle is excluded, so a full
        // ring does not hold its first node twice.
        blocks[n].samples[i + 1] = {std::cos(theta), std::sin(theta), f * std::cos(theta), f * std::sin(theta), 0.0};
      }
    }
    return blocks;
  }
  // Order rows of one component at one frequency: abs by order.
  static std::vector<double> orderAbs(const char* component, double frequency) {
    // The order column is not read: the position in the returned vector stands for the order,
    // which holds as long as the rows of a component are written from order 0 upwards.
    std::vector<double> values;
    for (const auto& row : csvRows(kOrders))
      if (row[1] == component && std::fabs(num(row[0]) - frequency) < 1e-9) values.push_back(num(row[5]));
    return values;
  }
  std::string check() { return readFile("check"); }

  testsupport::ScratchDir scratch;
  utility::Checker checkLog;
};

// With 36 nodes and 36 samples each node falls on a sample of its own, 10 degrees apart, so the
// constant 3.0 reaches order 0 unchanged and the other orders cancel to rounding. A purely radial
// force must leave the tangential component FT at zero too.
TEST_F(ForceOrders, UniformRadialForceIsOrderZeroOnly) {
  settings().FORCE_ORDER_NUM_ANGLE_SAMPLES = 36;
  EXPECT_TRUE(motor_nvh::writeForceCircumferentialOrders(ring(36, 0.0, 2 * kPi, [](int) { return 3.0; })));
  const auto fr = orderAbs("FR", 100.0);
  ASSERT_EQ(fr.size(), 19u);  // orders 0 .. Q/2
  EXPECT_NEAR(fr[0], 3.0, 1e-12);
  for (size_t m = 1; m < fr.size(); ++m) EXPECT_NEAR(fr[m], 0.0, 1e-12) << m;
  for (double v : orderAbs("FT", 100.0)) EXPECT_NEAR(v, 0.0, 1e-12);
  // Without this flag the loop would pass even if the summary held no FR row at 100 Hz.
  bool summarised = false;
  for (const auto& row : csvRows(kSummary))
    if (row[1] == "FR" && std::fabs(num(row[0]) - 100.0) < 1e-9) {
      EXPECT_EQ(row[2], "0");
      EXPECT_EQ(row[9], "36");
      EXPECT_EQ(row[10], "36");
      summarised = true;
    }
  EXPECT_TRUE(summarised);
  EXPECT_TRUE(fileExists(kGrid));
  EXPECT_NE(check().find("MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: files = motor_nvh_force_circumferential_orders.csv, "
                         "motor_nvh_force_circumferential_order_summary.csv, motor_nvh_force_circumferential_grid.csv; "
                         "frequencies=3, samples=36\n"),
            std::string::npos)
      << check();
}

// With sign -1 the copied half satisfies f(theta + pi) = -f(theta), so order m is scaled by 1 -
// (-1)^m: 0 for even orders and 2 for odd ones. The node forces are unequal so that the even
// orders vanish through the expansion and not through a symmetry of the load.
TEST_F(ForceOrders, AntiPeriodicHalfSectorHasOddOrdersOnly) {
  settings().FORCE_ORDER_NUM_ANGLE_SAMPLES = 36;
  settings().FORCE_ORDER_EXPAND_TO_FULL_CIRCLE = 1;
  settings().FORCE_ORDER_EXPANSION_SIGN = -1;
  settings().FORCE_ORDER_WRITE_GRID = 0;
  // 18 nodes on the half circle with unequal forces.
  EXPECT_TRUE(motor_nvh::writeForceCircumferentialOrders(
      ring(18, 0.0, kPi, [](int i) { return 1.0 + 0.3 * i + 0.05 * i * i; })));
  const auto fr = orderAbs("FR", 100.0);
  ASSERT_EQ(fr.size(), 19u);
  double odd = 0.0;
  for (size_t m = 0; m < fr.size(); ++m) {
    if (m % 2 == 0)
      EXPECT_NEAR(fr[m], 0.0, 1e-12) << m;
    else
      odd += fr[m];
  }
  // Guards against an all-zero spectrum, which would also satisfy the check on the even orders.
  EXPECT_GT(odd, 1.0);
  EXPECT_FALSE(fileExists(kGrid));
  // Without the expansion switch the same sector is one copy: even orders return.
  settings().FORCE_ORDER_EXPAND_TO_FULL_CIRCLE = 0;
  // Half the circle now carries no force, so the opposite half no longer cancels the even orders.
  EXPECT_TRUE(motor_nvh::writeForceCircumferentialOrders(
      ring(18, 0.0, kPi, [](int i) { return 1.0 + 0.3 * i + 0.05 * i * i; })));
  EXPECT_GT(orderAbs("FR", 100.0)[2], 1e-3);
}

// Too small a sample count is raised to 8 rather than refused, and the log reports the value used,
// not the 4 that was set.
TEST_F(ForceOrders, FewAngleSamplesBecomeEight) {
  settings().FORCE_ORDER_NUM_ANGLE_SAMPLES = 4;
  EXPECT_TRUE(motor_nvh::writeForceCircumferentialOrders(ring(8, 0.0, 2 * kPi, [](int) { return 1.0; })));
  EXPECT_EQ(orderAbs("FXY", 100.0).size(), 5u);  // Q = 8, orders 0 .. 4
  EXPECT_NE(check().find("samples=8\n"), std::string::npos);
}

// Both missing conditions give the same message: first the samples per period are 0 with four
// blocks, then the grid is complete but only one block is left.
TEST_F(ForceOrders, NeedsTheExplicitGridAndTwoBlocks) {
  const char message[] =
      "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because explicit FFT_FUNDAMENTAL_FREQUENCY and "
      "FFT_SAMPLES_PER_PERIOD are required.\n";
  auto blocks = ring(8, 0.0, 2 * kPi, [](int) { return 1.0; });
  settings().FFT_SAMPLES_PER_PERIOD = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::writeForceCircumferentialOrders(blocks));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
  settings().FFT_SAMPLES_PER_PERIOD = 4;
  blocks.resize(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::writeForceCircumferentialOrders(blocks));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
  const std::string log = check();
  // Each refusal logs exactly one line, so two refusals leave two line ends and nothing else in
  // the log.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_FALSE(fileExists(kOrders));
}

// A NaN compares false with everything, so a plain "angle <= 0" test would let it through; it
// therefore has its own case beside zero, negative and infinite angles. The tiny sector needs 360
// / 1e-9 = 3.6e11 copies, far above the limit of 1000000.
TEST_F(ForceOrders, UnusableSectorsAreRefusedAtOnceAndFineOnesWork) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double source, target;
    const char* message;
  };
  const Case cases[] = {
      {0.0, 360.0, "FORCE_ORDER_SOURCE_ANGLE_DEG = 0 is not a positive angle.\n"},
      {-30.0, 360.0, "FORCE_ORDER_SOURCE_ANGLE_DEG = -30 is not a positive angle.\n"},
      {nan, 360.0, "FORCE_ORDER_SOURCE_ANGLE_DEG = nan is not a positive angle.\n"},
      {inf, 360.0, "FORCE_ORDER_SOURCE_ANGLE_DEG = inf is not a positive angle.\n"},
      {90.0, inf, "FORCE_ORDER_TARGET_ANGLE_DEG = inf is not finite.\n"},
      {1e-9, 360.0,
       "a sector of 1e-09 degrees would need 360000000000 copies to fill 360 degrees (at most 1000000).\n"},
  };
  settings().FORCE_ORDER_EXPAND_TO_FULL_CIRCLE = 1;
  const auto blocks = ring(4, 0.0, kPi / 2, [](int) { return 1.0; });
  for (const Case& c : cases) {
    settings().FORCE_ORDER_SOURCE_ANGLE_DEG = c.source;
    settings().FORCE_ORDER_TARGET_ANGLE_DEG = c.target;
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::writeForceCircumferentialOrders(blocks));
    // The refusal has to come before any copying: looping over 3.6e11 copies would take far longer
    // than a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because ") + c.message);
    EXPECT_NE(check().find(std::string("MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because ") + c.message),
              std::string::npos)
        << check();
    EXPECT_FALSE(fileExists(kOrders));
  }
  // A 0.5 degree sector on the 360-point grid: 720 copies, written.
  settings().FORCE_ORDER_SOURCE_ANGLE_DEG = 0.5;
  settings().FORCE_ORDER_TARGET_ANGLE_DEG = 360.0;
  EXPECT_TRUE(motor_nvh::writeForceCircumferentialOrders(ring(1, 0.0, 0.5 * kPi / 180, [](int) { return 1.0; })));
  // 360 samples would allow orders up to 180; the 61 rows show that the list stops at order 60
  // here.
  EXPECT_EQ(orderAbs("FR", 100.0).size(), 61u);
  // 720 copies of a unit radial force on 360 points: order 0 is 720 / 360.
  EXPECT_NEAR(orderAbs("FR", 100.0)[0], 2.0, 1e-12);
}

// The bad block is a copy of block 1 placed between good ones. Leaving it out restores the four
// blocks of one period, so the run succeeds with the usual three frequencies.
TEST_F(ForceOrders, BlocksWithoutAFiniteTimeAreCountedAndLeftOut) {
  auto blocks = ring(8, 0.0, 2 * kPi, [](int) { return 1.0; });
  motor_nvh::NodeForceTimeBlock bad = blocks[1];
  bad.time = std::numeric_limits<double>::quiet_NaN();
  blocks.insert(blocks.begin() + 2, bad);
  EXPECT_TRUE(motor_nvh::writeForceCircumferentialOrders(blocks));
  EXPECT_NE(check().find("MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped 1 blocks whose time is not finite\n"),
            std::string::npos);
  EXPECT_NE(check().find("frequencies=3, samples=360\n"), std::string::npos) << check();
}

// Orders or a grid the input asked for that cannot be formed or written
// fail the stage with the reason; none of them is left out in silence.
TEST_F(ForceOrders, WhatCannotBeFormedOrWrittenFailsWithItsReason) {
  // A null directory means the case fails on its settings alone, with nothing put in the way of a
  // file.
  struct Case {
    int angleSamples, writeGrid;
    const char* directory;  // made where that file should go
    const char* message;
  };
  const Case cases[] = {
      {2000000, 0, nullptr,
       "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because FORCE_ORDER_NUM_ANGLE_SAMPLES = 2000000 is above "
       "1000000.\n"},
      {36, 0, kOrders,
       "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: cannot create motor_nvh_force_circumferential_orders.csv\n"},
      {36, 1, kGrid, "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: cannot create motor_nvh_force_circumferential_grid.csv\n"},
  };
  const auto blocks = ring(8, 0.0, 2 * kPi, [](int) { return 1.0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    settings().FORCE_ORDER_NUM_ANGLE_SAMPLES = c.angleSamples;
    settings().FORCE_ORDER_WRITE_GRID = c.writeGrid;
    if (c.directory != nullptr) {
      // A directory of the same name makes opening the file for writing fail whatever the user's
      // rights, which file permissions would not do for root.
      ASSERT_EQ(mkdir(c.directory, 0700), 0);
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::writeForceCircumferentialOrders(blocks));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    if (c.directory != nullptr) {
      // The directory must go before the next case, which needs that name free for its own output.
      // rmdir also fails on a directory that is not empty, so this shows that nothing was written
      // into it.
      ASSERT_EQ(rmdir(c.directory), 0);
    }
  }
  // Without blocks of samples there is nothing to order.
  std::vector<motor_nvh::NodeForceTimeBlock> empty(4);
  // The times are valid and there are enough blocks, so the run passes the grid check and fails
  // only because the blocks hold no samples.
  for (int n = 0; n < 4; ++n) empty[n].time = 0.0025 * n;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::writeForceCircumferentialOrders(empty));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: no block holds a force sample of a mesh node.\n");
}

// Orders 1 and 2 tie at 3.0 and the lower one is reported as dominant. The ninth summary field is
// the sum of squares: 1 + 9 + 9 + 0.25 = 19.25. The first call passes ready magnitudes with an
// empty spectrum, the second a complex spectrum with no magnitudes.
TEST(ForceOrderComponent, DominantOrderAndSummaryOfMagnitudes) {
  testsupport::ScratchDir scratch;
  FILE* orders = std::fopen("o.csv", "w");
  FILE* summary = std::fopen("s.csv", "w");
  const std::vector<double> magnitudes = {1.0, 3.0, 3.0, 0.5};
  motor_nvh::writeForceOrderComponent(orders, summary, 10.0, "FXY", {}, &magnitudes, 3, 8, 2);
  const std::vector<std::complex<double>> zero(1);
  motor_nvh::writeForceOrderComponent(orders, summary, 20.0, "FR", zero, nullptr, 0, 8, 0);
  // Closing flushes the buffered rows; reading the files earlier could find them short or empty.
  std::fclose(orders);
  std::fclose(summary);
  EXPECT_EQ(readFile("s.csv"),
            "1.000000000000000e+01,FXY,1,3.000000000000000e+00,1.000000000000000e+00,3.000000000000000e+00,"
            "0.000000000000000e+00,0.000000000000000e+00,1.925000000000000e+01,8,2\n"
            "2.000000000000000e+01,FR,0,0.000000000000000e+00,0.000000000000000e+00,0.000000000000000e+00,"
            "0.000000000000000e+00,0.000000000000000e+00,0.000000000000000e+00,8,0\n");
  const std::string rows = readFile("o.csv");
  // Highest order 3 gives four rows and highest order 0 gives one, five in all. An order of zero
  // magnitude still gets its row.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 5);
}

}  // namespace
