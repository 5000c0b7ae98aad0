// The CSV cell reading shared by the links of the motor vibration chain.
#include "post/MotorNvhCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/io/RunFiles.h"
#include "core/io/RunRefusal.h"
#include "post/ChainTables.h"
#include "post/CyclicSignFamilies.h"

namespace {

using Cells = std::vector<std::string>;

TEST(MotorNvhCsv, SplitsAtEveryCommaWithoutTrimmingOrQuotes) {
  const struct {
    const char* line;
    Cells cells;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {",a", {"", "a"}},
      {" a , b\r", {" a ", " b\r"}},
      {"\"x,y\",z", {"\"x", "y\"", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(motor_nvh::splitCsvLine(c.line), c.cells) << c.line;
}

// The cells a link asks for are read whole; CR LF reads as LF and blank
// lines carry nothing.
TEST(MotorNvhCsv, DataLinesGiveTheirCellsWhole) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("t.csv", "id,value,note\r\n7,2.5e1,x\r\n\r\n-8,1.0D-2,y\r\n9,1e-320\r\n");
  std::vector<std::pair<int, double>> rows;
  EXPECT_TRUE(motor_nvh::readDataLines("LINK", "t.csv", 2, [&](const motor_nvh::CsvRow& row) {
    rows.emplace_back(row.integer(0), row.real(1));
  }));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::make_pair(7, 25.0));
  EXPECT_EQ(rows[1], std::make_pair(-8, 0.01));
  EXPECT_EQ(rows[2].first, 9);
  EXPECT_EQ(rows[2].second, std::strtod("1e-320", nullptr));
  EXPECT_FALSE(motor_nvh::readDataLines("LINK", "absent.csv", 2, [](const motor_nvh::CsvRow&) {}));
}

// A cell that is not one whole finite number, a row cut short and a
// control character end the run naming the
// link, the file, the line and the column. (Such cells were once read by
// their leading part, as hexadecimal, or replaced by a fallback value, and
// such rows skipped.)
TEST(MotorNvhCsv, ACellOrRowThatDoesNotReadWholeIsRefusedNamingIt) {
  testsupport::ScratchDir scratch;
  const struct {
    std::string table;
    const char* reason;
  } cases[] = {
      {"id,value\n1,2.5e1xyz\n", "LINK: t.csv, line 2: column value \"2.5e1xyz\" is not a number"},
      {"id,value\n1,0x10\n", "LINK: t.csv, line 2: column value \"0x10\" is not a number"},
      {"id,value\n1,abc\n", "LINK: t.csv, line 2: column value \"abc\" is not a number"},
      {"id,value\n1,\n2,3\n", "LINK: t.csv, line 2: it holds 1 cells; the link reads the first 2: the row is cut "
                              "short"},
      {"id,value\n1,,\n", "LINK: t.csv, line 2: column value \"\" is not a number"},
      {"id,value\n1,1e999\n", "LINK: t.csv, line 2: column value \"1e999\" is too large for a number"},
      {"id,value\n1,nan\n", "LINK: t.csv, line 2: column value \"nan\" is not a number"},
      {"id,value\n1,-inf\n", "LINK: t.csv, line 2: column value \"-inf\" is not a number"},
      {"id,value\n 42abc,1\n", "LINK: t.csv, line 2: column id \" 42abc\" is not an integer"},
      {"id,value\n3.9,1\n", "LINK: t.csv, line 2: column id \"3.9\" is not an integer"},
      {"id,value\n2147483648,1\n", "LINK: t.csv, line 2: column id \"2147483648\" is outside -2147483648 to "
                                    "2147483647"},
      {std::string("id,value\n1,2\0\n", 14),
       "LINK: t.csv, line 2: it holds the control character 0x00 at column 4; a table of the vibration chain holds "
       "text, blanks and tabs only"},
  };
  for (const auto& c : cases) {
    testsupport::writeFile("t.csv", c.table);
    try {
      motor_nvh::readDataLines("LINK", "t.csv", 2, [](const motor_nvh::CsvRow& row) {
        row.integer(0);
        row.real(1);
      });
      ADD_FAILURE() << c.table;
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), c.reason) << c.table;
    }
  }
}

// Every key reads a table by its header: each table of the run named under
// a key that does not take its kind ends the run as it is read, naming the
// key, the file and the kind it is; each kind the key takes is read by its
// columns' names. (A link that read the wrong table once passed for right
// where only the check before the run caught it.)
TEST(MotorNvhCsv, EachKeyReadsOnlyTheKindsItTakes) {
  testsupport::ScratchDir scratch;
  for (const motor_nvh::TableKey* key : motor_nvh::chainTableKeys()) {
    for (const motor_nvh::ChainTable* table : motor_nvh::chainTables()) {
      const std::string header = table->header;
      testsupport::writeFile("t.csv", header + "\n");
      const std::vector<std::string> firstColumn{motor_nvh::splitCsvLine(key->reads.front()->header).front()};
      const bool reads = motor_nvh::readsKindOf(*key, *table);
      try {
        EXPECT_TRUE(motor_nvh::readTable(*key, "t.csv", firstColumn, [](const motor_nvh::CsvRow&) {}));
        EXPECT_TRUE(reads) << key->key << " read " << table->file;
      } catch (const utility::RunRefusal& refusal) {
        EXPECT_FALSE(reads) << key->key << " refused " << table->file;
        EXPECT_EQ(std::string(refusal.what()),
                  motor_nvh::wrongTableReason(*key, "t.csv", motor_nvh::chainTableOfHeader(header), header));
        EXPECT_NE(std::string(refusal.what()).find(std::string(key->step) + ": " + key->key + " \"t.csv\" is "),
                  std::string::npos);
      }
    }
  }
}

// A table of no key is read by its header's names wherever the columns
// stand, and one without a column asked for is refused naming it; so is
// the cyclic sign table, and the split columns are found by name.
TEST(MotorNvhCsv, ColumnsAreTakenByTheirHeaderNames) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("signs.csv", "sector_count,cyclic_sign,frequency_hz,mode_id\n4,-1,12.5,3\n4,1,20,5\n");
  std::vector<motor_nvh::ModeCyclicSign> signs;
  ASSERT_TRUE(motor_nvh::readModeCyclicSigns("signs.csv", signs));
  ASSERT_EQ(signs.size(), 2u);
  EXPECT_EQ(std::make_tuple(signs[0].mode_id, signs[0].frequency_hz, signs[0].sign), std::make_tuple(3, 12.5, -1));
  EXPECT_EQ(std::make_tuple(signs[1].mode_id, signs[1].frequency_hz, signs[1].sign), std::make_tuple(5, 20.0, 1));
  testsupport::writeFile("signs.csv", "mode_id,frequency_hz,sign\n3,12.5,-1\n");
  try {
    motor_nvh::readModeCyclicSigns("signs.csv", signs);
    ADD_FAILURE();
  } catch (const utility::RunRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()), "MOTOR_NVH_FREQUENCY_RESPONSE: signs.csv has no column cyclic_sign (its "
                                           "header is \"mode_id,frequency_hz,sign\")");
  }
  const std::string split = motor_nvh::kResponseSplitColumns;
  const std::string base = motor_nvh::kResponseVectorsTable.header;
  testsupport::writeFile("r.csv", base + "," + split + "\n");
  EXPECT_TRUE(motor_nvh::headerCarriesSplit("r.csv", motor_nvh::kResponseSplitColumns));
  testsupport::writeFile("r.csv", split + "," + base + "\n");
  EXPECT_TRUE(motor_nvh::headerCarriesSplit("r.csv", motor_nvh::kResponseSplitColumns));
  testsupport::writeFile("r.csv", base + "," + split.substr(0, split.rfind(',')) + "\n");
  EXPECT_FALSE(motor_nvh::headerCarriesSplit("r.csv", motor_nvh::kResponseSplitColumns));
}

TEST(MotorNvhCsv, OutputsReportAFailedWrite) {
  testsupport::ScratchDir scratch;
  motor_nvh::CsvOutput ok("ok.csv");
  ASSERT_TRUE(ok.isOpen());
  std::fprintf(ok.get(), "a,b\n");
  EXPECT_TRUE(ok.close());
  EXPECT_EQ(testsupport::readFile("ok.csv"), "a,b\n");
  testsupport::FullDisk disk;
  if (!disk.available()) GTEST_SKIP() << "no tmpfs can be mounted here";
  motor_nvh::CsvOutput full("disk/full.csv");
  ASSERT_TRUE(full.isOpen());
  std::fprintf(full.get(), "a,b\n");
  EXPECT_FALSE(full.close());
  EXPECT_FALSE(testsupport::fileExists("disk/full.csv"));
}

// A link whose report does not fit says which file and the system's reason,
// and leaves none of its reports.
TEST(MotorNvhCsv, ClosingOutputsNamesTheFileAndTheReason) {
  testsupport::ScratchDir scratch;
  testsupport::FullDisk disk;
  if (!disk.available()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // As a link closes them: within its step, begun through the run's owner.
  io::RunFiles owner;
  owner.plan({}, {"disk/orders.csv", "disk/summary.csv"});
  ASSERT_EQ(io::RunFiles::beginStep({"disk/orders.csv", "disk/summary.csv"}), "");
  motor_nvh::CsvOutput orders("disk/orders.csv");
  motor_nvh::CsvOutput summary("disk/summary.csv");
  ASSERT_TRUE(orders.isOpen() && summary.isOpen());
  // Captured first: the capture flushes every stream, which would meet the
  // full disk before the close does.
  testing::internal::CaptureStderr();
  std::fprintf(orders.get(), "order,amplitude\n");
  EXPECT_FALSE(motor_nvh::closeOutputs("LINK", {&orders, &summary}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "LINK: failed to write disk/orders.csv: No space left on device\n");
  EXPECT_FALSE(testsupport::fileExists("disk/orders.csv"));
  EXPECT_FALSE(testsupport::fileExists("disk/summary.csv"));
}

// Only close() keeps a report: an output destroyed before it (a link that
// stopped while it wrote) leaves the earlier file as it was.
TEST(MotorNvhCsv, AnOutputNotClosedLeavesTheEarlierFile) {
  testsupport::ScratchDir scratch;
  testsupport::writeFile("orders.csv", "order,amplitude\n1,2\n");
  {
    motor_nvh::CsvOutput out("orders.csv");
    ASSERT_TRUE(out.isOpen());
    std::fprintf(out.get(), "order,amplitude\n7,");
  }
  {
    motor_nvh::CsvOutput fresh("fresh.csv");
    std::fprintf(fresh.get(), "x\n");
  }
  EXPECT_EQ(testsupport::readFile("orders.csv"), "order,amplitude\n1,2\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"orders.csv"});
}

}  // namespace
