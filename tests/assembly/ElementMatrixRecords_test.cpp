// The element-matrix scratch file is read within its size: a cut, damaged
// or endless file ends the reading with a fault instead of a loop.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "assembly/ElementMatrixRecords.h"
#include "core/io/RunFailure.h"

namespace {

std::string record(int32_t element, const std::vector<double>& values) {
  const int32_t count = static_cast<int32_t>(values.size());
  std::string bytes(reinterpret_cast<const char*>(&element), 4);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
  return bytes;
}

const std::string kTerminator(4, '\xff');

// Reads every record; the count read and the fault text.
std::pair<int, std::string> readAll(const char* path) {
  matrix::ElementMatrixRecords records(path, 10);
  int n = 0;
  while (records.next()) ++n;
  return {n, records.fault()};
}

TEST(ElementMatrixRecords, FaultsOfTheScratchFile) {
  testsupport::ScratchDir dir;
  const std::string two = record(1, {1.0, 2.0, 3.0}) + record(2, {4.0});
  const int32_t huge[2] = {1, 2000000000};
  const int32_t negative[2] = {1, -3};
  const struct {
    std::string bytes;
    int records;
    std::string fault;
  } cases[] = {
      {two + kTerminator, 2, ""},
      {two, 2, "the scratch file f ends without its terminator"},
      {two.substr(0, two.size() - 3), 1, "the scratch file f ends without its terminator"},
      {std::string(reinterpret_cast<const char*>(huge), 8) + kTerminator, 0,
       "the scratch file f ends without its terminator"},
      {std::string(reinterpret_cast<const char*>(negative), 8) + kTerminator, 0,
       "the scratch file f holds a record with a negative value count"},
      {"", 0, "the scratch file f ends without its terminator"},
  };
  for (const auto& c : cases) {
    testsupport::writeFile("f", c.bytes);
    const auto [n, fault] = readAll("f");
    EXPECT_EQ(n, c.records) << c.fault;
    EXPECT_EQ(fault, c.fault);
  }
}

// A file of several megabytes is read in pieces: every record comes back
// whole wherever the pieces end, a record longer than the capacity keeps its
// first values and the next header is read where it is.
TEST(ElementMatrixRecords, LargeFilesReadWhole) {
  testsupport::ScratchDir dir;
  std::string bytes;
  std::vector<std::vector<double>> written;
  for (int e = 1; e <= 40000; ++e) {
    std::vector<double> values(static_cast<std::size_t>(1 + e % 13));
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = e + 0.001 * static_cast<double>(k);
    bytes += record(e, values);
    written.push_back(values);
  }
  bytes += kTerminator;
  ASSERT_GT(bytes.size(), std::size_t{2} << 20);
  // The records wholly before a cut after the first piece.
  const std::size_t midCut = (std::size_t{1} << 20) + 3;
  int wholeBeforeMidCut = 0;
  for (std::size_t end = 0, e = 0; e < written.size(); ++e) {
    end += 8 + 8 * written[e].size();
    if (end > midCut) break;
    ++wholeBeforeMidCut;
  }
  const struct {
    std::size_t cut;
    int records;
    std::string fault;
  } cases[] = {{bytes.size(), 40000, ""},
               {bytes.size() - 4, 40000, "the scratch file f ends without its terminator"},
               {midCut, wholeBeforeMidCut, "the scratch file f ends without its terminator"}};
  for (const auto& c : cases) {
    testsupport::writeFile("f", bytes.substr(0, c.cut));
    matrix::ElementMatrixRecords records("f", 10);
    int n = 0;
    while (records.next()) {
      ++n;
      ASSERT_EQ(records.elementNumber, n);
      const std::vector<double>& values = written[static_cast<std::size_t>(n - 1)];
      ASSERT_EQ(records.count, static_cast<int>(values.size() < 10 ? values.size() : 10));
      for (int k = 0; k < records.count; ++k) ASSERT_EQ(records.values()[k], values[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(n, c.records);
    EXPECT_EQ(records.fault(), c.fault);
  }
}

TEST(ElementMatrixRecords, AMissingFileOrADeviceIsRefused) {
  testsupport::ScratchDir dir;
  EXPECT_EQ(readAll("missing").second, "the scratch file missing could not be opened");
  ASSERT_EQ(symlink("/dev/full", "device"), 0);  // endless zero bytes
  EXPECT_EQ(readAll("device"), std::make_pair(0, std::string("the scratch file device is not a regular file")));
  matrix::ElementMatrixRecords records("device", 10);
  try {
    matrix::requireReadable(records);
    FAIL() << "no failure";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(),
                 "Failed to assemble matrix or RHS: the scratch file device is not a regular file");
  }
}

}  // namespace
