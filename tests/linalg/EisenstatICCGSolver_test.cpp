#include "linalg/EisenstatICCGSolver.h"

#include <Eigen/SparseCholesky>
#include <cmath>
#include <cstdlib>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "core/io/Logs.h"
#include "linalg/ICCGSolver.h"
#include "linalg/ICPreconditioner.h"
#include "linalg/Scaler.h"

using testsupport::ScratchDir;

namespace {

struct Outcome {
  std::vector<double> x;
  int iterations = 0;
  int attempts = 0;
  double relativeError = 0.0;
};

// Scale, factorise in the diagonal form, solve and unscale, as the
// file-driven solve does; or, with split false, the same factor applied by
// the plain iteration (the same method in exact arithmetic).
Outcome solveScaled(SparseSymmetricMatrix m, const std::vector<double>& rhs, double tolerance, bool split) {
  auto scaler = m.getDiagonalScaling();
  scaler->scale();
  ICPreconditioner ic(m, ICPreconditioner::DIAGONAL);
  EXPECT_TRUE(ic.decompose());
  Vector b(m.dim), x(m.dim);
  b.data = rhs;
  scaler->precondition(&b);
  Outcome out;
  out.attempts = ic.getAttempts();
  testing::internal::CaptureStdout();
  if (split) {
    EisenstatICCGSolver solver(m, ic.getFactor());
    solver.tolerance = tolerance;
    solver.maxIterations = 5000;
    out.iterations = solver.solve(&b, &x);
    out.relativeError = solver.relativeError();
  } else {
    ICCGSolver solver(&m, &ic);
    solver.tolerance = tolerance;
    solver.maxIterations = 5000;
    out.iterations = solver.solve(&b, &x);
    out.relativeError = solver.relativeError();
  }
  testing::internal::GetCapturedStdout();
  scaler->postcondition(&x);
  out.x = x.data;
  return out;
}

}  // namespace

TEST(EisenstatICCGSolver, AgreesWithADirectSolveAndWithThePlainIteration) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    SparseSymmetricMatrix m;
    bool shifted;
  };
  std::vector<Case> cases;
  cases.push_back({"laplacian", linalgtest::laplacian3d(12, 10, 8), false});
  cases.push_back({"varied laplacian", linalgtest::laplacian3d(9, 9, 9, true), false});
  cases.push_back({"random graph", linalgtest::randomGraph(700, 6, 3), false});
  cases.push_back({"kershaw chain", linalgtest::kershawChain(60), true});
  for (const Case& c : cases) {
    for (double tolerance : {1e-6, 1e-10}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(tolerance));
      const std::vector<double> rhs = linalgtest::randomVector(c.m.dim, 5);
      const Outcome split = solveScaled(c.m, rhs, tolerance, true);
      const Outcome plain = solveScaled(c.m, rhs, tolerance, false);
      EXPECT_GT(split.iterations, 0);
      EXPECT_LT(split.relativeError, tolerance);
      if (c.shifted) {
        EXPECT_GT(split.attempts, 1);
      }
      // Same Krylov space: the split form stops within a few iterations of
      // the plain one (it stops on the true residual).
      EXPECT_LE(std::abs(split.iterations - plain.iterations), 3) << split.iterations << " " << plain.iterations;

      Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> direct(linalgtest::toEigen(c.m));
      const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(rhs.data(), c.m.dim);
      const Eigen::VectorXd exact = direct.solve(b);
      const Eigen::VectorXd got = Eigen::Map<const Eigen::VectorXd>(split.x.data(), c.m.dim);
      EXPECT_LT((linalgtest::toEigen(c.m) * got - b).norm() / b.norm(), 100 * tolerance);
      EXPECT_LT((got - exact).norm() / exact.norm(), 1000 * tolerance);
    }
  }
}

TEST(EisenstatICCGSolver, StartsFromTheGivenVector) {
  ScratchDir scratch;
  // Unscaled on purpose: the form needs no unit diagonal.
  SparseSymmetricMatrix m = linalgtest::laplacian3d(8, 7, 6, true);
  ICPreconditioner ic(m, ICPreconditioner::DIAGONAL);
  ASSERT_TRUE(ic.decompose());
  Vector b(m.dim), cold(m.dim);
  b.data = linalgtest::randomVector(m.dim, 9);
  EisenstatICCGSolver solver(m, ic.getFactor());
  solver.tolerance = 1e-10;
  solver.maxIterations = 5000;
  testing::internal::CaptureStdout();
  const int coldIterations = solver.solve(&b, &cold);
  // Near the answer: fewer iterations, the same answer.
  Vector warm(m.dim);
  for (int i = 0; i < m.dim; ++i) warm.data[i] = cold.data[i] * (1.0 + 1e-6);
  const int warmIterations = solver.solve(&b, &warm);
  testing::internal::GetCapturedStdout();
  EXPECT_LT(warmIterations, coldIterations);
  EXPECT_LT(solver.relativeError(), 1e-10);
  for (int i = 0; i < m.dim; ++i) EXPECT_NEAR(warm.data[i], cold.data[i], 1e-8 * (1.0 + std::abs(cold.data[i])));

  // A one-unknown system is solved by the first step.
  const Outcome single = solveScaled(linalgtest::fromLower(1, {{{0, 0}, 4.0}}), {8.0}, 1e-6, true);
  EXPECT_EQ(single.iterations, 1);
  EXPECT_DOUBLE_EQ(single.x[0], 2.0);
}

TEST(EisenstatICCGSolver, ZeroRightHandSideSolvesToZeroAndTheLimitHolds) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = linalgtest::laplacian3d(10, 10, 10);
  ICPreconditioner ic(m, ICPreconditioner::DIAGONAL);
  ASSERT_TRUE(ic.decompose());
  EisenstatICCGSolver solver(m, ic.getFactor());
  Vector b(m.dim), x(m.dim);
  x.data.assign(m.dim, 3.0);
  EXPECT_EQ(solver.solve(&b, &x), 0);
  EXPECT_EQ(x.data, std::vector<double>(m.dim, 0.0));
  EXPECT_EQ(solver.relativeError(), 0.0);
  // Stopped by the limit: the error reported is the true one, above the tolerance.
  solver.tolerance = 1e-12;
  solver.maxIterations = 4;
  b.data.assign(m.dim, 1.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(solver.solve(&b, &x), 4);  // at most the limit's count of iterations
  testing::internal::GetCapturedStdout();
  Vector ax(m.dim);
  m.product(&x, &ax);
  double rr = 0.0;
  for (int i = 0; i < m.dim; ++i) rr += (1.0 - ax.data[i]) * (1.0 - ax.data[i]);
  EXPECT_NEAR(solver.relativeError(), std::sqrt(rr / m.dim), 1e-12);
  EXPECT_GT(solver.relativeError(), 1e-12);
}

// At tolerances at or below the rounding floor of a system the split
// residual keeps falling (to underflow) while the true one stalls: the solve
// must end with its best iterate and that iterate's true residual, never
// with -1 or by running into the limit.
TEST(EisenstatICCGSolver, EndsWhenRoundingStopsTheTrueResidual) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    SparseSymmetricMatrix m;
  };
  std::vector<Case> cases;
  cases.push_back({"laplacian", linalgtest::laplacian3d(6, 5, 4)});
  cases.push_back({"varied laplacian", linalgtest::laplacian3d(5, 5, 5, true)});
  cases.push_back({"kershaw chain", linalgtest::kershawChain(8)});
  const int limit = 100000;
  for (const Case& c : cases) {
    for (double tolerance : {1e-13, 1e-16, 1e-30}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(tolerance));
      const std::vector<double> rhs = linalgtest::randomVector(c.m.dim, 11);
      SparseSymmetricMatrix m = c.m;
      auto scaler = m.getDiagonalScaling();
      scaler->scale();
      ICPreconditioner ic(m, ICPreconditioner::DIAGONAL);
      ASSERT_TRUE(ic.decompose());
      Vector b(m.dim), x(m.dim);
      b.data = rhs;
      scaler->precondition(&b);
      EisenstatICCGSolver solver(m, ic.getFactor());
      solver.tolerance = tolerance;
      solver.maxIterations = limit;
      testing::internal::CaptureStdout();
      const int iterations = solver.solve(&b, &x);
      const std::string printed = testing::internal::GetCapturedStdout();
      ASSERT_GT(iterations, 0);
      EXPECT_LT(iterations, 20 * m.dim);  // ended by stagnation, far from the limit
      EXPECT_NE(printed.find("Iteration #" + std::to_string(iterations) + ", "), std::string::npos) << printed;

      // The reported error is the true residual of the returned x, at the floor.
      const double rel = linalgtest::relativeResidual(m, b, x);
      EXPECT_NEAR(solver.relativeError(), rel, 1e-3 * rel + 1e-300);
      EXPECT_LT(solver.relativeError(), 1e-12);
      if (tolerance < 1e-20) {
        EXPECT_GE(solver.relativeError(), tolerance);
      }
    }
  }
}

TEST(ICPreconditioner, DiagonalFormKeepsTheOffDiagonalsAndMatchesTheShiftedDiagonal) {
  ScratchDir scratch;
  for (const SparseSymmetricMatrix& m :
       {linalgtest::laplacian3d(5, 4, 3, true), linalgtest::randomGraph(60, 4, 7), linalgtest::kershawChain(5)}) {
    SparseSymmetricMatrix copy = m;
    ICPreconditioner ic(copy, ICPreconditioner::DIAGONAL);
    ASSERT_TRUE(ic.decompose());
    const double alpha = 1.0 + 0.01 * (ic.getAttempts() - 1);
    const std::vector<double>& f = ic.getFactor();
    // (D + L) D^-1 (D + L)^T has alpha a_ii on the diagonal and L = the matrix's own lower triangle.
    for (int i = 0; i < m.dim; ++i) {
      double diagonal = 1.0 / f[m.diagIndex[i]];
      for (int k = m.rowStart[i]; k < m.diagIndex[i]; ++k) {
        EXPECT_EQ(f[k], m.lower[k]);
        diagonal += f[k] * f[k] * f[m.diagIndex[m.col[k]]];
      }
      EXPECT_NEAR(diagonal, alpha * m.lower[m.diagIndex[i]], 1e-12 * m.lower[m.diagIndex[i]]);
    }
  }
}

// The pivots-only form is a cheaper store of the same numbers: its pivots,
// its preconditioner and the split solve it drives agree to the last bit
// with the full-length diagonal form.
TEST(ICPreconditioner, PivotsFormGivesBitIdenticalPivotsAndSolutions) {
  ScratchDir scratch;
  for (const SparseSymmetricMatrix& m :
       {linalgtest::laplacian3d(7, 6, 5, true), linalgtest::randomGraph(200, 5, 11), linalgtest::kershawChain(6)}) {
    SparseSymmetricMatrix a = m, b = m;
    a.getDiagonalScaling()->scale();
    b.getDiagonalScaling()->scale();
    ICPreconditioner diagonal(a, ICPreconditioner::DIAGONAL), pivots(b, ICPreconditioner::PIVOTS);
    ASSERT_TRUE(diagonal.decompose());
    ASSERT_TRUE(pivots.decompose());
    ASSERT_EQ(pivots.getFactor().size(), static_cast<size_t>(m.dim));
    EXPECT_EQ(pivots.getAttempts(), diagonal.getAttempts());
    for (int i = 0; i < m.dim; ++i) EXPECT_EQ(pivots.getFactor()[i], diagonal.getFactor()[m.diagIndex[i]]);

    Vector rhs(m.dim);
    for (int i = 0; i < m.dim; ++i) rhs.data[i] = std::sin(0.37 * i) + 0.5;
    Vector u = rhs, v = rhs;
    diagonal.precondition(&u);
    pivots.precondition(&v);
    EXPECT_EQ(u.data, v.data);

    // A non-zero start too, so the start's residual path is compared.
    Vector xa(m.dim), xb(m.dim);
    for (int i = 0; i < m.dim; ++i) xa.data[i] = xb.data[i] = 0.01 * (i % 7);
    testing::internal::CaptureStdout();
    EisenstatICCGSolver sa(a, diagonal.getFactor()), sb(b, pivots.getFactor());
    sa.tolerance = sb.tolerance = 1e-10;
    sa.maxIterations = sb.maxIterations = 5000;
    const int ia = sa.solve(&rhs, &xa);
    const int ib = sb.solve(&rhs, &xb);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(ia, 0);
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(sa.relativeError(), sb.relativeError());
    EXPECT_LT(sb.relativeError(), 1e-10);
    EXPECT_EQ(xa.data, xb.data);  // bit for bit
  }
}
