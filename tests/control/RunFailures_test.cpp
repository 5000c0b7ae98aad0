// Within one run, a scratch file removed, cut short or replaced by a device
// between preprocessing and the system build ends the run with its reason
// and writes no system.
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "assembly/SystemMatrices.h"
#include "control/MainController.h"
#include "core/config/Conditions.h"
#include "core/io/RunFailure.h"
#include "input/InputDocument.h"

namespace {

// The ring read and preprocessed, then `damage` done to the scratch file,
// then the system build: the build's failure text ("" when it went through).
std::string buildAfter(const std::function<void()>& damage) {
  testsupport::ScratchDir dir;
  for (const char* name : {"input_sample_3D_ring.json", "ring.orm"})
    testsupport::writeFile(name, testsupport::readFile(testsupport::sourcePath(std::string("ThermalExample/ring/") + name)));
  config::resetConditions();
  clearInputJson();
  std::string failure;
  {
    controller::MainController run;
    run.inputFileName = "input_sample_3D_ring.json";
    run.readInputData();
    run.preprocess();
    damage();
    try {
      run.makeSystemMatrices();
    } catch (const utility::RunFailure& error) {
      failure = error.what();
    }
  }
  for (const char* name : matrix::HAND_OVER_FILES) {
    if (!failure.empty()) {
      EXPECT_FALSE(testsupport::fileExists(name)) << name;
    }
  }
  config::resetConditions();
  return failure;
}

TEST(RunFailures, TheScratchFileBetweenPreprocessingAndTheBuild) {
  const std::string prefix = "Failed to assemble matrix or RHS: the scratch file element_h_matrices ";
  EXPECT_EQ(buildAfter([] {}), "");
  EXPECT_EQ(buildAfter([] { std::remove("element_h_matrices"); }), prefix + "could not be opened");
  EXPECT_EQ(buildAfter([] {
              const std::string bytes = testsupport::readFile("element_h_matrices");
              testsupport::writeFile("element_h_matrices", bytes.substr(0, bytes.size() / 2));
            }),
            prefix + "ends without its terminator");
  EXPECT_EQ(buildAfter([] {
              std::remove("element_h_matrices");
              ASSERT_EQ(symlink("/dev/full", "element_h_matrices"), 0);  // endless zeros
            }),
            prefix + "is not a regular file");
}

}  // namespace
