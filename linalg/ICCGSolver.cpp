#include "linalg/ICCGSolver.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "linalg/ResidualStagnation.h"

ICCGSolver::ICCGSolver(Matrix* m, Preconditioner* p)
    : matrix(m), preconditioner(p), residual(m->dim), direction(m->dim), precondResidual(m->dim),
      matrixProduct(m->dim), n(m->dim), lastRelativeError(std::numeric_limits<double>::infinity()) {}

int ICCGSolver::solve(Vector* b, Vector* x) {
  lastRelativeError = std::numeric_limits<double>::infinity();
  lastStagnated = false;
  double* r = residual.data.data();
  double* p = direction.data.data();
  double* z = precondResidual.data.data();
  double* q = matrixProduct.data.data();
  double* xv = x->data.data();
  const double* bv = b->data.data();

  double bb = 0.0;
  for (int i = 0; i < n; ++i) bb += bv[i] * bv[i];
  // A zero right-hand side has the zero solution; the relative residual
  // would divide by zero.
  if (bb == 0.0) {
    for (int i = 0; i < n; ++i) xv[i] = 0.0;
    lastRelativeError = 0.0;
    return 0;
  }
  matrix->product(x, &matrixProduct);
  double rr = 0.0;
  for (int i = 0; i < n; ++i) {
    r[i] = bv[i] - q[i];
    rr += r[i] * r[i];
  }
  const double rel0 = std::sqrt(rr / bb);
  preconditioner->precondition(&residual, &precondResidual);
  double rho = 0.0;
  for (int i = 0; i < n; ++i) {
    rho += r[i] * z[i];
    p[i] = z[i];
  }
  if (!(rel0 < DBL_MAX)) return -1;

  // The recursive residual r steers the iteration and drifts from the true
  // one b - A x in rounding; the solve ends converged only when the true one
  // is below the tolerance. Once r has reached it, every iteration checks the
  // true residual and keeps the best iterate, until it is below the tolerance,
  // has stopped falling, or the limit ends the solve.
  bool checking = false;
  ResidualStagnation stagnation;
  std::vector<double> bestX;
  for (int it = 0;; ++it) {
    matrix->product(&direction, &matrixProduct);
    double pq = 0.0;
    for (int i = 0; i < n; ++i) pq += p[i] * q[i];
    const double alpha = rho / pq;
    // A direction of no curvature (it underflowed, or the residual is spent)
    // leaves no defined step: the iterate reached is final and is judged by
    // its true residual, as a stalled one is.
    if (!(pq > 0.0) || !std::isfinite(alpha)) {
      const double rel = trueResidual(b, x, bb);
      if (!(rel < DBL_MAX)) return -1;
      if (stagnation.note(it, rel)) bestX = x->data;
      lastRelativeError = stagnation.lowest();
      lastStagnated = !(lastRelativeError < tolerance);
      if (!bestX.empty()) x->data = bestX;
      reportIteration(it, lastRelativeError, tolerance, it);
      return it + 1;
    }
    rr = 0.0;
    for (int i = 0; i < n; ++i) {
      xv[i] += alpha * p[i];
      r[i] -= alpha * q[i];
      rr += r[i] * r[i];
    }
    double rel = std::sqrt(rr / bb);
    lastRelativeError = rel;
    checking = checking || rel < tolerance;
    if (checking && rel < DBL_MAX) {
      rel = trueResidual(b, x, bb);
      if (stagnation.note(it, rel)) bestX = x->data;
      lastStagnated = !(stagnation.lowest() < tolerance) && stagnation.stalled(it);
      if (stagnation.lowest() < tolerance || it + 1 >= maxIterations || lastStagnated) {
        lastRelativeError = stagnation.lowest();
        if (!bestX.empty()) x->data = bestX;
        reportIteration(it, lastRelativeError, tolerance, it);
        return it + 1;
      }
    }
    if (reportIteration(it, rel, checking ? 0.0 : tolerance, maxIterations)) return it + 1;
    preconditioner->precondition(&residual, &precondResidual);
    double rhoNew = 0.0;
    for (int i = 0; i < n; ++i) rhoNew += r[i] * z[i];
    const double beta = rhoNew / rho;
    for (int i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
    rho = rhoNew;
    if (!(rel < DBL_MAX)) return -1;
  }
}

double ICCGSolver::trueResidual(const Vector* b, Vector* x, double bb) {
  // q is free here: the next iteration's product overwrites it.
  matrix->product(x, &matrixProduct);
  const double* bv = b->data.data();
  const double* q = matrixProduct.data.data();
  double rr = 0.0;
  for (int i = 0; i < n; ++i) {
    const double ri = bv[i] - q[i];
    rr += ri * ri;
  }
  return std::sqrt(rr / bb);
}
