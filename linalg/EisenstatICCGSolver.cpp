#include "linalg/EisenstatICCGSolver.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "linalg/ResidualStagnation.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

EisenstatICCGSolver::EisenstatICCGSolver(SparseSymmetricMatrix& m, const std::vector<double>& inversePivots)
    : matrix(m), n(m.dim), lastRelativeError(std::numeric_limits<double>::infinity()) {
  const bool byRow = static_cast<int>(inversePivots.size()) == n;
  inversePivot.resize(n);
  rootPivot.resize(n);
  diagonalGap.resize(n);
  for (int i = 0; i < n; ++i) {
    const double inverse = inversePivots[byRow ? i : m.diagIndex[i]];
    const double pivot = 1.0 / inverse;
    inversePivot[i] = inverse;
    rootPivot[i] = std::sqrt(pivot);
    diagonalGap[i] = 2.0 * pivot - m.lower[m.diagIndex[i]];
  }
}

void EisenstatICCGSolver::backward(double* t) const {
  const int* c = matrix.col.data();
  const int* rs = matrix.rowStart.data();
  const int* di = matrix.diagIndex.data();
  const double* l = matrix.lower.data();
  for (int i = n - 1; i >= 0; --i) {
    const double ti = t[i] * inversePivot[i];
    t[i] = ti;
    for (int k = rs[i]; k < di[i]; ++k) t[c[k]] -= l[k] * ti;
  }
}

void EisenstatICCGSolver::forward(double* z) const {
  const int* c = matrix.col.data();
  const int* rs = matrix.rowStart.data();
  const int* di = matrix.diagIndex.data();
  const double* l = matrix.lower.data();
  for (int i = 0; i < n; ++i) {
    double s = z[i];
    for (int k = rs[i]; k < di[i]; ++k) s -= l[k] * z[c[k]];
    z[i] = s * inversePivot[i];
  }
}

// One pass: the forward sweep and the sum p . q share it.
double EisenstatICCGSolver::forwardApply(const double* p, double* tz, double* q) const {
  const int* c = matrix.col.data();
  const int* rs = matrix.rowStart.data();
  const int* di = matrix.diagIndex.data();
  const double* l = matrix.lower.data();
  double pq = 0.0;
  for (int i = 0; i < n; ++i) {
    const double ti = tz[i];
    double g = rootPivot[i] * p[i] - diagonalGap[i] * ti;
    for (int k = rs[i]; k < di[i]; ++k) g -= l[k] * tz[c[k]];
    const double zi = g * inversePivot[i];
    tz[i] = zi;
    q[i] = rootPivot[i] * (ti + zi);
    pq += p[i] * q[i];
  }
  return pq;
}

// x = x0 + (D + U)^-1 S^-1 y, and its relative residual ||b - A x|| / ||b||.
double EisenstatICCGSolver::trueResidual(const double* b, double bb, const std::vector<double>& x0,
                                         const std::vector<double>& y, Vector& xv, Vector& product) {
  std::vector<double>& x = xv.data;
  for (int i = 0; i < n; ++i) x[i] = rootPivot[i] * y[i];
  backward(x.data());
  for (int i = 0; i < n; ++i) x[i] += x0[i];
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
  lastStagnated = false;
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

  // Residual of the start, carried into the split system: r = S^-1 (D + L)^-1 (b - A x0).
  Vector ax(n);
  matrix.product(xVector, &ax);
  std::vector<double> r(n), p(n), q(n), t(n), y(n, 0.0);
  Vector x(n);  // a checked iterate; ax holds its product
  double rr0 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double ri = b[i] - ax.data[i];
    rr0 += ri * ri;
    r[i] = ri;
  }
  if (!(std::sqrt(rr0 / bb) < DBL_MAX)) return -1;
  if (rr0 == 0.0) {  // the start solves the system already
    lastRelativeError = 0.0;
    reportIteration(0, 0.0, tolerance, maxIterations);
    return 1;
  }
  forward(r.data());
  double rho = 0.0;
  for (int i = 0; i < n; ++i) {
    r[i] *= rootPivot[i];
    rho += r[i] * r[i];
  }
  double beta = 0.0;  // p starts as r
  // The split residual's norm relative to its start stands for the true
  // relative residual; `target` is tightened whenever a check finds the
  // true one still above the tolerance.
  const double start0 = std::sqrt(rho) / std::sqrt(rr0 / bb);
  double target = tolerance;
  // The best checked iterate: when rounding keeps the true residual from
  // falling further, the solve ends with it instead of iterating on.
  ResidualStagnation stagnation;
  std::vector<double> bestX;

  for (int it = 0;; ++it) {
    // p = r + beta p; q = S^-1 (D + L)^-1 A (D + U)^-1 S^-1 p.
    for (int i = 0; i < n; ++i) {
      p[i] = r[i] + beta * p[i];
      t[i] = rootPivot[i] * p[i];
    }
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
    if (spent || estimate < target || it + 1 >= maxIterations) {
      const double rel = trueResidual(b, bb, x0, y, x, ax);
      if (!(rel < DBL_MAX)) return -1;
      if (stagnation.note(it, rel)) bestX = x.data;
      const double best = stagnation.lowest();
      // A spent iteration can take no further step: its residual is final too.
      lastStagnated = !(best < tolerance) && (spent || stagnation.stalled(it));
      if (best < tolerance || it + 1 >= maxIterations || lastStagnated) {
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
