// One run of a chain step: its earlier files go when it starts, the files it
// wrote go when it fails, by a false result or an exception, and stay when
// it succeeds; a file it does not list, the step's input, always stays.
#include "post/MotorNvhStepFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TestSupport.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

const utility::StepFiles kStep{{"input.csv"}, {"a.csv", "b.csv"}};

enum class Ending { SUCCESS, FALSE_RESULT, EXCEPTION };

bool runStep(Ending ending) {
  motor_nvh::StepRun step(kStep);
  EXPECT_FALSE(fileExists("a.csv"));  // the earlier run's, removed at the start
  writeFile("a.csv", "this run\n");
  writeFile("b.csv", "this run\n");
  if (ending == Ending::EXCEPTION) throw std::runtime_error("failed");
  return step.finish(ending == Ending::SUCCESS);
}

TEST(MotorNvhStepRun, AFailedStepLeavesNoneOfItsFiles) {
  const struct {
    Ending ending;
    bool kept;
  } cases[] = {{Ending::SUCCESS, true}, {Ending::FALSE_RESULT, false}, {Ending::EXCEPTION, false}};
  for (const auto& c : cases) {
    testsupport::ScratchDir scratch;
    writeFile("input.csv", "input\n");
    writeFile("a.csv", "earlier run\n");
    bool result = false;
    if (c.ending == Ending::EXCEPTION)
      EXPECT_THROW(runStep(c.ending), std::runtime_error);
    else
      result = runStep(c.ending);
    EXPECT_EQ(result, c.kept);
    for (const char* name : {"a.csv", "b.csv"}) {
      EXPECT_EQ(fileExists(name), c.kept) << name;
      if (c.kept) {
        EXPECT_EQ(readFile(name), "this run\n");
      }
    }
    EXPECT_EQ(readFile("input.csv"), "input\n");
  }
}

}  // namespace
