// Phase 4 of a structural run runs the response links from the first
// switched-on one; a link that fails ends the run with its reason, so no
// later link reads a file this run did not write.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "FreshConditions.h"
#include "TestSupport.h"
#include "control/ChainSettings.h"
#include "control/MainController.h"
#include "control/RunFingerprint.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/io/WrittenFile.h"
#include "post/MotorNvhTestSupport.h"

namespace {

class SolvePhaseResponseLinks : public testsupport::FreshConditions {
 protected:
  void SetUp() override {
    FreshConditions::SetUp();
    conditions.ANALYSIS_TYPE = 2;
  }
  // Four nodes on the unit circle, unknowns 2i-1, 2i.
  static std::unique_ptr<fem::Mesh> ring() {
    auto mesh = meshbuilders::buildMesh(
        {{1, 1.0, 0.0, 0.0}, {2, 0.0, 1.0, 0.0}, {3, -1.0, 0.0, 0.0}, {4, 0.0, -1.0, 0.0}}, {});
    for (int i = 1; i <= 4; ++i) nvhtest::numberNode(nvhtest::node(*mesh, i), 2 * i - 1, 2 * i);
    return mesh;
  }
  testsupport::ScratchDir scratch;
};

TEST_F(SolvePhaseResponseLinks, AChainStartedAtTheOuterVelocityRunsToTheRadiation) {
  // A uniform radial velocity of 0.01 at 1000 Hz.
  testsupport::writeFile("motor_nvh_response_reduced_vectors.csv",
                         "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,velocity_imag\n1000,1,0,0,0.01,0\n1000,4,0,0,0.01,0\n1000,5,0,0,-0.01,0\n1000,8,0,0,-0.01,0\n");
  // Vouched for as the response link of an earlier run of this model would.
  controller::ModelFingerprint vouched = controller::currentModel("", "");
  vouched.settings = controller::linkSettings(conditions, controller::VibrationLink::FREQUENCY_RESPONSE, {});
  controller::vouchFor(vouched, {"motor_nvh_response_reduced_vectors.csv"});
  controller::writeFingerprint(controller::kVibrationFingerprintFile, vouched);
  auto& nvh = conditions.motor_nvh_input;
  nvh.motor_nvh_outer_velocity.ENABLED = 1;
  nvh.motor_nvh_circumferential_fft.ENABLED = 1;
  nvh.motor_nvh_acoustic_radiation.ENABLED = 1;
  {
    controller::MainController controller;
    controller.mesh = ring();
    // Numbered by hand, as the run's numbering would number it.
    controller.unknownsNumbered = true;
    controller.solveEquations();
  }
  const auto summary = nvhtest::csvRows("motor_nvh_acoustic_radiation_summary.csv");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0][4], "0");
  // Order 0 at kR = 18.3: rho c 2 pi R L |v|^2 / 2 with R = 1 and L = 1.
  EXPECT_NEAR(nvhtest::num(summary[0][1]), 1.2041 * 343.0 * 2 * M_PI * 1e-4 / 2, 1e-12);
  EXPECT_FALSE(testsupport::fileExists("solution"));
  EXPECT_EQ(testsupport::readFile("check").find("not available"), std::string::npos);
}

TEST_F(SolvePhaseResponseLinks, AFailedLinkEndsTheRunBeforeTheNextReadsOldFiles) {
  // An earlier run's outer velocity file: the orders must not read it when
  // this run's outer velocity link fails.
  testsupport::writeFile("motor_nvh_outer_velocity.csv", "frequency_hz,node_id,theta_rad,x,y,nx,ny,un_real,un_imag,vn_real,vn_imag,vn_abs\n1,1,0,1,0,1,0,0,0,1,0,1\n");
  auto& nvh = conditions.motor_nvh_input;
  nvh.motor_nvh_frequency_response.ENABLED = 1;
  nvh.motor_nvh_outer_velocity.ENABLED = 1;
  nvh.motor_nvh_circumferential_fft.ENABLED = 1;
  nvh.motor_nvh_acoustic_radiation.ENABLED = 1;
  struct Case {
    bool frequencyResponse;
    int code;
    const char* reason;
  };
  // A chain started at the response reads modes no fingerprint vouches for.
  const Case cases[] = {
      {true, utility::Error::INPUT_ERROR,
       "MOTOR_NVH_FREQUENCY_RESPONSE: the modes on disk cannot be used (turn on STRUCTURAL_MODAL to solve this "
       "model's modes): no modal_fingerprint says which model it was made for\n"},
      {false, utility::Error::INPUT_ERROR,
       "MOTOR_NVH_OUTER_VELOCITY: the response on disk cannot be used (turn on MOTOR_NVH_FREQUENCY_RESPONSE to "
       "compute this model's response): no vibration_fingerprint says which model it was made for\n"},
  };
  for (const Case& c : cases) {
    nvh.motor_nvh_frequency_response.ENABLED = c.frequencyResponse ? 1 : 0;
    // A later link's earlier result goes before the first link runs.
    testsupport::writeFile("motor_nvh_acoustic_radiation_summary.csv", "earlier run\n");
    controller::MainController controller;
    controller.mesh = ring();
    controller.unknownsNumbered = true;
    testing::internal::CaptureStderr();
    try {
      controller.solveEquations();
      ADD_FAILURE() << "the run went on";
    } catch (const utility::RunRefusal& refusal) {
      // The reason travels with the failure; the entry point prints it once.
      EXPECT_EQ(refusal.code(), c.code);
      EXPECT_EQ(std::string(refusal.what()) + "\n", c.reason);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(testsupport::fileExists("motor_nvh_circumferential_orders.csv"));
    EXPECT_FALSE(testsupport::fileExists("motor_nvh_acoustic_radiation_summary.csv"));
  }
  EXPECT_FALSE(testsupport::fileExists("motor_nvh_outer_velocity.csv"));
}

// A link whose table does not fit on the disk ends the run with the link's
// line naming the file and the system's reason, then the run's closing line
// of a failed write, as every failed write of the run ends.
TEST_F(SolvePhaseResponseLinks, ALinkOutOfSpaceNamesTheFileAndTheReason) {
  ASSERT_EQ(mkdir("disk", 0755), 0);
  if (mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  ASSERT_EQ(chdir("disk"), 0);
  testsupport::writeFile("motor_nvh_response_reduced_vectors.csv",
                         "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,velocity_imag\n"
                         "1000,1,0,0,0.01,0\n1000,4,0,0,0.01,0\n1000,5,0,0,-0.01,0\n1000,8,0,0,-0.01,0\n");
  controller::ModelFingerprint vouched = controller::currentModel("", "");
  vouched.settings = controller::linkSettings(conditions, controller::VibrationLink::FREQUENCY_RESPONSE, {});
  controller::vouchFor(vouched, {"motor_nvh_response_reduced_vectors.csv"});
  controller::writeFingerprint(controller::kVibrationFingerprintFile, vouched);
  {
    // The rest of the disk is filled: the link's tables find no room.
    std::FILE* filler = std::fopen("filler", "w");
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  conditions.motor_nvh_input.motor_nvh_outer_velocity.ENABLED = 1;
  io::beginRunWrites();
  std::string reason;
  {
    controller::MainController controller;
    controller.mesh = ring();
    controller.unknownsNumbered = true;
    testing::internal::CaptureStderr();
    try {
      controller.solveEquations();
    } catch (const utility::RunRefusal& refusal) {
      reason = refusal.what();
    }
    testing::internal::GetCapturedStderr();
  }
  io::endRunWrites();
  EXPECT_EQ(reason,
            "MOTOR_NVH_OUTER_VELOCITY: failed to write motor_nvh_outer_velocity.csv: No space left on device\n"
            "MOTOR_NVH_OUTER_VELOCITY: failed to write motor_nvh_outer_velocity_summary.csv: No space left on device\n"
            "Failed to write motor_nvh_outer_velocity.csv: No space left on device");
  EXPECT_FALSE(testsupport::fileExists("motor_nvh_outer_velocity.csv"));
  EXPECT_FALSE(testsupport::fileExists("motor_nvh_outer_velocity_summary.csv"));
  ASSERT_EQ(chdir(".."), 0);
  umount2("disk", MNT_DETACH);
}

}  // namespace
