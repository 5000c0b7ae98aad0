#include "linalg/ICCGSolver.h"

#include <Eigen/SparseCholesky>
#include <cmath>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "core/io/Logs.h"
#include "linalg/ICPreconditioner.h"
#include "linalg/Scaler.h"

using linalgtest::fromLower;
using testsupport::readFile;
using testsupport::ScratchDir;

namespace {

// Scale, factorise, solve and unscale, as the file-driven solve does.
std::vector<double> scaledIccg(SparseSymmetricMatrix m, const std::vector<double>& rhs, double tolerance,
                               int* attempts = nullptr) {
  auto scaler = m.getDiagonalScaling();
  scaler->scale();
  ICPreconditioner ic(m);
  EXPECT_TRUE(ic.decompose());
  if (attempts != nullptr) *attempts = ic.getAttempts();
  Vector b(m.dim);
  b.data = rhs;
  scaler->precondition(&b);
  ICCGSolver solver(&m, &ic);
  solver.tolerance = tolerance;
  solver.maxIterations = 5000;
  Vector x(m.dim);
  const int iterations = solver.solve(&b, &x);
  EXPECT_GT(iterations, 0);
  EXPECT_LT(solver.relativeError(), tolerance);
  scaler->postcondition(&x);
  return x.data;
}

void expectMatchesDirectSolve(const SparseSymmetricMatrix& m, double tolerance, bool expectShift) {
  const std::vector<double> rhs = linalgtest::randomVector(m.dim, 5);
  int attempts = 0;
  const std::vector<double> x = scaledIccg(m, rhs, tolerance, &attempts);
  if (expectShift) {
    EXPECT_GT(attempts, 1);
  }
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> direct(linalgtest::toEigen(m));
  const Eigen::VectorXd exact = direct.solve(Eigen::Map<const Eigen::VectorXd>(rhs.data(), m.dim));
  const Eigen::VectorXd got = Eigen::Map<const Eigen::VectorXd>(x.data(), m.dim);
  // The residual of the unscaled system and the error both follow the tolerance.
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(rhs.data(), m.dim);
  EXPECT_LT((linalgtest::toEigen(m) * got - b).norm() / b.norm(), 100 * tolerance);
  EXPECT_LT((got - exact).norm() / exact.norm(), 1000 * tolerance);
}

}  // namespace

TEST(ICCGSolver, AgreesWithADirectSolve) {
  ScratchDir scratch;
  for (double tolerance : {1e-6, 1e-10}) {
    expectMatchesDirectSolve(linalgtest::laplacian3d(12, 10, 8), tolerance, false);
    expectMatchesDirectSolve(linalgtest::laplacian3d(9, 9, 9, true), tolerance, false);
    expectMatchesDirectSolve(linalgtest::kershawChain(60), tolerance, true);
  }
}

TEST(ICCGSolver, OneByOneSystemLogsItsSingleIteration) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = fromLower(1, {{{0, 0}, 4.0}});
  ICPreconditioner ic(m);
  ASSERT_TRUE(ic.decompose());
  ICCGSolver solver(&m, &ic);
  solver.tolerance = 1e-6;
  Vector b(1), x(1);
  b.data[0] = 8.0;
  {
    utility::Checker checker;
    utility::Outputter outputter;
    testing::internal::CaptureStdout();
    EXPECT_EQ(solver.solve(&b, &x), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Iteration #1, Relative error = 0.000000e+00\n");
  }
  EXPECT_EQ(x.data[0], 2.0);
  EXPECT_EQ(readFile("check"), "Iteration #1, Relative error = 0.000000e+00\n");
  EXPECT_EQ(readFile("output"),
            "Iteration #1, Relative error = 0.000000e+00\nthe number of iterations = 1\n");
}

TEST(ICCGSolver, ZeroRightHandSideAndDefaultLimits) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = linalgtest::laplacian3d(3, 3, 3);
  ICPreconditioner ic(m);
  ASSERT_TRUE(ic.decompose());
  ICCGSolver solver(&m, &ic);
  Vector b(m.dim), x(m.dim);
  // A zero right-hand side has the zero solution, found without iterating.
  x.data.assign(m.dim, 3.0);
  {
    utility::Checker checker;
    EXPECT_EQ(solver.solve(&b, &x), 0);
  }
  EXPECT_EQ(x.data, std::vector<double>(m.dim, 0.0));
  EXPECT_EQ(solver.relativeError(), 0.0);
  EXPECT_EQ(readFile("check"), "");
  // tolerance 0 and maxIterations 0: exactly one iteration.
  b.data.assign(m.dim, 1.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(solver.solve(&b, &x), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(solver.relativeError(), 0.0);
}

TEST(ICCGSolver, StopAtTwentiethIterationPrintsTheLineTwice) {
  ScratchDir scratch;
  SparseSymmetricMatrix m = linalgtest::laplacian3d(10, 10, 10);
  ICPreconditioner ic(m);
  ASSERT_TRUE(ic.decompose());
  ICCGSolver solver(&m, &ic);
  solver.maxIterations = 20;  // the limit counts iterations done: stops at iteration 20
  Vector b(m.dim), x(m.dim);
  b.data.assign(m.dim, 1.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(solver.solve(&b, &x), 20);
  const std::string out = testing::internal::GetCapturedStdout();
  const size_t first = out.find("Iteration #20,");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find("Iteration #20,", first + 1), std::string::npos);
  EXPECT_EQ(out.find("Iteration #19,"), std::string::npos);
}

// A preconditioner that is the system's exact factor (a chain's incomplete
// factor has no fill to drop) leaves after one step only a rounding residual;
// with a tolerance below it the directions that follow carry no curvature.
// Invariant: the solve never steps along such a direction; it ends with the
// best iterate, finite, its true residual reported and marked as stopped
// falling, as the caller's "stopped falling" reason needs.
TEST(ICCGSolver, AnExactFactorBelowTheToleranceEndsOnTheBestIterate) {
  ScratchDir scratch;
  utility::Checker checker;
  const int n = 400;
  linalgtest::Lower chain;
  for (int i = 0; i < n; ++i) {
    chain[{i, i}] = 2.0 + 1e-9 * i;
    if (i > 0) chain[{i, i - 1}] = -1.0;
  }
  for (double tolerance : {1e-30, 0.0}) {
    SparseSymmetricMatrix m = fromLower(n, chain);
    ICPreconditioner ic(m);
    ASSERT_TRUE(ic.decompose());
    ICCGSolver solver(&m, &ic);
    solver.tolerance = tolerance;
    solver.maxIterations = 100000;
    Vector b(n), x(n);
    b.data = linalgtest::randomVector(n, 3);
    const int iterations = solver.solve(&b, &x);
    ASSERT_GT(iterations, 0);
    EXPECT_LT(iterations, 1000);
    for (double v : x.data) ASSERT_TRUE(std::isfinite(v));
    EXPECT_TRUE(solver.stagnated());
    const double reached = linalgtest::relativeResidual(m, b, x);
    EXPECT_DOUBLE_EQ(solver.relativeError(), reached);
    EXPECT_LT(reached, 1e-12);
  }
}
