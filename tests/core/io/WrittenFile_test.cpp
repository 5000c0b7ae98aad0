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
  for (int i = 0; i < 50000; ++i) longer.writeFile("%d\n", 7);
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
    std::vector<double> values(10000, 1.0);  // more than the stream buffers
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
    EXPECT_STREQ(failure.what(), "Cannot remove the earlier file busy: Is a directory");
  }
}

// A rewritten file keeps the earlier file's permission bits (a file the
// user kept private stays private); a new file gets the umask's.
TEST(WrittenFile, ARewrittenFileKeepsItsPermissionBits) {
  testsupport::ScratchDir dir;
  const mode_t mask = umask(022);
  for (const mode_t mode : {0600, 0640, 0444, 0755}) {
    SCOPED_TRACE(mode);
    testsupport::writeFile("kept.csv", "old\n");
    ASSERT_EQ(chmod("kept.csv", mode), 0);
    std::FILE* f = io::openWritten("kept.csv");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    ASSERT_TRUE(io::closeWritten(f, "kept.csv"));
    struct stat status {};
    ASSERT_EQ(stat("kept.csv", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(testsupport::readFile("kept.csv"), "new\n");
    unlink("kept.csv");
  }
  std::FILE* f = io::openWritten("fresh.csv");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(io::closeWritten(f, "fresh.csv"));
  struct stat status {};
  ASSERT_EQ(stat("fresh.csv", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  umask(mask);
}

// The temporary's name fits wherever the file's name fits: names up to the
// longest the directory takes, plain and of many-byte characters, are
// written whole and leave no temporary behind.
TEST(WrittenFile, ANameOfTheLongestLengthIsWritten) {
  testsupport::ScratchDir dir;
  const long longest = pathconf(".", _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  const std::string accented = "\xc3\xa9";  // two bytes each
  const std::string names[] = {
      std::string(static_cast<size_t>(longest), 'n'),
      std::string(static_cast<size_t>(longest) - 4, 'n') + ".csv",
      std::string(static_cast<size_t>(longest) - 17, 'n'),
      [&] {
        std::string name;
        while (name.size() + 2 <= static_cast<size_t>(longest)) name += accented;
        return name;
      }(),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    std::FILE* f = io::openWritten(name.c_str());
    ASSERT_NE(f, nullptr) << io::takeWriteFailure();
    std::fputs("whole\n", f);
    ASSERT_TRUE(io::closeWritten(f, name.c_str()));
    EXPECT_EQ(testsupport::readFile(name), "whole\n");
    DIR* listing = opendir(".");
    int entries = 0;
    while (dirent* entry = readdir(listing))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") ++entries;
    closedir(listing);
    EXPECT_EQ(entries, 1);
    unlink(name.c_str());
  }
}

// A temporary is held while it is written, so a later run tells it from one
// a stopped run left; its name has the one form a sweep looks for.
TEST(WrittenFile, ATemporaryIsHeldWhileItIsWritten) {
  testsupport::ScratchDir dir;
  std::FILE* f = io::openWritten("result.csv");
  ASSERT_NE(f, nullptr);
  std::string temporary;
  DIR* listing = opendir(".");
  while (dirent* entry = readdir(listing))
    if (io::isTemporaryName(entry->d_name)) temporary = entry->d_name;
  closedir(listing);
  ASSERT_EQ(temporary.rfind(".result.csv.writing-", 0), 0u) << temporary;
  EXPECT_TRUE(io::temporaryInUse(temporary));
  io::abandonWritten(f);
  EXPECT_FALSE(exists(temporary.c_str()));
  EXPECT_FALSE(exists("result.csv"));
  testsupport::writeFile(temporary, "left by a killed run");
  EXPECT_FALSE(io::temporaryInUse(temporary));
}

TEST(WrittenFile, TemporaryNamesHaveOneForm) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".matrix.mm.writing-Ab12Cd", true}, {".a.writing-000000", true},      {".writing-Ab12Cd", false},
      {"matrix.mm.writing-Ab12Cd", false}, {".matrix.mm.writing-Ab12C", false}, {".m.writing-Ab12C!", false},
      {".m.writing-Ab12Cd.csv", false},    {".velostra.lock", false},        {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(io::isTemporaryName(c.name), c.temporary) << c.name;
}

}  // namespace
