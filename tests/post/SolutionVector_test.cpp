// Reading the solved vector back from "solution" and "solution.mm".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "post/SolutionVector.h"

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

// Each unreadable binary file falls back to "solution.mm"; a corrupt count
// must not be taken for an allocation size.
TEST_F(SolutionFiles, UnreadableBinaryFallsBackToMatrixMarket) {
  writeFile("solution.mm",
            "%%MatrixMarket matrix coordinate real general\n% written by the solve\n2 1 2\n1 1 4.0e+00\n2 1 -1.0e+00\n");
  const std::vector<double> expected{4.0, -1.0};
  struct Case {
    std::int32_t count;
    std::vector<double> values;
  };
  for (const Case& c : {Case{0, {}}, Case{-3, {1.0}}, Case{4, {1.0, 2.0, 3.0}}, Case{0x7fffffff, {1.0}}}) {
    writeBinary("solution", c.count, c.values);
    std::vector<double> v{9.0};
    EXPECT_FALSE(SolutionVector::readBinary("solution", v)) << c.count;
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(SolutionVector::read(v)) << c.count;
    EXPECT_EQ(v, expected);
  }
  std::remove("solution.mm");
  std::vector<double> v;
  EXPECT_FALSE(SolutionVector::read(v));
  EXPECT_TRUE(v.empty());
}

TEST_F(SolutionFiles, MatrixMarketEntriesAreReadTokenByToken) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // Two-field entries: index, value; index 9 lies outside 1..5.
      {"%%MatrixMarket matrix coordinate real general\n5\n2 7.5\n9 1.0\n", {0, 7.5, 0, 0, 0}},
      // The later line for an index wins; comments anywhere are skipped.
      {"%%MatrixMarket\n% c\n3 1 3\n% between\n1 1 1.0\n1 1 2.0\n% more\n3 1 -6e-1\n", {2.0, 0, -0.6}},
      // Malformed entries are skipped; a size without entries gives zeros.
      {"%%MatrixMarketvector\n2 1\nabc\n1 x 3.0\n", {0, 0}},
      {"%%MatrixMarket\n\n4 1 0\n", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    writeFile("v.mm", c.text);
    std::vector<double> v;
    EXPECT_TRUE(SolutionVector::readMatrixMarket("v.mm", v)) << c.text;
    EXPECT_EQ(v, c.expected) << c.text;
  }
}

TEST_F(SolutionFiles, MatrixMarketWithoutHeaderOrSizeFails) {
  for (const char* text : {"% %MatrixMarket\n2\n1 1.0\n", "%%MatrixMarket\n% only comments\n", "%%MatrixMarket\n0 1 0\n",
                           "%%MatrixMarket\n-2\n", ""}) {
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
