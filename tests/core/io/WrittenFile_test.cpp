// Checked writes: a write that does not reach the disk is seen at the
// latest when the file is closed, the cut file is removed, and the run ends
// naming it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "core/io/BlockedFile.h"
#include "core/io/BlockedReadWriter.h"
#include "core/io/File.h"
#include "core/io/FreeFormattedWriter.h"
#include "core/io/RunFailure.h"
#include "core/io/WrittenFile.h"
#include "TestSupport.h"

namespace {

// A file name that is a link to /dev/full: every write fails with ENOSPC.
void linkToFullDevice(const char* name) { ASSERT_EQ(symlink("/dev/full", name), 0); }

bool exists(const char* name) { return access(name, F_OK) == 0 || errno != ENOENT; }

bool linkExists(const char* name) {
  char target[64];
  return readlink(name, target, sizeof target) >= 0;
}

TEST(WrittenFile, StreamWritesToAFullDeviceFailAtCloseAndTheFileIsRemoved) {
  testsupport::ScratchDir dir;
  linkToFullDevice("result.csv");
  std::FILE* f = io::openWritten("result.csv");
  ASSERT_NE(f, nullptr);
  std::fputs("a,b\n1,2\n", f);  // buffered: the failure shows at the close
  EXPECT_FALSE(io::closeWritten(f, "result.csv"));
  EXPECT_FALSE(linkExists("result.csv"));
  EXPECT_EQ(io::takeWriteFailure(), "No space left on device");
  EXPECT_EQ(io::takeWriteFailure(), "");
}

TEST(WrittenFile, AWholeWriteIsKept) {
  testsupport::ScratchDir dir;
  std::FILE* f = io::openWritten("result.csv");
  std::fputs("a\n", f);
  EXPECT_TRUE(io::closeWritten(f, "result.csv"));
  EXPECT_EQ(testsupport::readFile("result.csv"), "a\n");
}

TEST(WrittenFile, TextWriterAndFileReportTheFailedWrite) {
  testsupport::ScratchDir dir;
  linkToFullDevice("lines.txt");
  {
    io::FreeFormattedWriter writer("lines.txt");
    ASSERT_TRUE(writer.isOpen());
    writer.writeLine("one line");
    EXPECT_FALSE(writer.close());
  }
  EXPECT_FALSE(linkExists("lines.txt"));
  // Data files are buffered: one short line stays in the stream's buffer and
  // its failure shows at the close, which reports it and removes the file.
  linkToFullDevice("printed.txt");
  io::File file("printed.txt", io::File::TEXT_FILE);
  ASSERT_TRUE(file.writeOpen());
  file.writeFile("%d\n", 7);
  EXPECT_FALSE(file.closeWritten());
  EXPECT_FALSE(linkExists("printed.txt"));
  // More than the buffer holds: the write itself already reports it.
  linkToFullDevice("longer.txt");
  io::File longer("longer.txt", io::File::TEXT_FILE);
  ASSERT_TRUE(longer.writeOpen());
  for (int i = 0; i < 5000; ++i) longer.writeFile("%d\n", 7);
  EXPECT_TRUE(longer.hasWriteFailed());
  EXPECT_FALSE(longer.closeWritten());
  EXPECT_FALSE(linkExists("longer.txt"));
}

TEST(WrittenFile, BlockedScratchWritesReportTheFailedWrite) {
  testsupport::ScratchDir dir;
  linkToFullDevice("scratch");
  io::BlockedFile file("scratch", io::File::BLOCKED_FILE);
  {
    io::BlockedReadWriter writer(&file, 0);
    std::vector<double> values(5000, 1.0);  // more than the stream buffers
    testing::internal::CaptureStderr();
    writer.writeBlockData(values.data(), sizeof(double), values.size());
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file.closeWritten());
  }
  EXPECT_FALSE(linkExists("scratch"));
}

TEST(WrittenFile, RequireWrittenEndsTheRunNamingTheFileAndTheReason) {
  testsupport::ScratchDir dir;
  EXPECT_NO_THROW(utility::requireWritten(true, "x"));
  linkToFullDevice("r.vtk");
  std::FILE* f = io::openWritten("r.vtk");
  std::fputs("data\n", f);
  const bool written = io::closeWritten(f, "r.vtk");
  try {
    utility::requireWritten(written, "r.vtk");
    FAIL() << "no failure";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Failed to write r.vtk: No space left on device");
  }
  // Could not even be opened: the reason is the open's.
  EXPECT_EQ(io::openWritten("no/such/dir/r.vtk"), nullptr);
  try {
    utility::requireWritten(false, "no/such/dir/r.vtk");
    FAIL() << "no failure";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Failed to write no/such/dir/r.vtk: No such file or directory");
  }
}

TEST(WrittenFile, RequireNoWriteFailureLetsADeclinedFilePass) {
  io::takeWriteFailure();
  EXPECT_NO_THROW(utility::requireNoWriteFailure(false, "mesh.vtk"));
  io::noteWriteFailure(ENOSPC);
  EXPECT_THROW(utility::requireNoWriteFailure(false, "mesh.vtk"), utility::RunFailure);
}

TEST(WrittenFile, AnEarlierFileThatCannotBeRemovedEndsTheRun) {
  testsupport::ScratchDir dir;
  EXPECT_NO_THROW(utility::removeEarlierFile("missing"));
  testsupport::writeFile("old", "x");
  utility::removeEarlierFile("old");
  EXPECT_FALSE(exists("old"));
  ASSERT_EQ(mkdir("busy", 0755), 0);
  testsupport::writeFile("busy/inside", "x");
  try {
    utility::removeEarlierFile("busy");
    FAIL() << "no failure";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Cannot remove the earlier file busy: Directory not empty");
  }
}

}  // namespace
