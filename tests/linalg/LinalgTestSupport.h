#pragma once
// Small builders shared by the linear-algebra tests: matrices in the
// lower-triangle storage from dense or triplet form, and their Eigen twins
// for independent checks.
#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "linalg/MatrixFiles.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "linalg/Vector.h"

namespace linalgtest {

// (row, column) -> value for row >= column; diagonal entries always present.
using Lower = std::map<std::pair<int, int>, double>;

inline SparseSymmetricMatrix fromLower(int n, const Lower& entries) {
  Lower all = entries;
  for (int i = 0; i < n; ++i) all.try_emplace({i, i}, 0.0);
  std::vector<int> starts(n + 1, 0), cols;
  std::vector<double> values;
  for (const auto& [key, v] : all) {
    cols.push_back(key.second);
    values.push_back(v);
    starts[key.first + 1] = static_cast<int>(cols.size());
  }
  SparseSymmetricMatrix m;
  m.assign(starts, cols, values);
  return m;
}

inline SparseSymmetricMatrix fromDense(const Eigen::MatrixXd& a) {
  Lower entries;
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j <= i; ++j)
      if (a(i, j) != 0.0 || i == j) entries[{i, j}] = a(i, j);
  return fromLower(static_cast<int>(a.rows()), entries);
}

inline Eigen::MatrixXd toDense(const SparseSymmetricMatrix& m) {
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(m.dim, m.dim);
  for (int i = 0; i < m.dim; ++i)
    for (int k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
      a(i, m.col[k]) = m.lower[k];
      a(m.col[k], i) = m.lower[k];
    }
  return a;
}

inline Eigen::SparseMatrix<double> toEigen(const SparseSymmetricMatrix& m) {
  std::vector<Eigen::Triplet<double>> t;
  for (int i = 0; i < m.dim; ++i)
    for (int k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
      t.emplace_back(i, m.col[k], m.lower[k]);
      if (m.col[k] != i) t.emplace_back(m.col[k], i, m.lower[k]);
    }
  Eigen::SparseMatrix<double> a(m.dim, m.dim);
  a.setFromTriplets(t.begin(), t.end());
  return a;
}

// 7-point Laplacian on an nx x ny x nz grid with Dirichlet walls; with
// `varied` the edge conductances vary over two decades.
inline SparseSymmetricMatrix laplacian3d(int nx, int ny, int nz, bool varied = false) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = nx * ny * nz;
  auto id = [&](int x, int y, int z) { return x + nx * (y + ny * z); };
  Lower e;
  std::vector<double> diag(n, 0.0);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        const int i = id(x, y, z);
        const int nb[3][3] = {{x + 1, y, z}, {x, y + 1, z}, {x, y, z + 1}};
        for (const auto& q : nb) {
          const bool inside = q[0] < nx && q[1] < ny && q[2] < nz;
          const double g = varied ? std::pow(10.0, u(rng)) : 1.0;
          if (inside) {
            const int j = id(q[0], q[1], q[2]);
            e[{j, i}] = -g;
            diag[j] += g;
          }
          diag[i] += g;  // wall or neighbour
        }
        // The lower walls
        diag[i] += (x == 0 ? 1.0 : 0.0) + (y == 0 ? 1.0 : 0.0) + (z == 0 ? 1.0 : 0.0);
      }
  for (int i = 0; i < n; ++i) e[{i, i}] = diag[i];
  return fromLower(n, e);
}

inline std::vector<double> randomVector(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = u(rng);
  return v;
}

// Kershaw blocks chained by weak links: positive definite, yet IC(0) meets
// a negative pivot in every block unless the diagonal is shifted.
inline SparseSymmetricMatrix kershawChain(int blocks) {
  const double k[4][4] = {{3, -2, 0, 2}, {-2, 3, -2, 0}, {0, -2, 3, -2}, {2, 0, -2, 3}};
  Lower e;
  for (int b = 0; b < blocks; ++b) {
    const int o = 4 * b;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= i; ++j)
        if (k[i][j] != 0.0) e[{o + i, o + j}] = k[i][j] + (i == j ? 0.2 : 0.0);
    if (b > 0) e[{o, o - 1}] = -0.1;
  }
  return fromLower(4 * blocks, e);
}

// A random sparse graph (each unknown linked to `links` random others),
// diagonally dominant.
inline SparseSymmetricMatrix randomGraph(int n, int links, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, n - 1);
  Lower e;
  std::vector<double> diag(n, 1.0);
  for (int i = 0; i < n; ++i)
    for (int l = 0; l < links; ++l) {
      const int j = pick(rng);
      if (j == i || e.count({std::max(i, j), std::min(i, j)})) continue;
      e[{std::max(i, j), std::min(i, j)}] = -1.0;
      diag[i] += 1.0;
      diag[j] += 1.0;
    }
  for (int i = 0; i < n; ++i) e[{i, i}] = diag[i];
  return fromLower(n, e);
}

// ||b - A x|| / ||b||, computed apart from any solver.
inline double relativeResidual(SparseSymmetricMatrix& m, const Vector& b, Vector& x) {
  Vector ax(m.dim);
  m.product(&x, &ax);
  double rr = 0.0, bb = 0.0;
  for (int i = 0; i < m.dim; ++i) {
    rr += (b.data[i] - ax.data[i]) * (b.data[i] - ax.data[i]);
    bb += b.data[i] * b.data[i];
  }
  return std::sqrt(rr / bb);
}

// The graph Laplacian of an nx x ny x nz grid whose points are linked to
// every point within `reach` steps along each axis, tied to ground only by
// `anchor` on the diagonal: its condition grows as 1 / anchor, and with it
// the rounding floor below which no iteration lowers the true residual.
// Reach 1 stores 13 entries per row below the diagonal, reach 2 stores 62.
inline SparseSymmetricMatrix weaklyAnchoredGrid(int nx, int ny, int nz, int reach, double anchor) {
  const int n = nx * ny * nz;
  auto id = [&](int x, int y, int z) { return x + nx * (y + ny * z); };
  Lower e;
  std::vector<double> diag(n, anchor);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x)
        for (int dz = -reach; dz <= reach; ++dz)
          for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
              const int qx = x + dx, qy = y + dy, qz = z + dz;
              if (qx < 0 || qy < 0 || qz < 0 || qx >= nx || qy >= ny || qz >= nz) continue;
              const int i = id(x, y, z), j = id(qx, qy, qz);
              if (j >= i) continue;
              e[{i, j}] = -1.0;
              diag[i] += 1.0;
              diag[j] += 1.0;
            }
  for (int i = 0; i < n; ++i) e[{i, i}] = diag[i];
  return fromLower(n, e);
}

// A system and its solution by a direct factorisation, which the solves
// are checked against; written as the system build hands it over.
struct DirectlySolved {
  SparseSymmetricMatrix matrix;
  std::vector<double> rhs;
  Eigen::VectorXd exact;
};

inline DirectlySolved directlySolved(SparseSymmetricMatrix matrix, unsigned seed) {
  DirectlySolved s;
  s.matrix = std::move(matrix);
  s.rhs = randomVector(s.matrix.dim, seed);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> direct(toEigen(s.matrix));
  s.exact = direct.solve(Eigen::Map<const Eigen::VectorXd>(s.rhs.data(), s.matrix.dim));
  return s;
}

// "system_matrices" and "load_vector", "matrix.mm" and "RHS.mm", as asked.
inline void writeSystemFiles(const DirectlySolved& s, bool binary, bool matrixMarket) {
  if (binary) {
    matrixfiles::writeMatrixBinary(s.matrix, "system_matrices");
    matrixfiles::writeVectorBinary(s.rhs.data(), s.matrix.dim, "load_vector");
  }
  if (matrixMarket) {
    matrixfiles::writeMatrixMarket(s.matrix, "matrix.mm");
    matrixfiles::writeRhsMatrixMarket(s.rhs.data(), s.matrix.dim, "RHS.mm");
  }
}

}  // namespace linalgtest
