// One run of a chain step: its earlier files go when it starts, the files it
// wrote go when it fails, by a false result or an exception, and stay when
// it succeeds; a file it reads always stays, also one of a name it writes.
#include "post/MotorNvhStepFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "core/io/RunFiles.h"
#include "core/io/WrittenFile.h"

namespace {

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

// The step reads input.csv and names it among its writes too (a key naming
// its input as an output): it refuses that name itself, and the file stays.
const utility::StepFiles kStep{{"input.csv"}, {"a.csv", "b.csv", "input.csv"}};

enum class Ending { SUCCESS, FALSE_RESULT, EXCEPTION };

// Written as a step writes its files: through the run's owner.
void writeThroughOwner(const char* name) {
  std::FILE* file = io::openWritten(name);
  ASSERT_NE(file, nullptr) << name;
  std::fputs("this run\n", file);
  ASSERT_TRUE(io::closeWritten(file, name)) << name;
}

bool runStep(Ending ending) {
  motor_nvh::StepRun step(kStep);
  EXPECT_FALSE(fileExists("a.csv"));  // the earlier run's, removed at the start
  EXPECT_TRUE(fileExists("input.csv"));
  writeThroughOwner("a.csv");
  writeThroughOwner("b.csv");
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
    writeFile("c.csv", "a file the step does not write\n");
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
    EXPECT_EQ(readFile("c.csv"), "a file the step does not write\n");
    // The step's own owner ended with it.
    EXPECT_FALSE(io::RunFiles::inPlace());
  }
}

// Inside a run the run's owner decides: a step abandons only what it put in
// place itself, and the files the run put in place before it stay.
TEST(MotorNvhStepRun, InsideARunAStepAbandonsOnlyWhatItWrote) {
  testsupport::ScratchDir scratch;
  writeFile("input.csv", "input\n");
  io::RunFiles run;
  run.plan({"input.csv"}, {"earlier_step.csv", "a.csv", "b.csv"});
  writeThroughOwner("earlier_step.csv");
  {
    motor_nvh::StepRun step(kStep);
    writeThroughOwner("a.csv");
  }
  EXPECT_TRUE(io::RunFiles::inPlace());
  EXPECT_TRUE(fileExists("earlier_step.csv"));
  EXPECT_FALSE(fileExists("a.csv"));
  EXPECT_EQ(readFile("input.csv"), "input\n");
}

}  // namespace
