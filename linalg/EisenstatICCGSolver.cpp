#include "linalg/EisenstatICCGSolver.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace {
// Checks in a row without progress after which the true residual counts as
// stagnated at the rounding floor of the system.
constexpr int kStalledChecks = 3;
}  // namespace

EisenstatICCGSolver::EisenstatICCGSolver(SparseSymmetricMatrix& m, const std::vector<double>& inversePivots)
    : matrix(m), n(m.dim), lastRelativeError(std::numeric_limits<double>::infinity()) {
  const bool byRow = static_cast<int>(inversePivots.size()) == n;
  scale.resize(n);
  for (int i = 0; i < n; ++i) scale[i] = std::sqrt(inversePivots[byRow ? i : m.diagIndex[i]]);
  values.resize(m.lower.size());
  for (int i = 0; i < n; ++i) {
    for (int k = m.rowStart[i]; k < m.diagIndex[i]; ++k) values[k] = scale[i] * m.lower[k] * scale[m.col[k]];
    values[m.diagIndex[i]] = 2.0 - m.lower[m.diagIndex[i]] * scale[i] * scale[i];
  }
}

void EisenstatICCGSolver::forward(double* v) const {
  const int* c = matrix.col.data();
  const int* rs = matrix.rowStart.data();
  const int* di = matrix.diagIndex.data();
  const double* l = values.data();
  for (int i = 0; i < n; ++i) {
    double t = v[i];
    for (int k = rs[i]; k < di[i]; ++k) t -= l[k] * v[c[k]];
    v[i] = t;
  }
}

void EisenstatICCGSolver::backward(double* v) const {
  const int* c = matrix.col.data();
  const int* rs = matrix.rowStart.data();
  const int* di = matrix.diagIndex.data();
  const double* l = values.data();
  for (int i = n - 1; i >= 0; --i) {
    const double vi = v[i];
    for (int k = rs[i]; k < di[i]; ++k) v[c[k]] -= l[k] * vi;
  }
}

// q = (p - K t) after the forward sweep, plus t; returns p . q. The sweep
// and the two sums share one pass over the vectors.
double EisenstatICCGSolver::forwardApply(const double* p, const double* t, double* q) const {
  const int* c = matrix.col.data();
  const int* rs = matrix.rowStart.data();
  const int* di = matrix.diagIndex.data();
  const double* l = values.data();
  double pq = 0.0;
  for (int i = 0; i < n; ++i) {
    double u = p[i] - l[di[i]] * t[i];
    for (int j = rs[i]; j < di[i]; ++j) u -= l[j] * (q[c[j]] - t[c[j]]);
    q[i] = u + t[i];
    pq += p[i] * q[i];
  }
  return pq;
}

// x = x0 + S W^-T y, and its relative residual ||b - A x|| / ||b||.
double EisenstatICCGSolver::trueResidual(const double* b, double bb, const std::vector<double>& x0,
                                         const std::vector<double>& y, Vector& xv, Vector& product) {
  std::vector<double>& x = xv.data;
  x = y;
  backward(x.data());
  for (int i = 0; i < n; ++i) x[i] = x0[i] + scale[i] * x[i];
  matrix.product(&xv, &product);
  double rr = 0.0;
  for (int i = 0; i < n; ++i) {
    const double r = b[i] - product.data[i];
    rr += r * r;
  }
  return std::sqrt(rr / bb);
}

int EisenstatICCGSolver::solve(Vector* bVector, Vector* xVector) {
  lastRelativeError = std::numeric_limits<double>::infinity();
  const double* b = bVector->data.data();
  // The start stays in xVector until the solve ends: no copy of it.
  const std::vector<double>& x0 = xVector->data;
  double bb = 0.0;
  for (int i = 0; i < n; ++i) bb += b[i] * b[i];
  // A zero right-hand side has the zero solution; the relative residual
  // would divide by zero.
  if (bb == 0.0) {
    xVector->data.assign(n, 0.0);
    lastRelativeError = 0.0;
    return 0;
  }

  // Residual of the start, carried into the split system: r = W^-1 S (b - A x0).
  Vector ax(n);
  matrix.product(xVector, &ax);
  std::vector<double> r(n), p(n), q(n), t(n), y(n, 0.0);
  Vector x(n);  // a checked iterate; ax holds its product
  double rr0 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double ri = b[i] - ax.data[i];
    rr0 += ri * ri;
    r[i] = scale[i] * ri;
  }
  if (!(std::sqrt(rr0 / bb) < DBL_MAX)) return -1;
  if (rr0 == 0.0) {  // the start solves the system already
    lastRelativeError = 0.0;
    reportIteration(0, 0.0, tolerance, maxIterations);
    return 1;
  }
  forward(r.data());
  double rho = 0.0;
  for (int i = 0; i < n; ++i) rho += r[i] * r[i];
  double beta = 0.0;  // p starts as r
  // The split residual's norm relative to its start stands for the true
  // relative residual; `target` is tightened whenever a check finds the
  // true one still above the tolerance.
  const double start0 = std::sqrt(rho) / std::sqrt(rr0 / bb);
  double target = tolerance;
  // The best checked iterate: when rounding keeps the true residual from
  // falling further, the solve ends with it instead of iterating on.
  double best = std::numeric_limits<double>::infinity();
  std::vector<double> bestX;
  int stalledChecks = 0;

  for (int it = 0;; ++it) {
    // p = r + beta p; q = W^-1 S A S W^-T p = t + W^-1 (p - K t), t = W^-T p.
    for (int i = 0; i < n; ++i) t[i] = p[i] = r[i] + beta * p[i];
    backward(t.data());
    const double pq = forwardApply(p.data(), t.data(), q.data());
    const double alpha = rho / pq;
    // A curvature that underflowed leaves no defined step.
    const bool stepped = pq > 0.0 && std::isfinite(alpha);
    double rhoNew = 0.0;
    if (stepped) {
      for (int i = 0; i < n; ++i) {
        y[i] += alpha * p[i];
        r[i] -= alpha * q[i];
        rhoNew += r[i] * r[i];
      }
    }
    const double estimate = start0 > 0.0 ? std::sqrt(rhoNew) / start0 : 0.0;
    if (!(estimate < DBL_MAX)) return -1;
    // A split residual of zero cannot steer another step (rho would be 0).
    const bool spent = !stepped || rhoNew == 0.0;
    if (spent || estimate < target || it >= maxIterations) {
      const double rel = trueResidual(b, bb, x0, y, x, ax);
      if (!(rel < DBL_MAX)) return -1;
      // Progress means at least halving the best residual so far.
      stalledChecks = rel < 0.5 * best ? 0 : stalledChecks + 1;
      if (rel < best) {
        best = rel;
        bestX = x.data;
      }
      if (best < tolerance || it >= maxIterations || spent || stalledChecks >= kStalledChecks) {
        lastRelativeError = best;
        xVector->data = bestX;
        // Closing lines whatever ended the solve; the caller judges best against the tolerance.
        reportIteration(it, best, tolerance, it);
        return it + 1;
      }
      // Aim below the tolerance by the factor the estimate was off.
      target = estimate * (tolerance / rel) * 0.5;
    }
    reportIteration(it, estimate, 0.0, INT_MAX);
    beta = rhoNew / rho;
    rho = rhoNew;
  }
}
