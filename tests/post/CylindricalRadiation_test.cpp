// Sound power of a cylinder per circumferential velocity order.
#include "post/CylindricalRadiation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/RunRefusal.h"
#include "linalg/RadiationCheckScope.h"
#include "linalg/StructuralModalSolver.h"
#include "control/SelfTestGroups.h"

// The header line of the table the link reads, as its writer writes it.
#define OUTER_HEADER "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,vn_abs"
#define ORDERS_HEADER "frequency_hz,order,value_real,value_imag,value_abs,phase_rad,quantity"

namespace {

using nvhtest::csvRows;
using nvhtest::num;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

const double kPi = 3.14159265358979323846;

class Radiation : public nvhtest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    settings().ENABLED = 1;
  }
  config::MOTOR_NVH_ACOUSTIC_RADIATION& settings() { return conditions.motor_nvh_input.motor_nvh_acoustic_radiation; }
};

// The standard A-weighting table, to its printed 0.1 dB.
TEST(AWeighting, MatchesTheStandardTable) {
  const std::pair<double, double> table[] = {{10.0, -70.4}, {100.0, -19.1}, {1000.0, 0.0}, {10000.0, -2.5}};
  for (const auto& [f, dB] : table) EXPECT_NEAR(motor_nvh::aWeightingDb(f), dB, 0.05) << f;
  EXPECT_EQ(motor_nvh::aWeightingDb(0.0), 0.0);
}

TEST(RadiationEfficiency, NegativeOrdersRadiateAsTheirPositiveTwins) {
  for (const double kR : {0.1, 1.0, 1.831832, 30.0})
    for (const int n : {0, 1, 3, 12}) EXPECT_EQ(motor_nvh::radiationEfficiency(-n, kR), motor_nvh::radiationEfficiency(n, kR));
  EXPECT_EQ(motor_nvh::radiationEfficiency(0, 1.0), 1.0);
  EXPECT_NEAR(motor_nvh::radiationEfficiency(0, 0.5), 0.25, 1e-15);
  EXPECT_NEAR(motor_nvh::radiationEfficiency(2, 1.831832), std::pow(1.831832 / 3.831832, 4), 1e-15);
}

// The worked example in absolute terms and the registered self test.
TEST(RadiationSelfTest, WorkedExampleAndTheSolverGroup) {
  motor_nvh::SpectrumTable table;
  table[1000.0].push_back({1000.0, 2, 0.0, 0.0, 1e-4});
  std::vector<motor_nvh::FrequencySummary> rows;
  std::vector<motor_nvh::OrderContribution> orders;
  ASSERT_TRUE(motor_nvh::computeRadiation(table, 0.1, 0.06, 1.2041, 343.0, 1e-12, 0, 1, rows, orders));
  EXPECT_NEAR(orders[0].kR, 1.831832, 1e-6);
  EXPECT_NEAR(orders[0].sigma, 0.0522296, 1e-7);
  EXPECT_NEAR(rows[0].total_index, 8.13214e-9, 1e-14);
  EXPECT_NEAR(rows[0].total_index_db, 39.1020, 1e-4);
  EXPECT_TRUE(motor_nvh::runCylindricalRadiationUnitTests());
  const modaltest::RadiationCheckScope restored(nullptr);
  controller::registerRadiationSelfTest();
  EXPECT_TRUE(solver::StructuralModalSolver::runUnitTests());
}

// A uniform radial velocity (order 0) at kR >= 1 radiates rho c 2 pi R L phi
// |v|^2; a travelling wave of order 3 radiates the same either way round.
TEST_F(Radiation, OrderZeroAndTravellingWavesFromTheFile) {
  const double R = 0.1, L = 0.2, rho = 1.2041, c = 343.0;
  settings().RADIUS = R;
  settings().AXIAL_LENGTH = L;
  writeFile("motor_nvh_circumferential_orders.csv",
            ORDERS_HEADER "\n"
            "600,0,0.5,0,0.5,0,vn\n"
            "2000,3,0.002,0,0.002,0,vn\n"
            "2000.0,-3,0,0,0.002,0,vn\n"  // the same frequency written otherwise
            "3000,3,0,0,0.002,0,vn\n"
            "3000,-3,0,0,0,0,vn\n"
            "4000,3,0,0,0,0,vn\n"
            "4000,-3,0,0.002,,0,vn\n"  // empty amplitude: |re + i im|
            "4000,-51,0,0,9,0,vn\n");  // |order| above MAX_ORDER
  ASSERT_TRUE(motor_nvh::runConfiguredCylindricalRadiation());
  const auto summary = csvRows("motor_nvh_acoustic_radiation_summary.csv");
  ASSERT_EQ(summary.size(), 4u);
  const double kR = 2 * kPi * R * 600.0 / c;
  ASSERT_GE(kR, 1.0);
  EXPECT_NEAR(num(summary[0][1]), rho * c * 2 * kPi * R * L * 0.5 * 0.25, 1e-12);
  const double sigma3 = std::pow((2 * kPi * R * 3000.0 / c) / (3 + 2 * kPi * R * 3000.0 / c), 6);
  const double forward = num(summary[2][1]), backward = num(summary[3][1]);
  EXPECT_NEAR(forward, rho * c * 2 * kPi * R * L * 0.5 * 4e-6 * sigma3, 1e-15);
  EXPECT_NEAR(backward / forward, std::pow((2 * kPi * R * 4000.0 / c) / (3 + 2 * kPi * R * 4000.0 / c), 6) / sigma3,
              1e-12);
  EXPECT_EQ(summary[3][4], "-3");
  const auto orders = csvRows("motor_nvh_acoustic_order_contributions.csv");
  ASSERT_EQ(orders.size(), 7u);
  EXPECT_EQ(orders[2][1], "-3");
  EXPECT_EQ(orders[1][5], orders[2][5]);  // +3 and -3 of one amplitude: one power
  EXPECT_EQ(readFile("motor_nvh_acoustic_radiation_warning.txt").substr(0, 40),
            "This is a simplified acoustic radiation ");
  const auto peaks = csvRows("motor_nvh_acoustic_radiation_peaks.csv");
  ASSERT_EQ(peaks.size(), 4u);
  EXPECT_EQ(peaks[0][0], "1");
  EXPECT_DOUBLE_EQ(num(peaks[0][1]), 600.0);
}

// Orders r and -r of one amplitude (to 1e-8) are a standing wave: the
// positive order is the dominant one, whichever comes first; a larger
// negative order is a wave of its own.
TEST_F(Radiation, OfAStandingWavesTwoHalvesThePositiveOrderIsDominant) {
  settings().RADIUS = 0.1;
  settings().AXIAL_LENGTH = 0.1;
  writeFile("motor_nvh_circumferential_orders.csv",
            ORDERS_HEADER "\n"
            "1000,2,0,0,0.5,0,vn\n"
            "1000,-2,0,0,0.5000000000000002,0,vn\n"
            "2000,-4,0,0,0.5,0,vn\n"
            "2000,4,0,0,0.4999999999999998,0,vn\n"
            "3000,2,0,0,0.5,0,vn\n"
            "3000,-2,0,0,0.5000001,0,vn\n");
  ASSERT_TRUE(motor_nvh::runConfiguredCylindricalRadiation());
  const auto summary = csvRows("motor_nvh_acoustic_radiation_summary.csv");
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_EQ(summary[0][4], "2");
  EXPECT_EQ(summary[1][4], "4");
  EXPECT_EQ(summary[2][4], "-2");
}

// The radius is measured from the outer velocity's CENTER, so a machine
// away from the origin gets its own radius.
TEST_F(Radiation, RadiusFromTheOuterVelocityFileAboutCenter) {
  writeFile("motor_nvh_circumferential_orders.csv", ORDERS_HEADER "\n100,0,1,0,1,0,vn\n");
  struct Case {
    double cx, cy;
    const char* rows;
    double radius;
  };
  const Case cases[] = {
      {0.0, 0.0, "1,1,0,0.3,0.4,1,0,0,0,0,0,0\n1,2,0,0.1,0,1,0,0,0,0,0,0\n", 0.5},
      {10.0, -2.0, "1,1,0,10.3,-1.6,1,0,0,0,0,0,0\n1,2,0,10.1,-2,1,0,0,0,0,0,0\n", 0.5},
  };
  for (const Case& c : cases) {
    conditions.motor_nvh_input.motor_nvh_outer_velocity.CENTER = {c.cx, c.cy};
    writeFile("motor_nvh_outer_velocity.csv", std::string(OUTER_HEADER "\n") + c.rows);
    ASSERT_TRUE(motor_nvh::runConfiguredCylindricalRadiation());
    EXPECT_NE(readFile("check").find("MOTOR_NVH_ACOUSTIC_RADIATION: radius= 5.00000000e-01 axial_length= "
                                     "1.00000000e+00 model=cylindrical_relative"),
              std::string::npos);
    EXPECT_NEAR(num(csvRows("motor_nvh_acoustic_order_contributions.csv")[0][2]), 2 * kPi * 0.5 * 100.0 / 343.0,
                1e-12);
  }
}

TEST_F(Radiation, PeaksBandAndCount) {
  settings().RADIUS = 0.1;
  writeFile("motor_nvh_circumferential_orders.csv",
            ORDERS_HEADER "\n10,0,1,0,1,0,vn\n100,0,1,0,1,0,vn\n200,0,2,0,2,0,vn\n30000,0,9,0,9,0,vn\n");
  struct Case {
    int numPeaks;
    std::vector<std::string> frequencies;
  };
  const Case cases[] = {{10, {"2.000000000000000e+02", "1.000000000000000e+02"}},
                        {1, {"2.000000000000000e+02"}},
                        {0, {}},
                        {-4, {}}};
  for (const Case& c : cases) {
    settings().NUM_PEAKS = c.numPeaks;
    ASSERT_TRUE(motor_nvh::runConfiguredCylindricalRadiation());
    std::vector<std::string> frequencies;
    for (const auto& row : csvRows("motor_nvh_acoustic_radiation_peaks.csv")) frequencies.push_back(row[1]);
    EXPECT_EQ(frequencies, c.frequencies) << c.numPeaks;
  }
}

// The orders and the outer velocity's positions are read whole: a cell
// that is not one finite number ends the run naming the file, its line and
// its column. (Order rows whose frequency or amplitude was not finite were
// once left out with a count, and outer positions that were not finite
// passed over.)
TEST_F(Radiation, ACellThatDoesNotReadWholeEndsTheRunNamingIt) {
  const struct {
    const char* file;
    const char* text;
    double radius;
    const char* reason;
  } cases[] = {
      {"orders.csv", ORDERS_HEADER "\nnan,0,1,0,1,0,vn\n", 0.1,
       "orders.csv, line 2: column frequency_hz \"nan\" is not a number"},
      {"orders.csv", ORDERS_HEADER "\n100,0,1,0,inf,0,vn\n", 0.1,
       "orders.csv, line 2: column value_abs \"inf\" is not a number"},
      {"orders.csv", ORDERS_HEADER "\n100,2.0,1,0,1,0,vn\n", 0.1,
       "orders.csv, line 2: column order \"2.0\" is not an integer"},
      {"outer.csv", OUTER_HEADER "\n1,2,0,inf,0,1,0,0,0,0,0,0\n", 0.0,
       "outer.csv, line 2: column x \"inf\" is not a number"},
  };
  for (const auto& c : cases) {
    writeFile("orders.csv", ORDERS_HEADER "\n100,0,1,0,1,0,vn\n");
    writeFile(c.file, c.text);
    settings().ORDER_SPECTRUM_FILE = "orders.csv";
    settings().OUTER_VELOCITY_FILE = "outer.csv";
    settings().RADIUS = c.radius;
    for (const char* name : motor_nvh::kRadiationFiles) writeFile(name, "earlier run\n");
    try {
      motor_nvh::runConfiguredCylindricalRadiation();
      ADD_FAILURE() << c.text;
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), std::string("MOTOR_NVH_ACOUSTIC_RADIATION: ") + c.reason);
    }
    for (const char* name : motor_nvh::kRadiationFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
}

// Sound is radiated by velocity: an order of normal displacement u is the
// velocity i 2 pi f u at its frequency, and a row that does not say which
// it holds ends the run naming its line.
TEST_F(Radiation, OrdersOfDisplacementRadiateAsTheirVelocity) {
  settings().RADIUS = 0.1;
  settings().AXIAL_LENGTH = 0.05;
  const double f[2] = {200.0, 3000.0};
  const double u[2][2] = {{1e-6, -2e-7}, {3e-9, 4e-9}};
  std::string displacement = ORDERS_HEADER "\n", velocity = ORDERS_HEADER "\n";
  char line[256];
  for (int k = 0; k < 2; ++k) {
    const double w = 2 * kPi * f[k];
    std::snprintf(line, sizeof line, "%.17g,%d,%.17g,%.17g,%.17g,0,un\n", f[k], 2 * k, u[k][0], u[k][1],
                  std::hypot(u[k][0], u[k][1]));
    displacement += line;
    std::snprintf(line, sizeof line, "%.17g,%d,%.17g,%.17g,%.17g,0,vn\n", f[k], 2 * k, -w * u[k][1], w * u[k][0],
                  w * std::hypot(u[k][0], u[k][1]));
    velocity += line;
  }
  std::vector<std::vector<std::string>> rows[2];
  for (int run = 0; run < 2; ++run) {
    writeFile("motor_nvh_circumferential_orders.csv", run == 0 ? displacement : velocity);
    ASSERT_TRUE(motor_nvh::runConfiguredCylindricalRadiation());
    rows[run] = csvRows("motor_nvh_acoustic_order_contributions.csv");
  }
  ASSERT_EQ(rows[0].size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    for (size_t column = 0; column < rows[0][i].size(); ++column)
      EXPECT_NEAR(num(rows[0][i][column]), num(rows[1][i][column]), 1e-14 * std::fabs(num(rows[1][i][column])));
  writeFile("motor_nvh_circumferential_orders.csv", ORDERS_HEADER "\n100,0,1,0,1,0,vn\n100,1,1,0,1,0,xn\n");
  try {
    motor_nvh::runConfiguredCylindricalRadiation();
    ADD_FAILURE();
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()),
              "MOTOR_NVH_ACOUSTIC_RADIATION: motor_nvh_circumferential_orders.csv, line 3: column quantity \"xn\" is "
              "neither \"vn\" (normal velocity) nor \"un\" (normal displacement, QUANTITY \"UN\" of "
              "MOTOR_NVH_CIRCUMFERENTIAL_FFT): the radiation cannot tell which quantity the order holds");
  }
}

TEST_F(Radiation, FailuresSayWhyAndLeaveNoEarlierRunsFiles) {
  writeFile("orders.csv", ORDERS_HEADER "\n100,0,1,0,1,0,vn\n");
  writeFile("none.csv", ORDERS_HEADER "\n");
  struct Case {
    const char* orders;
    double radius;
    const char* message;
  };
  const Case cases[] = {
      {"absent.csv", 0.1, "MOTOR_NVH_ACOUSTIC_RADIATION: failed to read absent.csv\n"},
      {"none.csv", 0.1, "MOTOR_NVH_ACOUSTIC_RADIATION: failed to read none.csv\n"},
      {"orders.csv", 0.0,
       "MOTOR_NVH_ACOUSTIC_RADIATION: skipped because acoustic parameters are invalid. radius= 0.00000000e+00 "
       "axial_length= 1.00000000e+00\n"},
  };
  for (const Case& c : cases) {
    for (const char* name : motor_nvh::kRadiationFiles) writeFile(name, "earlier run\n");
    settings().ORDER_SPECTRUM_FILE = c.orders;
    settings().RADIUS = c.radius;
    settings().OUTER_VELOCITY_FILE = "absent_outer.csv";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::runConfiguredCylindricalRadiation());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    for (const char* name : motor_nvh::kRadiationFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
  writeFile(motor_nvh::kRadiationFiles[0], "kept\n");
  settings().ENABLED = 0;
  EXPECT_TRUE(motor_nvh::runConfiguredCylindricalRadiation());
  EXPECT_EQ(readFile(motor_nvh::kRadiationFiles[0]), "kept\n");
}

}  // namespace
