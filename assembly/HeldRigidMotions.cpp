#include "assembly/HeldRigidMotions.h"

#include <string>

#include <Eigen/Core>

#include "core/io/RunFailure.h"
#include "linalg/RigidMotions.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace matrix {

namespace {

// y = K x over the stored lower triangle (0-based columns, diagonal last):
// each off-diagonal value stands for its mirror too.
Eigen::VectorXd product(const SparseSymmetricMatrix& k, const Eigen::VectorXd& x) {
  Eigen::VectorXd y = Eigen::VectorXd::Zero(k.dim);
  for (int i = 0; i < k.dim; ++i)
    for (int p = k.rowStart[static_cast<size_t>(i)]; p < k.rowStart[static_cast<size_t>(i) + 1]; ++p) {
      const int j = k.col[static_cast<size_t>(p)];
      const double v = k.lower[static_cast<size_t>(p)];
      y[i] += v * x[j];
      if (j != i) y[j] += v * x[i];
    }
  return y;
}

std::vector<double> diagonal(const SparseSymmetricMatrix& k) {
  std::vector<double> d(static_cast<size_t>(k.dim));
  for (int i = 0; i < k.dim; ++i)
    d[static_cast<size_t>(i)] = k.lower[static_cast<size_t>(k.rowStart[static_cast<size_t>(i) + 1] - 1)];
  return d;
}

}  // namespace

void refuseUnheldRigidMotions(const fem::Mesh* mesh, const SparseSymmetricMatrix& stiffness) {
  const int n = stiffness.dim;
  if (n <= 0 || stiffness.rowStart.size() != static_cast<size_t>(n) + 1) return;
  const solver::FreeMotions free = solver::freeRigidMotions(
      solver::rigidMotionsOfMesh(mesh, n), [&](const Eigen::VectorXd& x) { return product(stiffness, x); },
      solver::stiffnessScaleWithoutPenalties(diagonal(stiffness)));
  if (free.shapes.cols() == 0) return;
  const std::string motions = solver::describeFreeMotions(free.coefficients, mesh, n);
  utility::failRun(motions + (free.shapes.cols() == 1 ? " is" : " are") +
                   " not held: add displacement conditions");
}

}  // namespace matrix
