// The run's file owner: a rewrite keeps the earlier file's permission bits
// (also of one the run removed before it wrote), an append is whole or
// absent, and a failed run abandons what its failing phase put in place,
// save a report its failure names; a step of the run removes only the
// earlier copies of files it writes again, never a file the run reads, and
// a failed step abandons what it put in place.
#include "core/io/RunFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/io/RunFileRemoval.h"
#include "core/io/WrittenFile.h"

namespace {

mode_t permissions(const char* path) {
  struct stat status {};
  return ::stat(path, &status) == 0 ? status.st_mode & 0777 : 0;
}

bool written(const char* path, const std::string& text, const char* mode = "w") {
  std::FILE* out = io::openWritten(path, mode);
  if (out == nullptr) return false;
  std::fputs(text.c_str(), out);
  return io::closeWritten(out, path);
}

TEST(RunFiles, ARewriteKeepsThePermissionBitsOfTheEarlierFile) {
  testsupport::ScratchDir dir;
  for (const mode_t mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    testsupport::writeFile("table.csv", "earlier\n");
    ASSERT_EQ(::chmod("table.csv", mode), 0);
    const io::RunFiles run;
    // Rewritten in place, and rewritten after the run removed the earlier copy.
    ASSERT_TRUE(written("table.csv", "a\n"));
    EXPECT_EQ(permissions("table.csv"), mode);
    ASSERT_EQ(io::removeRunFile("table.csv"), "");
    ASSERT_TRUE(written("table.csv", "b\n"));
    EXPECT_EQ(permissions("table.csv"), mode);
    ASSERT_EQ(io::removeRunFile("table.csv"), "");
  }
  // A new file takes the umask's bits.
  const mode_t mask = ::umask(022);
  {
    const io::RunFiles run;
    ASSERT_TRUE(written("new.csv", "c\n"));
  }
  ::umask(mask);
  EXPECT_EQ(permissions("new.csv"), 0644);
}

TEST(RunFiles, AnAppendIsWholeOrAbsent) {
  testsupport::ScratchDir dir;
  ASSERT_TRUE(written("rows.csv", "header\nrow 1\n"));
  ASSERT_EQ(::chmod("rows.csv", 0600), 0);
  ASSERT_TRUE(written("rows.csv", "row 2\n", "a"));
  EXPECT_EQ(testsupport::readFile("rows.csv"), "header\nrow 1\nrow 2\n");
  EXPECT_EQ(permissions("rows.csv"), 0600);
  // Given up halfway: the rows before it stay as they were.
  std::FILE* cut = io::openWritten("rows.csv", "a");
  ASSERT_NE(cut, nullptr);
  std::fputs("row 3 cut sh", cut);
  io::abandonWritten(cut);
  EXPECT_EQ(testsupport::readFile("rows.csv"), "header\nrow 1\nrow 2\n");
  // Failed: nothing of the file is left, never a cut row.
  std::FILE* failed = io::openWritten("rows.csv", "a");
  ASSERT_NE(failed, nullptr);
  std::fputs("row 3 cut sh", failed);
  EXPECT_FALSE(io::closeWritten(failed, "rows.csv", ENOSPC));
  EXPECT_EQ(io::takeWriteFailure(), "No space left on device");
  struct stat status {};
  EXPECT_NE(::stat("rows.csv", &status), 0);
  // An append to no file makes it.
  ASSERT_TRUE(written("fresh.csv", "only\n", "a"));
  EXPECT_EQ(testsupport::readFile("fresh.csv"), "only\n");
}

TEST(RunFiles, AFailedRunAbandonsWhatItsFailingPhasePutInPlace) {
  testsupport::ScratchDir dir;
  testsupport::writeFile("input.json", "{}");
  testsupport::writeFile("user.csv", "the user's");
  io::RunFiles run;
  // Before the plan: the run's echo of its input, no result.
  ASSERT_TRUE(written("echo.json", "{}"));
  run.plan({"input.json"}, {"handover", "result.vtk", "balance.csv"});
  EXPECT_TRUE(run.planned("result.vtk"));
  EXPECT_FALSE(run.planned("user.csv"));
  // A completed phase's hand-over stays; the failing phase's files go.
  run.beginPhase();
  ASSERT_TRUE(written("handover", "matrices"));
  run.beginPhase();
  ASSERT_TRUE(written("result.vtk", "field"));
  ASSERT_TRUE(written("balance.csv", "residual"));
  io::RunFiles::keepForFailure("balance.csv");
  ASSERT_TRUE(written("result.vtk", "field again"));
  // A file that took a result's place since is not the run's.
  ASSERT_TRUE(written("moved.csv", "run's"));
  ASSERT_EQ(::rename("moved.csv", "elsewhere.csv"), 0);
  testsupport::writeFile("moved.csv", "someone else's");
  EXPECT_TRUE(run.abandonRun().empty());
  struct stat status {};
  EXPECT_NE(::stat("result.vtk", &status), 0);
  EXPECT_EQ(testsupport::readFile("balance.csv"), "residual");
  EXPECT_EQ(testsupport::readFile("echo.json"), "{}");
  EXPECT_EQ(testsupport::readFile("handover"), "matrices");
  EXPECT_EQ(testsupport::readFile("input.json"), "{}");
  EXPECT_EQ(testsupport::readFile("user.csv"), "the user's");
  EXPECT_EQ(testsupport::readFile("moved.csv"), "someone else's");
}

TEST(RunFiles, AStepRemovesOnlyWhatItWritesAgainAndAbandonsOnlyWhatItWrote) {
  testsupport::ScratchDir dir;
  testsupport::writeFile("input.csv", "the run reads it\n");
  testsupport::writeFile("a.csv", "earlier run\n");
  testsupport::writeFile("other.csv", "no step writes it\n");
  ASSERT_EQ(::mkdir("dir.d", 0700), 0);
  io::RunFiles run;
  run.plan({"input.csv"}, {"before.csv", "a.csv", "b.csv", "input.csv", "dir.d"});
  ASSERT_TRUE(written("before.csv", "an earlier step's\n"));
  // Every earlier copy that can go goes; the first that cannot is named.
  EXPECT_EQ(io::RunFiles::beginStep({"a.csv", "input.csv", "", "dir.d", "b.csv"}),
            "Cannot remove the earlier file dir.d: Is a directory");
  EXPECT_FALSE(testsupport::fileExists("a.csv"));
  EXPECT_EQ(testsupport::readFile("input.csv"), "the run reads it\n");
  EXPECT_EQ(testsupport::readFile("other.csv"), "no step writes it\n");
  ASSERT_TRUE(written("a.csv", "this step\n"));
  ASSERT_TRUE(written("b.csv", "this step\n"));
  EXPECT_TRUE(io::RunFiles::abandonStep().empty());
  EXPECT_FALSE(testsupport::fileExists("a.csv"));
  EXPECT_FALSE(testsupport::fileExists("b.csv"));
  EXPECT_EQ(testsupport::readFile("before.csv"), "an earlier step's\n");
  EXPECT_EQ(testsupport::readFile("input.csv"), "the run reads it\n");
  EXPECT_TRUE(testsupport::fileExists("dir.d"));
}

}  // namespace
