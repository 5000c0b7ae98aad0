#include "linalg/SparseEigenModeSolver.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include <Eigen/Eigenvalues>
#include <Eigen/SparseCholesky>
#include <Spectra/MatOp/SparseCholesky.h>
#include <Spectra/MatOp/SparseSymMatProd.h>
#include <Spectra/MatOp/SymShiftInvert.h>
#include <Spectra/SymEigsSolver.h>
#include <Spectra/SymGEigsShiftSolver.h>
#include <Spectra/SymGEigsSolver.h>

#include "linalg/DenseProductBlocking.h"
#include "linalg/EigenModeSelection.h"
#include "linalg/RigidMotions.h"

namespace solver {

namespace {

const char* const kNotConverged = "the eigen iteration did not converge within MAX_ITERATIONS";
const char* const kMassNotPositiveDefinite = "the mass matrix is not positive definite: its Cholesky factorisation failed";

double generalizedMass(const EigenSparseMatrix& m, const Eigen::VectorXd& x) {
  if (x.size() == 0) return 0.0;
  const Eigen::VectorXd mx = m * x;
  return x.dot(mx);
}

void collectModes(const SparseEigenModeProblem& problem, const EigenModeSolverSettings& settings,
                  const Eigen::VectorXd& eigenvalues, const Eigen::MatrixXd& eigenvectors,
                  EigenModeResult& result) {
  std::vector<ModeCandidate> candidates;
  for (Eigen::Index i = 0; i < eigenvalues.size(); ++i)
    addModeCandidate(static_cast<int>(i), eigenvalues[i], settings, candidates, result);
  result.eigenpairs = static_cast<int>(eigenvalues.size());
  const std::vector<ModeCandidate> kept = selectModeCandidates(std::move(candidates), settings, result);
  const Eigen::VectorXd diagonal = problem.stiffness.diagonal();
  const std::vector<char> penalty = penaltyRows(std::vector<double>(diagonal.data(), diagonal.data() + diagonal.size()));
  for (const ModeCandidate& c : kept) {
    Eigen::VectorXd x = eigenvectors.col(c.index);
    double g = generalizedMass(problem.mass, x);
    if (settings.massNormalize != 0 && g > 0.0) {
      x /= std::sqrt(g);
      g = generalizedMass(problem.mass, x);
    }
    EigenMode mode;
    mode.lambda = c.lambda;
    mode.omega = c.omega;
    mode.frequencyHz = c.frequencyHz;
    mode.residual = relativeResidual(problem.stiffness * x, problem.mass * x, c.computed,
                                     settings.rigidBodyLambdaTolerance, penalty);
    mode.shape.assign(x.data(), x.data() + x.size());
    mode.generalizedMass = g;
    acceptMode(std::move(mode), result);
    if (static_cast<int>(result.modes.size()) >= settings.numModes) break;
  }
  result.modeCount = static_cast<int>(result.modes.size());
}

// One step of subspace iteration with a Rayleigh-Ritz step on the pairs
// the iteration converged. It stops at a tolerance on the transformed
// operator, which leaves a soft mode beside modes 1e8 or more stiffer (a
// slender strip, a penalty-held model) with a share of them whose stiffness
// swamps its own: a residual of order 1 while its value is good. A step
// x <- (K - sigma M)^-1 M x damps the share of mode j by (lambda - sigma) /
// (lambda_j - sigma), and the Rayleigh-Ritz step on the whole block keeps
// close modes apart. Left as they are when a step cannot be taken.
void refinePairs(const SparseEigenModeProblem& problem, const RigidMotionSpace& space, double sigma,
                 Eigen::VectorXd& eigenvalues, Eigen::MatrixXd& vectors) {
  if (vectors.cols() == 0 || !eigenvalues.allFinite() || !vectors.allFinite()) return;
  // Pairs already balanced to far below the bound are left as the
  // iteration gave them.
  bool balanced = true;
  for (Eigen::Index j = 0; j < vectors.cols() && balanced; ++j) {
    const Eigen::VectorXd x = vectors.col(j);
    balanced = relativeResidual(problem.stiffness * x, problem.mass * x, eigenvalues[j], 0.0, {}) <= 1e-8;
  }
  if (balanced) return;
  const EigenSparseMatrix shifted = problem.stiffness - sigma * problem.mass;
  Eigen::SimplicialLDLT<EigenSparseMatrix, Eigen::Lower> factor(shifted);
  if (factor.info() != Eigen::Success) return;
  Eigen::MatrixXd y = factor.solve(Eigen::MatrixXd(problem.mass * vectors));
  if (factor.info() != Eigen::Success || !y.allFinite()) return;
  for (Eigen::Index j = 0; j < y.cols(); ++j) {
    Eigen::VectorXd x = y.col(j);
    space.removeFromShape(x);
    const double norm = x.norm();
    if (!(norm > 0.0)) return;
    y.col(j) = x / norm;
  }
  Eigen::MatrixXd kp = y.transpose() * (problem.stiffness * y);
  Eigen::MatrixXd mp = y.transpose() * (problem.mass * y);
  kp = 0.5 * (kp + kp.transpose()).eval();
  mp = 0.5 * (mp + mp.transpose()).eval();
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> ritz(kp, mp);
  if (ritz.info() != Eigen::Success || !ritz.eigenvalues().allFinite()) return;
  eigenvalues = ritz.eigenvalues();
  vectors = y * ritz.eigenvectors();
}

// The free rigid motions to keep out, as an M-orthonormal basis; empty when
// rigid-body removal is off or none is free.
RigidMotionSpace keptOut(const SparseEigenModeProblem& problem, const EigenModeSolverSettings& settings) {
  const bool deflate = settings.removeRigidBodyModes != 0 && settings.rigidMotions.rows() == problem.dimension;
  return RigidMotionSpace(deflate ? settings.rigidMotions : Eigen::MatrixXd(problem.dimension, 0),
                          [&](const Eigen::VectorXd& x) -> Eigen::VectorXd { return problem.mass * x; });
}

// M on the motions M-orthogonal to the free ones: P^T M P = M - M B B^T M.
// A free motion has no mass here, so its value 1 / (lambda - sigma) is 0,
// the end of the spectrum the iteration for the largest values never takes.
class DeflatedMass {
 public:
  using Scalar = double;
  DeflatedMass(const EigenSparseMatrix& m, const RigidMotionSpace& space) : m_(m), space_(space) {}
  Eigen::Index rows() const { return m_.rows(); }
  Eigen::Index cols() const { return m_.cols(); }
  void perform_op(const double* in, double* out) const {
    Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(in, rows());
    space_.removeFromShape(x);
    Eigen::Map<Eigen::VectorXd> y(out, rows());
    y = m_ * x;
    space_.removeFromLoad(y);
  }

 private:
  const EigenSparseMatrix& m_;
  const RigidMotionSpace& space_;
};

// (K - sigma M)^-1 between the two projections, P (K - sigma M)^-1 P^T:
// with M before it, P A P for A = (K - sigma M)^-1 M, whose eigenpairs on
// the complement are the model's and which maps the free motions to 0,
// the end of the spectrum the shift-invert iteration never takes.
class DeflatedShiftInvert {
 public:
  using Scalar = double;
  DeflatedShiftInvert(const EigenSparseMatrix& k, const EigenSparseMatrix& m, const RigidMotionSpace& space)
      : inverse_(k, m), space_(space) {}
  Eigen::Index rows() const { return inverse_.rows(); }
  Eigen::Index cols() const { return inverse_.cols(); }
  void set_shift(double sigma) { inverse_.set_shift(sigma); }
  void perform_op(const double* in, double* out) const {
    Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(in, rows());
    space_.removeFromLoad(x);
    inverse_.perform_op(x.data(), out);
    space_.removeFromShape(Eigen::Map<Eigen::VectorXd>(out, rows()));
  }

 private:
  Spectra::SymShiftInvert<double, Eigen::Sparse, Eigen::Sparse> inverse_;
  const RigidMotionSpace& space_;
};

// Cholesky mode. Iterating for the smallest values of L^-1 K L^-T (M = L
// L^T) cannot resolve the lowest modes of a slender or penalty-held model:
// they lie 1e-11 to 1e-15 of the largest value away, beyond any restart
// limit. The same mode runs on the reciprocal pair instead, M x = mu
// (K - sigma M) x with the Cholesky factor of K - sigma M (sigma below
// every mode, so that matrix is positive definite, held or free): the
// largest mu = 1 / (lambda - sigma) are the lowest modes, well separated.
// M itself must still factorise: a unknown without mass has no mode.
bool solveCholeskyMode(const SparseEigenModeProblem& problem, const EigenModeSolverSettings& settings,
                       const RigidMotionSpace& space, int nev, int ncv, int maxIterations, double tolerance,
                       EigenModeResult& result) {
  using BOp = Spectra::SparseCholesky<double, Eigen::Lower>;
  if (Spectra::SparseCholesky<double, Eigen::Lower>(problem.mass).info() != Spectra::CompInfo::Successful) {
    result.failure = kMassNotPositiveDefinite;
    return false;
  }
  const double sigma = settings.spectralShift < 0.0 ? settings.spectralShift : -1.0;
  const EigenSparseMatrix shifted = problem.stiffness - sigma * problem.mass;
  BOp bOp(shifted);
  if (bOp.info() != Spectra::CompInfo::Successful) {
    result.failure = "the stiffness shifted by SPECTRAL_SHIFT is not positive definite: its Cholesky factorisation "
                     "failed";
    return false;
  }
  DeflatedMass aOp(problem.mass, space);
  Spectra::SymGEigsSolver<DeflatedMass, BOp, Spectra::GEigsMode::Cholesky> eigs(aOp, bOp, nev, ncv);
  eigs.init();
  eigs.compute(Spectra::SortRule::LargestAlge, maxIterations, tolerance, Spectra::SortRule::LargestAlge);
  if (eigs.info() != Spectra::CompInfo::Successful) {
    result.failure = kNotConverged;
    return false;
  }
  const Eigen::VectorXd mu = eigs.eigenvalues();
  Eigen::VectorXd eigenvalues(mu.size());
  for (Eigen::Index i = 0; i < mu.size(); ++i) eigenvalues[i] = sigma + 1.0 / mu[i];
  // Unit generalised mass, as the other modes give their shapes.
  Eigen::MatrixXd vectors = eigs.eigenvectors(nev);
  for (Eigen::Index j = 0; j < vectors.cols(); ++j) {
    // The exact pairs hold no free motion; the iteration converges in the
    // norm of K - sigma M, in which the free motions are small, and leaves
    // them at its tolerance: kept out again here.
    Eigen::VectorXd x = vectors.col(j);
    space.removeFromShape(x);
    vectors.col(j) = x;
    const double g = generalizedMass(problem.mass, vectors.col(j));
    if (g > 0.0) vectors.col(j) /= std::sqrt(g);
  }
  refinePairs(problem, space, sigma, eigenvalues, vectors);
  collectModes(problem, settings, eigenvalues, vectors, result);
  return true;
}

// One shift-invert Lanczos run at `shift`: the nev eigenpairs nearest it.
bool shiftInvertPairs(const SparseEigenModeProblem& problem, const RigidMotionSpace& space, int nev, int ncv,
                      double shift, int maxIterations, double tolerance, Eigen::VectorXd& eigenvalues,
                      Eigen::MatrixXd& eigenvectors) {
  using Op = DeflatedShiftInvert;
  using MOp = Spectra::SparseSymMatProd<double, Eigen::Lower>;
  Op op(problem.stiffness, problem.mass, space);
  MOp mOp(problem.mass);
  Spectra::SymGEigsShiftSolver<Op, MOp, Spectra::GEigsMode::ShiftInvert> eigs(op, mOp, nev, ncv, shift);
  eigs.init();
  eigs.compute(Spectra::SortRule::LargestMagn, maxIterations, tolerance, Spectra::SortRule::SmallestAlge);
  if (eigs.info() != Spectra::CompInfo::Successful) return false;
  eigenvalues = eigs.eigenvalues();
  eigenvectors = eigs.eigenvectors(nev);
  return true;
}

// The iteration sees the shift-inverted values 1/(lambda - shift), and every
// solve with K - shift*M carries a rounding error of about eps * lambda_max
// relative to the largest of them. When the pairs found span more than three
// decades of |lambda - shift| (a free-free model at a shift of -1: rigid
// modes at 1, elastic ones at 1e-9), that error swamps the small values and
// the far modes come out wrong by up to percents. A shift a tenth of the span
// further down keeps the same pairs nearest (it stays below them) while
// their shifted values lie within a factor of about 11, so a second run there
// gives them to rounding accuracy. Interior shifts (above 0) are the user's
// choice of a window and stay as they are. Returns `shift` when no second run
// is needed.
double refinementShift(const Eigen::VectorXd& eigenvalues, double shift) {
  if (!(shift <= 0.0)) return shift;
  double nearest = std::numeric_limits<double>::infinity();
  double farthest = 0.0;
  for (Eigen::Index i = 0; i < eigenvalues.size(); ++i) {
    if (!std::isfinite(eigenvalues[i])) continue;
    const double distance = std::fabs(eigenvalues[i] - shift);
    nearest = std::min(nearest, distance);
    farthest = std::max(farthest, distance);
  }
  if (!(farthest > 1e3 * nearest) || !std::isfinite(farthest)) return shift;
  return shift - 0.1 * farthest;
}

bool solveShiftInvertMode(const SparseEigenModeProblem& problem, const EigenModeSolverSettings& settings,
                          const RigidMotionSpace& space, int nev, int ncv, int maxIterations, double tolerance, EigenModeResult& result) {
  // Shift-invert itself runs on with a singular M and hands over pairs that
  // are no modes, as success: M must be positive definite here as well.
  if (Spectra::SparseCholesky<double, Eigen::Lower>(problem.mass).info() != Spectra::CompInfo::Successful) {
    result.failure = kMassNotPositiveDefinite;
    return false;
  }
  Eigen::VectorXd eigenvalues;
  Eigen::MatrixXd eigenvectors;
  if (!shiftInvertPairs(problem, space, nev, ncv, settings.spectralShift, maxIterations, tolerance, eigenvalues,
                        eigenvectors)) {
    result.failure = kNotConverged;
    return false;
  }
  const double refined = refinementShift(eigenvalues, settings.spectralShift);
  if (refined != settings.spectralShift) {
    // The first run's pairs stay the answer should the second run fail.
    Eigen::VectorXd values;
    Eigen::MatrixXd vectors;
    try {
      if (shiftInvertPairs(problem, space, nev, ncv, refined, maxIterations, tolerance, values, vectors)) {
        eigenvalues = std::move(values);
        eigenvectors = std::move(vectors);
      }
    } catch (const std::exception&) {
    }
  }
  refinePairs(problem, space, settings.spectralShift, eigenvalues, eigenvectors);
  collectModes(problem, settings, eigenvalues, eigenvectors, result);
  return true;
}

}  // namespace

EigenModeResult SparseEigenModeSolver::solve(const SparseEigenModeProblem& problem,
                                             const EigenModeSolverSettings& settings) {
  holdDenseProductBlocking();
  EigenModeResult result;
  const bool cholesky = settings.solverKind == 2;
  result.solverName = cholesky ? "spectra_sparse_cholesky_generalized" : "spectra_sparse_shift_invert_generalized";
  const int n = problem.dimension;
  if (n < 3 || problem.stiffness.rows() != n || problem.mass.rows() != n) return result;

  // A positive definite M has a positive diagonal; an unknown without mass
  // is named before any factorisation.
  const Eigen::VectorXd massDiagonal = problem.mass.diagonal();
  for (Eigen::Index i = 0; i < massDiagonal.size(); ++i)
    if (!(massDiagonal[i] > 0.0) || !std::isfinite(massDiagonal[i])) {
      result.failure = massNotPositiveDefinite(static_cast<int>(i) + 1, settings.describeEquation);
      return result;
    }

  // The pairs asked for lie on the complement of the free motions kept out.
  const RigidMotionSpace space = keptOut(problem, settings);
  for (Eigen::Index j = 0; j < space.rank(); ++j) {
    const Eigen::VectorXd b = space.basis().col(j);
    const double lambda = b.dot(problem.stiffness * b);
    result.rigidFrequencies.push_back(std::sqrt(std::max(lambda, 0.0)) * kInverseTwoPi);
  }
  const int room = n - static_cast<int>(space.rank());
  // In a wider type: a count near the int's limit asks for every mode the
  // model has and must not wrap to a few.
  const long long asked = static_cast<long long>(settings.numModes) + (settings.removeRigidBodyModes != 0 ? 6 : 0);
  // Spectra needs nev < n; the complement of the free motions holds room pairs.
  const int nev = static_cast<int>(std::min<long long>({std::max(asked, 1LL), room, n - 1}));
  if (nev < 1) return result;
  const int ncv = std::min(std::max(nev + 12, 2 * nev + 1), n);
  const int maxIterations = std::max(1, settings.maxIterations);
  const double tolerance = std::max(settings.tolerance, 1e-14);
  try {
    const bool solved = cholesky
                            ? solveCholeskyMode(problem, settings, space, nev, ncv, maxIterations, tolerance, result)
                            : solveShiftInvertMode(problem, settings, space, nev, ncv, maxIterations, tolerance, result);
    if (!solved) {
      result.modes.clear();
      result.modeCount = 0;
    }
  } catch (const std::exception& e) {
    result.failure = std::string("the eigen solve stopped: ") + e.what();
    result.modes.clear();
    result.modeCount = 0;
  }
  return result;
}

bool SparseEigenModeSolver::runUnitTests() {
  SparseEigenModeProblem problem;
  problem.dimension = 4;
  std::vector<Eigen::Triplet<double>> k, m;
  for (int i = 0; i < 4; ++i) {
    k.emplace_back(i, i, i + 1.0);
    m.emplace_back(i, i, 2.0);
  }
  problem.stiffness.resize(4, 4);
  problem.stiffness.setFromTriplets(k.begin(), k.end());
  problem.mass.resize(4, 4);
  problem.mass.setFromTriplets(m.begin(), m.end());
  EigenModeSolverSettings settings;
  settings.numModes = 2;
  settings.removeRigidBodyModes = 0;
  settings.solverKind = 0;
  const EigenModeResult r = SparseEigenModeSolver().solve(problem, settings);
  return r.modeCount == 2 && std::fabs(r.modes[0].lambda - 0.5) < 1e-8 && std::fabs(r.modes[1].lambda - 1.0) < 1e-8;
}

bool SpectraEigenSmokeTest::run() {
  EigenSparseMatrix a(6, 6);
  std::vector<Eigen::Triplet<double>> entries;
  for (int i = 0; i < 6; ++i) entries.emplace_back(i, i, i + 1.0);
  a.setFromTriplets(entries.begin(), entries.end());
  Spectra::SparseSymMatProd<double> op(a);
  Spectra::SymEigsSolver<Spectra::SparseSymMatProd<double>> eigs(op, 2, std::min(6, 4));
  eigs.init();
  eigs.compute(Spectra::SortRule::LargestAlge, 100, 1e-12, Spectra::SortRule::LargestAlge);
  if (eigs.info() != Spectra::CompInfo::Successful) return false;
  const Eigen::VectorXd found = eigs.eigenvalues();
  if (found.size() < 2) return false;
  std::vector<double> values(found.data(), found.data() + found.size());
  std::sort(values.begin(), values.end(), [](double a, double b) { return a > b; });
  return std::fabs(values[0] - 6.0) < 1e-10 && std::fabs(values[1] - 5.0) < 1e-10;
}

}  // namespace solver
