#pragma once
// The rigid motions of a model as vectors over its equations, which of them
// the stiffness leaves free, and the M-orthogonal projection that keeps free
// motions out of an eigenproblem. Neither the size of an eigenvalue nor the
// shape of a computed mode tells a rigid mode from a soft elastic one on a
// slender model (rounding mixes the two); the stiffness itself does: a free
// motion costs no strain energy.
#include <functional>
#include <string>
#include <vector>

#include <Eigen/Core>

namespace fem {
class Mesh;
}

namespace solver {

// Six columns, the three translations and the three rotations about the
// centroid, one row per equation (row e - 1 for equation e), from the places
// of the nodes and their displacement unknowns. The rotations are divided
// by the model's size (the largest distance of a node from the centroid),
// so every column moves the model by at most 1. A plane model, whose nodes
// have no z unknown, keeps the x and y translations and the rotation about
// z; its other columns are zero. No columns unless the mesh's displacement
// unknowns are exactly the equations 1 .. n, each once: a shape over other
// unknowns cannot be told apart.
Eigen::MatrixXd rigidMotionsOfMesh(const fem::Mesh* mesh, int n);

using MatrixProduct = std::function<Eigen::VectorXd(const Eigen::VectorXd&)>;

// The element stiffness scale of a model: the largest positive diagonal
// entry that is no penalty. Penalty rows (supports, ties, contact springs of
// 1e15 against element entries of 1e6..1e11) stand many decades above the
// median; element entries stay within a few. 0 when no entry qualifies.
double stiffnessScaleWithoutPenalties(const std::vector<double>& diagonal);

// The rigid motions the stiffness leaves free: the null space of R^T K R
// over the span of `motions` (R orthonormalised), judged against
// `stiffnessScale`. A motion whose strain energy per unit norm is of the
// rounding of that scale is free; one held by any support, tie or spring
// costs that spring's stiffness. Combinations count: a strip pinned at one
// node turns about the pin, which no single column is.
struct FreeMotions {
  Eigen::MatrixXd shapes;        // n x r, orthonormal columns
  Eigen::MatrixXd coefficients;  // 6 x r, the shapes as combinations of the columns of `motions`
};
FreeMotions freeRigidMotions(const Eigen::MatrixXd& motions, const MatrixProduct& stiffness, double stiffnessScale);

// "translation z and rotations about x and y": the free motions named by
// their axes where they lie along them, else as rotations about a named
// axis through a point or translations along a direction. `coefficients`
// refer to the columns of rigidMotionsOfMesh(mesh, n). Empty for none.
std::string describeFreeMotions(const Eigen::MatrixXd& coefficients, const fem::Mesh* mesh, int n);

// The span of given motions with the M-orthogonal projection onto its
// complement, formed when the space is built.
class RigidMotionSpace {
 public:
  RigidMotionSpace(const Eigen::MatrixXd& motions, const MatrixProduct& mass);

  // Number of independent motions with mass in the span.
  Eigen::Index rank() const { return basis_.cols(); }
  // M-orthonormal columns B, and M B.
  const Eigen::MatrixXd& basis() const { return basis_; }
  const Eigen::MatrixXd& massBasis() const { return massBasis_; }

  // x - B (M B)^T x: the part of a shape M-orthogonal to the span.
  void removeFromShape(Eigen::Ref<Eigen::VectorXd> x) const;
  // y - M B B^T y: the same projection on the load side (its transpose).
  void removeFromLoad(Eigen::Ref<Eigen::VectorXd> y) const;

  // ||x - P x||_M / ||x||_M; 1 for an empty span, a shape of another
  // length or a shape without mass.
  double departure(const Eigen::VectorXd& x) const;

 private:
  MatrixProduct mass_;
  Eigen::MatrixXd basis_;
  Eigen::MatrixXd massBasis_;
};

}  // namespace solver
