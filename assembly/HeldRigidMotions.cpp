#include "assembly/HeldRigidMotions.h"

#include <functional>
#include <string>

#include <Eigen/Core>

#include "assembly/MatrixProfile.h"
#include "core/io/RunFailure.h"
#include "linalg/RigidMotions.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace matrix {

namespace {

// y = K x over the stored lower triangle (1-based columns, diagonal last).
Eigen::VectorXd product(const MatrixProfile& profile, const std::vector<double>& values, const Eigen::VectorXd& x) {
  const int n = profile.dimension();
  Eigen::VectorXd y = Eigen::VectorXd::Zero(n);
  const std::vector<int>& start = profile.rowStarts();
  const std::vector<int>& column = profile.columns();
  for (int i = 0; i < n; ++i)
    for (int p = start[static_cast<size_t>(i)]; p < start[static_cast<size_t>(i) + 1]; ++p) {
      const int j = column[static_cast<size_t>(p)] - 1;
      const double v = values[static_cast<size_t>(p)];
      y[i] += v * x[j];
      if (j != i) y[j] += v * x[i];
    }
  return y;
}

std::vector<double> diagonal(const MatrixProfile& profile, const std::vector<double>& values) {
  std::vector<double> d(static_cast<size_t>(profile.dimension()), 0.0);
  const std::vector<int>& start = profile.rowStarts();
  const std::vector<int>& column = profile.columns();
  for (int i = 0; i < profile.dimension(); ++i)
    for (int p = start[static_cast<size_t>(i)]; p < start[static_cast<size_t>(i) + 1]; ++p)
      if (column[static_cast<size_t>(p)] - 1 == i) d[static_cast<size_t>(i)] = values[static_cast<size_t>(p)];
  return d;
}

// Ends the run when the stiffness (applied by `multiply`) leaves a rigid
// motion of the mesh free.
void refuseFreeMotions(const fem::Mesh* mesh, int n,
                       const std::function<Eigen::VectorXd(const Eigen::VectorXd&)>& multiply,
                       const std::vector<double>& diagonalValues) {
  const solver::FreeMotions free = solver::freeRigidMotions(
      solver::rigidMotionsOfMesh(mesh, n), multiply, solver::stiffnessScaleWithoutPenalties(diagonalValues));
  if (free.shapes.cols() == 0) return;
  const std::string motions = solver::describeFreeMotions(free.coefficients, mesh, n);
  utility::failRun(motions + (free.shapes.cols() == 1 ? " is" : " are") +
                   " not held: add displacement conditions");
}

}  // namespace

void refuseUnheldRigidMotions(const fem::Mesh* mesh, const MatrixProfile& profile,
                              const std::vector<double>& stiffness) {
  const int n = profile.dimension();
  if (n <= 0 || stiffness.size() != static_cast<size_t>(profile.entryCount())) return;
  refuseFreeMotions(
      mesh, n, [&](const Eigen::VectorXd& x) { return product(profile, stiffness, x); },
      diagonal(profile, stiffness));
}

void refuseUnheldRigidMotions(const fem::Mesh* mesh, const SparseSymmetricMatrix& stiffness) {
  const int n = stiffness.dim;
  if (n <= 0 || stiffness.rowStart.size() != static_cast<size_t>(n) + 1) return;
  std::vector<double> diagonalValues(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    diagonalValues[static_cast<size_t>(i)] = stiffness.lower[static_cast<size_t>(stiffness.rowStart[static_cast<size_t>(i) + 1] - 1)];
  const auto multiply = [&](const Eigen::VectorXd& x) {
    Eigen::VectorXd y = Eigen::VectorXd::Zero(n);
    for (int i = 0; i < n; ++i)
      for (int p = stiffness.rowStart[static_cast<size_t>(i)]; p < stiffness.rowStart[static_cast<size_t>(i) + 1]; ++p) {
        const int j = stiffness.col[static_cast<size_t>(p)];
        const double v = stiffness.lower[static_cast<size_t>(p)];
        y[i] += v * x[j];
        if (j != i) y[j] += v * x[i];
      }
    return y;
  };
  refuseFreeMotions(mesh, n, multiply, diagonalValues);
}

}  // namespace matrix
