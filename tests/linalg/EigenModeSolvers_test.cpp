#include <cmath>
#include <limits>

#include <Eigen/Eigenvalues>
#include <Eigen/SparseCore>
#include <gtest/gtest.h>

#include "ModalTestSupport.h"
#include "linalg/DenseEigenModeSolver.h"
#include "linalg/EigenModeSelection.h"
#include "linalg/RigidMotions.h"
#include "linalg/SparseEigenModeSolver.h"

using solver::DenseEigenModeSolver;
using solver::EigenModeProblem;
using solver::EigenModeResult;
using solver::EigenModeSolverSettings;
using solver::SparseEigenModeProblem;
using solver::SparseEigenModeSolver;

namespace {

EigenModeProblem denseProblem(const Eigen::MatrixXd& k, const Eigen::MatrixXd& m) {
  EigenModeProblem p;
  p.dimension = static_cast<int>(k.rows());
  for (int i = 0; i < k.rows(); ++i)
    for (int j = 0; j < k.cols(); ++j) {
      p.stiffness.push_back(k(i, j));
      p.mass.push_back(m(i, j));
    }
  return p;
}

SparseEigenModeProblem sparseProblem(const Eigen::MatrixXd& k, const Eigen::MatrixXd& m) {
  SparseEigenModeProblem p;
  p.dimension = static_cast<int>(k.rows());
  p.stiffness = k.sparseView();
  p.mass = m.sparseView();
  p.stiffness.makeCompressed();
  p.mass.makeCompressed();
  return p;
}

EigenModeSolverSettings settings(int modes, int removeRigid, int kind = 0) {
  EigenModeSolverSettings s;
  s.numModes = modes;
  s.removeRigidBodyModes = removeRigid;
  s.solverKind = kind;
  return s;
}

std::vector<double> lambdas(const EigenModeResult& r) {
  std::vector<double> out;
  for (const auto& m : r.modes) out.push_back(m.lambda);
  return out;
}

Eigen::MatrixXd diag(std::initializer_list<double> values) {
  Eigen::VectorXd d(values.size());
  int i = 0;
  for (double v : values) d[i++] = v;
  return d.asDiagonal();
}

// Solved by every path: dense, sparse shift-invert, sparse Cholesky.
EigenModeResult solveBy(int path, const Eigen::MatrixXd& k, const Eigen::MatrixXd& m, EigenModeSolverSettings s) {
  if (path == 0) return DenseEigenModeSolver().solve(denseProblem(k, m), s);
  s.solverKind = path;
  return SparseEigenModeSolver().solve(sparseProblem(k, m), s);
}

}  // namespace

TEST(EigenModeSolvers, SelfTestsPass) {
  EXPECT_TRUE(DenseEigenModeSolver::runUnitTests());
  EXPECT_TRUE(solver::SpectraEigenSmokeTest::run());
  EXPECT_TRUE(SparseEigenModeSolver::runUnitTests());
}

TEST(EigenModeSolvers, DiagonalPairGivesRatiosNormalisedShapesAndNames) {
  const char* names[3] = {"dense_jacobi_generalized", "spectra_sparse_shift_invert_generalized",
                          "spectra_sparse_cholesky_generalized"};
  for (int path = 0; path < 3; ++path) {
    const EigenModeResult r = solveBy(path, diag({4, 9, 30, 40}), diag({2, 3, 3, 4}), settings(2, 0));
    ASSERT_EQ(r.modeCount, 2) << path;
    EXPECT_EQ(r.solverName, names[path]);
    EXPECT_NEAR(r.modes[0].lambda, 2.0, 1e-10);
    EXPECT_NEAR(r.modes[1].lambda, 3.0, 1e-10);
    for (const auto& mode : r.modes) {
      EXPECT_NEAR(mode.generalizedMass, 1.0, 1e-12);
      EXPECT_LT(mode.residual, 1e-10);
      EXPECT_DOUBLE_EQ(mode.omega, std::sqrt(mode.lambda));
      EXPECT_DOUBLE_EQ(mode.frequencyHz, mode.omega * solver::kInverseTwoPi);
      EXPECT_EQ(mode.shape.size(), 4u);
    }
    EXPECT_EQ(r.modes[0].modeId, 1);
    EXPECT_EQ(r.modes[1].modeId, 2);
  }
}

TEST(EigenModeSolvers, DenseAgreesWithEigenOnRandomPairs) {
  for (int n : {1, 7, 30}) {
    const Eigen::MatrixXd k = modaltest::randomSpd(n, 11 + n), m = modaltest::randomSpd(n, 99 + n, 1.0);
    const EigenModeResult r = DenseEigenModeSolver().solve(denseProblem(k, m), settings(n, 0));
    Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> reference(k, m);
    ASSERT_EQ(r.modeCount, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(r.modes[i].lambda, reference.eigenvalues()[i], 1e-10 * reference.eigenvalues()[n - 1]);
      EXPECT_NEAR(r.modes[i].generalizedMass, 1.0, 1e-12);
      EXPECT_LT(r.modes[i].residual, 1e-9);
    }
  }
}

// Unit vectors of the given equations as the model's "rigid motions".
Eigen::MatrixXd motionsAlong(int n, std::initializer_list<int> equations) {
  Eigen::MatrixXd motions = Eigen::MatrixXd::Zero(n, static_cast<Eigen::Index>(equations.size()));
  int column = 0;
  for (int e : equations) motions(e, column++) = 1.0;
  return motions;
}

TEST(EigenModeSolvers, SmallNegativeEigenvaluesAreZeroLargerOnesDropped) {
  // K = diag(-5e-9, -2e-8, 1, 2, 3) with M = I.
  const Eigen::MatrixXd k = diag({-5e-9, -2e-8, 1, 2, 3}), m = Eigen::MatrixXd::Identity(5, 5);
  const EigenModeResult kept = solveBy(0, k, m, settings(3, 0));
  EXPECT_EQ(lambdas(kept), (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_EQ(kept.modes[0].frequencyHz, 0.0);
  EXPECT_EQ(kept.droppedNegative, 1);
  EigenModeSolverSettings s = settings(2, 1);
  for (int path : {0, 1}) {
    // A zero mode stays unless its shape is a rigid motion.
    s.rigidMotions = Eigen::MatrixXd();
    const EigenModeResult stays = solveBy(path, k, m, s);
    ASSERT_EQ(stays.modeCount, 2) << path;
    EXPECT_NEAR(stays.modes[0].lambda, 0.0, 1e-12) << path;
    EXPECT_NEAR(stays.modes[1].lambda, 1.0, 1e-12) << path;
    s.rigidMotions = motionsAlong(5, {0});
    const EigenModeResult removed = solveBy(path, k, m, s);
    ASSERT_EQ(removed.modeCount, 2) << path;
    EXPECT_NEAR(removed.modes[0].lambda, 1.0, 1e-12) << path;
    EXPECT_NEAR(removed.modes[1].lambda, 2.0, 1e-12) << path;
    EXPECT_EQ(removed.rigidFrequencies.size(), 1u) << path;
  }
  // Within a rounding bound above it, -2e-8 is zero too.
  EigenModeSolverSettings wide = settings(3, 0);
  wide.rigidBodyLambdaTolerance = 1e-7;
  EXPECT_EQ(lambdas(solveBy(0, k, m, wide)), (std::vector<double>{0.0, 0.0, 1.0}));
}

// Neither the size of an eigenvalue nor the rigid-body threshold decides:
// the solvers keep out exactly the free motions they are given, solving on
// the motions M-orthogonal to them, and nothing else. lambda = 1e-4 lies
// below the threshold and within the rounding bound of a stiffness scale of
// 1e8, yet it is a mode unless it is given as free.
TEST(EigenModeSolvers, ExactlyTheGivenFreeMotionsAreKeptOut) {
  const Eigen::MatrixXd k = diag({1e-4, 1e8, 2e8, 3e8}), m = Eigen::MatrixXd::Identity(4, 4);
  EigenModeSolverSettings s = settings(2, 1);
  s.rigidBodyFrequencyThreshold = 1.0;  // above the 1.6e-3 Hz of lambda = 1e-4
  s.rigidBodyLambdaTolerance = solver::rigidBodyLambdaTolerance({1e-4, 1e8, 2e8, 3e8}, {1, 1, 1, 1});
  ASSERT_GT(s.rigidBodyLambdaTolerance, 1e-4);
  // On a spring of 1e8 between e0 and e1 (no other hold), e0 + e1 is free:
  // kept out, it leaves e0 - e1 (lambda 2 x 0.5e8), e2 and e3. A motion kept
  // out is a free one, so the pairs left are pairs of the whole model too.
  Eigen::MatrixXd combination = motionsAlong(4, {0});
  combination(1, 0) = 1.0;
  Eigen::MatrixXd spring = k;
  spring.topLeftCorner(2, 2) << 0.5e8, -0.5e8, -0.5e8, 0.5e8;
  struct Case {
    const char* what;
    Eigen::MatrixXd k;
    Eigen::MatrixXd motions;
    std::vector<double> expected;
    size_t keptOut;
  };
  const Case cases[] = {{"none given", k, Eigen::MatrixXd(), {1e-4, 1e8}, 0},
                        {"the soft shape", k, motionsAlong(4, {0}), {1e8, 2e8}, 1},
                        {"two stiff shapes", k, motionsAlong(4, {1, 2}), {1e-4, 3e8}, 2},
                        {"a combination", spring, combination, {1e8, 2e8}, 1}};
  for (const Case& c : cases) {
    s.rigidMotions = c.motions;
    for (int path = 0; path < 3; ++path) {
      const EigenModeResult r = solveBy(path, c.k, m, s);
      ASSERT_EQ(r.modeCount, 2) << c.what << " " << path;
      for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(r.modes[i].lambda, c.expected[i], c.expected[i] * 1e-8) << c.what << " " << path;
      EXPECT_EQ(r.rigidFrequencies.size(), c.keptOut) << c.what << " " << path;
    }
  }
}

TEST(EigenModeSolvers, FrequencyWindowKeepsItsBoundsAndModeCountFloorsAtOne) {
  const Eigen::MatrixXd k = diag({1, 4, 9, 16}), m = Eigen::MatrixXd::Identity(4, 4);
  EigenModeSolverSettings s = settings(10, 0);
  s.minFrequency = 2.0 * solver::kInverseTwoPi;
  s.maxFrequency = 3.0 * solver::kInverseTwoPi;
  for (int path : {0, 1}) {
    const std::vector<double> got = lambdas(solveBy(path, k, m, s));
    ASSERT_EQ(got.size(), 2u) << path;
    EXPECT_NEAR(got[0], 4.0, 1e-12);
    EXPECT_NEAR(got[1], 9.0, 1e-12);
    EXPECT_EQ(solveBy(path, k, m, settings(0, 0)).modeCount, 1);
    EXPECT_EQ(solveBy(path, k, m, settings(-3, 0)).modeCount, 1);
  }
}

TEST(EigenModeSolvers, WithoutNormalisationTheMassIsReported) {
  EigenModeSolverSettings s = settings(1, 0);
  s.massNormalize = 0;
  const EigenModeResult r = DenseEigenModeSolver().solve(denseProblem(diag({8, 9}), diag({2, 3})), s);
  ASSERT_EQ(r.modeCount, 1);
  // Back-transformed shapes already have unit mass.
  EXPECT_NEAR(r.modes[0].generalizedMass, 1.0, 1e-14);
  EXPECT_DOUBLE_EQ(r.modes[0].lambda, 3.0);
  EXPECT_NEAR(std::fabs(r.modes[0].shape[1]), 1.0 / std::sqrt(3.0), 1e-14);
}

TEST(EigenModeSolvers, BadInputGivesAnEmptyNamedResult) {
  struct Case {
    const char* what;
    EigenModeProblem problem;
  };
  EigenModeProblem shortMass = denseProblem(diag({1, 2}), diag({1, 1}));
  shortMass.mass.pop_back();
  EigenModeProblem zero;
  const Case cases[] = {
      {"dimension 0", zero},
      {"mass shorter than stiffness", shortMass},
      {"zero mass pivot", denseProblem(diag({1, 2}), diag({1, 0}))},
      {"negative mass pivot", denseProblem(diag({1, 2}), diag({-1, 1}))},
      {"infinite mass pivot", denseProblem(diag({1, 2}), diag({std::numeric_limits<double>::infinity(), 1}))},
      {"NaN mass pivot", denseProblem(diag({1, 2}), diag({std::nan(""), 1}))},
  };
  for (const Case& c : cases) {
    const EigenModeResult r = DenseEigenModeSolver().solve(c.problem, settings(2, 0));
    EXPECT_EQ(r.modeCount, 0) << c.what;
    EXPECT_TRUE(r.modes.empty()) << c.what;
    EXPECT_EQ(r.solverName, "dense_jacobi_generalized") << c.what;
  }
  const Eigen::MatrixXd two = Eigen::MatrixXd::Identity(2, 2);
  EXPECT_EQ(SparseEigenModeSolver().solve(sparseProblem(two, two), settings(1, 0)).modeCount, 0);
  const EigenModeResult singular =
      SparseEigenModeSolver().solve(sparseProblem(diag({1, 2, 3, 4}), diag({1, 1, 0, 1})), settings(1, 0, 2));
  EXPECT_EQ(singular.modeCount, 0);
  EXPECT_EQ(singular.solverName, "spectra_sparse_cholesky_generalized");
}

TEST(EigenModeSolvers, NonFiniteEigenvaluesAreDroppedAndCounted) {
  const Eigen::MatrixXd k = diag({std::nan(""), 2, 3}), m = Eigen::MatrixXd::Identity(3, 3);
  const EigenModeResult r = DenseEigenModeSolver().solve(denseProblem(k, m), settings(3, 0));
  EXPECT_EQ(lambdas(r), (std::vector<double>{2, 3}));
  EXPECT_EQ(r.droppedNonFinite, 1);

  std::vector<solver::ModeCandidate> candidates;
  EigenModeResult counted;
  const double values[] = {3.0, std::nan(""), 1.0, std::numeric_limits<double>::infinity(), 2.0};
  for (int i = 0; i < 5; ++i) solver::addModeCandidate(i, values[i], settings(5, 0), candidates, counted);
  EXPECT_EQ(counted.droppedNonFinite, 2);
  const auto kept = solver::selectModeCandidates(candidates, settings(5, 0), counted);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].index, 2);
  EXPECT_EQ(kept[2].index, 0);
}

TEST(EigenModeSolvers, DenseMemoryLimitIsTwoGigabytes) {
  EXPECT_TRUE(DenseEigenModeSolver::fitsInMemory(6688));
  EXPECT_FALSE(DenseEigenModeSolver::fitsInMemory(6689));
  EXPECT_FALSE(DenseEigenModeSolver::fitsInMemory(20000));
  EigenModeProblem huge;
  huge.dimension = 20000;  // refused before any array is touched
  EXPECT_EQ(DenseEigenModeSolver().solve(huge, settings(1, 0)).modeCount, 0);
}

// The stiffness of a free truss leaves exactly its six rigid motions free;
// kept out of the eigenproblem, they are dropped (six, no fewer), no
// reported mode carries any of them, and the elastic modes are the
// reference's 7th to 10th. Every path gives them to 1e-8, the sparse
// shift-invert mode at the default shift of -1 as well as at a shift of
// their own scale.
TEST(EigenModeSolvers, FreeTrussKeepsExactlyItsRigidModesOut) {
  for (unsigned seed : {5u, 3u, 7u}) {
    const modaltest::Pair truss = modaltest::freeTruss(8 + seed % 3, seed);
    const int n = static_cast<int>(truss.k.rows());
    Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> reference(truss.k, truss.m);
    std::vector<double> kd, md;
    for (int i = 0; i < n; ++i) {
      kd.push_back(truss.k(i, i));
      md.push_back(truss.m(i, i));
    }
    EigenModeSolverSettings s = settings(4, 1);
    s.rigidBodyLambdaTolerance = solver::rigidBodyLambdaTolerance(kd, md);
    const auto mesh = modaltest::nodesAt(truss.points);
    const Eigen::MatrixXd motions = solver::rigidMotionsOfMesh(mesh.get(), n);
    const solver::FreeMotions free = solver::freeRigidMotions(
        motions, [&](const Eigen::VectorXd& x) -> Eigen::VectorXd { return truss.k * x; },
        solver::stiffnessScaleWithoutPenalties(kd));
    ASSERT_EQ(free.shapes.cols(), 6) << seed;
    s.rigidMotions = free.shapes;
    for (double shift : {-1e7, -1.0}) {
      s.spectralShift = shift;
      for (int path = 0; path < 3; ++path) {
        const EigenModeResult r = solveBy(path, truss.k, truss.m, s);
        ASSERT_EQ(r.modeCount, 4) << path << " " << shift << " " << seed;
        EXPECT_EQ(r.rigidFrequencies.size(), 6u) << path;
        for (int i = 0; i < 4; ++i) {
          EXPECT_NEAR(r.modes[i].lambda, reference.eigenvalues()[6 + i], 1e-8 * reference.eigenvalues()[6 + i])
              << path << " " << shift << " " << seed;
          EXPECT_LT(r.modes[i].residual, 1e-10) << path;
          // M-orthogonal to every rigid motion, to rounding.
          const Eigen::VectorXd phi = Eigen::Map<const Eigen::VectorXd>(r.modes[i].shape.data(), n);
          const Eigen::VectorXd weights = motions.transpose() * (truss.m * phi);
          const double norms = std::sqrt((motions.transpose() * truss.m * motions).diagonal().sum());
          EXPECT_LT(weights.norm() / norms, 1e-9) << path << " " << seed;
        }
      }
    }
  }
  // Without the truss's geometry no shape is known to be rigid: the rigid
  // modes stay in, at rounding level.
  const modaltest::Pair truss = modaltest::freeTruss(8, 5);
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> reference(truss.k, truss.m);
  EigenModeSolverSettings s = settings(7, 1);
  s.rigidBodyLambdaTolerance = 1e-6 * reference.eigenvalues()[6];
  const EigenModeResult kept = solveBy(0, truss.k, truss.m, s);
  ASSERT_EQ(kept.modeCount, 7);
  for (int i = 0; i < 6; ++i) EXPECT_LT(kept.modes[i].lambda, 1e-6 * reference.eigenvalues()[6]);
  EXPECT_NEAR(kept.modes[6].lambda, reference.eigenvalues()[6], 1e-8 * reference.eigenvalues()[6]);
}

// A free-free chain of n equal masses and springs: one rigid translation and
// lambda_j = 4 k / m sin^2(j pi / 2n). Stiff springs and light masses put the
// lowest elastic modes near 1e7, seven decades above a shift of -1.
TEST(EigenModeSolvers, FreeChainMatchesItsClosedFormAtTheDefaultShift) {
  const int n = 400;
  const double k = 2e8, m = 1e-3;
  Eigen::MatrixXd kk = Eigen::MatrixXd::Zero(n, n), mm = Eigen::MatrixXd::Zero(n, n);
  for (int i = 0; i + 1 < n; ++i) {
    kk(i, i) += k;
    kk(i + 1, i + 1) += k;
    kk(i, i + 1) -= k;
    kk(i + 1, i) -= k;
  }
  for (int i = 0; i < n; ++i) mm(i, i) = m;
  std::vector<double> kd(n), md(n);
  for (int i = 0; i < n; ++i) {
    kd[i] = kk(i, i);
    md[i] = mm(i, i);
  }
  EigenModeSolverSettings s = settings(6, 1);
  s.rigidBodyLambdaTolerance = solver::rigidBodyLambdaTolerance(kd, md);
  s.rigidMotions = Eigen::MatrixXd::Ones(n, 1);  // the chain's one rigid motion
  for (int path = 1; path < 3; ++path) {
    const EigenModeResult r = solveBy(path, kk, mm, s);
    ASSERT_EQ(r.modeCount, 6) << path;
    EXPECT_EQ(r.rigidFrequencies.size(), 1u) << path;
    for (int j = 1; j <= 6; ++j) {
      const double exact = 4.0 * k / m * std::pow(std::sin(j * M_PI / (2.0 * n)), 2);
      EXPECT_NEAR(r.modes[j - 1].lambda, exact, 1e-8 * exact) << path << " mode " << j;
    }
  }
}

TEST(EigenModeSolvers, RoundingBoundIgnoresPenaltiesAndMasslessEntries) {
  const std::vector<double> k = {1e6, 2e6, 4e6, 1e15, 5.0};
  const std::vector<double> m = {1.0, 1.0, 1.0, 1.0, 0.0};
  EXPECT_DOUBLE_EQ(solver::rigidBodyLambdaTolerance(k, m), 1e4 * std::numeric_limits<double>::epsilon() * 4e6);
  EXPECT_EQ(solver::rigidBodyLambdaTolerance({1.0}, {-1.0}), 0.0);
}

// A mass matrix that is not positive definite fails every path with the
// reason, also where shift-invert would run on: singular with a positive
// diagonal, and with an unknown without mass (named by its equation).
TEST(EigenModeSolvers, MassNotPositiveDefiniteFailsWithTheReason) {
  Eigen::MatrixXd singular = Eigen::MatrixXd::Identity(4, 4);
  singular(0, 1) = singular(1, 0) = 1.0;
  const std::string factorisation = "the mass matrix is not positive definite: its Cholesky factorisation failed";
  const std::string second = "the mass matrix is not positive definite at equation 2";
  struct Case {
    int path;
    Eigen::MatrixXd m;
    std::string failure;
  };
  const Case cases[] = {{0, singular, second},           {1, singular, factorisation},
                        {2, singular, factorisation},    {0, diag({1, 0, 1, 1}), second},
                        {1, diag({1, 0, 1, 1}), second}, {2, diag({1, 0, 1, 1}), second}};
  for (const Case& c : cases) {
    const EigenModeResult r = solveBy(c.path, diag({1, 2, 3, 4}), c.m, settings(2, 0));
    EXPECT_EQ(r.modeCount, 0) << c.path;
    EXPECT_EQ(r.failure, c.failure) << c.path;
  }
}

// A penalty of 1e15 ties two unknowns of a spring ring whose own terms are
// near 1. The small eigenvalues are those of the tied model (two unknowns
// made one) to O(1 / penalty); the dense solver resolves them to relative
// accuracy beside the penalty's eigenvalue.
TEST(EigenModeSolvers, DenseSolverResolvesSmallModesBesideAPenalty) {
  const double penalty = 1e15;
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(4, 4);
  const auto spring = [&](int a, int b, double stiffness) {
    k(a, a) += stiffness;
    if (b < 0) return;
    k(b, b) += stiffness;
    k(a, b) -= stiffness;
    k(b, a) -= stiffness;
  };
  spring(0, -1, 1.0);  // to the ground
  spring(0, 1, 1.0);
  spring(1, 2, 1.0);
  spring(2, 3, 1.0);
  spring(0, 3, penalty);
  Eigen::MatrixXd tiedK(3, 3), tiedM = diag({2, 1, 1});
  tiedK << 3, -1, -1, -1, 2, -1, -1, -1, 2;
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> tied(tiedK, tiedM);
  const EigenModeResult r = solveBy(0, k, Eigen::MatrixXd::Identity(4, 4), settings(4, 0));
  ASSERT_EQ(r.modeCount, 4);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.modes[i].lambda, tied.eigenvalues()[i], 1e-12 * tied.eigenvalues()[i]);
  EXPECT_NEAR(r.modes[3].lambda, 2.0 * penalty, 1e-12 * penalty);
}

// Eigen blocks a long dense product by the caches it finds on the processor;
// the modes of one model are the same to the bit whatever caches the host
// reports (here: two hosts' sizes set before the solve).
TEST(EigenModeSolvers, ModesAreTheSameToTheBitOnHostsWithOtherCaches) {
  const int n = 3000;  // long enough that V^T K V is summed in several blocks
  std::vector<Eigen::Triplet<double>> kt, mt;
  for (int i = 0; i < n; ++i) {
    // A free-free chain of unequal springs and masses: a fixed, irregular model.
    const double spring = 1e6 * (1.0 + 0.5 * std::sin(0.7 * i));
    if (i + 1 < n) {
      kt.emplace_back(i, i, spring);
      kt.emplace_back(i + 1, i + 1, spring);
      kt.emplace_back(i, i + 1, -spring);
      kt.emplace_back(i + 1, i, -spring);
    }
    mt.emplace_back(i, i, 1e-3 * (1.0 + 0.3 * std::cos(1.3 * i)));
  }
  SparseEigenModeProblem p;
  p.dimension = n;
  p.stiffness.resize(n, n);
  p.mass.resize(n, n);
  p.stiffness.setFromTriplets(kt.begin(), kt.end());
  p.mass.setFromTriplets(mt.begin(), mt.end());
  EigenModeSolverSettings s = settings(8, 1);
  s.rigidMotions = Eigen::MatrixXd::Ones(n, 1);
  s.tolerance = 1e-4;  // pairs the iteration leaves unbalanced get the block step V^T K V
  const long hosts[2][3] = {{49152, 1048576, 532676608}, {16384, 524288, 4194304}};
  EigenModeResult r[2];
  for (int path = 1; path < 3; ++path) {
    s.solverKind = path;
    for (int h = 0; h < 2; ++h) {
      Eigen::setCpuCacheSizes(hosts[h][0], hosts[h][1], hosts[h][2]);
      r[h] = SparseEigenModeSolver().solve(p, s);
    }
    ASSERT_EQ(r[0].modeCount, 8) << path;
    ASSERT_EQ(r[1].modeCount, 8) << path;
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(r[0].modes[j].lambda, r[1].modes[j].lambda) << path << " mode " << j;
      EXPECT_EQ(r[0].modes[j].shape, r[1].modes[j].shape) << path << " mode " << j;
    }
  }
}
