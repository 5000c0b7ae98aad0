#include "linalg/ResidualStagnation.h"

#include <cmath>
#include <limits>

#include "LinalgTestSupport.h"
#include "TestSupport.h"
#include "linalg/EisenstatICCGSolver.h"
#include "linalg/ICCGSolver.h"
#include "linalg/ICPreconditioner.h"
#include "linalg/Scaler.h"

using testsupport::ScratchDir;

namespace {

// The first iteration at which a residual last lowered at iteration `best`
// counts as stalled, for residuals that stay above it from then on.
int firstStalled(int best) {
  ResidualStagnation stagnation;
  for (int it = 0; it <= best; ++it) stagnation.note(it, 1.0 - 1e-3 * it);
  for (int it = best + 1;; ++it) {
    stagnation.note(it, 2.0);
    if (stagnation.stalled(it)) return it;
  }
}

}  // namespace

// Stalled: no new lowest value over the last tenth of the iterations done,
// and over at least the last 20.
TEST(ResidualStagnation, StalledAfterATenthOfTheIterationsAndAtLeastTwenty) {
  EXPECT_EQ(firstStalled(0), 20);
  EXPECT_EQ(firstStalled(5), 25);
  EXPECT_EQ(firstStalled(179), 199);  // 200 done: a tenth is 20
  EXPECT_EQ(firstStalled(190), 212);  // 213 done: a tenth is 21.3, so 22
  EXPECT_EQ(firstStalled(300), 334);  // 335 done: 34

  ResidualStagnation stagnation;
  EXPECT_FALSE(stagnation.stalled(100));  // nothing noted yet
  EXPECT_TRUE(stagnation.note(0, 1e-9));
  EXPECT_FALSE(stagnation.note(3, 1e-9));  // an equal value is no new lowest
  EXPECT_FALSE(stagnation.note(4, std::nan("")));
  EXPECT_FALSE(stagnation.stalled(19));
  EXPECT_TRUE(stagnation.stalled(20));
  EXPECT_TRUE(stagnation.note(20, 0.9e-9));  // any lower value restarts the window
  EXPECT_FALSE(stagnation.stalled(39));
  EXPECT_EQ(stagnation.lowest(), 0.9e-9);
}

namespace {

struct Solved {
  int iterations = 0;
  double reported = 0.0;  // the solver's relative error
  double residual = 0.0;  // ||b - A x|| / ||b|| of the x it returned
  bool stagnated = false;
};

// Scales, factorises and solves as the file-driven solve does, by the split
// iteration (sparse rows) or the plain one.
Solved solve(SparseSymmetricMatrix m, double tolerance, bool split, int limit = 20000) {
  auto scaler = m.getDiagonalScaling();
  scaler->scale();
  ICPreconditioner ic(m, split ? ICPreconditioner::PIVOTS : ICPreconditioner::FULL);
  EXPECT_TRUE(ic.decompose());
  Vector b(m.dim), x(m.dim);
  b.data = linalgtest::randomVector(m.dim, 3);
  Solved out;
  testing::internal::CaptureStdout();
  if (split) {
    EisenstatICCGSolver solver(m, ic.getFactor());
    solver.tolerance = tolerance;
    solver.maxIterations = limit;
    out.iterations = solver.solve(&b, &x);
    out.reported = solver.relativeError();
    out.stagnated = solver.stagnated();
  } else {
    ICCGSolver solver(&m, &ic);
    solver.tolerance = tolerance;
    solver.maxIterations = limit;
    out.iterations = solver.solve(&b, &x);
    out.reported = solver.relativeError();
    out.stagnated = solver.stagnated();
  }
  testing::internal::GetCapturedStdout();
  out.residual = linalgtest::relativeResidual(m, b, x);
  return out;
}

}  // namespace

// On a system conditioned about 1e9 the true residual cannot fall below a
// floor set by rounding, far above the machine precision. Asked for less,
// both iterations stop once it has stopped falling, long before their limit,
// and return their best iterate with its true residual; the caller judges
// it against the tolerance.
TEST(ResidualStagnation, BothIterationsEndAtTheRoundingFloorWithTheirBestIterate) {
  ScratchDir scratch;
  for (const bool split : {true, false}) {
    SCOPED_TRACE(split ? "split" : "plain");
    const SparseSymmetricMatrix m = linalgtest::weaklyAnchoredGrid(8, 8, 8, split ? 1 : 2, 1e-8);
    ASSERT_EQ(m.len <= 20L * m.dim, split);  // the file-driven solve picks the same iteration
    const Solved floor = solve(m, 1e-30, split);
    ASSERT_GT(floor.iterations, 0);
    EXPECT_LT(floor.iterations, 20000);
    EXPECT_TRUE(floor.stagnated);
    EXPECT_GT(floor.reported, 1e-14);  // far above the machine precision
    EXPECT_NEAR(floor.reported, floor.residual, 1e-3 * floor.residual);

    // Just below the floor: the same floor is reached and said to be stalled.
    const Solved near = solve(m, floor.reported / 3, split);
    EXPECT_TRUE(near.stagnated);
    EXPECT_GE(near.reported, floor.reported / 3);
    EXPECT_LT(near.reported, 10 * floor.reported / 3);
    EXPECT_NEAR(near.reported, near.residual, 1e-3 * near.residual);

    // Above the floor the solve converges, and nothing stalled.
    const Solved converged = solve(m, 100 * floor.reported, split);
    EXPECT_FALSE(converged.stagnated);
    EXPECT_LT(converged.residual, 100 * floor.reported);
    EXPECT_LT(converged.iterations, near.iterations);

    // A limit reached while the residual still falls is no stagnation.
    const Solved limited = solve(m, 1e-30, split, 5);
    EXPECT_EQ(limited.iterations, 5);  // the limit counts the iterations done
    EXPECT_FALSE(limited.stagnated);
    EXPECT_GT(limited.reported, 100 * floor.reported);
  }
}
