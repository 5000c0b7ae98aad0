/*
 * Solves a general linear system by BiCGStab, applying the preconditioner to each search direction
 * before the matrix product. It does not factorise the preconditioner itself, so that must be done
 * before solve.
 */
#include "linalg/ILUBiCGStabSolver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

ILUBiCGStabSolver::ILUBiCGStabSolver(Matrix* m, Preconditioner* pre)
    : matrix(m), preconditioner(pre), r(m->dim), rHat(m->dim), p(m->dim), v(m->dim), sHat(m->dim),
      work(m->dim) {}

namespace {
double dot(const Vector& a, const Vector& b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a.data[i] * b.data[i];
  return s;
}
}  // namespace

// Whatever x holds on entry is replaced by the preconditioned b as the starting point. The rel
// tested is that of the updated r, not of a freshly computed b - A x. A zero b makes rel
// non-finite, so the solve returns -1 before any step.
int ILUBiCGStabSolver::solve(Vector* b, Vector* x) {
  const int n = matrix->dim;
  const double bb = dot(*b, *b, n);
  preconditioner->precondition(b, x);
  std::copy(b->data.begin(), b->data.begin() + n, r.data.begin());
  matrix->product(x, &r, -1.0);
  rHat.data = r.data;
  std::fill(p.data.begin(), p.data.end(), 0.0);
  std::fill(v.data.begin(), v.data.end(), 0.0);
  // With p and v zero, these ones make the first direction simply r.
  double rhoOld = 1.0, alpha = 1.0, omega = 1.0;
  double rel = std::sqrt(dot(r, r, n) / bb);
  for (int it = 0;; ++it) {
    if (!(rel < DBL_MAX)) return -1;
    const double rho = dot(rHat, r, n);
    const double beta = (rho / rhoOld) * (alpha / omega);
    for (int i = 0; i < n; ++i) p.data[i] = r.data[i] + beta * (p.data[i] - omega * v.data[i]);
    preconditioner->precondition(&p, &work);  // p-hat
    matrix->product(&work, &v);
    alpha = rho / dot(rHat, v, n);
    // x must take its step here, while work is still p-hat; the second product overwrites it with
    // t.
    for (int i = 0; i < n; ++i) {
      x->data[i] += alpha * work.data[i];
      r.data[i] -= alpha * v.data[i];  // s
    }
    preconditioner->precondition(&r, &sHat);
    matrix->product(&sHat, &work);  // t
    const double tt = dot(work, work, n);
    // tt is the squared length of t and divides omega below. On this return x already includes the
    // alpha step.
    if (std::fabs(tt) < 1e-30) return -1;
    omega = dot(work, r, n) / tt;
    for (int i = 0; i < n; ++i) {
      x->data[i] += omega * sHat.data[i];
      r.data[i] -= omega * work.data[i];
    }
    rel = std::sqrt(dot(r, r, n) / bb);
    rhoOld = rho;
    if (reportIteration(it, rel, tolerance, maxIterations)) return it + 1;
  }
}
