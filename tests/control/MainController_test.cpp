// Phase 1 of the run controller (splitting the input path, entering its
// directory, settling the mesh file) and the stopwatch of the phases.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "control/MainController.h"
#include "control/Stopwatch.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "input/InputDocument.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// All four phase switches are 0 and there is no 10_1_Input_Files block, so a test that reads this
// text unchanged sees the defaults for mesh name and type. The text has to end with the brace of
// the outer object, because withMeshBlock inserts before it.
const char kMinimalInput[] = R"({
  "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
  "1_Execution_Control": {"PRE_PROCESSING": 0, "MAKE_SYSTEM_MATRICES": 0,
                          "SOLVE_EQUATION": 0, "POST_PROCESSING": 0},
  "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": 1}
})";

// The last closing brace is the one of the whole document, so the block becomes one more top-level
// member. The leading comma is valid only because kMinimalInput already has members before that
// brace.
std::string withMeshBlock(const std::string& block) {
  std::string text = kMinimalInput;
  text.insert(text.rfind('}'), ",\n  \"10_1_Input_Files\": " + block + "\n");
  return text;
}

// A scratch directory with a fresh configuration record and no held input.
class ControllerTest : public ::testing::Test {
 protected:
  // The held input and the conditions are global and outlive a test, so they are cleared here and
  // again in the destructor. The member scratch is built before this body runs and removed after
  // the destructor's body.
  ControllerTest() {
    clearInputJson();
    config::resetConditions();
  }
  ~ControllerTest() override {
    clearInputJson();
    config::resetConditions();
  }

  std::string cwd() const {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
  }

  testsupport::ScratchDir scratch;
};

TEST_F(ControllerTest, InputPathIsSplitAtTheLastSlashOrBackslash) {
  const struct {
    const char* directory;
    const char* path;
  } cases[] = {{"", "in.json"}, {"sub", "sub/in.json"}, {"a/b", "a/b/in.json"}, {"win", "win\\in.json"}};
  // readInputData leaves the process in the input's directory. Without the chdir back, the case
  // "a/b" would be made and looked for below "sub".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(chdir(scratch.dir().c_str()), 0);
    if (*c.directory != '\0') {
      ASSERT_EQ(system(("mkdir -p " + std::string(c.directory)).c_str()), 0);
    }
    // The file is written with a forward slash in each case. For "win\in.json" the read therefore
    // succeeds only if the backslash is taken as a separator and not as part of the file name.
    writeFile(std::string(*c.directory ? c.directory : ".") + "/in.json", kMinimalInput);
    clearInputJson();
    config::resetConditions();
    {
      controller::MainController controller;
      controller.inputFileName = c.path;
      controller.readInputData();
      EXPECT_STREQ(controller.meshFileName, "pre_geom.neu");
    }
    // The path "a/b/in.json" must end in scratch/a/b. A bare "in.json" must stay in scratch
    // itself, with no slash appended, since getcwd returns none.
    const std::string expected = scratch.dir() + (*c.directory ? "/" + std::string(c.directory) : "");
    EXPECT_EQ(cwd(), expected);
    // The logs stay where the controller was made.
    EXPECT_NE(readFile(scratch.dir() + "/check").find("* File in.json start. *"), std::string::npos);
  }
}

// An input path that cannot be used must be refused before the working directory changes and
// before the start line is logged. The relative name "check" at the end still finds the log for
// that reason.
TEST_F(ControllerTest, EmptyFileNameOrMissingDirectoryIsAnInputError) {
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {"sub/", "ERROR: the input path \"sub/\" names no file"},
      {"", "ERROR: the input path \"\" names no file"},
      {"missing/in.json", "ERROR: cannot enter the input document's directory \"missing\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    controller::MainController controller;
    controller.inputFileName = c.path;
    try {
      controller.readInputData();
      // Reached only when readInputData returns normally. The failure is not fatal, so the
      // remaining paths are still tried.
      ADD_FAILURE() << "no error";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.code(), utility::Error::INPUT_ERROR);
      EXPECT_STREQ(refusal.what(), c.reason);
    }
    EXPECT_EQ(cwd(), scratch.dir());
    // Nothing was read.
    EXPECT_EQ(readFile("check").find("start. *"), std::string::npos);
  }
}

// Name and type settle independently: a block with only UNIT keeps both defaults, and ORMEL
// without MESH_FILE changes the type but still gets pre_geom.neu. Only the last case replaces
// both.
TEST_F(ControllerTest, MeshFileAndTypeAreSettledAfterTheInput) {
  const struct {
    std::string text;
    const char* mesh;
    io::file_type type;
  } cases[] = {
      {kMinimalInput, "pre_geom.neu", io::FEMAP},
      {withMeshBlock(R"({"UNIT": 0})"), "pre_geom.neu", io::FEMAP},
      {withMeshBlock(R"({"INPUT_MESH_FILE": "ORMEL"})"), "pre_geom.neu", io::ORMEL},
      {withMeshBlock(R"({"INPUT_MESH_FILE": "NASTRAN", "MESH_FILE": "m/deck.bdf"})"), "m/deck.bdf",
       io::NASTRAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    clearInputJson();
    config::resetConditions();
    writeFile("in.json", c.text);
    controller::MainController controller;
    controller.inputFileName = "in.json";
    controller.readInputData();
    EXPECT_STREQ(controller.meshFileName, c.mesh);
    EXPECT_EQ(conditions.INPUT_MESH_FILE, c.type);
  }
}

TEST_F(ControllerTest, LegacyInputGetsTheFemapDefaultMeshAndUnitZero) {
  writeFile("in.dat", "\n");
  // Both settings start away from the expected values, so the test passes only if reading the
  // input sets them, not if it leaves them alone.
  conditions.UNIT = 2;
  conditions.INPUT_MESH_FILE = io::ORMEL;
  controller::MainController controller;
  controller.inputFileName = "in.dat";
  controller.readInputData();
  EXPECT_STREQ(controller.meshFileName, "pre_geom.neu");
  EXPECT_EQ(conditions.INPUT_MESH_FILE, io::FEMAP);
  EXPECT_EQ(conditions.UNIT, 0);
}

// The text "after" is printed when the controller is gone. It must reach neither file, and
// printing it must do no harm.
TEST_F(ControllerTest, DestroyingTheControllerClosesBothLogs) {
  {
    controller::MainController controller;
    utility::Checker::printCheck("inside\n");
    utility::Outputter::printOutput("summary\n");
  }
  utility::Checker::printCheck("after\n");
  EXPECT_EQ(readFile("check"), "inside\n");
  EXPECT_EQ(readFile("output"), "summary\n");
}

TEST_F(ControllerTest, StopwatchCountsOnlyWhileRunningAndLogsEachStartOnce) {
  controller::MainController controller;  // opens the check log
  Stopwatch stopwatch;
  EXPECT_FALSE(stopwatch.running);
  EXPECT_EQ(stopwatch.totalSeconds, 0.0);
  stopwatch.stop();  // not running: nothing
  EXPECT_EQ(stopwatch.totalSeconds, 0.0);
  stopwatch.start("first\n");
  stopwatch.start("second\n");  // already running: no line
  EXPECT_TRUE(stopwatch.running);
  // Backdating the start by 1.5 seconds gives a known elapsed time without sleeping. From a total
  // of 0, stop must then add at least 1.5; the bound of 10 leaves room for a slow machine.
  stopwatch.totalSeconds = 0.0;
  stopwatch.startSeconds = Stopwatch::now() - 1.5;
  stopwatch.stop();
  EXPECT_FALSE(stopwatch.running);
  EXPECT_GE(stopwatch.totalSeconds, 1.5);
  EXPECT_LT(stopwatch.totalSeconds, 10.0);
  // A second stop must not add the same interval again, hence the comparison for exact equality.
  const double total = stopwatch.totalSeconds;
  stopwatch.stop();
  EXPECT_EQ(stopwatch.totalSeconds, total);
  stopwatch.start("third\n");
  stopwatch.reset();
  EXPECT_FALSE(stopwatch.running);
  EXPECT_EQ(stopwatch.totalSeconds, 0.0);
  // "second" is missing because the clock was already running, while "third" is logged because
  // stop had ended the first interval. Neither stop nor reset writes a line.
  EXPECT_EQ(readFile("check"), "first\nthird\n");
}

}  // namespace
