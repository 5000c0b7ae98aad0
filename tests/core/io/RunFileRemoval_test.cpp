// The one function that removes a run's files decides by the files the run
// reads: one of them is never removed, by whatever name reaches it (a hard
// link, a symbolic link, "./name"); any other file of the name goes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "core/io/RunFileRemoval.h"
#include "core/io/WrittenFile.h"
#include "TestSupport.h"

namespace {

bool exists(const char* name) { return access(name, F_OK) == 0 || errno != ENOENT; }

// Guards the given reads for one test, and nothing after it.
struct GuardedReads {
  explicit GuardedReads(const std::vector<std::string>& paths) { io::guardReadFiles(paths); }
  ~GuardedReads() { io::guardReadFiles({}); }
};

TEST(RunFileRemoval, AFileTheRunReadsStaysByEveryNameAndOthersGo) {
  testsupport::ScratchDir dir;
  testsupport::writeFile("mesh.orm", "the user's mesh");
  ASSERT_EQ(link("mesh.orm", "hard_link"), 0);
  ASSERT_EQ(symlink("mesh.orm", "soft_link"), 0);
  testsupport::writeFile("result.csv", "an earlier result");
  const GuardedReads guard({"mesh.orm"});
  const std::string reads = ": it is a file this run reads; a run never writes over or removes a file it reads";
  for (const char* name : {"mesh.orm", "./mesh.orm", "hard_link", "soft_link"}) {
    EXPECT_EQ(io::removeRunFile(name), std::string("Cannot remove the earlier file ") + name + reads) << name;
    EXPECT_TRUE(exists(name)) << name;
  }
  EXPECT_EQ(io::removeRunFile("result.csv"), "");
  EXPECT_FALSE(exists("result.csv"));
  EXPECT_EQ(io::removeRunFile("never_there.csv"), "");
  EXPECT_EQ(io::removeRunFile(""), "");
  EXPECT_EQ(testsupport::readFile("mesh.orm"), "the user's mesh");
}

TEST(RunFileRemoval, ADirectoryStaysEmptyOrNot) {
  testsupport::ScratchDir dir;
  io::guardReadFiles({});
  ASSERT_EQ(mkdir("empty.csv", 0755), 0);
  ASSERT_EQ(mkdir("full.csv", 0755), 0);
  testsupport::writeFile("full.csv/inside", "x");
  for (const char* name : {"empty.csv", "full.csv"}) {
    EXPECT_EQ(io::removeRunFile(name), std::string("Cannot remove the earlier file ") + name + ": Is a directory");
    EXPECT_TRUE(exists(name)) << name;
  }
}

TEST(RunFileRemoval, WithoutARunNothingIsGuarded) {
  testsupport::ScratchDir dir;
  io::guardReadFiles({});
  testsupport::writeFile("mesh.orm", "x");
  EXPECT_EQ(io::removeRunFile("mesh.orm"), "");
  EXPECT_FALSE(exists("mesh.orm"));
}

}  // namespace
