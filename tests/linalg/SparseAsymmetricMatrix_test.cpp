/*
 * Checks a matrix that keeps one lower-triangle pattern with two value arrays, one for each side
 * of the diagonal. Hand-worked numbers, a text file round trip and a dense LU solve serve as
 * references. The solver test carries a single matrix through scaling, factorization, iteration
 * and unscaling, in that order.
 */
#include "linalg/SparseAsymmetricMatrix.h"

#include <Eigen/SparseLU>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "linalg/ILUBiCGStabSolver.h"
#include "linalg/Preconditioner.h"
#include "linalg/Scaler.h"

using testsupport::readFile;
using testsupport::ScratchDir;

namespace {

// Convection-diffusion on a 2D grid: the symmetric pattern of a Laplacian
// with different values above and below the diagonal.
SparseAsymmetricMatrix convectionDiffusion(int nx, int ny, double wind) {
  const SparseSymmetricMatrix lap = linalgtest::laplacian3d(nx, ny, 1);
  std::vector<double> up = lap.lower;
  std::vector<double> lo = lap.lower;
  // Stopping before diagIndex leaves the diagonal equal in both arrays. With wind 0.25 an
  // off-diagonal -1 becomes -1.25 below the diagonal and -0.75 above it.
  for (int i = 0; i < lap.dim; ++i)
    for (int k = lap.rowStart[i]; k < lap.diagIndex[i]; ++k) {
      lo[k] -= wind;
      up[k] += wind;
    }
  SparseAsymmetricMatrix m;
  m.assign(lap.rowStart, lap.col, lo, up);
  return m;
}

Eigen::MatrixXd dense(const SparseAsymmetricMatrix& m) {
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(m.dim, m.dim);
  for (int i = 0; i < m.dim; ++i)
    for (int k = m.rowStart[i]; k <= m.diagIndex[i]; ++k) {
      a(i, m.col[k]) = m.lower[k];
      // On the diagonal this write replaces the one from lower, so the two arrays must agree
      // there.
      a(m.col[k], i) = m.upper[k];
    }
  return a;
}

}  // namespace

TEST(SparseAsymmetricMatrix, ElementAccessAndProducts) {
  SparseAsymmetricMatrix m;
  m.assign({0, 1, 3}, {0, 0, 1}, {1.0, 0.0, 2.0}, {1.0, 0.0, 2.0});
  m.setElement(1, 0, 3.0, 5.0);
  double lo = 0, up = 0;
  m.getLower(0, 1, lo, up);
  EXPECT_EQ(lo, 3.0);
  EXPECT_EQ(up, 5.0);
  m.setElement(0, 1, 3.0, 5.0);  // the same stored position
  EXPECT_EQ(m.lower, (std::vector<double>{1.0, 3.0, 2.0}));
  Vector x(2), y(2);
  x.data = {1.0, 2.0};
  y.data = {7.0, 7.0};
  m.product(&x, &y);  // [[1, 5], [3, 2]] x
  EXPECT_EQ(y.data, (std::vector<double>{11.0, 7.0}));
  // The factor form adds to y where the call above replaced the 7s: 11 + 2 * 11 = 33 and 7 + 2 * 7
  // = 21.
  m.product(&x, &y, 2.0);  // adds 2 A x
  EXPECT_EQ(y.data, (std::vector<double>{33.0, 21.0}));
  // With upper = lower the product is the symmetric one.
  SparseSymmetricMatrix sym = linalgtest::laplacian3d(3, 3, 2, true);
  SparseAsymmetricMatrix same;
  same.assign(sym.rowStart, sym.col, sym.lower, sym.lower);
  Vector v(sym.dim);
  v.data = linalgtest::randomVector(sym.dim, 4);
  Vector a = sym.product(v), b = same.product(v);
  for (int i = 0; i < sym.dim; ++i) EXPECT_NEAR(a.data[i], b.data[i], 1e-13);
}

TEST(SparseAsymmetricMatrix, TextFileRoundTrip) {
  ScratchDir scratch;
  SparseAsymmetricMatrix m = convectionDiffusion(3, 2, 0.25);
  m.writeMatrixData("asym.dat");
  // The 3 x 2 grid has 6 diagonal and 7 off-diagonal positions, hence 13. Indices count from 1,
  // and the 81 characters end just before the second diagonal value.
  EXPECT_EQ(readFile("asym.dat").substr(0, 81),
            "6   13\n1   1   6.000000e+00\n2   1   -1.250000e+00\n 1   2   -7.500000e-01\n2   2   ");
  SparseAsymmetricMatrix back;
  ASSERT_TRUE(back.readMatrixData("asym.dat"));
  EXPECT_EQ(back.col, m.col);
  EXPECT_EQ(back.rowStart, m.rowStart);
  // Exact comparison works because -1.25 and -0.75 survive six decimals; a wind with more digits
  // could fail here.
  EXPECT_EQ(back.lower, m.lower);
  EXPECT_EQ(back.upper, m.upper);
}

TEST(ILUBiCGStabSolver, AgreesWithADirectSolve) {
  ScratchDir scratch;
  SparseAsymmetricMatrix m = convectionDiffusion(20, 15, 0.6);
  // Copied before scaling, so the reference solution belongs to the unscaled system.
  const Eigen::MatrixXd a = dense(m);
  const std::vector<double> rhs = linalgtest::randomVector(m.dim, 8);
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(rhs.data(), m.dim);
  const Eigen::VectorXd exact = a.partialPivLu().solve(b);

  auto scaler = m.getDiagonalScaling();
  scaler->scale();
  auto ilu = m.getPreconditioner();
  ASSERT_TRUE(ilu->decompose());
  Vector sb(m.dim), x(m.dim);
  sb.data = rhs;
  scaler->precondition(&sb);
  ILUBiCGStabSolver solver(&m, ilu.get());
  solver.tolerance = 1e-10;
  solver.maxIterations = 500;
  testing::internal::CaptureStdout();
  const int iterations = solver.solve(&sb, &x);
  testing::internal::GetCapturedStdout();
  ASSERT_GT(iterations, 0);
  EXPECT_LT(iterations, 500);
  // The iteration solved the scaled system, so x must be converted back before it is compared with
  // exact.
  scaler->postcondition(&x);
  const Eigen::VectorXd got = Eigen::Map<Eigen::VectorXd>(x.data.data(), m.dim);
  EXPECT_LT((got - exact).norm() / exact.norm(), 1e-7);
}
