// Checked writes: a file is written whole or not at all. A write that does
// not reach the disk is seen at the latest when the file is closed, nothing
// of the file is left, and the run ends naming it; a FIFO, a device, a
// directory or a file the run reads is never written.
#include <dirent.h>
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

bool exists(const char* name) { return access(name, F_OK) == 0 || errno != ENOENT; }

// Whether directory holds no file but the full disk's filler: a failed
// write leaves neither its file nor its temporary name.
bool onlyFiller(const char* directory) {
  DIR* dir = opendir(directory);
  bool only = true;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "filler") only = false;
  }
  closedir(dir);
  return only;
}

#define REQUIRE_FULL_DISK(disk) \
  if (!(disk).available()) GTEST_SKIP() << "no tmpfs can be mounted here"

TEST(WrittenFile, StreamWritesToAFullDiskFailAtCloseAndLeaveNothing) {
  testsupport::ScratchDir dir;
  testsupport::FullDisk disk;
  REQUIRE_FULL_DISK(disk);
  io::beginRunWrites();
  std::FILE* f = io::openWritten("disk/result.csv");
  ASSERT_NE(f, nullptr);
  std::fputs("a,b\n1,2\n", f);  // buffered: the failure shows at the close
  EXPECT_FALSE(io::closeWritten(f, "disk/result.csv"));
  EXPECT_TRUE(onlyFiller("disk"));
  EXPECT_EQ(io::takeWriteFailure(), "No space left on device");
  EXPECT_EQ(io::takeWriteFailure(), "");
  EXPECT_EQ(io::runWriteFailure(), "Failed to write disk/result.csv: No space left on device");
  io::endRunWrites();
  EXPECT_EQ(io::runWriteFailure(), "");
}

TEST(WrittenFile, AWholeWriteIsKept) {
  testsupport::ScratchDir dir;
  std::FILE* f = io::openWritten("result.csv");
  std::fputs("a\n", f);
  EXPECT_TRUE(io::closeWritten(f, "result.csv"));
  EXPECT_EQ(testsupport::readFile("result.csv"), "a\n");
}

TEST(WrittenFile, TheEarlierFileStaysUntilTheNewOneIsWholeAndALinkIsReplacedNotWrittenThrough) {
  testsupport::ScratchDir dir;
  testsupport::writeFile("target", "the user's bytes\n");
  ASSERT_EQ(symlink("target", "result.csv"), 0);
  std::FILE* f = io::openWritten("result.csv");
  ASSERT_NE(f, nullptr);
  std::fputs("new\n", f);
  std::fflush(f);
  EXPECT_EQ(testsupport::readFile("result.csv"), "the user's bytes\n");
  EXPECT_TRUE(io::closeWritten(f, "result.csv"));
  EXPECT_EQ(testsupport::readFile("result.csv"), "new\n");
  EXPECT_EQ(testsupport::readFile("target"), "the user's bytes\n");
  struct stat status {};
  ASSERT_EQ(lstat("result.csv", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST(WrittenFile, AFifoADeviceADirectoryAndAGuardedFileAreNeverWritten) {
  testsupport::ScratchDir dir;
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", "device"), 0);
  ASSERT_EQ(mkdir("folder", 0755), 0);
  testsupport::writeFile("mesh.orm", "mesh\n");
  ASSERT_EQ(link("mesh.orm", "result.csv"), 0);
  io::guardReadFiles({"mesh.orm"});
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"fifo", "it is a FIFO, not a regular file"},
      {"device", "it is a character device, not a regular file"},
      {"folder", "Is a directory"},
      {"result.csv", "it is a file this run reads; a run never writes over or removes a file it reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(io::openWritten(c.name), nullptr);
    EXPECT_EQ(io::takeWriteFailure(), c.reason);
  }
  io::guardReadFiles({});
  EXPECT_EQ(testsupport::readFile("mesh.orm"), "mesh\n");
  char target[32] = {};
  EXPECT_GT(readlink("device", target, sizeof target), 0);
}

TEST(WrittenFile, TextWriterAndFileReportTheFailedWrite) {
  testsupport::ScratchDir dir;
  testsupport::FullDisk disk;
  REQUIRE_FULL_DISK(disk);
  {
    io::FreeFormattedWriter writer("disk/lines.txt");
    ASSERT_TRUE(writer.isOpen());
    writer.writeLine("one line");
    EXPECT_FALSE(writer.close());
  }
  EXPECT_FALSE(exists("disk/lines.txt"));
  // Data files are buffered: one short line stays in the stream's buffer and
  // its failure shows at the close, which reports it and leaves no file.
  io::File file("disk/printed.txt", io::File::TEXT_FILE);
  ASSERT_TRUE(file.writeOpen());
  file.writeFile("%d\n", 7);
  EXPECT_FALSE(file.closeWritten());
  EXPECT_FALSE(exists("disk/printed.txt"));
  // More than the buffer holds: the write itself already reports it.
  io::File longer("disk/longer.txt", io::File::TEXT_FILE);
  ASSERT_TRUE(longer.writeOpen());
  for (int i = 0; i < 5000; ++i) longer.writeFile("%d\n", 7);
  EXPECT_TRUE(longer.hasWriteFailed());
  EXPECT_FALSE(longer.closeWritten());
  EXPECT_TRUE(onlyFiller("disk"));
}

TEST(WrittenFile, BlockedScratchWritesReportTheFailedWrite) {
  testsupport::ScratchDir dir;
  testsupport::FullDisk disk;
  REQUIRE_FULL_DISK(disk);
  io::BlockedFile file("disk/scratch", io::File::BLOCKED_FILE);
  {
    io::BlockedReadWriter writer(&file, 0);
    std::vector<double> values(5000, 1.0);  // more than the stream buffers
    testing::internal::CaptureStderr();
    writer.writeBlockData(values.data(), sizeof(double), values.size());
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file.closeWritten());
  }
  EXPECT_TRUE(onlyFiller("disk"));
}

TEST(WrittenFile, RequireWrittenEndsTheRunNamingTheFileAndTheReason) {
  testsupport::ScratchDir dir;
  EXPECT_NO_THROW(utility::requireWritten(true, "x"));
  testsupport::FullDisk disk;
  REQUIRE_FULL_DISK(disk);
  std::FILE* f = io::openWritten("disk/r.vtk");
  std::fputs("data\n", f);
  const bool written = io::closeWritten(f, "disk/r.vtk");
  try {
    utility::requireWritten(written, "disk/r.vtk");
    FAIL() << "no failure";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Failed to write disk/r.vtk: No space left on device");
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
