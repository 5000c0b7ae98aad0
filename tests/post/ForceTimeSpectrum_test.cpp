// Harmonic force vectors from the per-step reduced vectors: direct transform
// with the Hann window, one- and two-sided amplitudes and mean removal.
#include "post/ForceTimeSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

#include "FreshConditions.h"
#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"

namespace {

using nvhtest::csvRows;
using nvhtest::num;
using testsupport::readFile;

// Runs short series of one degree of freedom through the time transform and compares the CSV rows
// with values known in closed form. Each fixture test builds its blocks with series(), sets the
// FFT options it needs, calls the writer and reads the file, the log or stderr. An empty result
// counts as success, whereas an invalid time grid or a file that cannot be created makes the call
// fail.
const double kPi = 3.14159265358979323846;
const char kFile[] = "motor_nvh_nodal_force_fft_reduced_vectors.csv";

class ForceTimeSpectrum : public testsupport::FreshConditions {
 protected:
  config::MOTOR_NVH_NODAL_FORCE& settings() { return conditions.motor_nvh_input.motor_nvh_nodal_force; }
  // One DOF (id 7) with the given series at times 0, dt, 2 dt, ...
  static std::vector<motor_nvh::ReducedTimeBlock> series(const std::vector<double>& values, double dt = 0.001) {
    std::vector<motor_nvh::ReducedTimeBlock> blocks;
    for (size_t n = 0; n < values.size(); ++n) {
      motor_nvh::ReducedTimeBlock b;
      b.step_no = static_cast<int>(n) + 1;
      // A dt of 0 gives all blocks the same time, which the test of the invalid time grid relies
      // on.
      b.time = n * dt;
      b.values[7] = values[n];
      blocks.push_back(b);
    }
    return blocks;
  }
  testsupport::ScratchDir scratch;
  utility::Checker checkLog;
};

// The Hann weights 0.5 * (1 - cos(2 pi n / (N - 1))) sum to (N - 1) / 2 for N of 3 or more, so
// their mean is (N - 1) / (2 N), 7/16 for N = 8. For N = 2 the sum is 0 and the gain is 1, which
// keeps a division by it finite.
TEST(FftCoherentGain, IsTheMeanWindowWeight) {
  EXPECT_DOUBLE_EQ(motor_nvh::fftCoherentGain(8, 1), 7.0 / 16.0);
  EXPECT_DOUBLE_EQ(motor_nvh::fftCoherentGain(2, 1), 1.0);  // both weights 0
  EXPECT_DOUBLE_EQ(motor_nvh::fftCoherentGain(5, 0), 1.0);
  for (int n : {3, 9, 64, 101}) EXPECT_NEAR(motor_nvh::fftCoherentGain(n, 1), (n - 1) / (2.0 * n), 1e-15);
}

// The one-sided amplitude doubles the bare transform value A/2, so harmonic 3 holds A cos(phase)
// and A sin(phase) in full. Twelve samples 0.001 s apart span 0.012 s, last step included, so the
// base frequency is 83.33 Hz and harmonic 3 lies at 250 Hz.
TEST_F(ForceTimeSpectrum, CosineGivesItsAmplitudeAndPhaseAtItsHarmonicOnly) {
  const int N = 12, k = 3;
  const double A = 2.5, phase = 0.7;
  std::vector<double> x;
  for (int n = 0; n < N; ++n) x.push_back(A * std::cos(2 * kPi * k * n / N + phase));
  // Blocks out of time order give the same spectrum.
  auto blocks = series(x);
  // Transforming in the given order would swap two samples and spread the cosine over other
  // harmonics, so the writer has to order the blocks by time.
  std::swap(blocks[2], blocks[9]);
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(blocks));
  for (const auto& row : csvRows(kFile)) {
    const int harmonic = std::stoi(row[2]);
    const double re = num(row[5]), im = num(row[6]);
    EXPECT_EQ(row[0], std::to_string(harmonic + 1));
    EXPECT_EQ(row[1], "1");
    EXPECT_NEAR(num(row[3]), harmonic * 1000.0 / N, 1e-9);  // f = k / (N dt)
    if (harmonic == k) {
      EXPECT_NEAR(re, A * std::cos(phase), 1e-13);
      EXPECT_NEAR(im, A * std::sin(phase), 1e-13);
    } else {
      EXPECT_NEAR(std::hypot(re, im), 0.0, 1e-13) << "harmonic " << harmonic;
    }
  }
  EXPECT_NE(readFile("check").find("MOTOR_NVH_NODAL_FORCE_FFT: file = motor_nvh_nodal_force_fft_reduced_vectors.csv, "
                                   "samples=12, base_frequency= 8.33333333e+01, harmonics=7, dofs=1,"),
            std::string::npos)
      << readFile("check");
}

// Harmonic 0 has no mirrored twin and is not doubled: the constant 3.0 stays 3.0 and does not
// become 6.0.
TEST_F(ForceTimeSpectrum, ConstantSeriesIsHarmonicZeroOrNothingWithoutTheMean) {
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(series({3.0, 3.0, 3.0, 3.0})));
  auto rows = csvRows(kFile);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0][2], "0");
  EXPECT_DOUBLE_EQ(num(rows[0][5]), 3.0);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(std::hypot(num(rows[i][5]), num(rows[i][6])), 0.0, 1e-15);

  settings().FFT_REMOVE_DC = 1;
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(series({3.0, 3.0, 3.0, 3.0})));
  EXPECT_TRUE(csvRows(kFile).empty());
  // With the mean removed harmonic 0 is not counted, leaving harmonics 1 and 2 of four samples.
  // Their values are exactly zero and zero values get no record, so the file holds only its
  // header.
  EXPECT_NE(readFile("check").find("harmonics=2, dofs=1, records=0\n"), std::string::npos);
}

TEST_F(ForceTimeSpectrum, TwoSamples) {
  // One-sided: harmonic 1 = N/2 is not doubled.
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(series({1.0, -1.0})));
  auto rows = csvRows(kFile);
  // Harmonic 0 of 1, -1 is zero and is left out. Harmonic 1 is (1 + 1) / 2 = 1, and doubling it
  // would give 2.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2], "1");
  EXPECT_DOUBLE_EQ(num(rows[0][5]), 1.0);
  // Hann: both weights 0, nothing but the header.
  settings().FFT_WINDOW = 1;
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(series({1.0, -1.0})));
  EXPECT_TRUE(csvRows(kFile).empty());
}

// Three equal times and a single block both leave no time step to derive a base frequency from.
// With an explicit fundamental frequency the same equal-time blocks are accepted.
TEST_F(ForceTimeSpectrum, EqualTimesNeedTheExplicitGrid) {
  // A spectrum that cannot be formed fails the step that asked for it.
  const char message[] = "MOTOR_NVH_NODAL_FORCE_FFT: skipped because time grid is not valid.\n";
  auto blocks = series({1.0, 2.0, 3.0}, 0.0);
  for (const auto& input : {blocks, series({1.0})}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::writeTimeFftReducedVectors(input));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    EXPECT_FALSE(testsupport::fileExists(kFile));
  }
  EXPECT_NE(readFile("check").find(message), std::string::npos);

  settings().FFT_FUNDAMENTAL_FREQUENCY = 50.0;
  settings().FFT_SAMPLES_PER_PERIOD = 4;
  settings().FFT_FREQUENCY_SCALE = 2.0;
  settings().FFT_FREQUENCY_OFFSET = 1.0;
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(blocks));
  EXPECT_NE(readFile("check").find("MOTOR_NVH_NODAL_FORCE_FFT: warning samples=3 differs from "
                                   "FFT_SAMPLES_PER_PERIOD=4; using explicit fundamental frequency grid.\n"),
            std::string::npos);
  const auto rows = csvRows(kFile);
  // The transform uses the three blocks present, giving harmonics 0 and 1; four samples would give
  // harmonic 2 as well. The differing sample count only causes a warning.
  ASSERT_EQ(rows.size(), 2u);
  // The scale applies before the offset: 1 * 50 * 2 + 1 = 101 Hz.
  EXPECT_DOUBLE_EQ(num(rows[1][3]), 1 * 50.0 * 2.0 + 1.0);
}

// A single 1 at time zero has the same transform at each harmonic, 1/5 = 0.2, with no doubling in
// the two-sided form. The highest harmonic is inclusive, so a limit of 2 leaves the three rows 0,
// 1 and 2.
TEST_F(ForceTimeSpectrum, TwoSidedGridAndHighestHarmonic) {
  settings().FFT_ONE_SIDED = 0;
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(series({1.0, 0.0, 0.0, 0.0, 0.0})));
  EXPECT_EQ(csvRows(kFile).size(), 5u);  // harmonics 0 .. N-1, each 1/N
  settings().FFT_MAX_HARMONIC = 2;
  EXPECT_TRUE(motor_nvh::writeTimeFftReducedVectors(series({1.0, 0.0, 0.0, 0.0, 0.0})));
  const auto rows = csvRows(kFile);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(num(rows[2][5]), 0.2);
}

TEST_F(ForceTimeSpectrum, AFileThatCannotBeCreatedFailsByName) {
  ASSERT_EQ(mkdir(kFile, 0700), 0);  // a directory where the file should go
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::writeTimeFftReducedVectors(series({1.0, -1.0})));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MOTOR_NVH_NODAL_FORCE_FFT: cannot create motor_nvh_nodal_force_fft_reduced_vectors.csv\n");
}

}  // namespace
