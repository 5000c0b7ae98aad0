#include "linalg/RigidMotions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Eigenvalues>
#include <Eigen/SVD>
#include <Eigen/QR>

#include "core/io/Converter.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/NodeSet.h"
#include "linalg/DenseProductBlocking.h"
#include "linalg/DisjointSets.h"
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

Eigen::Vector3d placeOf(const fem::Node& node) { return Eigen::Vector3d(node.x, node.y, node.z); }
Eigen::Vector3d placeOf(const Unknown& u) { return placeOf(*u.node); }

// A plane model has no z unknowns: it moves in its plane only.
bool isPlane(const std::vector<Unknown>& unknowns) {
  for (const Unknown& u : unknowns)
    if (u.direction == 2) return false;
  return true;
}

// Whether the node holds a given displacement in a direction the model
// moves in (a plane model's z is given everywhere and holds nothing).
bool holdsGiven(const fem::Node& node, bool plane) {
  if (!node.potential) return false;
  for (const fem::Variable& v : node.potential->variables)
    if (v.type >= fem::Variable::DISPLACEMENT_X_GIVEN && v.type <= fem::Variable::DISPLACEMENT_Z_GIVEN &&
        !(plane && v.type == fem::Variable::DISPLACEMENT_Z_GIVEN))
      return true;
  return false;
}

// A body's centroid and size about it (1 for a body of one point), and the
// place its free turns are named through where the turn leaves the point
// open: the middle of its nodes that hold a given displacement, else the
// centroid.
struct Frame {
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  double size = 1.0;
  Eigen::Vector3d reference = Eigen::Vector3d::Zero();
};

Frame frameOf(const std::vector<Unknown>& unknowns) {
  Frame f;
  if (unknowns.empty()) return f;
  for (const Unknown& u : unknowns) f.centre += placeOf(u);
  f.centre /= static_cast<double>(unknowns.size());
  double size = 0.0;
  for (const Unknown& u : unknowns) size = std::max(size, (placeOf(u) - f.centre).norm());
  if (size > 0.0 && std::isfinite(size)) f.size = size;
  f.reference = f.centre;
  return f;
}

// The body of a node: that of its first displacement unknown, -1 for none.
int bodyOfNode(const fem::Node* node, int n, const std::vector<int>& bodyOfRow) {
  if (node == nullptr || !node->potential) return -1;
  for (const fem::Variable& v : node->potential->variables) {
    const int e = v.number();
    if (matrix::displacementComponent(v.type) >= 0 && v.type <= fem::Variable::DISPLACEMENT_Z_UNKNOWN && e >= 1 &&
        e <= n)
      return bodyOfRow[static_cast<size_t>(e - 1)];
  }
  return -1;
}

// Calls visit(body, element) for every element that carries stiffness and
// has an unknown in a body: volume elements, or the surface elements of a
// model without them (a plane model).
template <class Visit>
void forEachBodyElement(const fem::Mesh* mesh, int n, const std::vector<int>& bodyOfRow, Visit visit) {
  if (mesh == nullptr || !mesh->elementSet) return;
  const auto each = [&](const auto& elements) {
    for (const auto& element : elements)
      for (const fem::Node* node : element.nodes) {
        const int b = bodyOfNode(node, n, bodyOfRow);
        if (b < 0) continue;
        visit(b, element);
        break;
      }
  };
  if (!mesh->elementSet->volumeElements.empty())
    each(mesh->elementSet->volumeElements);
  else
    each(mesh->elementSet->surfaceElements);
}

// Sets each body's reference to the middle of the nodes of its elements
// that hold a given displacement (once each), where it has such nodes.
void placeReferences(const fem::Mesh* mesh, int n, const std::vector<int>& bodyOfRow, bool plane,
                     std::vector<Frame>& frames) {
  std::set<std::pair<int, const fem::Node*>> seen;
  std::vector<Eigen::Vector3d> sum(frames.size(), Eigen::Vector3d::Zero());
  std::vector<int> count(frames.size(), 0);
  forEachBodyElement(mesh, n, bodyOfRow, [&](int b, const fem::Element& element) {
    for (const fem::Node* node : element.nodes)
      if (node != nullptr && holdsGiven(*node, plane) && seen.insert({b, node}).second) {
        sum[static_cast<size_t>(b)] += placeOf(*node);
        ++count[static_cast<size_t>(b)];
      }
  });
  for (size_t b = 0; b < frames.size(); ++b)
    if (count[b] > 0) frames[b].reference = sum[b] / count[b];
}

// The six motion columns over `unknowns`, row u.row of each: the three
// translations, then the rotations omega x r about the three axes through
// the frame's centre, divided by its size. A plane model keeps the rotation
// about z only; its other columns stay zero, which the span leaves out.
Eigen::MatrixXd motionsOf(const std::vector<Unknown>& unknowns, Eigen::Index rows, const Frame& frame, bool plane) {
  Eigen::MatrixXd motions = Eigen::MatrixXd::Zero(rows, 6);
  for (const Unknown& u : unknowns) {
    const Eigen::Vector3d r = (placeOf(u) - frame.centre) / frame.size;
    motions(u.row, u.direction) = 1.0;
    // e_x x r = (0, -r_z, r_y), e_y x r = (r_z, 0, -r_x), e_z x r = (-r_y, r_x, 0)
    const double turned[3][3] = {{0.0, -r[2], r[1]}, {r[2], 0.0, -r[0]}, {-r[1], r[0], 0.0}};
    for (int axis = plane ? 2 : 0; axis < 3; ++axis) motions(u.row, 3 + axis) = turned[axis][u.direction];
  }
  return motions;
}

// Orthonormal columns spanning those of `a`, dropping columns that are
// (nearly) combinations of others or zero, and the coefficients that give
// them from `a` (a * coefficients = result).
Eigen::MatrixXd orthonormalCoefficients(const Eigen::MatrixXd& a) {
  holdDenseProductBlocking();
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

// The free motions among orthonormal shapes q = motions w, with k q given:
// the null space of q^T K q judged against the element scale.
FreeMotions freeAmong(const Eigen::MatrixXd& w, const Eigen::MatrixXd& q, const Eigen::MatrixXd& kq,
                      double stiffnessScale) {
  holdDenseProductBlocking();
  FreeMotions free;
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

std::string number(double v, double unit) {
  if (std::fabs(v) < 1e-9 * unit) v = 0.0;
  return io::Converter::toString(v, "%.6g");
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

// One motion that is no axis motion: coefficients c over the motion
// columns (translations, then rotations divided by the size). `slides` are
// orthonormal free translations: with them a turn is the same freedom
// about any point its axis reaches by omega x slide, and it is named
// through the one nearest the frame's reference.
std::string describeCombination(const Eigen::VectorXd& c, const Frame& frame, const Eigen::MatrixXd& slides) {
  const Eigen::Vector3d t = c.head<3>();
  const Eigen::Vector3d omega = c.tail<3>() / frame.size;
  const char* const axes = "xyz";
  if (omega.norm() * frame.size <= 1e-8 * c.norm()) {
    return "translation along " + triple(t / t.norm(), 1.0);
  }
  // u(p) = t + omega x (p - centre) is a turn about the axis through the
  // points where u is along omega, plus a slide along it.
  const Eigen::Vector3d axis = omega / omega.norm();
  const Eigen::Vector3d onAxis = frame.centre + omega.cross(t) / omega.squaredNorm();
  Eigen::MatrixXd directions(3, 1 + slides.cols());
  directions.col(0) = axis;
  for (Eigen::Index j = 0; j < slides.cols(); ++j) directions.col(1 + j) = axis.cross(Eigen::Vector3d(slides.col(j)));
  const Eigen::MatrixXd reach = orthonormalBasis(directions);
  const Eigen::Vector3d point = onAxis + reach * (reach.transpose() * (frame.reference - onAxis));
  std::string text = "rotation about ";
  int along = -1;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(std::fabs(axis[k]) - 1.0) < 1e-9) along = k;
  text += along >= 0 ? std::string(1, axes[along]) : "the axis " + triple(axis, 1.0);
  text += " through " + triple(point, frame.size);
  // A slide the free translations can take back is no part of the motion.
  const Eigen::Vector3d own = t - slides * (slides.transpose() * t);
  if (std::fabs(own.dot(axis)) > 1e-8 * c.norm() && (slides.transpose() * axis).norm() < 1.0 - 1e-9)
    text += " with a slide along it";
  return text;
}

// The free motions spanned by `coefficients` (6 x r over the columns of
// motionsOf), named in the frame of their body.
std::string describe(const Eigen::MatrixXd& coefficients, const Frame& frame) {
  const Eigen::MatrixXd span = orthonormalBasis(coefficients);
  const auto inSpan = [&](const Eigen::VectorXd& e) { return (e - span * (span.transpose() * e)).norm() <= 1e-6; };

  // The free translations: the span's part that does not turn.
  Eigen::MatrixXd slides(3, 0);
  if (span.cols() > 0) {
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(span.bottomRows(3), Eigen::ComputeFullV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    Eigen::Index turning = 0;
    while (turning < sigma.size() && sigma[turning] > 1e-6) ++turning;
    slides = orthonormalBasis(span.topRows(3) * svd.matrixV().rightCols(span.cols() - turning));
  }

  // Axis motions in the span, named by their axes: translations, and turns
  // whose point does not matter, because the translations across their
  // axis are free as well. Any other turn is named with its point.
  const char* const axes[3] = {"x", "y", "z"};
  std::vector<std::string> translations, rotations;
  Eigen::MatrixXd axisVectors(6, 0);
  bool freeTranslation[3];
  for (int j = 0; j < 3; ++j) freeTranslation[j] = inSpan(Eigen::VectorXd::Unit(6, j));
  for (int j = 0; j < 6; ++j) {
    const Eigen::VectorXd e = Eigen::VectorXd::Unit(6, j);
    if (j < 3 ? !freeTranslation[j] : !inSpan(e)) continue;
    if (j >= 3 && !(freeTranslation[(j + 1) % 3] && freeTranslation[(j + 2) % 3])) continue;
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
    parts.push_back(describeCombination(rows.row(i).transpose(), frame, slides));
  return listed(parts);
}

// "the body of element 7" for the lowest element id among the elements
// with an unknown in the body; "the body of node 12" for a body of no
// element.
std::vector<std::string> bodyNames(const fem::Mesh* mesh, int n, const std::vector<int>& bodyOfRow, int bodies) {
  std::vector<int> element(static_cast<size_t>(bodies), 0), node(static_cast<size_t>(bodies), 0);
  forEachBodyElement(mesh, n, bodyOfRow, [&](int b, const fem::Element& e) {
    int& id = element[static_cast<size_t>(b)];
    if (id == 0 || e.id < id) id = e.id;
  });
  if (mesh != nullptr && mesh->nodeSet && mesh->nodeSet->nodes)
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
      const fem::Node& p = mesh->nodeSet->nodes[i];
      const int b = bodyOfNode(&p, n, bodyOfRow);
      if (b >= 0 && (node[static_cast<size_t>(b)] == 0 || p.id < node[static_cast<size_t>(b)]))
        node[static_cast<size_t>(b)] = p.id;
    }
  std::vector<std::string> names(static_cast<size_t>(bodies));
  for (size_t b = 0; b < names.size(); ++b)
    names[b] = element[b] != 0 ? "the body of element " + std::to_string(element[b])
                               : "the body of node " + std::to_string(node[b]);
  return names;
}

}  // namespace

Eigen::MatrixXd rigidMotionsOfMesh(const fem::Mesh* mesh, int n) {
  if (n <= 0) return Eigen::MatrixXd(0, 0);
  const std::vector<Unknown> unknowns = unknownsOf(mesh, n);
  if (unknowns.empty()) return Eigen::MatrixXd(n, 0);
  return motionsOf(unknowns, n, frameOf(unknowns), isPlane(unknowns));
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
  return freeAmong(w, q, kq, stiffnessScale);
}

std::string describeFreeMotions(const Eigen::MatrixXd& coefficients, const fem::Mesh* mesh, int n) {
  if (coefficients.cols() == 0) return "";
  const std::vector<Unknown> unknowns = unknownsOf(mesh, n);
  if (unknowns.empty() || coefficients.rows() != 6) {
    const Eigen::Index r = coefficients.cols();
    return std::to_string(r) + (r == 1 ? " rigid motion" : " rigid motions");
  }
  std::vector<Frame> frames{frameOf(unknowns)};
  placeReferences(mesh, n, std::vector<int>(static_cast<size_t>(n), 0), isPlane(unknowns), frames);
  return describe(coefficients, frames.front());
}

std::vector<int> bodiesOfRows(int n, const std::vector<int>& rowStart, const std::vector<int>& column,
                              const std::vector<double>& value) {
  if (n <= 0) return {};
  math::DisjointSets sets(static_cast<size_t>(n));
  if (rowStart.size() == static_cast<size_t>(n) + 1)
    for (int i = 0; i < n; ++i)
      for (int p = rowStart[static_cast<size_t>(i)]; p < rowStart[static_cast<size_t>(i) + 1]; ++p) {
        if (p < 0 || static_cast<size_t>(p) >= column.size() || static_cast<size_t>(p) >= value.size()) continue;
        const int j = column[static_cast<size_t>(p)];
        if (j >= 0 && j < n && j != i && value[static_cast<size_t>(p)] != 0.0)
          sets.join(static_cast<size_t>(i), static_cast<size_t>(j));
      }
  std::vector<int> body(static_cast<size_t>(n), -1);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const size_t r = sets.root(static_cast<size_t>(i));
    if (body[r] < 0) body[r] = count++;
    body[static_cast<size_t>(i)] = body[r];
  }
  return body;
}

std::vector<BodyFreeMotions> freeRigidMotionsOfBodies(const fem::Mesh* mesh, int n, const std::vector<int>& rowBodies,
                                                      const MatrixProduct& stiffness,
                                                      const std::vector<double>& diagonal) {
  std::vector<BodyFreeMotions> result;
  const std::vector<Unknown> unknowns = unknownsOf(mesh, n);
  if (unknowns.empty() || rowBodies.size() != static_cast<size_t>(n) || diagonal.size() != static_cast<size_t>(n))
    return result;
  for (const int b : rowBodies)
    if (b < 0 || b >= n) return result;
  // A node moves as one: its unknowns lie in one body also where the
  // stiffness happens to hold no entry between its directions. Joining
  // bodies keeps the stiffness free of entries between them.
  std::vector<int> bodyOfRow(static_cast<size_t>(n), -1);
  {
    math::DisjointSets sets(static_cast<size_t>(n));
    std::vector<int> firstRowOf(static_cast<size_t>(n), -1);  // by body: a row of it
    for (int i = 0; i < n; ++i) {
      int& first = firstRowOf[static_cast<size_t>(rowBodies[static_cast<size_t>(i)])];
      if (first < 0) first = i;
      sets.join(static_cast<size_t>(i), static_cast<size_t>(first));
    }
    for (size_t u = 1; u < unknowns.size(); ++u)
      if (unknowns[u].node == unknowns[u - 1].node)
        sets.join(static_cast<size_t>(unknowns[u].row), static_cast<size_t>(unknowns[u - 1].row));
    int count = 0;
    for (int i = 0; i < n; ++i) {
      const size_t r = sets.root(static_cast<size_t>(i));
      if (bodyOfRow[r] < 0) bodyOfRow[r] = count++;
      bodyOfRow[static_cast<size_t>(i)] = bodyOfRow[r];
    }
  }
  const int bodies = *std::max_element(bodyOfRow.begin(), bodyOfRow.end()) + 1;
  const bool plane = isPlane(unknowns);

  // Each body's unknowns with their rows renumbered within the body.
  std::vector<std::vector<int>> rows(static_cast<size_t>(bodies));
  std::vector<int> local(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    std::vector<int>& own = rows[static_cast<size_t>(bodyOfRow[static_cast<size_t>(i)])];
    local[static_cast<size_t>(i)] = static_cast<int>(own.size());
    own.push_back(i);
  }
  std::vector<std::vector<Unknown>> bodyUnknowns(static_cast<size_t>(bodies));
  for (const Unknown& u : unknowns)
    bodyUnknowns[static_cast<size_t>(bodyOfRow[static_cast<size_t>(u.row)])].push_back(
        {local[static_cast<size_t>(u.row)], u.direction, u.node});

  struct Body {
    Frame frame;
    Eigen::MatrixXd w, q, kq;
  };
  std::vector<Body> parts(static_cast<size_t>(bodies));
  for (int b = 0; b < bodies; ++b) {
    Body& part = parts[static_cast<size_t>(b)];
    const std::vector<Unknown>& own = bodyUnknowns[static_cast<size_t>(b)];
    part.frame = frameOf(own);
    const Eigen::MatrixXd motions =
        motionsOf(own, static_cast<Eigen::Index>(rows[static_cast<size_t>(b)].size()), part.frame, plane);
    part.w = orthonormalCoefficients(motions);
    part.q = motions * part.w;
    part.kq.resize(part.q.rows(), part.q.cols());
  }
  // The stiffness joins no two bodies: one product of the j-th shapes of
  // all bodies side by side gives each body's own.
  for (Eigen::Index j = 0; j < 6; ++j) {
    Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
    bool any = false;
    for (int b = 0; b < bodies; ++b) {
      const Body& part = parts[static_cast<size_t>(b)];
      if (j >= part.q.cols()) continue;
      any = true;
      const std::vector<int>& own = rows[static_cast<size_t>(b)];
      for (size_t r = 0; r < own.size(); ++r) x[own[r]] = part.q(static_cast<Eigen::Index>(r), j);
    }
    if (!any) break;
    const Eigen::VectorXd kx = stiffness(x);
    for (int b = 0; b < bodies; ++b) {
      Body& part = parts[static_cast<size_t>(b)];
      if (j >= part.q.cols()) continue;
      const std::vector<int>& own = rows[static_cast<size_t>(b)];
      for (size_t r = 0; r < own.size(); ++r) part.kq(static_cast<Eigen::Index>(r), j) = kx[own[r]];
    }
  }

  std::vector<Frame> frames;
  for (const Body& part : parts) frames.push_back(part.frame);
  placeReferences(mesh, n, bodyOfRow, plane, frames);
  std::vector<std::string> names;
  for (int b = 0; b < bodies; ++b) {
    Body& part = parts[static_cast<size_t>(b)];
    std::vector<double> own;
    for (int r : rows[static_cast<size_t>(b)]) own.push_back(diagonal[static_cast<size_t>(r)]);
    const double scale = stiffnessScaleWithoutPenalties(own);
    if (part.w.cols() == 0 || !(scale > 0.0)) continue;
    FreeMotions free = freeAmong(part.w, part.q, part.kq, scale);
    if (free.shapes.cols() == 0) continue;
    if (names.empty()) names = bodyNames(mesh, n, bodyOfRow, bodies);
    BodyFreeMotions found;
    found.rows = rows[static_cast<size_t>(b)];
    found.whole = static_cast<int>(found.rows.size()) == n;
    found.body = names[static_cast<size_t>(b)];
    found.motions = describe(free.coefficients, frames[static_cast<size_t>(b)]);
    found.free = std::move(free);
    result.push_back(std::move(found));
  }
  return result;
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
