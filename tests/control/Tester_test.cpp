/*
 * Runs the self-checks of Tester and compares what they print and write with expected text.
 * Standard output and error are captured around the calls, and each capture has to be ended before
 * its text can be compared. The tests that touch files work in a scratch directory, so a missing
 * mesh file is really missing and written files do not mix with others.
 */
#include "control/Tester.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using testsupport::readFile;

TEST(Tester, MissingMeshFileIsReportedWithoutAMesh) {
  testsupport::ScratchDir scratch;
  Tester tester;
  char unused = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(tester.start(unused));
  // Ends the capture and drops the text: what goes to stderr here is not part of the check.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pre_geom.neu: no mesh read\n");
  EXPECT_FALSE(testsupport::fileExists("post_geom.neu"));
}

TEST(Tester, LinkedListSequenceFreesNothingTwice) {
  Tester tester;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(tester.testLinkedList());
  const std::string out = testing::internal::GetCapturedStdout();
  std::string expected =
      "id= 3 in list\nmarray[0] - *marray= 0\nid= 2 in list\nmarray[1] - *marray= -1\n"
      "id= 1 in list\nmarray[2] - *marray= -2\n";
  // The expected text lists these six ids three times. The middle pass adds each id's distance
  // from the first: 2, 3, 1, 3, 2, 1 gives 0, 1, -1, 1, 0, -1.
  const int after[6] = {2, 3, 1, 3, 2, 1};
  for (int id : after) expected += "id= " + std::to_string(id) + " in list\n";
  for (int i = 0; i < 6; ++i)
    expected += "id= " + std::to_string(after[i]) + " in list\nmarray[" + std::to_string(i) +
                "] - *marray= " + std::to_string(after[i] - after[0]) + "\n";
  for (int id : after) expected += "id= " + std::to_string(id) + " in list\n";
  EXPECT_EQ(out, expected);
}

TEST(Tester, WriterConverterAndStartRunEverything) {
  testsupport::ScratchDir scratch;
  Tester tester;
  EXPECT_TRUE(tester.testWriter());
  const std::string written = readFile("testWriter");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
  EXPECT_NE(written.find("tester"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(tester.testConverter());
  EXPECT_TRUE(tester.testStopwatch());  // no log open: writes nothing
  // Capturing of stdout began before the converter check, so the text compared below holds the
  // output of the converter, the stopwatch and start together; stderr is that of start alone.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(tester.start(0, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("io::Converter::parseDouble = 32.000000\n"), std::string::npos);
  EXPECT_NE(out.find("io::Converter::toString =        100\n"), std::string::npos);
  EXPECT_NE(err.find("test error\n"), std::string::npos);
  // Both thermal groups ran after the modal group failed.
  EXPECT_NE(out.find("thermal network test single_resistance: OK"), std::string::npos);
  EXPECT_NE(out.find("thermal FEMH test heat_balance: OK"), std::string::npos);
}
