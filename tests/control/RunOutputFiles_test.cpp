// Which result files a run reports: only those it wrote, never what an
// earlier run left in the directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "control/RunOutputFiles.h"

namespace {

namespace fs = std::filesystem;
using controller::python_api::kOutputFileNames;
using controller::python_api::OutputFileSnapshot;
using testsupport::writeFile;

// A file as an earlier run leaves it: written an hour ago.
void writeStale(const fs::path& file, const std::string& text) {
  writeFile(file.string(), text);
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(RunOutputFiles, ListsOnlyFilesWrittenSinceTheSnapshotInTableOrder) {
  testsupport::ScratchDir scratch;
  const fs::path dir = scratch.dir();
  writeStale(dir / "solution", "old");                         // rewritten, same size
  writeStale(dir / "RHS.mm", "old");                           // left alone
  writeStale(dir / "thermal_fem_volume_heat.csv", "old");      // replaced by rename
  writeStale(dir / "thermal_gap_h_model_summary.csv", "old");  // removed
  const auto staleTime = fs::last_write_time(dir / "thermal_fem_volume_heat.csv");

  const OutputFileSnapshot snapshot(dir);

  writeFile((dir / "solution").string(), "new");
  writeFile((dir / "thermal_global_heat_balance.csv").string(), "a,b\n1,2\n");  // new file
  fs::create_directory(dir / "solution.mm");  // not a regular file
  // A new file moved into place with the old size and timestamp is still new.
  writeFile((dir / "replacement").string(), "old");
  fs::last_write_time(dir / "replacement", staleTime);
  fs::rename(dir / "replacement", dir / "thermal_fem_volume_heat.csv");
  fs::remove(dir / "thermal_gap_h_model_summary.csv");

  Json::Value expected(Json::objectValue);
  expected["solution"] = (dir / "solution").string();
  expected["thermal_global_heat_balance.csv"] = (dir / "thermal_global_heat_balance.csv").string();
  expected["thermal_fem_volume_heat.csv"] = (dir / "thermal_fem_volume_heat.csv").string();
  const Json::Value listed = snapshot.writtenFiles(dir);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(listed.getMemberNames(), expected.getMemberNames());  // order of the table
}

TEST(RunOutputFiles, EveryTableFileWrittenIntoAnEmptyDirectoryIsListed) {
  testsupport::ScratchDir scratch;
  const fs::path dir = scratch.dir();
  const OutputFileSnapshot snapshot(dir);
  for (const char* name : kOutputFileNames) writeFile((dir / name).string(), "x");
  writeFile((dir / "check").string(), "not a result file");

  const Json::Value listed = snapshot.writtenFiles(dir);
  ASSERT_EQ(listed.size(), kOutputFileNames.size());
  std::size_t i = 0;
  for (auto it = listed.begin(); it != listed.end(); ++it, ++i) {
    EXPECT_EQ(it.name(), kOutputFileNames[i]);
    EXPECT_EQ(it->asString(), (dir / kOutputFileNames[i]).string());
  }
}

TEST(RunOutputFiles, AMissingDirectoryListsNothing) {
  const fs::path dir = "/nonexistent/velostra_run_directory";
  const OutputFileSnapshot snapshot(dir);
  const Json::Value listed = snapshot.writtenFiles(dir);
  EXPECT_TRUE(listed.isObject());
  EXPECT_EQ(listed.size(), 0u);
}

}  // namespace
