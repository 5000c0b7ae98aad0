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

TEST_F(SolutionFiles, MatrixMarketEntriesAreReadTokenByToken) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // Two-field entries: index, value; index 9 lies outside 1..3.
      {"%%MatrixMarket matrix coordinate real general\n3\n2 7.5\n9 1.0\n1 0\n3 -2\n", {0, 7.5, -2}},
      // The later line for an index wins; comments anywhere are skipped.
      {"%%MatrixMarket\n% c\n3 1 3\n% between\n1 1 1.0\n1 1 2.0\n% more\n3 1 -6e-1\n2 1 0\n", {2.0, 0, -0.6}},
      // Malformed entries are skipped.
      {"%%MatrixMarketvector\n2 1\nabc\n1 x 3.0\n1 5\n2 6\n", {5, 6}},
  };
  for (const Case& c : cases) {
    writeFile("v.mm", c.text);
    std::vector<double> v;
    EXPECT_TRUE(SolutionVector::readMatrixMarket("v.mm", v)) << c.text;
    EXPECT_EQ(v, c.expected) << c.text;
  }
  // Fewer entry lines than the size: the writer writes every value, so the
  // file is cut short (no longer read as zeros).
  for (const char* text : {"%%MatrixMarket\n\n4 1 0\n", "%%MatrixMarketvector\n2 1\nabc\n1 x 3.0\n1 5\n"}) {
    writeFile("v.mm", text);
    std::vector<double> v{1.0};
    std::string reason;
    EXPECT_FALSE(SolutionVector::readMatrixMarket("v.mm", v, &reason)) << text;
    EXPECT_TRUE(v.empty());
    EXPECT_NE(reason.find("entry lines: the file is cut short"), std::string::npos) << reason;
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
