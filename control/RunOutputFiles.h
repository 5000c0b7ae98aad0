#pragma once
// The result files a one-shot run reports, and which of them the run itself
// wrote: a file left in the run directory by an earlier run must not pass as
// this run's result.
#include <sys/types.h>

#include <array>
#include <ctime>
#include <filesystem>

#include <json/json.h>

#include "core/io/StepFileTable.h"

namespace controller::python_api {

// The output-file table, in the order of the result's "output_files".
constexpr std::array<const char*, 14> kOutputFileNames = {
    io::kSolutionFile,
    io::kSolutionMatrixMarketFile,
    io::kMatrixMarketFile,
    io::kLoadMatrixMarketFile,
    io::kGlobalHeatBalanceTable,
    io::kFemVolumeHeatTable,
    io::kBdfImportSummaryTable,
    io::kComponentHeatBalanceTable,
    io::kCoolingPathSummaryTable,
    io::kInterfaceResistanceSummaryTable,
    io::kInterfaceFlowsTable,
    io::kInterfaceFlowSummaryTable,
    io::kGapCouplingSummaryTable,
    io::kGapHModelSummaryTable,
};

// The state of the table's files in a run directory when a run starts. A
// file counts as written by the run when it did not exist then or its
// identity, size or nanosecond modification time has changed since. This
// needs no clock comparison, so the coarse timestamps of the file system
// cannot make a fresh file look old or an old one look fresh.
class OutputFileSnapshot {
 public:
  explicit OutputFileSnapshot(const std::filesystem::path& runDirectory);

  // {name: path} for each table file in runDirectory that is a regular file
  // now and was written since the snapshot, in table order.
  Json::Value writtenFiles(const std::filesystem::path& runDirectory) const;

 private:
  struct Stamp {
    bool regularFile = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
  };
  static Stamp stampOf(const std::filesystem::path& file);

  std::array<Stamp, kOutputFileNames.size()> before;
};

}  // namespace controller::python_api
