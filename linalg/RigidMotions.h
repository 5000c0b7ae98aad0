#pragma once
// The rigid motions of a model as vectors over its equations, and the test
// that tells whether a mode shape is one. The size of an eigenvalue cannot
// tell a rigid mode from a soft elastic one; its shape can: a rigid mode is
// a rigid motion.
#include <functional>
#include <memory>

#include <Eigen/Core>

namespace fem {
class Mesh;
}

namespace solver {

// A shape is a rigid motion when what its M-orthogonal projection onto the
// rigid motions leaves, ||x - P x||_M / ||x||_M, is below this.
constexpr double kRigidMotionTolerance = 1e-6;

// Six columns, the three translations and the three rotations about the
// centroid, one row per equation (row e - 1 for equation e), from the places
// of the nodes and their displacement unknowns. A plane model, whose nodes
// have no z unknown, keeps the x and y translations and the rotation about
// z; its other columns are zero. No columns unless the mesh's displacement
// unknowns are exactly the equations 1 .. n, each once: a shape over other
// unknowns cannot be told apart.
Eigen::MatrixXd rigidMotionsOfMesh(const fem::Mesh* mesh, int n);

// The span of given motions with the M-orthogonal projection onto it. The
// basis is formed on the first query, so a solve that meets no candidate
// near zero pays nothing.
class RigidMotionSpace {
 public:
  using MassProduct = std::function<Eigen::VectorXd(const Eigen::VectorXd&)>;

  // `motions` (n x r, possibly r = 0) must outlive the space.
  RigidMotionSpace(const Eigen::MatrixXd& motions, MassProduct mass);

  // ||x - P x||_M / ||x||_M; 1 for an empty span, a shape of another
  // length or a shape without mass.
  double departure(const Eigen::VectorXd& x) const;
  bool contains(const Eigen::VectorXd& x) const { return departure(x) < kRigidMotionTolerance; }

 private:
  const Eigen::MatrixXd& motions_;
  MassProduct mass_;
  mutable std::unique_ptr<Eigen::MatrixXd> basis_;  // M-orthonormal columns
};

}  // namespace solver
