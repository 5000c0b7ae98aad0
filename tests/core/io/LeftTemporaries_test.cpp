// Temporaries that stopped runs left are removed by the next run that holds
// the directory's lock; one still being written, and anything of another
// form, stays.
#include "core/io/LeftTemporaries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/io/WrittenFile.h"

namespace {

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LeftTemporaries, OnlyTemporariesNoWriterHoldsAreRemoved) {
  testsupport::ScratchDir dir;
  for (const std::string& directory : {std::string(), std::string("files")}) {
    SCOPED_TRACE(directory);
    const std::string prefix = directory.empty() ? "" : directory + "/";
    if (!directory.empty()) {
      ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    }
    // Left by killed runs (a regular file nobody holds).
    testsupport::writeFile(prefix + ".matrix.mm.writing-Ab12Cd", "cut");
    testsupport::writeFile(prefix + ".check.writing-000000", "");
    // Not of the temporary form, or not a regular file: not ours.
    testsupport::writeFile(prefix + "result.csv", "whole");
    testsupport::writeFile(prefix + ".velostra.lock", "");
    testsupport::writeFile(prefix + ".notes.writing-Ab12Cd.txt", "the user's");
    ASSERT_EQ(mkdir((prefix + ".folder.writing-Ab12Cd").c_str(), 0755), 0);
    ASSERT_EQ(symlink("result.csv", (prefix + ".link.writing-Ab12Cd").c_str()), 0);
    // Being written by a live writer.
    std::FILE* live = io::openWritten((prefix + "live.csv").c_str());
    ASSERT_NE(live, nullptr);

    const std::vector<std::string> removed = io::removeLeftTemporaries(directory);
    EXPECT_EQ(removed, (std::vector<std::string>{prefix + ".check.writing-000000", prefix + ".matrix.mm.writing-Ab12Cd"}));
    std::vector<std::string> left = namesIn(directory.empty() ? "." : directory);
    left.erase(std::remove(left.begin(), left.end(), "files"), left.end());
    ASSERT_EQ(left.size(), 6u);
    EXPECT_EQ(left[0], ".folder.writing-Ab12Cd");
    EXPECT_EQ(left[1], ".link.writing-Ab12Cd");
    EXPECT_EQ(left[2].rfind(".live.csv.writing-", 0), 0u);
    EXPECT_EQ(left[3], ".notes.writing-Ab12Cd.txt");
    EXPECT_EQ(left[4], ".velostra.lock");
    EXPECT_EQ(left[5], "result.csv");
    // The live writer is not disturbed: its file is put in place whole.
    std::fputs("a\n", live);
    EXPECT_TRUE(io::closeWritten(live, (prefix + "live.csv").c_str()));
    EXPECT_EQ(testsupport::readFile(prefix + "live.csv"), "a\n");
    EXPECT_TRUE(io::removeLeftTemporaries(directory).empty());
  }
}

}  // namespace
