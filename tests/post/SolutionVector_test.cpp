// Reading the solved vector back from "solution" and "solution.mm".
#include "post/SolutionVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"

using post::SolutionVector;
using testsupport::writeFile;

namespace {

void writeBinary(const char* path, std::int32_t count, const std::vector<double>& values) {
  FILE* f = std::fopen(path, "wb");
  std::fwrite(&count, sizeof count, 1, f);
  if (!values.empty()) std::fwrite(values.data(), sizeof(double), values.size(), f);
  std::fclose(f);
}

class SolutionFiles : public testing::Test {
 protected:
  testsupport::ScratchDir scratch;
};

TEST_F(SolutionFiles, BinaryFileIsReadAndTheMatrixMarketTwinIsNotNeeded) {
  writeBinary("solution", 3, {1.5, -2.0, 3.25});
  writeFile("solution.mm", "not a matrix market file\n");
  std::vector<double> v;
  EXPECT_TRUE(SolutionVector::read(v));
  EXPECT_EQ(v, (std::vector<double>{1.5, -2.0, 3.25}));
}

// A "solution" that is there but not whole is refused with its reason, and
// its twin is not read in its place (a damaged hand-over); a corrupt count
// must not be taken for an allocation size. Only without "solution" is
// "solution.mm" read.
TEST_F(SolutionFiles, AnUnreadableBinaryIsRefusedNotReplaced) {
  writeFile("solution.mm",
            "%%MatrixMarket matrix coordinate real general\n% written by the solve\n2 1 2\n1 1 4.0e+00\n2 1 "
            "-1.0e+00\n");
  struct Case {
    std::int32_t count;
    std::vector<double> values;
    const char* reason;
  };
  for (const Case& c : {Case{0, {}, "count 0 is not positive"}, Case{-3, {1.0}, "count -3 is not positive"},
                        Case{4, {1.0, 2.0, 3.0}, "it announces 4 values but holds 3: the file is cut short"},
                        Case{0x7fffffff, {1.0}, "it announces 2147483647 values but holds 1: the file is cut short"}}) {
    writeBinary("solution", c.count, c.values);
    std::vector<double> v{9.0};
    EXPECT_FALSE(SolutionVector::readBinary("solution", v)) << c.count;
    EXPECT_TRUE(v.empty());
    std::string reason;
    EXPECT_FALSE(SolutionVector::read(v, &reason)) << c.count;
    EXPECT_EQ(reason, std::string("solution is refused, and solution.mm is not read in its place: ") + c.reason);
    EXPECT_TRUE(v.empty());
  }
  std::remove("solution");
  std::vector<double> v;
  EXPECT_TRUE(SolutionVector::read(v));
  EXPECT_EQ(v, (std::vector<double>{4.0, -1.0}));
  std::remove("solution.mm");
  EXPECT_FALSE(SolutionVector::read(v));
  EXPECT_TRUE(v.empty());
}

// Both forms read alike; comment and blank lines carry nothing, CR LF
// reads as LF, and the Fortran forms read as their value.
TEST_F(SolutionFiles, MatrixMarketEntriesAreReadWhole) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"%%MatrixMarket matrix coordinate real general\n3\n2 7.5\n1 0\n3 -2\n", {0, 7.5, -2}},
      {"%%MatrixMarket\n% c\n3 1 3\n% between\n\n1 1 2.0\n% more\n3 1 -6e-1\n2 1 0\n", {2.0, 0, -0.6}},
      {"%%MatrixMarket\r\n2 1 2\r\n1 1 5\t\r\n2\t1 6.0D-1\r\n", {5, 0.6}},
  };
  for (const Case& c : cases) {
    writeFile("v.mm", c.text);
    std::vector<double> v;
    EXPECT_TRUE(SolutionVector::readMatrixMarket("v.mm", v)) << c.text;
    EXPECT_EQ(v, c.expected) << c.text;
  }
}

// An entry is never dropped or read in part: a field that is not one whole
// number, an index outside the vector or given twice, a line of other
// fields and a file cut short are refused naming the line. (Such lines were
// once passed over, and the later of two lines for an index taken.)
TEST_F(SolutionFiles, MatrixMarketEntriesThatDoNotReadWholeAreRefusedNamingTheLine) {
  const std::string head = "%%MatrixMarket matrix coordinate real general\n";
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {head + "2 1 2\n1 1 4.0x\n2 1 1\n", "line 3: the value \"4.0x\" is not a number"},
      {head + "2 1 2\n1 1 4.0\n2 1 0x1\n", "line 4: the value \"0x1\" is not a number"},
      {head + "2 1 2\n1 1 nan\n2 1 1\n", "line 3: the value \"nan\" is not a number"},
      {head + "2 1 2\n1 1 -inf\n2 1 1\n", "line 3: the value \"-inf\" is not a number"},
      {head + "2 1 2\n1 1 1e999\n2 1 1\n", "line 3: the value \"1e999\" is too large for a number"},
      {head + "2 1 2\n1.5 1 4.0\n2 1 1\n", "line 3: the index \"1.5\" is not an integer"},
      {head + "2 1 2\n1 1x 4.0\n2 1 1\n", "line 3: the column \"1x\" is not an integer"},
      {head + "2x 1 2\n1 1 4.0\n2 1 1\n", "line 2: the row count \"2x\" is not an integer"},
      {head + "2 1 2\n1 1 4.0\n9 1 1\n", "line 4: the entry (9, 1) lies outside the 2 x 1 vector"},
      {head + "2 1 2\n1 1 4.0\n2 2 1\n", "line 4: the entry (2, 2) lies outside the 2 x 1 vector"},
      {head + "2 1 2\n1 1 4.0\n1 1 1\n", "line 4: index 1 again (first on line 3)"},
      {head + "2 1 2\n1 1 4.0 5\n2 1 1\n", "line 3: an entry line holds \"index 1 value\", this one 4 fields"},
      {head + "2 1 2\n1 4.0\n2 1 1\n", "line 3: an entry line holds \"index 1 value\", this one 2 fields"},
      {head + "2 1\n1 1 4.0\n", "line 2: the size line holds 2 fields; it is \"rows 1 entries\" or, in the earlier "
                                "vector form, \"entries\""},
      {head + "2 1 1\n1 1 4.0\n2 1 1\n", "the size line announces 1 entries for 2 rows; a vector file holds every "
                                          "entry, zeros included"},
      {head + "2 1 2\n1 1 4.0\n", "it announces 2 entries but holds 1 entry lines: the file is cut short"},
      {head + "2 1 2\n1 1 4.0\n2 1 1\n3 1 1\n", "line 5: the entry (3, 1) lies outside the 2 x 1 vector"},
      {head + std::string("2 1 2\n1 1 4.0\0\n2 1 1\n", 21),
       "line 3: it holds the control character 0x00 at column 8; a matrix file holds text, blanks and tabs only"},
  };
  for (const auto& c : cases) {
    writeFile("v.mm", c.text);
    std::vector<double> v{1.0};
    std::string reason;
    EXPECT_FALSE(SolutionVector::readMatrixMarket("v.mm", v, &reason)) << c.text;
    EXPECT_TRUE(v.empty()) << c.text;
    EXPECT_EQ(reason, c.reason) << c.text;
  }
}

TEST_F(SolutionFiles, MatrixMarketWithoutHeaderOrSizeFails) {
  for (const char* text : {"% %MatrixMarket\n2\n1 1.0\n", "%%MatrixMarket\n% only comments\n",
                           "%%MatrixMarket\n0 1 0\n", "%%MatrixMarket\n-2\n", ""}) {
    writeFile("v.mm", text);
    std::vector<double> v{1.0};
    EXPECT_FALSE(SolutionVector::readMatrixMarket("v.mm", v)) << text;
    EXPECT_TRUE(v.empty());
  }
  std::vector<double> v;
  EXPECT_FALSE(SolutionVector::readMatrixMarket(nullptr, v));
  EXPECT_FALSE(SolutionVector::readBinary(nullptr, v));
  EXPECT_FALSE(SolutionVector::readMatrixMarket("missing.mm", v));
}

}  // namespace
