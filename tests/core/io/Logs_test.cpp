/*
 * Checks the logs "check" and "output", written through static functions of utility::Checker and
 * utility::Outputter. A handle object opens and truncates its log when constructed and closes it
 * when destroyed, and the static calls reach the file only in between. The tests therefore put
 * handles in inner scopes and read the files inside and after them.
 */
#include "core/io/Logs.h"

#include <sys/stat.h>

#include "TestSupport.h"

using testsupport::readFile;
using testsupport::ScratchDir;

TEST(Logs, WritesBeforeAnyHandleAreDropped) {
  ScratchDir scratch;
  utility::Checker::printCheck("dropped %d\n", 1);
  utility::Outputter::printOutput("dropped %d\n", 2);
  EXPECT_FALSE(testsupport::fileExists("check"));
  EXPECT_FALSE(testsupport::fileExists("output"));
}

TEST(Logs, EachWriteIsFlushedAndClosedLogDropsWrites) {
  ScratchDir scratch;
  {
    utility::Checker checker;
    utility::Checker::printCheck("a=%d\n", 1);
    EXPECT_EQ(readFile("check"), "a=1\n");  // flushed before the call returned
    // The "x%d" is an argument, so its percent sign is not interpreted again.
    utility::Checker::writeCheck("[%s]\n", "x%d");
    utility::Checker::writeInt("%lu\n", 42ul);
    utility::Checker::writeDouble("elapsed time was: %.2f seconds\n", 1.234);
    EXPECT_EQ(readFile("check"), "a=1\n[x%d]\n42\nelapsed time was: 1.23 seconds\n");
  }
  utility::Checker::printCheck("after close\n");
  EXPECT_EQ(readFile("check"), "a=1\n[x%d]\n42\nelapsed time was: 1.23 seconds\n");
  {
    utility::Checker again;  // truncates
    EXPECT_EQ(readFile("check"), "");
    utility::Checker::printCheck("new\n");
  }
  EXPECT_EQ(readFile("check"), "new\n");
}

TEST(Logs, OutputLogHandle) {
  ScratchDir scratch;
  {
    utility::Outputter out;
    utility::Outputter::printOutput("%s-%d\n", "r", 3);
    // The text is itself a format even without arguments: "%%" comes out as one "%".
    utility::Outputter::writeOutput("plain 100%%\n");
    utility::Outputter::writeInt("%lu;", 7ul);
    utility::Outputter::writeDouble("%.3e\n", 0.5);
    EXPECT_EQ(readFile("output"), "r-3\nplain 100%\n7;5.000e-01\n");
  }
  utility::Outputter::printOutput("dropped\n");
  EXPECT_EQ(readFile("output"), "r-3\nplain 100%\n7;5.000e-01\n");
}

TEST(Logs, NewOutputHandleTruncates) {
  ScratchDir scratch;
  { utility::Outputter out; utility::Outputter::writeOutput("first\n"); }
  EXPECT_EQ(readFile("output"), "first\n");
  {
    utility::Outputter out;
    EXPECT_EQ(readFile("output"), "");
    utility::Outputter::writeOutput("second\n");
  }
  EXPECT_EQ(readFile("output"), "second\n");
}

TEST(Logs, LogThatCannotBeOpenedDropsWrites) {
  ScratchDir scratch;
  ASSERT_EQ(mkdir("check", 0700), 0);  // a directory cannot be opened for writing
  // The capture spans the handle's whole life, so the exact comparison also shows that the dropped
  // write and the flush print no message of their own.
  testing::internal::CaptureStderr();
  {
    utility::Checker checker;
    EXPECT_FALSE(check_file.isOpen());
    utility::Checker::printCheck("lost %d\n", 1);
    utility::Checker::flushFile();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The file check was not opened\n");
}
