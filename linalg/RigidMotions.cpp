#include "linalg/RigidMotions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <Eigen/Eigenvalues>
#include <Eigen/QR>

#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"
#include "linalg/EquationNames.h"

namespace solver {

namespace {

struct Unknown {
  int row;
  int direction;  // 0 x, 1 y, 2 z
  const fem::Node* node;
};

// The displacement unknowns of the mesh, or none unless they are the
// equations 1 .. n, each once.
std::vector<Unknown> unknownsOf(const fem::Mesh* mesh, int n) {
  if (n <= 0 || mesh == nullptr || !mesh->nodeSet || !mesh->nodeSet->nodes) return {};
  std::vector<Unknown> unknowns;
  std::vector<char> seen(static_cast<size_t>(n), 0);
  const fem::NodeSet& nodes = *mesh->nodeSet;
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const fem::Node& node = nodes.nodes[i];
    if (!node.potential) continue;
    for (const fem::Variable& v : node.potential->variables) {
      const int direction = matrix::displacementComponent(v.type);
      if (direction < 0) continue;
      const int e = v.number();
      if (e < 1 || e > n || seen[e - 1]) return {};
      seen[e - 1] = 1;
      unknowns.push_back({e - 1, direction, &node});
    }
  }
  if (static_cast<int>(unknowns.size()) != n) return {};
  return unknowns;
}

Eigen::Vector3d placeOf(const Unknown& u) { return Eigen::Vector3d(u.node->x, u.node->y, u.node->z); }

// The centroid of the unknowns and the model's size about it (1 for a
// model of one point).
struct Frame {
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  double size = 1.0;
};

Frame frameOf(const std::vector<Unknown>& unknowns) {
  Frame f;
  if (unknowns.empty()) return f;
  for (const Unknown& u : unknowns) f.centre += placeOf(u);
  f.centre /= static_cast<double>(unknowns.size());
  double size = 0.0;
  for (const Unknown& u : unknowns) size = std::max(size, (placeOf(u) - f.centre).norm());
  if (size > 0.0 && std::isfinite(size)) f.size = size;
  return f;
}

// Orthonormal columns spanning those of `a`, dropping columns that are
// (nearly) combinations of others or zero, and the coefficients that give
// them from `a` (a * coefficients = result).
Eigen::MatrixXd orthonormalCoefficients(const Eigen::MatrixXd& a) {
  const Eigen::MatrixXd gram = a.transpose() * a;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(gram);
  const double largest = eig.eigenvalues().size() > 0 ? eig.eigenvalues().maxCoeff() : 0.0;
  std::vector<Eigen::Index> kept;
  for (Eigen::Index i = 0; i < eig.eigenvalues().size(); ++i)
    if (largest > 0.0 && eig.eigenvalues()[i] > 1e-12 * largest) kept.push_back(i);
  Eigen::MatrixXd w(a.cols(), static_cast<Eigen::Index>(kept.size()));
  for (size_t j = 0; j < kept.size(); ++j)
    w.col(static_cast<Eigen::Index>(j)) = eig.eigenvectors().col(kept[j]) / std::sqrt(eig.eigenvalues()[kept[j]]);
  return w;
}

// Orthonormal basis of the columns of a small matrix whose columns are of
// unit scale: a direction left at 1e-6 or less of that is rounding.
Eigen::MatrixXd orthonormalBasis(const Eigen::MatrixXd& a) {
  if (a.cols() == 0) return Eigen::MatrixXd(a.rows(), 0);
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a);
  Eigen::Index rank = 0;
  const Eigen::Index pivots = std::min(a.rows(), a.cols());
  while (rank < pivots && std::fabs(qr.matrixQR()(rank, rank)) > 1e-6) ++rank;
  const Eigen::MatrixXd q = qr.householderQ();
  return q.leftCols(rank);
}

std::string number(double v, double unit) {
  if (std::fabs(v) < 1e-9 * unit) v = 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string triple(const Eigen::Vector3d& v, double unit) {
  return "(" + number(v[0], unit) + ", " + number(v[1], unit) + ", " + number(v[2], unit) + ")";
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// One motion that is no axis motion: coefficients c over the columns of
// rigidMotionsOfMesh (translations, then rotations divided by the size).
std::string describeCombination(const Eigen::VectorXd& c, const Frame& frame) {
  const Eigen::Vector3d t = c.head<3>();
  const Eigen::Vector3d omega = c.tail<3>() / frame.size;
  const char* const axes = "xyz";
  if (omega.norm() * frame.size <= 1e-8 * c.norm()) {
    return "translation along " + triple(t / t.norm(), 1.0);
  }
  // u(p) = t + omega x (p - centre) is a turn about the axis through the
  // points where u is along omega, plus a slide along it.
  const Eigen::Vector3d axis = omega / omega.norm();
  const Eigen::Vector3d point = frame.centre + omega.cross(t) / omega.squaredNorm();
  std::string text = "rotation about ";
  int along = -1;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(std::fabs(axis[k]) - 1.0) < 1e-9) along = k;
  text += along >= 0 ? std::string(1, axes[along]) : "the axis " + triple(axis, 1.0);
  text += " through " + triple(point, frame.size);
  if (std::fabs(t.dot(axis)) > 1e-8 * c.norm()) text += " with a slide along it";
  return text;
}

}  // namespace

Eigen::MatrixXd rigidMotionsOfMesh(const fem::Mesh* mesh, int n) {
  if (n <= 0) return Eigen::MatrixXd(0, 0);
  const std::vector<Unknown> unknowns = unknownsOf(mesh, n);
  if (unknowns.empty()) return Eigen::MatrixXd(n, 0);
  const Frame frame = frameOf(unknowns);

  // The three translations, then the rotations omega x r about the three
  // axes. A plane model (no z unknowns) moves in its plane only: the z
  // translation and the rotations about x and y are no motions of it and
  // stay zero columns, which the span leaves out.
  bool plane = true;
  for (const Unknown& u : unknowns) plane = plane && u.direction != 2;
  Eigen::MatrixXd motions = Eigen::MatrixXd::Zero(n, 6);
  for (const Unknown& u : unknowns) {
    const Eigen::Vector3d r = (placeOf(u) - frame.centre) / frame.size;
    motions(u.row, u.direction) = 1.0;
    // e_x x r = (0, -r_z, r_y), e_y x r = (r_z, 0, -r_x), e_z x r = (-r_y, r_x, 0)
    const double turned[3][3] = {{0.0, -r[2], r[1]}, {r[2], 0.0, -r[0]}, {-r[1], r[0], 0.0}};
    for (int axis = plane ? 2 : 0; axis < 3; ++axis) motions(u.row, 3 + axis) = turned[axis][u.direction];
  }
  return motions;
}

double stiffnessScaleWithoutPenalties(const std::vector<double>& diagonal) {
  std::vector<double> positive;
  for (double d : diagonal)
    if (d > 0.0 && std::isfinite(d)) positive.push_back(d);
  if (positive.empty()) return 0.0;
  std::vector<double> sorted = positive;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  double scale = 0.0;
  for (double d : positive)
    if (d <= 1e6 * median) scale = std::max(scale, d);
  return scale;
}

FreeMotions freeRigidMotions(const Eigen::MatrixXd& motions, const MatrixProduct& stiffness, double stiffnessScale) {
  FreeMotions free;
  free.shapes.resize(motions.rows(), 0);
  free.coefficients.resize(motions.cols(), 0);
  if (motions.cols() == 0 || !(stiffnessScale > 0.0)) return free;
  const Eigen::MatrixXd w = orthonormalCoefficients(motions);
  if (w.cols() == 0) return free;
  const Eigen::MatrixXd q = motions * w;  // orthonormal
  Eigen::MatrixXd kq(q.rows(), q.cols());
  for (Eigen::Index j = 0; j < q.cols(); ++j) kq.col(j) = stiffness(q.col(j));
  Eigen::MatrixXd energy = q.transpose() * kq;
  energy = 0.5 * (energy + energy.transpose()).eval();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(energy);
  // A unit motion's strain energy is a sum of element terms that cancel;
  // what rounding leaves stays at a few epsilon of the element scale. A
  // support holds a motion with its stiffness times the motion's share at
  // its nodes: a clamp on the short edge of a strip of length / height 1000
  // and 1e4 unknowns holds the turn about it at some 1e-10 of the scale.
  // The small eigenproblem itself rounds its values at epsilon times its
  // largest, which a penalty support sets: a corner pinned by 1e15 springs
  // leaves the turns about the corner at that level, not at zero.
  const double largest = eig.eigenvalues().cwiseAbs().maxCoeff();
  const double bound = std::max(1e-12 * stiffnessScale, 100.0 * std::numeric_limits<double>::epsilon() * largest);
  std::vector<Eigen::Index> freeColumns;
  for (Eigen::Index i = 0; i < eig.eigenvalues().size(); ++i)
    if (std::fabs(eig.eigenvalues()[i]) <= bound) freeColumns.push_back(i);
  const Eigen::Index r = static_cast<Eigen::Index>(freeColumns.size());
  Eigen::MatrixXd u(q.cols(), r);
  for (Eigen::Index j = 0; j < r; ++j) u.col(j) = eig.eigenvectors().col(freeColumns[static_cast<size_t>(j)]);
  free.shapes = q * u;
  free.coefficients = w * u;
  return free;
}

std::string describeFreeMotions(const Eigen::MatrixXd& coefficients, const fem::Mesh* mesh, int n) {
  if (coefficients.cols() == 0) return "";
  const std::vector<Unknown> unknowns = unknownsOf(mesh, n);
  if (unknowns.empty() || coefficients.rows() != 6) {
    const Eigen::Index r = coefficients.cols();
    return std::to_string(r) + (r == 1 ? " rigid motion" : " rigid motions");
  }
  const Frame frame = frameOf(unknowns);
  const Eigen::MatrixXd span = orthonormalBasis(coefficients);

  // Axis motions in the span, named by their axes.
  const char* const axes[3] = {"x", "y", "z"};
  std::vector<std::string> translations, rotations;
  Eigen::MatrixXd axisVectors(6, 0);
  for (int j = 0; j < 6; ++j) {
    Eigen::VectorXd e = Eigen::VectorXd::Unit(6, j);
    if ((e - span * (span.transpose() * e)).norm() > 1e-6) continue;
    (j < 3 ? translations : rotations).push_back(axes[j % 3]);
    axisVectors.conservativeResize(6, axisVectors.cols() + 1);
    axisVectors.rightCols(1) = e;
  }
  std::vector<std::string> parts;
  if (!translations.empty())
    parts.push_back((translations.size() == 1 ? "translation " : "translations ") + listed(translations));
  if (!rotations.empty())
    parts.push_back((rotations.size() == 1 ? "rotation about " : "rotations about ") + listed(rotations));

  // The rest of the span, reduced so that each motion leads with one
  // rotation axis where it turns (a turn about an axis through a point),
  // else with one translation.
  Eigen::MatrixXd rest = span - axisVectors * (axisVectors.transpose() * span);
  rest = orthonormalBasis(rest);
  Eigen::MatrixXd rows = rest.transpose();  // k x 6
  const int order[6] = {3, 4, 5, 0, 1, 2};
  Eigen::Index pivotRow = 0;
  for (int column : order) {
    if (pivotRow >= rows.rows()) break;
    Eigen::Index best = pivotRow;
    for (Eigen::Index i = pivotRow; i < rows.rows(); ++i)
      if (std::fabs(rows(i, column)) > std::fabs(rows(best, column))) best = i;
    if (!(std::fabs(rows(best, column)) > 1e-8)) continue;
    rows.row(pivotRow).swap(rows.row(best));
    rows.row(pivotRow) /= rows(pivotRow, column);
    for (Eigen::Index i = 0; i < rows.rows(); ++i)
      if (i != pivotRow) rows.row(i) -= rows(i, column) * rows.row(pivotRow);
    ++pivotRow;
  }
  for (Eigen::Index i = 0; i < rows.rows(); ++i)
    parts.push_back(describeCombination(rows.row(i).transpose(), frame));
  return listed(parts);
}

RigidMotionSpace::RigidMotionSpace(const Eigen::MatrixXd& motions, const MatrixProduct& mass) : mass_(mass) {
  const Eigen::Index n = motions.rows();
  // Gram-Schmidt in the M inner product, twice per column; a motion that is
  // (nearly) a combination of the earlier ones, or has no mass, adds nothing.
  Eigen::MatrixXd b(n, motions.cols()), mb(n, motions.cols());
  Eigen::Index kept = 0;
  for (Eigen::Index j = 0; j < motions.cols(); ++j) {
    Eigen::VectorXd v = motions.col(j);
    const double initial = std::sqrt(v.dot(mass_(v)));
    if (!(initial > 0.0) || !std::isfinite(initial)) continue;
    for (int pass = 0; pass < 2; ++pass)
      for (Eigen::Index i = 0; i < kept; ++i) v -= b.col(i) * mb.col(i).dot(v);
    const Eigen::VectorXd mv = mass_(v);
    const double norm = std::sqrt(v.dot(mv));
    if (!(norm > 1e-8 * initial)) continue;
    b.col(kept) = v / norm;
    mb.col(kept) = mv / norm;
    ++kept;
  }
  basis_ = b.leftCols(kept);
  massBasis_ = mb.leftCols(kept);
}

void RigidMotionSpace::removeFromShape(Eigen::Ref<Eigen::VectorXd> x) const {
  if (rank() == 0) return;
  const Eigen::VectorXd c = massBasis_.transpose() * x;
  x -= basis_ * c;
}

void RigidMotionSpace::removeFromLoad(Eigen::Ref<Eigen::VectorXd> y) const {
  if (rank() == 0) return;
  const Eigen::VectorXd c = basis_.transpose() * y;
  y -= massBasis_ * c;
}

double RigidMotionSpace::departure(const Eigen::VectorXd& x) const {
  if (rank() == 0 || x.size() != basis_.rows()) return 1.0;
  const Eigen::VectorXd mx = mass_(x);
  const double whole = x.dot(mx);
  if (!(whole > 0.0) || !std::isfinite(whole)) return 1.0;
  // d = x - B c with c = (M B)^T x; M d follows from M x without a product.
  const Eigen::VectorXd c = massBasis_.transpose() * x;
  const Eigen::VectorXd d = x - basis_ * c;
  const Eigen::VectorXd md = mx - massBasis_ * c;
  return std::sqrt(std::max(d.dot(md), 0.0) / whole);
}

}  // namespace solver
