// What a solution leaves of the system on disk, summed over the rows, and
// the solve carried further from it, against a direct factorisation.
#include "linalg/SystemResidual.h"

#include <cmath>
#include <limits>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "core/io/Logs.h"
#include "linalg/MatrixFiles.h"

using testsupport::ScratchDir;

namespace {

using System = linalgtest::DirectlySolved;

// Carries the matrix, the right-hand side and the directly factorised solution that the tests take
// as their reference.
System makeSystem() { return linalgtest::directlySolved(linalgtest::laplacian3d(6, 5, 4, true), 5); }

// Exactly one of the two flags is true, so a single file set is on disk and the code under test
// has to find and read that one.
void writeSystem(const System& s, bool binary) { linalgtest::writeSystemFiles(s, binary, !binary); }

// The exact solution with a smooth error added.
std::vector<double> perturbed(const System& s, double size) {
  std::vector<double> x(s.exact.data(), s.exact.data() + s.exact.size());
  // The error is at most size in any entry. Entry 0 stays exact because sin(0) = 0; with size
  // 1e-3, entry 5 moves by 1e-3 * sin(1.5), about 9.97e-4.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] += size * std::sin(0.3 * static_cast<double>(i));
  return x;
}

}  // namespace

TEST(SystemResidual, SumsWhatTheSolutionLeavesOverTheRowsFromEitherFileSet) {
  const System s = makeSystem();
  const std::vector<double> x = perturbed(s, 1e-3);
  // A view of x without a copy, so x must not be resized while it is in use.
  const Eigen::Map<const Eigen::VectorXd> xv(x.data(), static_cast<Eigen::Index>(x.size()));
  const Eigen::Map<const Eigen::VectorXd> b(s.rhs.data(), static_cast<Eigen::Index>(s.rhs.size()));
  // The reference residual, computed in memory from the same system that goes to disk.
  const Eigen::VectorXd r = b - linalgtest::toEigen(s.matrix) * xv;
  for (bool binary : {true, false}) {
    // A new directory for each round keeps the binary set of the first from being read in the
    // second.
    ScratchDir scratch;
    writeSystem(s, binary);
    const matrix::SystemResidual residual = matrix::systemResidual(x);
    ASSERT_TRUE(residual.read) << residual.why;
    // The signed residuals can cancel in the sum, so the tolerance is scaled by the sum of their
    // magnitudes instead.
    EXPECT_NEAR(residual.sum, r.sum(), 1e-12 * r.cwiseAbs().sum());
    // Round-off of sums of terms of order one over some hundred rows.
    EXPECT_GT(residual.roundOff, 0.0);
    EXPECT_LT(residual.roundOff, 1e3 * std::numeric_limits<double>::epsilon() * b.cwiseAbs().sum());
    EXPECT_GE(residual.largestRow, 0);
  }
}

TEST(SystemResidual, TheSolveCarriedFurtherReachesTheDirectSolution) {
  const System s = makeSystem();
  ScratchDir scratch;
  writeSystem(s, true);
  utility::Checker checker;
  utility::Outputter outputter;
  testing::internal::CaptureStdout();
  // x is both the starting point and the result: the solve overwrites it in place.
  std::vector<double> x = perturbed(s, 1e-2);
  std::string why;
  ASSERT_TRUE(matrix::solveFurther(x, 1e-12, 1000, why)) << why;
  testing::internal::GetCapturedStdout();
  const Eigen::Map<const Eigen::VectorXd> xv(x.data(), static_cast<Eigen::Index>(x.size()));
  EXPECT_LT((xv - s.exact).norm(), 1e-9 * s.exact.norm());
  // Reads the same files again, now with the improved x, so what is left over the rows must have
  // nearly vanished.
  EXPECT_LT(std::fabs(matrix::systemResidual(x).sum), 1e-9 * s.exact.cwiseAbs().sum());
}

TEST(SystemResidual, NoSystemOnDiskOrOneOfAnotherSizeTellsWhy) {
  const System s = makeSystem();
  ScratchDir scratch;
  std::vector<double> x = perturbed(s, 1e-3);
  // Kept to show that a solve that cannot start leaves the caller's vector unchanged.
  const std::vector<double> before = x;
  matrix::SystemResidual residual = matrix::systemResidual(x);
  EXPECT_FALSE(residual.read);
  // rfind at position 0 tests for a prefix, so the reason may go on with further detail.
  EXPECT_EQ(residual.why.rfind("the system matrix cannot be read", 0), 0u) << residual.why;
  std::string why;
  EXPECT_FALSE(matrix::solveFurther(x, 1e-12, 1000, why));
  EXPECT_EQ(x, before);

  writeSystem(s, true);
  // The system can now be read, and x is one entry short, so the size is the only thing wrong.
  x.pop_back();
  residual = matrix::systemResidual(x);
  EXPECT_FALSE(residual.read);
  EXPECT_EQ(residual.why, "the system's size does not fit the solution");
}
