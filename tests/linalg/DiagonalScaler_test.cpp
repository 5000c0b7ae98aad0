/*
 * Checks that a scaler taken from a symmetric matrix rescales that matrix in place to a unit
 * diagonal, and that its factors carry a right-hand side into the scaled system and a solution
 * back out. Zero, negative and non-finite diagonals are covered too.
 */
#include "linalg/DiagonalScaler.h"

#include <cmath>
#include <limits>

#include "LinalgTestSupport.h"
#include "linalg/Scaler.h"

using linalgtest::fromLower;

TEST(DiagonalScaler, ScalesToUnitDiagonalAndBack) {
  SparseSymmetricMatrix m = fromLower(2, {{{0, 0}, 4.0}, {{1, 0}, -6.0}, {{1, 1}, 9.0}});
  auto scaler = m.getDiagonalScaling();
  scaler->scale();
  // Each entry is divided by the square roots of its row's and its column's diagonal: -6 / (2 * 3)
  // = -1.
  EXPECT_EQ(m.lower, (std::vector<double>{1.0, -1.0, 1.0}));
  Vector b(2);
  b.data = {2.0, 3.0};
  scaler->precondition(&b);
  EXPECT_DOUBLE_EQ(b.data[0], 1.0);
  EXPECT_DOUBLE_EQ(b.data[1], 1.0);
  Vector y(2);
  y.data = {1.0, 1.0};
  // The solution takes the same factors, 1/2 and 1/3, because x = D y when D A D y = D b.
  scaler->postcondition(&y);
  EXPECT_DOUBLE_EQ(y.data[0], 0.5);
  EXPECT_DOUBLE_EQ(y.data[1], 1.0 / 3.0);
  // A second scaling finds unit diagonals and changes nothing.
  const std::vector<double> once = m.lower;
  m.getDiagonalScaling()->scale();
  EXPECT_EQ(m.lower, once);
}

TEST(DiagonalScaler, InvalidDiagonalsAreReportedAndSetToOne) {
  const double bad[] = {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")};
  for (double value : bad) {
    SparseSymmetricMatrix m = fromLower(3, {{{0, 0}, 4.0}, {{1, 1}, 4.0}, {{2, 0}, 3.0}, {{2, 1}, 5.0}, {{2, 2}, value}});
    auto scaler = m.getDiagonalScaling();
    testing::internal::CaptureStderr();
    scaler->scale();
    const std::string err = testing::internal::GetCapturedStderr();
    char expected[200];
    // The message counts rows from one, so index 2 is reported as row 3.
    std::snprintf(expected, sizeof expected,
                  "Diagonal scaling: invalid diagonal at row 3 (value=% .8e). Matrix may contain disconnected "
                  "unknowns or non-positive diagonal.\n",
                  value);
    EXPECT_EQ(err, expected);
    // Row 3's off-diagonals are left as they are; its diagonal becomes 1.
    EXPECT_EQ(m.getLower(2, 0), 3.0);
    // Column 1's valid factor of 1/2 is not applied either; it would give 2.5.
    EXPECT_EQ(m.getLower(2, 1), 5.0);
    EXPECT_EQ(m.getLower(2, 2), 1.0);
    Vector x(3);
    x.data = {1.0, 1.0, 1.0};
    scaler->postcondition(&x);
    EXPECT_EQ(x.data[2], 1.0);
  }
}
