#include "linalg/DenseEigenModeSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/Core>
#include <Eigen/Householder>
#include <Eigen/QR>

#include "linalg/DenseProductBlocking.h"
#include "linalg/EigenModeSelection.h"

namespace solver {

namespace {

using Dense = std::vector<double>;

// M = L L^T, row by row. Returns the 0-based row of the first pivot that is
// not positive and finite, or -1 when the factor is complete.
int choleskyLower(const Dense& m, int n, Dense& l) {
  l.assign(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    double* li = &l[static_cast<size_t>(i) * n];
    for (int j = 0; j <= i; ++j) {
      const double* lj = &l[static_cast<size_t>(j) * n];
      double s = m[static_cast<size_t>(i) * n + j];
      for (int k = 0; k < j; ++k) s -= li[k] * lj[k];
      if (j == i) {
        if (!(s > 0.0) || !std::isfinite(s)) return i;
        li[i] = std::sqrt(s);
      } else {
        li[j] = s / lj[j];
      }
    }
  }
  return -1;
}

// C = L^-1 K L^-T, exactly symmetric.
Dense reduceToStandard(const Dense& k, const Dense& l, int n) {
  const size_t nn = static_cast<size_t>(n) * n;
  Dense w(nn, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double s = i == j ? 1.0 : 0.0;
      for (int q = 0; q < i; ++q) s -= l[static_cast<size_t>(i) * n + q] * w[static_cast<size_t>(q) * n + j];
      w[static_cast<size_t>(i) * n + j] = s / l[static_cast<size_t>(i) * n + i];
    }
  Dense t(nn, 0.0);
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < n; ++q) {
      const double wiq = w[static_cast<size_t>(i) * n + q];
      if (wiq == 0.0) continue;
      const double* kq = &k[static_cast<size_t>(q) * n];
      double* ti = &t[static_cast<size_t>(i) * n];
      for (int j = 0; j < n; ++j) ti[j] += wiq * kq[j];
    }
  Dense c(nn, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      const double* ti = &t[static_cast<size_t>(i) * n];
      const double* wj = &w[static_cast<size_t>(j) * n];
      for (int q = 0; q < n; ++q) s += ti[q] * wj[q];
      c[static_cast<size_t>(i) * n + j] = s;
      c[static_cast<size_t>(j) * n + i] = s;
    }
  return c;
}

// Cyclic Jacobi on a (overwritten), rotations gathered in v. Sweeps run over
// the pairs row by row and rotate a pair unless |a_pq| <= eps sqrt|a_pp a_qq|:
// an off-diagonal entry is negligible next to its own two diagonals, not next
// to the largest one. Penalty terms put diagonals of 1e15 beside element ones
// many decades smaller; a bound scaled by the largest diagonal would stop
// while off-diagonals still swamp the small eigenvalues, whereas the relative
// test resolves them to relative accuracy. The sweeps end when one rotates
// nothing, or at the rotation limit. The rotations are gathered in v by
// columns (v[j n + k] is entry k of column j), and a rotation reads rows p
// and q of a, so that the inner loops run over contiguous memory.
void jacobi(Dense& a, int n, Dense& v) {
  v.assign(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i) * n + i] = 1.0;
  const double eps = std::numeric_limits<double>::epsilon();
  const long long limit = std::max(100LL, 50LL * n * n);
  auto at = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * n + c]; };
  long long rotation = 0;
  for (bool rotated = true; rotated;) {
    rotated = false;
    for (int p = 0; p + 1 < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        const double app = at(p, p), aqq = at(q, q), apq = at(p, q);
        // NaN entries never compare larger, so a poisoned matrix stops too.
        if (!(std::fabs(apq) > eps * std::sqrt(std::fabs(app * aqq)))) continue;
        const double theta = (aqq - app) / (2.0 * apq);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        double* rowP = &at(p, 0);
        double* rowQ = &at(q, 0);
        for (int k = 0; k < n; ++k) {
          if (k == p || k == q) continue;
          const double akp = rowP[k], akq = rowQ[k];
          at(k, p) = rowP[k] = c * akp - s * akq;
          at(k, q) = rowQ[k] = c * akq + s * akp;
        }
        at(p, p) = c * c * app - 2.0 * c * s * apq + s * s * aqq;
        at(q, q) = c * c * aqq + 2.0 * c * s * apq + s * s * app;
        at(p, q) = at(q, p) = 0.0;
        double* columnP = &v[static_cast<size_t>(p) * n];
        double* columnQ = &v[static_cast<size_t>(q) * n];
        for (int k = 0; k < n; ++k) {
          const double vkp = columnP[k], vkq = columnQ[k];
          columnP[k] = c * vkp - s * vkq;
          columnQ[k] = c * vkq + s * vkp;
        }
        rotated = true;
        if (++rotation >= limit) return;
      }
  }
}

Dense multiply(const Dense& a, const Dense& x, int n) {
  Dense y(n, 0.0);
  for (int i = 0; i < n; ++i) {
    const double* ai = &a[static_cast<size_t>(i) * n];
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += ai[j] * x[j];
    y[i] = s;
  }
  return y;
}

double dot(const Dense& a, const Dense& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

double DenseEigenModeSolver::workingBytes(int n) {
  const double nn = static_cast<double>(n) * static_cast<double>(n);
  return 6.0 * nn * sizeof(double);
}

EigenModeResult DenseEigenModeSolver::solve(const EigenModeProblem& problem,
                                            const EigenModeSolverSettings& settings) {
  holdDenseProductBlocking();
  EigenModeResult result;
  result.solverName = "dense_jacobi_generalized";
  const int n = problem.dimension;
  if (n <= 0 || !fitsInMemory(n)) return result;
  const size_t nn = static_cast<size_t>(n) * n;
  if (problem.stiffness.size() != nn || problem.mass.size() != problem.stiffness.size()) return result;

  Dense l;
  const int failedPivot = choleskyLower(problem.mass, n, l);
  if (failedPivot >= 0) {
    result.failure = massNotPositiveDefinite(failedPivot + 1, settings.describeEquation);
    return result;
  }
  Dense a = reduceToStandard(problem.stiffness, l, n);

  // The free rigid motions B are kept out of the eigenproblem: in the
  // standard form they are Y = L^T B, and an orthogonal Q whose first
  // columns span Y turns C into Q^T C Q, whose trailing block is C on the
  // complement of Y, i.e. the model on the motions M-orthogonal to B.
  Eigen::Index rank = 0;
  Eigen::MatrixXd reflectorVectors;
  Eigen::VectorXd reflectorCoefficients;
  const Eigen::MatrixXd& motions = settings.rigidMotions;
  if (settings.removeRigidBodyModes != 0 && motions.cols() > 0 && motions.rows() == n) {
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> lower(l.data(), n, n);
    const Eigen::MatrixXd y = lower.triangularView<Eigen::Lower>().transpose() * motions;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(y);
    qr.setThreshold(1e-8);
    rank = qr.rank();
    reflectorVectors = qr.matrixQR();
    reflectorCoefficients = qr.hCoeffs();
  }
  Eigen::HouseholderSequence<Eigen::MatrixXd, Eigen::VectorXd> q(reflectorVectors, reflectorCoefficients);
  q.setLength(rank);
  const int m = n - static_cast<int>(rank);
  if (rank > 0) {
    Eigen::MatrixXd c = Eigen::Map<const Eigen::MatrixXd>(a.data(), n, n);  // symmetric
    a = Dense();
    c.applyOnTheLeft(q.adjoint());
    c.applyOnTheRight(q);
    for (Eigen::Index j = 0; j < rank; ++j)
      result.rigidFrequencies.push_back(std::sqrt(std::max(c(j, j), 0.0)) * kInverseTwoPi);
    a.resize(static_cast<size_t>(m) * m);
    Eigen::Map<Eigen::MatrixXd>(a.data(), m, m) = c.bottomRightCorner(m, m);
  }
  Dense v;
  jacobi(a, m, v);

  std::vector<ModeCandidate> candidates;
  for (int i = 0; i < m; ++i) addModeCandidate(i, a[static_cast<size_t>(i) * m + i], settings, candidates, result);
  result.eigenpairs = m;
  a = Dense();

  // x = L^-T Q (0, y) for column `index` of V.
  const auto backTransformed = [&](int index) {
    Eigen::VectorXd z = Eigen::VectorXd::Zero(n);
    z.tail(m) = Eigen::Map<const Eigen::VectorXd>(&v[static_cast<size_t>(index) * m], m);
    if (rank > 0) z.applyOnTheLeft(q);
    Dense x(n, 0.0);
    for (int i = n - 1; i >= 0; --i) {
      double s = z[i];
      for (int j = i + 1; j < n; ++j) s -= l[static_cast<size_t>(j) * n + i] * x[j];
      x[i] = s / l[static_cast<size_t>(i) * n + i];
    }
    return x;
  };
  const std::vector<ModeCandidate> kept = selectModeCandidates(std::move(candidates), settings, result);
  const size_t wanted = static_cast<size_t>(std::max(1, settings.numModes));

  std::vector<double> stiffnessDiagonal(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) stiffnessDiagonal[static_cast<size_t>(i)] = problem.stiffness[static_cast<size_t>(i) * n + i];
  const std::vector<char> penalty = penaltyRows(stiffnessDiagonal);
  for (size_t b = 0; b < kept.size() && result.modes.size() < wanted; ++b) {
    const ModeCandidate& c = kept[b];
    Dense x = backTransformed(c.index);
    Dense mx = multiply(problem.mass, x, n);
    double g = dot(x, mx);
    if (settings.massNormalize != 0 && g > 0.0) {
      const double scale = 1.0 / std::sqrt(g);
      for (double& xi : x) xi *= scale;
      mx = multiply(problem.mass, x, n);
      g = dot(x, mx);
    }
    const Dense kx = multiply(problem.stiffness, x, n);
    EigenMode mode;
    mode.lambda = c.lambda;
    mode.omega = c.omega;
    mode.frequencyHz = c.frequencyHz;
    mode.residual = relativeResidual(Eigen::Map<const Eigen::VectorXd>(kx.data(), n),
                                     Eigen::Map<const Eigen::VectorXd>(mx.data(), n), c.computed,
                                     settings.rigidBodyLambdaTolerance, penalty);
    mode.shape = std::move(x);
    mode.generalizedMass = g;
    acceptMode(std::move(mode), result);
  }
  result.modeCount = static_cast<int>(result.modes.size());
  return result;
}

bool DenseEigenModeSolver::runUnitTests() {
  EigenModeProblem problem;
  problem.dimension = 2;
  problem.stiffness = {4.0, 0.0, 0.0, 9.0};
  problem.mass = {2.0, 0.0, 0.0, 3.0};
  EigenModeSolverSettings settings;
  settings.numModes = 2;
  settings.removeRigidBodyModes = 0;
  settings.solverKind = 0;
  const EigenModeResult r = DenseEigenModeSolver().solve(problem, settings);
  if (r.modeCount != 2) return false;
  const EigenMode& a = r.modes[0];
  const EigenMode& b = r.modes[1];
  return std::fabs(a.lambda - 2.0) <= 1e-10 && std::fabs(b.lambda - 3.0) <= 1e-10 &&
         std::fabs(a.generalizedMass - 1.0) <= 1e-10 && std::fabs(b.generalizedMass - 1.0) <= 1e-10 &&
         a.residual < 1e-10 && b.residual < 1e-10;
}

}  // namespace solver
