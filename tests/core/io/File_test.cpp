#include "core/io/File.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(File, MissingFileReportsFailedOpenOnce) {
  testsupport::ScratchDir scratch;
  io::File file("missing.txt", io::File::TEXT_FILE);
  CaptureStderr();
  EXPECT_FALSE(file.readOpen());
  EXPECT_EQ(GetCapturedStderr(), "The file missing.txt was not opened\n");
  EXPECT_FALSE(file.isOpen());
  CaptureStderr();
  EXPECT_FALSE(file.readOpen());  // no retry, no second message
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(file.close(), 0);
}

TEST(File, WriteOpenReplacesTheFileWhenItIsClosed) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("f.txt", "old contents\n");
  io::File file("f.txt", io::File::TEXT_FILE);
  ASSERT_TRUE(file.writeOpen());
  EXPECT_EQ(file.getOpenState(), 2);
  // Written whole or not at all: the earlier file stays until the close.
  EXPECT_EQ(testsupport::readFile("f.txt"), "old contents\n");
  file.writeFile("%d %s\n", 3, "x");
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(file.getOpenState(), 0);
  EXPECT_EQ(testsupport::readFile("f.txt"), "3 x\n");

  file.createFile("f.txt", io::File::TEXT_FILE);
  ASSERT_TRUE(file.readOpen());
  EXPECT_EQ(file.getOpenState(), 1);
  int n = 0;
  char word[8] = {};
  EXPECT_EQ(file.readFile("%d %7s", &n, word), 2);
  EXPECT_EQ(n, 3);
  EXPECT_STREQ(word, "x");
}

TEST(File, RunDirectoryIsJoinedWithoutSeparator) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("pre_name.txt", "x");
  io::File::run_directory = "pre_";
  io::File file("name.txt", io::File::TEXT_FILE);
  bool opened = file.readOpen();
  io::File::run_directory = nullptr;
  EXPECT_TRUE(opened);
  file.close();
}

namespace {

// The names in the working directory, the hidden ones included.
std::vector<std::string> namesHere() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Only an explicit close puts a written file in place: a file destroyed or
// given up while open (an exception while it was written) leaves the
// earlier file as it was, or none, and no temporary name.
TEST(File, AFileNotClosedIsGivenUpAndTheEarlierFileStays) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("kept.txt", "earlier\n");
  for (const bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "abandoned");
    for (const char* name : {"kept.txt", "new.txt"}) {
      io::File file(name, io::File::TEXT_FILE);
      ASSERT_TRUE(file.writeOpen());
      file.writeFile("%s\n", "cut");
      if (!destroyed) {
        file.abandon();
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.getOpenState(), 0);
      }
    }
    EXPECT_EQ(testsupport::readFile("kept.txt"), "earlier\n");
    EXPECT_EQ(namesHere(), std::vector<std::string>{"kept.txt"});
  }
}
