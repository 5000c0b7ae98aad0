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
// their axes where they lie along them, else as translations along a
// direction or rotations about a named axis through a point. A turn is
// named without its point only where the translations across its axis are
// free too (then every point gives the same freedom); where its point may
// slide along a free translation it is named through the point nearest the
// model's nodes that hold a given displacement (else its centroid):
// "translation y and rotation about z through (0, 0.005, 0)" for a plane
// strip held by one roller at that node. `coefficients` refer to the
// columns of rigidMotionsOfMesh(mesh, n). Empty for none.
std::string describeFreeMotions(const Eigen::MatrixXd& coefficients, const fem::Mesh* mesh, int n);

// The bodies of a model: its equations grouped by the stiffness, two rows
// in one body when a non-zero entry joins them (elements that share a node
// or an unknown). Supports, radial and sector penalties and rigid-master
// contact springs act on one node each: they hold a body and join none.
// Entry i is the body of row i, bodies numbered 0, 1, .. by their lowest
// row; rowStart / column / value are the stored lower triangle (0-based).
std::vector<int> bodiesOfRows(int n, const std::vector<int>& rowStart, const std::vector<int>& column,
                              const std::vector<double>& value);

// The free rigid motions of one body.
struct BodyFreeMotions {
  std::vector<int> rows;  // the body's equations as 0-based rows, ascending
  bool whole = false;     // the body is the whole model
  FreeMotions free;       // shapes over `rows`; coefficients over the body's own six motions
  std::string body;       // "the body of element 7" (its lowest element id)
  std::string motions;    // as describeFreeMotions, in the body's own frame
};

// Each body's rigid motions about its own centroid, judged against its own
// element scale (from `diagonal`, the stiffness's diagonal). The bodies are
// those of `rowBodies` (bodiesOfRows of the same matrix: the stiffness must
// join no two of them), a node's unknowns joined into one; only the bodies
// with a free motion are returned, in the order of their lowest rows.
// `stiffness` is the product with the whole stiffness. None unless the
// mesh's displacement unknowns are exactly the equations 1 .. n.
std::vector<BodyFreeMotions> freeRigidMotionsOfBodies(const fem::Mesh* mesh, int n, const std::vector<int>& rowBodies,
                                                      const MatrixProduct& stiffness,
                                                      const std::vector<double>& diagonal);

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
