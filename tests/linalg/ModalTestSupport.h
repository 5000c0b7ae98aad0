#pragma once
// Generalised eigenproblems and meshes for the modal tests: matrix files
// written in the binary format of the system build, free trusses with
// exactly six rigid-body modes; the meshes are in ModalMeshes.h.
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "LinalgTestSupport.h"
#include "ModalMeshes.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"
#include "linalg/MatrixFiles.h"

namespace modaltest {

inline void writeMatrixFile(const Eigen::MatrixXd& a, const char* path) {
  const SparseSymmetricMatrix m = linalgtest::fromDense(a);
  matrixfiles::writeMatrixBinary(m, path);
}

// A random symmetric positive definite matrix with eigenvalues spread over
// `decades` decades.
inline Eigen::MatrixXd randomSpd(int n, unsigned seed, double decades = 3.0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Eigen::MatrixXd g(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) g(i, j) = u(rng);
  Eigen::HouseholderQR<Eigen::MatrixXd> qr(g);
  const Eigen::MatrixXd q = qr.householderQ();
  Eigen::VectorXd d(n);
  for (int i = 0; i < n; ++i) d[i] = std::pow(10.0, decades * i / std::max(1, n - 1));
  const Eigen::MatrixXd a = q * d.asDiagonal() * q.transpose();
  return 0.5 * (a + a.transpose());
}

// A steel-like pin-jointed truss on `points` random points, every pair
// joined by a bar, lumped masses: K has exactly the six rigid-body motions
// as its null space.
struct Pair {
  Eigen::MatrixXd k, m;
  std::vector<Eigen::Vector3d> points;  // node i carries unknowns 3i .. 3i+2
};
inline Pair freeTruss(int points, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 0.1);
  std::vector<Eigen::Vector3d> x(points);
  for (auto& p : x) p = Eigen::Vector3d(u(rng), u(rng), u(rng));
  const int n = 3 * points;
  Pair pair{Eigen::MatrixXd::Zero(n, n), Eigen::MatrixXd::Zero(n, n), x};
  const double ea = 2.1e11 * 1e-4;
  for (int a = 0; a < points; ++a)
    for (int b = a + 1; b < points; ++b) {
      const Eigen::Vector3d d = x[b] - x[a];
      const double length = d.norm();
      const Eigen::Vector3d e = d / length;
      const Eigen::Matrix3d kb = ea / length * e * e.transpose();
      pair.k.block<3, 3>(3 * a, 3 * a) += kb;
      pair.k.block<3, 3>(3 * b, 3 * b) += kb;
      pair.k.block<3, 3>(3 * a, 3 * b) -= kb;
      pair.k.block<3, 3>(3 * b, 3 * a) -= kb;
      const double half = 0.5 * 7850.0 * 1e-4 * length;
      for (int c = 0; c < 3; ++c) {
        pair.m(3 * a + c, 3 * a + c) += half;
        pair.m(3 * b + c, 3 * b + c) += half;
      }
    }
  return pair;
}

}  // namespace modaltest
