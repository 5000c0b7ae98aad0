// Modal superposition of reduced force vectors, checked against the closed
// form of a single degree of freedom; the 3-mass chain against scipy's
// direct solve is in test_motor_nvh_response_chain.py.
#include "post/ModalFrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/RunRefusal.h"

// The header lines of the tables the link reads, as their writers write them.
#define MODES_HEADER "mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,solver"
#define SHAPES_HEADER "mode_id,node_id,ux,uy,uz"
#define REDUCED_HEADER "step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag"

namespace {

using nvhtest::csvRows;
using nvhtest::num;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

const double kTwoPi = 6.283185307179586476925286766559;

class FrequencyResponse : public nvhtest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // One node with a free x unknown (1) and a free y unknown (2).
    mesh = meshbuilders::buildMesh({{7, 1.0, 0.0, 0.0}}, {});
    nvhtest::numberNode(nvhtest::node(*mesh, 7), 1, 2);
    settings().ENABLED = 1;
  }
  config::MOTOR_NVH_FREQUENCY_RESPONSE& settings() { return conditions.motor_nvh_input.motor_nvh_frequency_response; }
  // One mode along x: lambda = wn^2, generalized mass m, shape phi.
  void oneMode(double fn, double m, double phi) {
    const double wn = kTwoPi * fn;
    char line[256];
    std::snprintf(line, sizeof line, "1,%.17g,%.17g,%.17g,%.17g,0,mass,dense\n", wn * wn, wn, fn, m);
    writeFile("modal_frequencies.csv", std::string("mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,solver\n") + line);
    std::snprintf(line, sizeof line, "1,7,%.17g,0,0\n", phi);
    writeFile("modal_modes.csv", std::string("mode_id,node_id,ux,uy,uz\n") + line);
  }
  // Force F on unknown 1 at each frequency (block step = frequency).
  void forces(double F, std::initializer_list<int> frequencies) {
    std::string text = "step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag\n";
    for (int f : frequencies) text += "1,1," + std::to_string(f) + ",0," + "1," + std::to_string(F) + ",0\n";
    writeFile("motor_nvh_nodal_force_reduced_vectors.csv", text);
  }
  std::string check() { return readFile("check"); }

  std::unique_ptr<fem::Mesh> mesh;
};

// |u| = F / (m sqrt((wn^2 - w^2)^2 + (2 zeta wn w)^2)) for unit shape and
// modal mass m, and v = i w u.
TEST_F(FrequencyResponse, SingleDegreeOfFreedomFollowsTheClosedForm) {
  struct Case {
    int dampingType;
    double zeta, alpha, beta, mass, phi;
  };
  const double fn = 100.0, wn = kTwoPi * fn, F = 3.0;
  const Case cases[] = {
      {0, 0.02, 0, 0, 1.0, 1.0},
      {0, 0.1, 0, 0, 1.0, 1.0},
      {0, 0.05, 0, 0, 2.5, 1.0 / std::sqrt(2.5)},  // the same mode normalised to unit mass
      {1, 0.5, 40.0, 2e-5, 1.0, 1.0},              // Rayleigh: zeta = alpha/(2 wn) + beta wn / 2
  };
  for (const Case& c : cases) {
    settings().DAMPING_TYPE = c.dampingType;
    settings().DAMPING_RATIO = c.zeta;
    settings().RAYLEIGH_ALPHA = c.alpha;
    settings().RAYLEIGH_BETA = c.beta;
    oneMode(fn, c.mass, c.phi);
    forces(F, {50, 100, 130, 400});
    ASSERT_TRUE(motor_nvh::runConfiguredModalFrequencyResponse(mesh.get()));
    const double zeta = c.dampingType == 1 ? c.alpha / (2 * wn) + c.beta * wn / 2 : c.zeta;
    const double modalMass = c.mass / (c.phi * c.phi);  // physical mass of the oscillator
    const auto response = csvRows("motor_nvh_response_reduced_vectors.csv");
    ASSERT_EQ(response.size(), 8u);  // 4 frequencies x 2 unknowns
    for (size_t i = 0; i < 4; ++i) {
      const auto& row = response[2 * i];
      const double f = num(row[0]), w = kTwoPi * f;
      const std::complex<double> u(num(row[2]), num(row[3])), v(num(row[4]), num(row[5]));
      const double expected = F / (modalMass * std::hypot(wn * wn - w * w, 2 * zeta * wn * w));
      EXPECT_NEAR(std::abs(u), expected, 1e-12 * expected) << f;
      EXPECT_NEAR(std::abs(v - std::complex<double>(0, w) * u), 0.0, 1e-12 * std::abs(v));
      EXPECT_EQ(response[2 * i + 1][2], "0.000000000000000e+00");  // y is not driven
    }
    const auto participation = csvRows("motor_nvh_modal_participation.csv");
    EXPECT_NEAR(num(participation[0][3]), zeta, 1e-15);
    EXPECT_DOUBLE_EQ(num(participation[0][10]), 1.0);
    const auto summary = csvRows("motor_nvh_frequency_response_summary.csv");
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary[3].at(10), "modal_truncation_check");  // 400 Hz > 2/3 of the last mode
    EXPECT_EQ(summary[0].size(), 10u);                         // an empty last cell
  }
}

TEST_F(FrequencyResponse, UndampedExactResonanceKeepsZeroAndWarns) {
  settings().DAMPING_RATIO = 0.0;
  oneMode(100.0, 1.0, 1.0);
  forces(1.0, {100});
  ASSERT_TRUE(motor_nvh::runConfiguredModalFrequencyResponse(mesh.get()));
  EXPECT_EQ(csvRows("motor_nvh_response_reduced_vectors.csv")[0][2], "0.000000000000000e+00");
  EXPECT_NE(check().find("WARNING: MOTOR_NVH_FREQUENCY_RESPONSE: mode 1 is undamped and driven exactly at its "
                         "resonance at 100.000000 Hz; its response is left out (set to 0)."),
            std::string::npos);
}

TEST_F(FrequencyResponse, CasesSumPerUnknownAndAreOrderedByFrequency) {
  oneMode(100.0, 1.0, 1.0);
  // Case (1,1,30) twice on unknown 1, then a case at 10 Hz; dof 0 and 3 are
  // outside 1..2 and make no case.
  writeFile("motor_nvh_nodal_force_reduced_vectors.csv",
            REDUCED_HEADER "\n1,1,30,0,1,1.5,0\n2,1,10,0,1,1,0\n1,1,30,0,1,0.5,0\n3,1,99,0,0,1,0\n3,1,98,0,3,1,0\n");
  settings().TOP_MODES = 0;
  ASSERT_TRUE(motor_nvh::runConfiguredModalFrequencyResponse(mesh.get()));
  const auto summary = csvRows("motor_nvh_frequency_response_summary.csv");
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_DOUBLE_EQ(num(summary[0][0]), 10.0);
  EXPECT_DOUBLE_EQ(num(summary[1][0]), 30.0);
  EXPECT_EQ(csvRows("motor_nvh_modal_participation.csv").size(), 2u);
  const auto participation = csvRows("motor_nvh_modal_participation.csv");
  EXPECT_DOUBLE_EQ(num(participation[1][4]), 2.0);  // summed modal force
  EXPECT_EQ(readFile("output"), "MOTOR_NVH_FREQUENCY_RESPONSE: response cases = 2\n");
}

// A force case whose frequency, FREQUENCY_SCALE times its time, is not
// finite cannot be ordered or solved: it is left out with its count.
TEST_F(FrequencyResponse, CasesWhoseFrequencyIsNotFiniteAreCountedAndLeftOut) {
  oneMode(100.0, 1.0, 1.0);
  settings().FREQUENCY_SOURCE = 0;  // the time cell gives the frequency
  settings().FREQUENCY_SCALE = 1e10;
  writeFile("motor_nvh_nodal_force_reduced_vectors.csv",
            REDUCED_HEADER "\n1,1,1,2e-9,1,1,0\n1,1,2,1e300,1,1,0\n1,1,3,-1e300,1,2,0\n1,1,4,3e-9,1,1,0\n");
  ASSERT_TRUE(motor_nvh::runConfiguredModalFrequencyResponse(mesh.get()));
  EXPECT_EQ(csvRows("motor_nvh_frequency_response_summary.csv").size(), 2u);  // 20 Hz and 30 Hz
  EXPECT_NE(check().find("MOTOR_NVH_FREQUENCY_RESPONSE: skipped 2 force cases whose frequency is not finite"),
            std::string::npos);
}

// Every cell the link reads is one whole finite number, or the run ends
// naming the file, the line and the column. (Rows with a value that was not
// finite were once left out with a count, and cells read by their leading
// part.)
TEST_F(FrequencyResponse, ACellThatDoesNotReadWholeEndsTheRunNamingIt) {
  const std::string modes = "mode_id,lambda,omega_rad_s,frequency_hz,generalized_mass,residual,normalization_type,solver\n";
  const std::string shapes = "mode_id,node_id,ux,uy,uz\n";
  const std::string reduced = "step_no,sub_step_no,block_step_no,time,dof_id,value_real,value_imag\n";
  const struct {
    const char* file;
    std::string text;
    const char* reason;
  } cases[] = {
      {"modal_frequencies.csv", modes + "1,394784.176,628.3,100,1\n2,nan,1,1,1\n",
       "modal_frequencies.csv, line 3: column lambda \"nan\" is not a number"},
      {"modal_frequencies.csv", modes + "1.5,394784.176,628.3,100,1\n",
       "modal_frequencies.csv, line 2: column mode_id \"1.5\" is not an integer"},
      {"modal_modes.csv", shapes + "1,7,1,0,0x1\n", "modal_modes.csv, line 2: column uz \"0x1\" is not a number"},
      {"modal_modes.csv", shapes + "1,7,1,0\n",
       "modal_modes.csv, line 2: it holds 4 cells; the link reads the first 5: the row is cut short"},
      {"motor_nvh_nodal_force_reduced_vectors.csv", reduced + "1,1,30,0,1,1.5x,0\n",
       "motor_nvh_nodal_force_reduced_vectors.csv, line 2: column value_real \"1.5x\" is not a number"},
      {"motor_nvh_nodal_force_reduced_vectors.csv", reduced + "1,1,30,-inf,1,1,0\n",
       "motor_nvh_nodal_force_reduced_vectors.csv, line 2: column time \"-inf\" is not a number"},
      {"motor_nvh_nodal_force_reduced_vectors.csv", reduced + "1,1,30,0,1e0,1,0\n",
       "motor_nvh_nodal_force_reduced_vectors.csv, line 2: column dof_id \"1e0\" is not an integer"},
  };
  for (const auto& c : cases) {
    oneMode(100.0, 1.0, 1.0);
    forces(1.0, {50});
    writeFile(c.file, c.text);
    for (const char* name : motor_nvh::kFrequencyResponseFiles) writeFile(name, "earlier run\n");
    try {
      motor_nvh::runConfiguredModalFrequencyResponse(mesh.get());
      ADD_FAILURE() << c.text;
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), std::string("MOTOR_NVH_FREQUENCY_RESPONSE: ") + c.reason);
    }
    for (const char* name : motor_nvh::kFrequencyResponseFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
}

TEST_F(FrequencyResponse, FailuresSayWhyAndLeaveNoEarlierRunsFiles) {
  struct Case {
    const char* modeTable;
    const char* modeShapes;
    const char* forceFile;
    bool nullMesh;
    const char* message;
  };
  const std::string table = MODES_HEADER "\n1,1,1,1,1\n";
  const Case cases[] = {
      {"t", "s", "f", true, "MOTOR_NVH_FREQUENCY_RESPONSE: skipped because mesh is null.\n"},
      {"absent", "s", "f", false, "MOTOR_NVH_FREQUENCY_RESPONSE: failed to read absent\n"},
      {"empty", "s", "f", false, "MOTOR_NVH_FREQUENCY_RESPONSE: failed to read empty\n"},
      {"t", "absent", "f", false, "MOTOR_NVH_FREQUENCY_RESPONSE: failed to read absent\n"},
      {"t", "s", "absent", false, "MOTOR_NVH_FREQUENCY_RESPONSE: failed to read absent\n"},
      {"t", "s", "nocase", false, "MOTOR_NVH_FREQUENCY_RESPONSE: failed to read nocase\n"},
  };
  writeFile("t", table);
  writeFile("s", SHAPES_HEADER "\n");
  writeFile("f", REDUCED_HEADER "\n1,1,1,0,1,1,0\n");
  writeFile("empty", MODES_HEADER "\n0,1,1,1,1\n");             // mode 0 is no mode
  writeFile("nocase", REDUCED_HEADER "\n1,1,1,0,0,1,0\n3,1,1,0,3,1,0\n");  // unknowns 0 and 3 lie outside 1..2
  for (const Case& c : cases) {
    for (const char* name : motor_nvh::kFrequencyResponseFiles) writeFile(name, "earlier run\n");
    settings().MODAL_FREQUENCY_FILE = c.modeTable;
    settings().MODAL_MODE_FILE = c.modeShapes;
    settings().REDUCED_FORCE_FILE = c.forceFile;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::runConfiguredModalFrequencyResponse(c.nullMesh ? nullptr : mesh.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    for (const char* name : motor_nvh::kFrequencyResponseFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
  // A mesh without a free displacement unknown.
  auto bare = meshbuilders::buildMesh({{1, 0.0, 0.0, 0.0}}, {});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::runConfiguredModalFrequencyResponse(bare.get()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MOTOR_NVH_FREQUENCY_RESPONSE: no structural unknowns are available.\n");
  // Switched off: nothing is touched.
  writeFile(motor_nvh::kFrequencyResponseFiles[0], "kept\n");
  settings().ENABLED = 0;
  EXPECT_TRUE(motor_nvh::runConfiguredModalFrequencyResponse(nullptr));
  EXPECT_EQ(readFile(motor_nvh::kFrequencyResponseFiles[0]), "kept\n");
}

// A file the link does not write is not its result: an earlier run's
// response vectors stay for a later link that reads them.
TEST_F(FrequencyResponse, WithoutTheReducedResponseAnEarlierResponseFileStays) {
  oneMode(100.0, 1.0, 1.0);
  forces(1.0, {50});
  writeFile(motor_nvh::kFrequencyResponseFiles[0], "earlier run\n");
  writeFile(motor_nvh::kFrequencyResponseFiles[2], "earlier run\n");
  settings().WRITE_REDUCED_RESPONSE = 0;
  ASSERT_TRUE(motor_nvh::runConfiguredModalFrequencyResponse(mesh.get()));
  EXPECT_EQ(readFile(motor_nvh::kFrequencyResponseFiles[2]), "earlier run\n");
  EXPECT_NE(readFile(motor_nvh::kFrequencyResponseFiles[0]), "earlier run\n");
  EXPECT_NE(check().find("MOTOR_NVH_FREQUENCY_RESPONSE: files = motor_nvh_frequency_response_summary.csv, "
                         "motor_nvh_modal_participation.csv\n"),
            std::string::npos);
}

}  // namespace
