/*
 * Pins down the row-wise lower-triangle storage of a symmetric matrix, and how products and
 * element access treat an entry that stands for two mirrored positions. Small matrices are checked
 * by hand, a larger one against a dense product.
 */
#include "linalg/SparseSymmetricMatrix.h"

#include "LinalgTestSupport.h"
#include "TestSupport.h"

using linalgtest::fromLower;

namespace {
SparseSymmetricMatrix twoByTwo() { return fromLower(2, {{{0, 0}, 2.0}, {{1, 0}, -1.0}, {{1, 1}, 2.0}}); }
}  // namespace

TEST(SparseSymmetricMatrix, StorageOfTheTwoByTwoExample) {
  SparseSymmetricMatrix m = twoByTwo();
  EXPECT_EQ(m.len, 3);
  // Row i occupies rowStart[i] up to rowStart[i + 1], with its diagonal last: row 1 holds
  // positions 1 and 2, so diagIndex[1] is 2.
  EXPECT_EQ(m.rowStart, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(m.diagIndex, (std::vector<int>{0, 2}));
  EXPECT_EQ(m.col, (std::vector<int>{0, 0, 1}));
  std::string why;
  EXPECT_TRUE(m.checkStructure(why)) << why;
}

TEST(SparseSymmetricMatrix, ProductUsesEachOffDiagonalTwiceAndOverwritesY) {
  SparseSymmetricMatrix one = fromLower(1, {{{0, 0}, 4.0}});
  Vector x(1), y(1);
  x.data[0] = 2.0;
  one.product(&x, &y);
  EXPECT_EQ(y.data[0], 8.0);

  SparseSymmetricMatrix m = twoByTwo();
  Vector x2(2), y2(2);
  x2.data = {1.0, 1.0};
  y2.data = {100.0, -50.0};  // stale contents
  EXPECT_EQ(m.product(&x2, &y2), &y2);
  // The stored -1 serves both rows: 2 - 1 = 1 and -1 + 2 = 1. Any trace of 100 or -50 would mean y
  // was added to.
  EXPECT_EQ(y2.data, (std::vector<double>{1.0, 1.0}));

  // Against a dense product on a larger matrix.
  SparseSymmetricMatrix lap = linalgtest::laplacian3d(3, 4, 2, true);
  Vector v(lap.dim);
  v.data = linalgtest::randomVector(lap.dim, 3);
  Vector w = lap.product(v);
  Eigen::VectorXd expected = linalgtest::toDense(lap) * Eigen::Map<Eigen::VectorXd>(v.data.data(), lap.dim);
  for (int i = 0; i < lap.dim; ++i) EXPECT_NEAR(w.data[i], expected[i], 1e-12);
}

TEST(SparseSymmetricMatrix, ElementAccessIsSymmetricAndNeverExtendsThePattern) {
  SparseSymmetricMatrix m = fromLower(3, {{{0, 0}, 1.0}, {{1, 0}, 2.0}, {{1, 1}, 3.0}, {{2, 2}, 4.0}});
  m.setLower(0, 1, 7.0);
  EXPECT_EQ(m.getLower(1, 0), 7.0);
  m.setLower(1, 0, 8.0);
  EXPECT_EQ(m.getLower(0, 1), 8.0);
  const std::vector<double> before = m.lower;
  testing::internal::CaptureStderr();
  // Row 2 stores only its diagonal, so this write is dropped and reported by its index pair, just
  // like the out-of-range rows below.
  m.setLower(2, 0, 5.0);  // inside the range, outside the pattern
  m.setLower(-1, 0, 5.0);
  m.setLower(3, 0, 5.0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.lower, before);
  EXPECT_NE(err.find("(2, 0)"), std::string::npos);
  EXPECT_NE(err.find("(-1, 0)"), std::string::npos);
  EXPECT_NE(err.find("(3, 0)"), std::string::npos);
  // The complex getter yields zero even though the real value stored here is 8.
  EXPECT_EQ(m.getComplexLower(1, 0), std::complex<double>(0.0, 0.0));
  Vector x(3), y(3);
  y.data = {9.0, 9.0, 9.0};
  // For this class the factor form returns null and leaves y as it was.
  EXPECT_EQ(m.product(&x, &y, 2.0), nullptr);
  EXPECT_EQ(y.data, (std::vector<double>{9.0, 9.0, 9.0}));
}
