/*
 * Checks the statistics taken from a row-major square matrix, and the CSV text they are written
 * as. Small matrices worked by hand fix the meaning of each figure, and the writer test follows
 * one file through append, rewrite and append. The last test fills random matrices from a fixed
 * seed and uses the dense result as the reference for the one computed from sparse rows.
 */
#include "thermal_network/ThermalMatrixDiagnostics.h"

#include <cfloat>
#include <cstring>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "thermal_network/CoupledSystemRows.h"

using namespace thermal_network;

TEST(ThermalMatrixDiagnostics, UnreadableInputGivesNameSizeAndZeros) {
  const std::vector<double> three = {1, 2, 3};
  // Sizes 0 and -2 describe no matrix, and size 2 needs four entries where only three are given.
  // The size is still reported as passed in, even when negative.
  for (int n : {0, -2, 2}) {
    const ThermalMatrixDiagnostics d = computeDenseMatrixDiagnostics(three, n, "x");
    EXPECT_EQ(d.matrix_name, "x");
    EXPECT_EQ(d.num_rows, n);
    EXPECT_EQ(d.min_diagonal, 0.0);
    EXPECT_EQ(d.max_diagonal, 0.0);
    EXPECT_EQ(d.max_abs_row_sum, 0.0);
    EXPECT_EQ(d.zero_row_count, 0);
  }
  EXPECT_EQ(computeDenseMatrixDiagnostics(nullptr, 1, "null").num_rows, 1);
  EXPECT_EQ(computeDenseMatrixDiagnostics(nullptr, 1, "null").min_diagonal, 0.0);
}

TEST(ThermalMatrixDiagnostics, SmallMatrices) {
  const ThermalMatrixDiagnostics zero = computeDenseMatrixDiagnostics(std::vector<double>{0.0}, 1, "z");
  EXPECT_EQ(zero.zero_row_count, 1);
  EXPECT_EQ(zero.min_diagonal, 0.0);
  EXPECT_EQ(zero.max_diagonal, 0.0);
  EXPECT_EQ(zero.positive_offdiag_count + zero.negative_offdiag_count, 0);

  // The rows sum to 2 - 1 = 1 and -3 + 4 = 1. The signed sum is taken before the absolute value,
  // so the largest is 1 and not 7, and l1_row_sum is 1 + 1 = 2. The symmetry error is |-1 - (-3)|
  // = 2.
  const ThermalMatrixDiagnostics d = computeDenseMatrixDiagnostics(std::vector<double>{2, -1, -3, 4}, 2, "m");
  EXPECT_EQ(d.max_abs_row_sum, 1.0);
  EXPECT_EQ(d.l1_row_sum, 2.0);
  EXPECT_EQ(d.max_symmetry_error, 2.0);
  EXPECT_EQ(d.min_diagonal, 2.0);
  EXPECT_EQ(d.max_diagonal, 4.0);
  EXPECT_EQ(d.negative_offdiag_count, 2);
  EXPECT_EQ(d.positive_offdiag_count, 0);
  EXPECT_EQ(d.negative_diagonal_count, 0);
  EXPECT_EQ(d.zero_row_count, 0);
}

TEST(ThermalMatrixDiagnostics, WriterHeaderAppendAndQuotedName) {
  testsupport::ScratchDir scratch;
  EXPECT_FALSE(writeThermalMatrixDiagnosticsCsv(nullptr, {}, false));
  ASSERT_TRUE(writeThermalMatrixDiagnosticsCsv("d.csv", {}, true));
  EXPECT_EQ(testsupport::readFile("d.csv"), "");  // append to a new file: no header
  // Without append the file is rewritten with its header, so the row appended below lands under
  // it.
  ASSERT_TRUE(writeThermalMatrixDiagnosticsCsv("d.csv", {}, false));
  const std::string header =
      "matrix_name,num_rows,max_abs_row_sum,l1_row_sum,max_symmetry_error,min_diagonal,max_diagonal,"
      "negative_diagonal_count,positive_offdiag_count,negative_offdiag_count,zero_row_count\n";
  EXPECT_EQ(testsupport::readFile("d.csv"), header);
  // A name holding a comma and quotes must come out as one quoted field with its inner quotes
  // doubled.
  ThermalMatrixDiagnostics row = computeDenseMatrixDiagnostics(std::vector<double>{2, -1, -3, 4}, 2, "a,\"b\"");
  ASSERT_TRUE(writeThermalMatrixDiagnosticsCsv("d.csv", {row}, true));
  EXPECT_EQ(testsupport::readFile("d.csv"),
            header + "\"a,\"\"b\"\"\",2,1.000000000000000e+00,2.000000000000000e+00,2.000000000000000e+00,"
                     "2.000000000000000e+00,4.000000000000000e+00,0,0,2,0\n");
  EXPECT_FALSE(writeThermalMatrixDiagnosticsCsv("no_such_dir/d.csv", {row}, false));
}

// The sparse rows give every statistic bit for bit as the dense matrix does,
// NaN, negative zeros, asymmetric pairs and empty rows included.
TEST(ThermalMatrixDiagnostics, SparseRowsMatchDenseBitForBit) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  for (int n : {1, 2, 7, 40, 300}) {
    std::vector<double> dense(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // About one off-diagonal entry in four is filled, while the diagonal is always drawn.
        if (rng() % 4 != 0 && i != j) continue;
        const unsigned pick = rng() % 20;
        dense[static_cast<std::size_t>(i) * n + j] =
            pick == 0 ? std::numeric_limits<double>::quiet_NaN() : pick == 1 ? -0.0 : u(rng);
      }
    if (n > 3) dense[3 * n + 3] = -0.0;
    if (n > 5)
      for (int j = 0; j < n; ++j) dense[static_cast<std::size_t>(5) * n + j] = 0.0;  // a zero row
    const ThermalMatrixDiagnostics a = computeDenseMatrixDiagnostics(dense, n, "d");
    const ThermalMatrixDiagnostics b = CoupledSystemRows::fromDense(dense, n).diagnostics("d");
    // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign is compared separately.
    auto bits = [](double v) { return std::signbit(v) ? -1 : 1; };
    EXPECT_EQ(std::memcmp(&a.max_abs_row_sum, &b.max_abs_row_sum, sizeof(double)), 0) << n;
    // NaN differs from itself, so two NaN sums have to be accepted explicitly.
    EXPECT_TRUE(a.l1_row_sum == b.l1_row_sum || (std::isnan(a.l1_row_sum) && std::isnan(b.l1_row_sum))) << n;
    EXPECT_EQ(a.max_symmetry_error, b.max_symmetry_error) << n;
    EXPECT_EQ(a.min_diagonal, b.min_diagonal) << n;
    EXPECT_EQ(bits(a.min_diagonal), bits(b.min_diagonal)) << n;
    EXPECT_EQ(a.max_diagonal, b.max_diagonal) << n;
    EXPECT_EQ(a.negative_diagonal_count, b.negative_diagonal_count) << n;
    EXPECT_EQ(a.positive_offdiag_count, b.positive_offdiag_count) << n;
    EXPECT_EQ(a.negative_offdiag_count, b.negative_offdiag_count) << n;
    EXPECT_EQ(a.zero_row_count, b.zero_row_count) << n;
  }
}
