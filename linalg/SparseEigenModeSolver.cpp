#include "linalg/SparseEigenModeSolver.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <Spectra/MatOp/SparseCholesky.h>
#include <Spectra/MatOp/SparseSymMatProd.h>
#include <Spectra/MatOp/SymShiftInvert.h>
#include <Spectra/SymEigsSolver.h>
#include <Spectra/SymGEigsShiftSolver.h>
#include <Spectra/SymGEigsSolver.h>

#include "linalg/EigenModeSelection.h"

namespace solver {

namespace {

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
    addModeCandidate(static_cast<int>(i), eigenvalues[i], candidates, result);
  const std::vector<ModeCandidate> kept = selectModeCandidates(std::move(candidates), settings, false, result);
  for (const ModeCandidate& c : kept) {
    Eigen::VectorXd x = eigenvectors.col(c.index);
    double g = generalizedMass(problem.mass, x);
    if (settings.massNormalize != 0 && g > 0.0) {
      x /= std::sqrt(g);
      g = generalizedMass(problem.mass, x);
    }
    const Eigen::VectorXd kx = problem.stiffness * x;
    const Eigen::VectorXd r = kx - c.lambda * (problem.mass * x);
    EigenMode mode;
    mode.modeId = static_cast<int>(result.modes.size()) + 1;
    mode.lambda = c.lambda;
    mode.omega = c.omega;
    mode.frequencyHz = c.frequencyHz;
    mode.shape.assign(x.data(), x.data() + x.size());
    mode.residual = r.norm() / std::max(1.0, kx.norm());
    mode.generalizedMass = g;
    result.modes.push_back(std::move(mode));
    if (static_cast<int>(result.modes.size()) >= settings.numModes) break;
  }
  result.modeCount = static_cast<int>(result.modes.size());
}

bool solveCholeskyMode(const SparseEigenModeProblem& problem, const EigenModeSolverSettings& settings,
                       int nev, int ncv, int maxIterations, double tolerance, EigenModeResult& result) {
  using KOp = Spectra::SparseSymMatProd<double, Eigen::Lower>;
  using MOp = Spectra::SparseCholesky<double, Eigen::Lower>;
  KOp kOp(problem.stiffness);
  MOp mOp(problem.mass);
  if (mOp.info() != Spectra::CompInfo::Successful) return false;
  Spectra::SymGEigsSolver<KOp, MOp, Spectra::GEigsMode::Cholesky> eigs(kOp, mOp, nev, ncv);
  eigs.init();
  eigs.compute(Spectra::SortRule::SmallestAlge, maxIterations, tolerance, Spectra::SortRule::SmallestAlge);
  if (eigs.info() != Spectra::CompInfo::Successful) return false;
  collectModes(problem, settings, eigs.eigenvalues(), eigs.eigenvectors(nev), result);
  return true;
}

bool solveShiftInvertMode(const SparseEigenModeProblem& problem, const EigenModeSolverSettings& settings,
                          int nev, int ncv, int maxIterations, double tolerance, EigenModeResult& result) {
  using Op = Spectra::SymShiftInvert<double, Eigen::Sparse, Eigen::Sparse>;
  using MOp = Spectra::SparseSymMatProd<double, Eigen::Lower>;
  Op op(problem.stiffness, problem.mass);
  MOp mOp(problem.mass);
  Spectra::SymGEigsShiftSolver<Op, MOp, Spectra::GEigsMode::ShiftInvert> eigs(op, mOp, nev, ncv,
                                                                             settings.spectralShift);
  eigs.init();
  eigs.compute(Spectra::SortRule::LargestMagn, maxIterations, tolerance, Spectra::SortRule::SmallestAlge);
  if (eigs.info() != Spectra::CompInfo::Successful) return false;
  collectModes(problem, settings, eigs.eigenvalues(), eigs.eigenvectors(nev), result);
  return true;
}

}  // namespace

EigenModeResult SparseEigenModeSolver::solve(const SparseEigenModeProblem& problem,
                                             const EigenModeSolverSettings& settings) {
  EigenModeResult result;
  const bool cholesky = settings.solverKind == 2;
  result.solverName = cholesky ? "spectra_sparse_cholesky_generalized" : "spectra_sparse_shift_invert_generalized";
  const int n = problem.dimension;
  if (n < 3 || problem.stiffness.rows() != n || problem.mass.rows() != n) return result;

  int nev = settings.removeRigidBodyModes != 0 ? settings.numModes + 6 : settings.numModes;
  nev = std::min(std::max(nev, 1), n - 1);
  const int ncv = std::min(std::max(nev + 12, 2 * nev + 1), n);
  const int maxIterations = std::max(1, settings.maxIterations);
  const double tolerance = std::max(settings.tolerance, 1e-14);
  try {
    const bool solved = cholesky
                            ? solveCholeskyMode(problem, settings, nev, ncv, maxIterations, tolerance, result)
                            : solveShiftInvertMode(problem, settings, nev, ncv, maxIterations, tolerance, result);
    if (!solved) {
      result.modes.clear();
      result.modeCount = 0;
    }
  } catch (const std::exception&) {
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
