#include "linalg/RigidMotions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"

namespace solver {

namespace {

struct Unknown {
  int row;
  int direction;  // 0 x, 1 y, 2 z
  const fem::Node* node;
};

// The displacement unknowns of the mesh, or none unless they are the
// equations 1 .. n, each once.
std::vector<Unknown> unknownsOf(const fem::Mesh& mesh, int n) {
  std::vector<Unknown> unknowns;
  std::vector<char> seen(static_cast<size_t>(n), 0);
  const fem::NodeSet& nodes = *mesh.nodeSet;
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const fem::Node& node = nodes.nodes[i];
    if (!node.potential) continue;
    for (const fem::Variable& v : node.potential->variables) {
      const int direction = v.type - fem::Variable::DISPLACEMENT_X_UNKNOWN;
      if (direction < 0 || direction > 2) continue;
      const int e = v.number();
      if (e < 1 || e > n || seen[e - 1]) return {};
      seen[e - 1] = 1;
      unknowns.push_back({e - 1, direction, &node});
    }
  }
  if (static_cast<int>(unknowns.size()) != n) return {};
  return unknowns;
}

}  // namespace

Eigen::MatrixXd rigidMotionsOfMesh(const fem::Mesh* mesh, int n) {
  if (n <= 0) return Eigen::MatrixXd(0, 0);
  if (mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes) return Eigen::MatrixXd(n, 0);
  const std::vector<Unknown> unknowns = unknownsOf(*mesh, n);
  if (unknowns.empty()) return Eigen::MatrixXd(n, 0);

  // Rotations about the centroid keep the columns of one scale.
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  for (const Unknown& u : unknowns) centre += Eigen::Vector3d(u.node->x, u.node->y, u.node->z);
  centre /= static_cast<double>(unknowns.size());

  // The three translations, then the rotations omega x r about the three
  // axes. A plane model (no z unknowns) moves in its plane only: the z
  // translation and the rotations about x and y are no motions of it and
  // stay zero columns, which the span leaves out.
  bool plane = true;
  for (const Unknown& u : unknowns) plane = plane && u.direction != 2;
  Eigen::MatrixXd motions = Eigen::MatrixXd::Zero(n, 6);
  for (const Unknown& u : unknowns) {
    const Eigen::Vector3d r = Eigen::Vector3d(u.node->x, u.node->y, u.node->z) - centre;
    motions(u.row, u.direction) = 1.0;
    // e_x x r = (0, -r_z, r_y), e_y x r = (r_z, 0, -r_x), e_z x r = (-r_y, r_x, 0)
    const double turned[3][3] = {{0.0, -r[2], r[1]}, {r[2], 0.0, -r[0]}, {-r[1], r[0], 0.0}};
    for (int axis = plane ? 2 : 0; axis < 3; ++axis) motions(u.row, 3 + axis) = turned[axis][u.direction];
  }
  return motions;
}

RigidMotionSpace::RigidMotionSpace(const Eigen::MatrixXd& motions, MassProduct mass)
    : motions_(motions), mass_(std::move(mass)) {}

double RigidMotionSpace::departure(const Eigen::VectorXd& x) const {
  if (motions_.cols() == 0 || x.size() != motions_.rows()) return 1.0;
  const Eigen::Index n = motions_.rows();
  if (!basis_) {
    // Gram-Schmidt in the M inner product, twice per column; a motion that
    // is (nearly) a combination of the earlier ones, or has no mass, adds
    // nothing. The basis keeps its M products beside it: B | M B.
    Eigen::MatrixXd b(n, 2 * motions_.cols());
    Eigen::Index kept = 0;
    for (Eigen::Index j = 0; j < motions_.cols(); ++j) {
      Eigen::VectorXd v = motions_.col(j);
      const double initial = std::sqrt(v.dot(mass_(v)));
      if (!(initial > 0.0) || !std::isfinite(initial)) continue;
      for (int pass = 0; pass < 2; ++pass)
        for (Eigen::Index i = 0; i < kept; ++i) v -= b.col(i) * b.col(motions_.cols() + i).dot(v);
      const Eigen::VectorXd mv = mass_(v);
      const double norm = std::sqrt(v.dot(mv));
      if (!(norm > 1e-8 * initial)) continue;
      b.col(kept) = v / norm;
      b.col(motions_.cols() + kept) = mv / norm;
      ++kept;
    }
    basis_ = std::make_unique<Eigen::MatrixXd>(n, 2 * kept);
    basis_->leftCols(kept) = b.leftCols(kept);
    basis_->rightCols(kept) = b.middleCols(motions_.cols(), kept);
  }
  const Eigen::Index r = basis_->cols() / 2;
  if (r == 0) return 1.0;
  const Eigen::VectorXd mx = mass_(x);
  const double whole = x.dot(mx);
  if (!(whole > 0.0) || !std::isfinite(whole)) return 1.0;
  // d = x - B c with c = (M B)^T x; M d follows from M x without a product.
  const Eigen::VectorXd c = basis_->rightCols(r).transpose() * x;
  const Eigen::VectorXd d = x - basis_->leftCols(r) * c;
  const Eigen::VectorXd md = mx - basis_->rightCols(r) * c;
  const double left = d.dot(md);
  return std::sqrt(std::max(left, 0.0) / whole);
}

}  // namespace solver
