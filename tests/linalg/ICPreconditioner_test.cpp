/*
 * Checks the incomplete Cholesky factor on its own, without an iterative solver, by rebuilding in
 * dense form the matrix it stands for and comparing that with the input. Further tests use tiny
 * matrices whose pivots fail at first, to follow how decompose raises the diagonal shift, when it
 * gives up and what it logs. The log checkCoeff.dat is read from the working directory, so a
 * ScratchDir is set up before decompose runs. Factor values and preconditioned vectors are
 * examined only after decompose has returned true.
 */
#include "linalg/ICPreconditioner.h"

#include <cmath>

#include "LinalgTestSupport.h"
#include "TestSupport.h"

using linalgtest::fromDense;
using linalgtest::fromLower;
using testsupport::readFile;
using testsupport::ScratchDir;

namespace {

// The matrix the factor stands for: (D + L) D^-1 (D + L)^T.
Eigen::MatrixXd factorProduct(const SparseSymmetricMatrix& m, const std::vector<double>& f) {
  Eigen::MatrixXd dl = Eigen::MatrixXd::Zero(m.dim, m.dim);
  Eigen::VectorXd dinv(m.dim);
  for (int i = 0; i < m.dim; ++i) {
    // The factor stores inverse pivots on the diagonal, so D is recovered as 1 / f, while the
    // entries before the diagonal go into D + L unchanged.
    dinv[i] = f[m.diagIndex[i]];
    dl(i, i) = 1.0 / dinv[i];
    for (int k = m.rowStart[i]; k < m.diagIndex[i]; ++k) dl(i, m.col[k]) = f[k];
  }
  return dl * dinv.asDiagonal() * dl.transpose();
}

// Attempt 1 uses 1.0 and each later one adds 0.01, so attempt 3 gives 1.02. Adding step by step
// can differ in the last bits from 1 + 0.01 * (k - 1).
double shiftOfAttempt(int k) {
  double alpha = 1.0;
  for (int i = 1; i < k; ++i) alpha += 0.01;
  return alpha;
}

// Positive definite, yet IC(0) meets a negative pivot without a shift.
Eigen::MatrixXd kershaw() {
  // With fill dropped and no shift, the pivots are 3, 3 - 4/3 = 5/3, 3 - 4/(5/3) = 0.6 and 3 - 4/3
  // - 4/0.6 = -5, so the fourth one fails.
  Eigen::MatrixXd a(4, 4);
  a << 3, -2, 0, 2, -2, 3, -2, 0, 0, -2, 3, -2, 2, 0, -2, 3;
  return a;
}

void expectIc0Property(SparseSymmetricMatrix& m) {
  ICPreconditioner ic(m);
  ASSERT_TRUE(ic.decompose());
  const double alpha = shiftOfAttempt(ic.getAttempts());
  const Eigen::MatrixXd product = factorProduct(m, ic.getFactor());
  // Read after decompose, so the comparison also requires that the shift has not been left in m's
  // own diagonal.
  const Eigen::MatrixXd a = linalgtest::toDense(m);
  for (int i = 0; i < m.dim; ++i) {
    // Only stored positions are compared, because the product differs from the matrix where fill
    // was dropped. In the Kershaw matrix, row 4, column 2 is zero, yet the product holds 2 * -2 /
    // d1 there.
    for (int k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
      const int j = m.col[k];
      const double expected = i == j ? alpha * a(i, i) : a(i, j);
      EXPECT_NEAR(product(i, j), expected, 1e-12 * (1.0 + std::fabs(expected))) << i << "," << j;
    }
  }
  // precondition applies exactly the inverse of that product.
  Vector v(m.dim);
  v.data = linalgtest::randomVector(m.dim, 11);
  // This must be a copy and not a Map, because precondition overwrites v in place.
  const Eigen::VectorXd original = Eigen::Map<Eigen::VectorXd>(v.data.data(), m.dim);
  ic.precondition(&v);
  const Eigen::VectorXd back = product * Eigen::Map<Eigen::VectorXd>(v.data.data(), m.dim);
  EXPECT_LT((back - original).norm(), 1e-10 * original.norm());
}

}  // namespace

TEST(ICPreconditioner, FactorMatchesTheMatrixOnItsPattern) {
  ScratchDir scratch;
  SparseSymmetricMatrix lap = linalgtest::laplacian3d(4, 3, 3, true);
  expectIc0Property(lap);
  SparseSymmetricMatrix k = fromDense(kershaw());
  expectIc0Property(k);
}

TEST(ICPreconditioner, NegativePivotShiftsAndIsLogged) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = fromDense(kershaw());
  ICPreconditioner ic(m);
  ASSERT_TRUE(ic.decompose());
  EXPECT_GT(ic.getAttempts(), 1);
  const std::string log = readFile("checkCoeff.dat");
  EXPECT_EQ(log.rfind("alpha(1) = 1.000000\nWarning d(4) = (1./", 0), 0u) << log;
  EXPECT_NE(log.find("alpha(2) = 1.010000\n"), std::string::npos);

  // A first pivot negative at alpha 1 and positive at 1.01.
  SparseSymmetricMatrix n = fromLower(2, {{{0, 0}, 1.0}, {{1, 0}, 1.0}, {{1, 1}, 0.995}});
  // Pivot 2 is 0.995 * alpha - 1 / alpha: -0.005 at 1.0, and 1.00495 - 0.990099, about 0.0149, at
  // 1.01. Comparing the whole file also requires this decompose to replace the earlier log instead
  // of appending to it.
  ICPreconditioner ic2(n);
  ASSERT_TRUE(ic2.decompose());
  EXPECT_EQ(readFile("checkCoeff.dat"), "alpha(1) = 1.000000\nWarning d(2) = (1./-0.005000)\nalpha(2) = 1.010000\n");
}

TEST(ICPreconditioner, ZeroAndNanPivotsAreShiftedLikeNegativeOnes) {
  ScratchDir scratch;
  // Pivot 2 is exactly 0 at alpha 1.
  SparseSymmetricMatrix zero = fromLower(2, {{{0, 0}, 1.0}, {{1, 0}, 1.0}, {{1, 1}, 1.0}});
  ICPreconditioner ic(zero);
  ASSERT_TRUE(ic.decompose());
  EXPECT_EQ(ic.getAttempts(), 2);
  // Index 2 is the diagonal of the second row, after (0,0) and (1,0); an accepted zero pivot would
  // leave an infinite inverse here.
  EXPECT_TRUE(std::isfinite(ic.getFactor()[2]));
  EXPECT_EQ(readFile("checkCoeff.dat").rfind("alpha(1) = 1.000000\nWarning d(2) = (1./0.000000)\n", 0), 0u);

  // NaN stays NaN under every shift, and a plain "pivot <= 0" test would be false for it.
  SparseSymmetricMatrix nan = fromLower(1, {{{0, 0}, std::nan("")}});
  ICPreconditioner icNan(nan);
  EXPECT_FALSE(icNan.decompose());
}

TEST(ICPreconditioner, GivesUpAfterABoundedNumberOfShifts) {
  ScratchDir scratch;
  // A negative diagonal: no shift makes the first pivot positive.
  SparseSymmetricMatrix m = fromLower(2, {{{0, 0}, -1.0}, {{1, 0}, 1.0}, {{1, 1}, -1.0}});
  // Scaling keeps the sign: at attempt 1000 alpha is about 10.99 and the first pivot about -10.99.
  ICPreconditioner ic(m);
  EXPECT_FALSE(ic.decompose());
  const std::string log = readFile("checkCoeff.dat");
  EXPECT_NE(log.find("alpha(1000) = "), std::string::npos);
  EXPECT_EQ(log.find("alpha(1001)"), std::string::npos);
  EXPECT_NE(log.find("Incomplete Cholesky factorisation failed after 1000 shifts\n"), std::string::npos);
}

TEST(ICPreconditioner, DiagonalOnlyRowsAndWriteLower) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = fromLower(2, {{{0, 0}, 4.0}, {{1, 1}, 2.0}});
  ICPreconditioner ic(m);
  ASSERT_TRUE(ic.decompose());
  Vector v(2);
  v.data = {8.0, 1.0};
  ic.precondition(&v);
  // The stored inverses are 0.25 and 0.5, giving 8 * 0.25 = 2 and 1 * 0.5 = 0.5 exactly;
  // writeLower prints these inverses, not 4 and 2.
  EXPECT_EQ(v.data, (std::vector<double>{2.0, 0.5}));
  ic.writeLower("lower.txt");
  EXPECT_EQ(readFile("lower.txt"), "            2.500000e-01\n            5.000000e-01\n");
}
