// A run killed while it writes leaves its temporaries recorded in the lock
// file of their directory; the next run holding that lock removes them, and
// a user's file of the same form, which no run recorded, stays. A lock file
// that is a link is refused, naming it, and nothing is created where it
// points.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "control/RunLock.h"
#include "core/io/RunFiles.h"
#include "core/io/WrittenFile.h"

namespace {

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string temporaryIn(const std::string& directory) {
  for (const std::string& name : namesIn(directory))
    if (io::isTemporaryName(name)) return name;
  return "";
}

// A run of another process that takes the lock of directory, begins to
// write name there and is killed before it puts it in place.
void killedWhileWriting(const std::string& directory, const std::string& name) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const controller::RunDirectoryLock lock(directory);
    std::FILE* out = io::openWritten((directory + "/" + name).c_str());
    if (out != nullptr) {
      std::fputs("cut sho", out);
      std::fflush(out);
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(LeftTemporaries, AKilledRunsTemporariesGoAndAUsersLookAlikesStay) {
  testsupport::ScratchDir scratch;
  const std::string directory = scratch.dir() + "/run";
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  killedWhileWriting(directory, "matrix.mm");
  const std::string left = temporaryIn(directory);
  ASSERT_FALSE(left.empty()) << "the killed run left its temporary";
  // A user's files of the temporary form beside the run, one of them held.
  const std::vector<std::string> users = {".ring.orm.writing-mesh01", ".input.json.writing-json01",
                                          ".thesis.writing-backup", ".matrix.mm.writing-Ab12Cd"};
  for (const std::string& name : users) testsupport::writeFile(directory + "/" + name, "the user's");

  std::vector<std::string> expected = users;
  expected.push_back(".velostra.lock");
  std::sort(expected.begin(), expected.end());
  {
    const controller::RunDirectoryLock lock(directory);
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(namesIn(directory), expected);
  }
  for (const std::string& name : users) EXPECT_EQ(testsupport::readFile(directory + "/" + name), "the user's");
  // The record forgets what it removed: the next lock removes nothing.
  {
    const controller::RunDirectoryLock lock(directory);
    EXPECT_EQ(namesIn(directory), expected);
  }
  EXPECT_EQ(testsupport::readFile(directory + "/.velostra.lock"), "");
}

TEST(LeftTemporaries, ALockFileHoldingAUsersTextIsNeitherWrittenNorSwept) {
  testsupport::ScratchDir scratch;
  const std::string text = "the user's own table\n12 .notes.writing-Ab12Cd\n";
  testsupport::writeFile(".velostra.lock", text);
  testsupport::writeFile(".notes.writing-Ab12Cd", "the user's");
  {
    const controller::RunDirectoryLock lock("");
    ASSERT_TRUE(lock.held());
    std::FILE* out = io::openWritten("a.csv");
    ASSERT_NE(out, nullptr);
    std::fputs("a\n", out);
    ASSERT_TRUE(io::closeWritten(out, "a.csv"));
  }
  EXPECT_EQ(testsupport::readFile(".velostra.lock"), text);
  EXPECT_EQ(testsupport::readFile(".notes.writing-Ab12Cd"), "the user's");
}

TEST(RunLockFile, ALinkAtTheLockFileIsRefusedNamingItAndNotFollowed) {
  testsupport::ScratchDir scratch;
  ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
  for (const bool dangling : {true, false}) {
    SCOPED_TRACE(dangling);
    if (!dangling) testsupport::writeFile("elsewhere/target", "kept");
    ASSERT_EQ(::symlink("elsewhere/target", ".velostra.lock"), 0);
    {
      const controller::RunDirectoryLock lock("");
      EXPECT_FALSE(lock.held());
      EXPECT_EQ(lock.refused(), "ERROR: the lock file " + scratch.dir() + "/.velostra.lock" +
                                    " is a symbolic link; a run locks its directory only through a file of its own, "
                                    "never through a link: remove the link");
    }
    struct stat status {};
    if (dangling)
      EXPECT_NE(::lstat("elsewhere/target", &status), 0) << "the link's target was created";
    else
      EXPECT_EQ(testsupport::readFile("elsewhere/target"), "kept");
    ASSERT_EQ(::unlink(".velostra.lock"), 0);
  }
}

}  // namespace
