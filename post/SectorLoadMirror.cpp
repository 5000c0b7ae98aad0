#include "post/SectorLoadMirror.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/config/Conditions.h"
#include "core/mesh/BoundaryPieces.h"
#include "core/mesh/BoxCells.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodeSet.h"
#include "linalg/CyclicModeExpansion.h"

namespace motor_nvh {

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<double, 9>;  // row by row

Vec plus(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec times(double s, const Vec& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec operator+(const Vec& a, const Vec& b) { return plus(a, b); }
Vec operator*(double s, const Vec& a) { return times(s, a); }
Vec product(const Mat& m, const Vec& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}
double det3(const Vec& a, const Vec& b, const Vec& c) { return dot(a, cross(b, c)); }

// Turned about z by the angle whose cosine and sine are given.
Vec turned(const Vec& v, double c, double s) { return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]}; }
Mat turned(const Mat& m, double c, double s) {
  // R m R^T, column by column then row by row.
  Mat out{};
  const Mat r = {c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) sum += r[3 * i + k] * m[3 * k + l] * r[3 * j + l];
      out[3 * i + j] = sum;
    }
  return out;
}

int cornerCount(const fem::BoundaryPiece& piece) {
  const std::size_t n = piece.node_ids.size();
  if (piece.edge) return 2;
  if (n <= 4) return static_cast<int>(n);
  if (n == 6 || n == 7) return 3;
  return 4;
}

// The nodes of a piece along it: an edge from corner to corner through its
// other nodes, a face its corners (the nodes beyond them are left to the
// corners when a field is read off the face).
std::vector<int> alongPiece(const fem::BoundaryPiece& piece, const std::vector<int>& index) {
  if (!piece.edge) return std::vector<int>(index.begin(), index.begin() + cornerCount(piece));
  std::vector<int> path = {index[0]};
  path.insert(path.end(), index.begin() + 2, index.end());
  path.push_back(index[1]);
  return path;
}

// The share of a uniform unit field each node of a piece carries in its
// consistent nodal force (the integral of its shape function), in the
// piece's node order.
std::vector<double> consistentWeights(const fem::BoundaryPiece& piece, const std::vector<Vec>& at) {
  const std::size_t n = at.size();
  std::vector<double> w(n, 0.0);
  if (piece.edge) {
    double length = 0.0;
    Vec last = at[0];
    for (std::size_t k = 2; k < n; ++k) {
      length += norm(minus(at[k], last));
      last = at[k];
    }
    length += norm(minus(at[1], last));
    if (n == 3) {
      w = {length / 6.0, length / 6.0, 2.0 * length / 3.0};
    } else {
      std::fill(w.begin(), w.end(), length / static_cast<double>(n));
    }
    return w;
  }
  const int corners = cornerCount(piece);
  double area = 0.0;
  for (int k = 2; k < corners; ++k) area += 0.5 * norm(cross(minus(at[k - 1], at[0]), minus(at[k], at[0])));
  const auto fill = [&](double corner, double other) {
    for (std::size_t k = 0; k < n; ++k) w[k] = static_cast<int>(k) < corners ? corner : other;
  };
  if (n == 3 || (n == 4 && corners == 4))
    fill(area / static_cast<double>(n), 0.0);
  else if (n == 6)
    fill(0.0, area / 3.0);
  else if (n == 8)
    fill(-area / 12.0, area / 3.0);
  else if (n == 9) {
    fill(area / 36.0, area / 9.0);
    w[8] = 4.0 * area / 9.0;
  } else {
    fill(area / static_cast<double>(n), area / static_cast<double>(n));
  }
  return w;
}

double segmentFraction(const Vec& p, const Vec& a, const Vec& b, double& distance) {
  const Vec ab = minus(b, a), ap = minus(p, a);
  const double length2 = dot(ab, ab);
  const double t = length2 > 0.0 ? std::clamp(dot(ap, ab) / length2, 0.0, 1.0) : 0.0;
  distance = norm(minus(ap, times(t, ab)));
  return t;
}

// Barycentric weights of the point of triangle abc nearest p (clamped onto
// it), and the distance to that point.
std::array<double, 3> triangleWeights(const Vec& p, const Vec& a, const Vec& b, const Vec& c, double& distance) {
  const Vec n = cross(minus(b, a), minus(c, a));
  const double area2 = dot(n, n);
  std::array<double, 3> w = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
  if (area2 > 0.0) {
    w = {dot(cross(minus(b, p), minus(c, p)), n) / area2, dot(cross(minus(c, p), minus(a, p)), n) / area2,
         dot(cross(minus(a, p), minus(b, p)), n) / area2};
    double sum = 0.0;
    for (double& v : w) sum += (v = std::max(v, 0.0));
    for (double& v : w) v = sum > 0.0 ? v / sum : 1.0 / 3.0;
  }
  const Vec q = plus(plus(times(w[0], a), times(w[1], b)), times(w[2], c));
  distance = norm(minus(p, q));
  return w;
}

// The polar directions about the axis at a point: radial, tangential, z.
std::array<Vec, 3> polarFrame(const Vec& x, double cx, double cy) {
  const double dx = x[0] - cx, dy = x[1] - cy, r = std::hypot(dx, dy);
  if (!(r > 0.0)) return {Vec{}, Vec{}, Vec{0.0, 0.0, 1.0}};
  return {Vec{dx / r, dy / r, 0.0}, Vec{-dy / r, dx / r, 0.0}, Vec{0.0, 0.0, 1.0}};
}

// The consistent nodal forces of the unit radial, tangential and axial
// tractions about the axis on a piece (integrals of each node's shape
// function times the direction), in the piece's node order; pieces of
// other kinds than 2- and 3-node edges, 3-node triangles and 4-node
// quadrilaterals take the directions at their nodes times the shares.
std::vector<std::array<Vec, 3>> polarForces(const fem::BoundaryPiece& piece, const std::vector<Vec>& at,
                                            const std::vector<double>& share, double cx, double cy) {
  const std::size_t n = at.size();
  std::vector<std::array<Vec, 3>> out(n);
  const auto addAt = [&](const std::vector<double>& shape, const Vec& x, double w) {
    const std::array<Vec, 3> frame = polarFrame(x, cx, cy);
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t c = 0; c < 3; ++c) out[k][c] = plus(out[k][c], times(w * shape[k], frame[c]));
  };
  static const double kGauss[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
  static const double kWeight[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
  if (piece.edge && (n == 2 || n == 3)) {
    for (int g = 0; g < 3; ++g) {
      const double s = kGauss[g];
      // Corners at s = -1 and 1, a mid-side node at 0.
      const std::vector<double> shape = n == 2 ? std::vector<double>{0.5 * (1 - s), 0.5 * (1 + s)}
                                               : std::vector<double>{0.5 * s * (s - 1), 0.5 * s * (s + 1), 1 - s * s};
      const std::vector<double> slope = n == 2 ? std::vector<double>{-0.5, 0.5}
                                               : std::vector<double>{s - 0.5, s + 0.5, -2.0 * s};
      Vec x{}, dx{};
      for (std::size_t k = 0; k < n; ++k) {
        x = plus(x, times(shape[k], at[k]));
        dx = plus(dx, times(slope[k], at[k]));
      }
      addAt(shape, x, kWeight[g] * norm(dx));
    }
    return out;
  }
  if (!piece.edge && n == 3) {
    const double area = 0.5 * norm(cross(minus(at[1], at[0]), minus(at[2], at[0])));
    // The mid-side points: exact for shape functions times linear fields.
    const double points[3][3] = {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}};
    for (const auto& w : points) {
      const std::vector<double> shape = {w[0], w[1], w[2]};
      addAt(shape, plus(plus(times(w[0], at[0]), times(w[1], at[1])), times(w[2], at[2])), area / 3.0);
    }
    return out;
  }
  if (!piece.edge && n == 4) {
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        const double u = kGauss[a], v = kGauss[b];
        const std::vector<double> shape = {0.25 * (1 - u) * (1 - v), 0.25 * (1 + u) * (1 - v),
                                           0.25 * (1 + u) * (1 + v), 0.25 * (1 - u) * (1 + v)};
        const double du[4] = {-0.25 * (1 - v), 0.25 * (1 - v), 0.25 * (1 + v), -0.25 * (1 + v)};
        const double dv[4] = {-0.25 * (1 - u), -0.25 * (1 + u), 0.25 * (1 + u), 0.25 * (1 - u)};
        Vec x{}, xu{}, xv{};
        for (std::size_t k = 0; k < 4; ++k) {
          x = plus(x, times(shape[k], at[k]));
          xu = plus(xu, times(du[k], at[k]));
          xv = plus(xv, times(dv[k], at[k]));
        }
        addAt(shape, x, kWeight[a] * kWeight[b] * norm(cross(xu, xv)));
      }
    return out;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::array<Vec, 3> frame = polarFrame(at[k], cx, cy);
    for (std::size_t c = 0; c < 3; ++c) out[k][c] = times(share[k], frame[c]);
  }
  return out;
}

// A piece the field is read off: its node indices along it and where they lie.
struct FieldPiece {
  bool edge = false;
  std::vector<int> nodes;
  std::vector<Vec> at;
  double size = 0.0;
  Vec lo{}, hi{};

  // The nodes and weights that interpolate a nodal field at the point of
  // the piece nearest p; the distance to that point.
  std::vector<std::pair<int, double>> weightsAt(const Vec& p, double& distance) const {
    std::vector<std::pair<int, double>> out;
    distance = 1e300;
    if (edge) {
      std::size_t best = 0;
      double bestT = 0.0;
      for (std::size_t k = 0; k + 1 < at.size(); ++k) {
        double d = 0.0;
        const double t = segmentFraction(p, at[k], at[k + 1], d);
        if (d < distance) {
          distance = d;
          best = k;
          bestT = t;
        }
      }
      if (at.size() == 3) {
        // Corner, mid-side node, corner: the quadratic the nodes span.
        const double s = 0.5 * (static_cast<double>(best) + bestT);
        out = {{nodes[0], 2.0 * (s - 0.5) * (s - 1.0)}, {nodes[1], 4.0 * s * (1.0 - s)},
               {nodes[2], 2.0 * s * (s - 0.5)}};
      } else {
        out = {{nodes[best], 1.0 - bestT}, {nodes[best + 1], bestT}};
      }
      return out;
    }
    for (std::size_t k = 2; k < at.size(); ++k) {
      double d = 0.0;
      const std::array<double, 3> w = triangleWeights(p, at[0], at[k - 1], at[k], d);
      if (d < distance) {
        distance = d;
        out = {{nodes[0], w[0]}, {nodes[k - 1], w[1]}, {nodes[k], w[2]}};
      }
    }
    return out;
  }
};

}  // namespace

namespace {

// A boundary piece's share in the field: its nodes (indices), each node's
// share of a uniform unit field, its normal and the consistent forces of
// the unit polar tractions at its nodes.
struct PieceShare {
  std::vector<int> nodes;
  std::vector<double> share;
  Vec normal{};
  std::vector<std::array<Vec, 3>> polar;
};

// Where a node's mirror point falls: a piece within reach, the nodes and
// weights that interpolate a nodal field there, and how far it lies.
struct ImagePlace {
  int piece = 0;
  double distance = 0.0;
  std::vector<std::pair<int, double>> weights;
};

// What the nodes stand for under one load. A node of the boundary (but the
// cut faces, which lie inside the machine) carries the consistent force of
// a field on the loaded pieces around it (a piece is loaded when all its
// nodes carry force; a node without one reads all its pieces): as a
// pressure p and a shear tau, f = p N + P tau, N the sum of the pieces'
// normals and P of their tangential projections, each times the node's
// share; or as radial, tangential and axial tractions, f = G t. On a cut
// the node's neighbour across the cut is the turned copy of its partner's:
// a cut node carries half the machine's force, the share of its own pieces
// and its partner's turned.
struct Frames {
  std::vector<double> weight;
  std::vector<Vec> normal;
  std::vector<Mat> tangential;
  std::vector<std::array<Vec, 3>> polar;
  std::vector<bool> field, polarField;
  std::vector<bool> loadedPiece;
};

}  // namespace

struct SectorLoadMirror::Data {
  SectorPlace place;
  Vec middle{};
  bool plane = true;
  std::vector<int> ids;
  std::vector<Vec> at;
  std::vector<PieceShare> pieces;
  std::vector<std::vector<int>> piecesOf;  // node: the pieces holding it
  std::vector<int> cutSide;                // -1 off the cuts
  std::vector<Vec> cutNormal;              // the direction a cut constraint takes
  std::vector<int> cutPartner;             // the other cut's node turned onto it, or -1
  std::vector<std::vector<ImagePlace>> images;  // nearest first
  std::vector<int> mirrorNode;             // the node at the mirror point, or -1
  std::map<int, int> indexOf;

  Vec mirrorPoint(const Vec& p) const {
    const Vec d = {p[0] - place.cx, p[1] - place.cy, 0.0};
    const double along = dot(d, middle);
    return {place.cx + 2.0 * along * middle[0] - d[0], place.cy + 2.0 * along * middle[1] - d[1], p[2]};
  }
  Vec mirrorVector(const Vec& v) const {
    const double along = v[0] * middle[0] + v[1] * middle[1];
    return {2.0 * along * middle[0] - v[0], 2.0 * along * middle[1] - v[1], v[2]};
  }
  double radius(const Vec& p) const { return std::hypot(p[0] - place.cx, p[1] - place.cy); }

  // Node k's own share of the pieces it reads.
  void ownFrame(const Frames& f, const std::vector<Vec>& force, std::size_t k, double& w, Vec& n, Mat& p,
                std::array<Vec, 3>& g) const {
    w = 0.0;
    n = Vec{};
    p = Mat{};
    g = std::array<Vec, 3>{};
    bool anyLoaded = false;
    if (force[k] != Vec{})
      for (int e : piecesOf[k]) anyLoaded = anyLoaded || f.loadedPiece[static_cast<std::size_t>(e)];
    for (int e : piecesOf[k]) {
      if (anyLoaded && !f.loadedPiece[static_cast<std::size_t>(e)]) continue;
      const PieceShare& piece = pieces[static_cast<std::size_t>(e)];
      const std::size_t j = static_cast<std::size_t>(
          std::find(piece.nodes.begin(), piece.nodes.end(), static_cast<int>(k)) - piece.nodes.begin());
      const double s = piece.share[j];
      const Vec& u = piece.normal;
      w += s;
      n = plus(n, times(s, u));
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          p[static_cast<std::size_t>(3 * a + b)] += s * ((a == b ? 1.0 : 0.0) - u[static_cast<std::size_t>(a)] * u[static_cast<std::size_t>(b)]);
      for (std::size_t c = 0; c < 3; ++c) g[c] = plus(g[c], piece.polar[j][c]);
    }
  }

  // acrossCuts: a cut node carries half the machine's force (its own
  // pieces' share and its partner's turned), as the nodal forces of a
  // sector are given; else its own pieces' share alone, as the pressures on
  // the sector's faces put it there.
  Frames frames(const std::vector<Vec>& force, bool acrossCuts) const {
    const std::size_t count = ids.size();
    Frames f;
    // A node carries load where it has a force, or where the field passes
    // through 0 at it: every other node of its pieces has one.
    std::vector<bool> carries(count, false);
    for (std::size_t k = 0; k < count; ++k) carries[k] = force[k] != Vec{};
    for (std::size_t k = 0; k < count; ++k) {
      if (carries[k] || piecesOf[k].empty()) continue;
      bool between = true;
      for (int e : piecesOf[k])
        for (int j : pieces[static_cast<std::size_t>(e)].nodes)
          between = between && (static_cast<std::size_t>(j) == k || force[static_cast<std::size_t>(j)] != Vec{});
      carries[k] = between;
    }
    f.loadedPiece.assign(pieces.size(), false);
    for (std::size_t e = 0; e < pieces.size(); ++e) {
      bool all = true;
      for (int k : pieces[e].nodes) all = all && carries[static_cast<std::size_t>(k)];
      f.loadedPiece[e] = all;
    }
    f.weight.assign(count, 0.0);
    f.normal.assign(count, Vec{});
    f.tangential.assign(count, Mat{});
    f.polar.assign(count, std::array<Vec, 3>{});
    for (std::size_t k = 0; k < count; ++k)
      if (!piecesOf[k].empty()) ownFrame(f, force, k, f.weight[k], f.normal[k], f.tangential[k], f.polar[k]);
    const double c = std::cos(place.sector), s = std::sin(place.sector);
    for (std::size_t k = 0; k < count && acrossCuts; ++k) {
      if (cutPartner[k] < 0) continue;
      double w = 0.0;
      Vec n{};
      Mat p{};
      std::array<Vec, 3> g{};
      ownFrame(f, force, static_cast<std::size_t>(cutPartner[k]), w, n, p, g);
      // The copy at theta_min turned by the sector's angle lies at theta_max.
      const double sk = cutSide[k] == 1 ? s : -s;
      f.weight[k] = 0.5 * (f.weight[k] + w);
      f.normal[k] = times(0.5, plus(f.normal[k], turned(n, c, sk)));
      const Mat other = turned(p, c, sk);
      for (std::size_t e = 0; e < 9; ++e) f.tangential[k][e] = 0.5 * (f.tangential[k][e] + other[e]);
      for (std::size_t e = 0; e < 3; ++e) f.polar[k][e] = times(0.5, plus(f.polar[k][e], turned(g[e], c, sk)));
    }
    f.field.assign(count, false);
    f.polarField.assign(count, false);
    for (std::size_t k = 0; k < count; ++k) {
      // A loaded node none of whose pieces is loaded carries a point force.
      bool pointForce = force[k] != Vec{};
      for (int e : piecesOf[k]) pointForce = pointForce && !f.loadedPiece[static_cast<std::size_t>(e)];
      f.field[k] = !pointForce && boundarySolvable(f, k);
      f.polarField[k] = !pointForce && polarSolvable(f, k);
    }
    return f;
  }

  // The plane's or the solid's directions across the normal n.
  void across(const Vec& n, Vec& u, Vec& v) const {
    const Vec unit = times(1.0 / norm(n), n);
    u = {-unit[1], unit[0], 0.0};
    if (norm(u) < 0.5) u = {0.0, unit[2], -unit[1]};
    u = times(1.0 / norm(u), u);
    v = cross(unit, u);
  }

  bool boundarySolvable(const Frames& f, std::size_t k) const {
    const double w = f.weight[k];
    const Vec& n = f.normal[k];
    if (!(w > 0.0) || !(norm(n) > 1e-3 * w)) return false;
    if (cutSide[k] >= 0) {
      const Vec& cn = cutNormal[k];
      return norm(minus(n, times(dot(n, cn), cn))) > 1e-3 * w;
    }
    // The pressure's and the shear's forces must not point alike.
    Vec u{}, v{};
    across(n, u, v);
    const Vec pu = product(f.tangential[k], u);
    if (plane) {
      const double scale = norm(n) * norm(pu);
      return scale > 0.0 && std::fabs(n[0] * pu[1] - n[1] * pu[0]) > 1e-6 * scale;
    }
    const Vec pv = product(f.tangential[k], v);
    const double scale = norm(n) * norm(pu) * norm(pv);
    return scale > 0.0 && std::fabs(det3(n, pu, pv)) > 1e-6 * scale;
  }

  bool polarSolvable(const Frames& f, std::size_t k) const {
    const std::array<Vec, 3>& g = f.polar[k];
    if (!(f.weight[k] > 0.0)) return false;
    if (cutSide[k] >= 0) {
      const Vec& c = cutNormal[k];
      return norm(minus(g[0], times(dot(g[0], c), c))) > 1e-3 * f.weight[k];
    }
    if (plane) {
      const double scale = norm(g[0]) * norm(g[1]);
      return scale > 0.0 && std::fabs(g[0][0] * g[1][1] - g[0][1] * g[1][0]) > 1e-6 * scale;
    }
    const double scale = norm(g[0]) * norm(g[1]) * norm(g[2]);
    return scale > 0.0 && std::fabs(det3(g[0], g[1], g[2])) > 1e-6 * scale;
  }

  // The pressure and shear whose consistent force at node k is f.
  void pressureAt(const Frames& fr, std::size_t k, const Vec& f, double& p, Vec& tau) const {
    p = 0.0;
    tau = {0.0, 0.0, 0.0};
    if (!fr.field[k] || f == Vec{}) return;
    const Vec& n = fr.normal[k];
    if (cutSide[k] >= 0) {
      // The cut takes the force along its normal: the rest is read as a
      // pressure, and what that leaves as a shear.
      const Vec& c = cutNormal[k];
      const Vec fs = minus(f, times(dot(f, c), c)), ns = minus(n, times(dot(n, c), c));
      p = dot(fs, ns) / dot(ns, ns);
      tau = times(1.0 / fr.weight[k], minus(fs, times(p, ns)));
      return;
    }
    Vec u{}, v{};
    across(n, u, v);
    const Vec pu = product(fr.tangential[k], u);
    if (plane) {
      const double det = n[0] * pu[1] - n[1] * pu[0];
      p = (f[0] * pu[1] - f[1] * pu[0]) / det;
      tau = times((n[0] * f[1] - n[1] * f[0]) / det, u);
      return;
    }
    const Vec pv = product(fr.tangential[k], v);
    const double det = det3(n, pu, pv);
    p = det3(f, pu, pv) / det;
    tau = plus(times(det3(n, f, pv) / det, u), times(det3(n, pu, f) / det, v));
  }

  // The radial, tangential and axial traction whose consistent force at
  // node k is f; on a cut the tangential one is the cut's to take.
  Vec polarAt(const Frames& fr, std::size_t k, const Vec& f) const {
    if (!fr.polarField[k] || f == Vec{}) return Vec{};
    const std::array<Vec, 3>& g = fr.polar[k];
    if (cutSide[k] >= 0) {
      const Vec& c = cutNormal[k];
      const auto in = [&](const Vec& w) { return minus(w, times(dot(w, c), c)); };
      const Vec fs = in(f), gr = in(g[0]), gz = in(g[2]);
      if (plane) return {dot(fs, gr) / dot(gr, gr), 0.0, 0.0};
      // Least squares over the radial and axial columns.
      const double a = dot(gr, gr), b = dot(gr, gz), e = dot(gz, gz), p = dot(fs, gr), q = dot(fs, gz);
      const double det = a * e - b * b;
      if (!(std::fabs(det) > 1e-12 * a * e)) return {p / a, 0.0, 0.0};
      return {(p * e - q * b) / det, 0.0, (a * q - b * p) / det};
    }
    if (plane) {
      const double det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
      return {(f[0] * g[1][1] - f[1] * g[1][0]) / det, (g[0][0] * f[1] - g[0][1] * f[0]) / det, 0.0};
    }
    const double det = det3(g[0], g[1], g[2]);
    return {det3(f, g[1], g[2]) / det, det3(g[0], f, g[2]) / det, det3(g[0], g[1], f) / det};
  }

  // A node that stands for no field (the corners of 6- and 8-node faces,
  // whose share of a uniform field is 0 or less) takes, where a field is
  // interpolated across its pieces, the mean of the field at the nodes of
  // its pieces that do.
  template <typename T>
  void fillAcross(const Frames& fr, const std::vector<bool>& field, std::vector<T>& values) const {
    const std::vector<T> given = values;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (field[k] || piecesOf[k].empty()) continue;
      bool anyLoaded = false;
      for (int e : piecesOf[k]) anyLoaded = anyLoaded || fr.loadedPiece[static_cast<std::size_t>(e)];
      T sum{};
      int count = 0;
      for (int e : piecesOf[k]) {
        if (anyLoaded && !fr.loadedPiece[static_cast<std::size_t>(e)]) continue;
        for (int j : pieces[static_cast<std::size_t>(e)].nodes)
          if (field[static_cast<std::size_t>(j)]) {
            sum = sum + given[static_cast<std::size_t>(j)];
            ++count;
          }
      }
      if (count > 0) values[k] = (1.0 / count) * sum;
    }
  }

  // Where node k's mirror point falls on a loaded piece, or null: there
  // the field of the load stands; elsewhere it is 0.
  const ImagePlace* imageOn(const Frames& fr, std::size_t k) const {
    for (const ImagePlace& place : images[k])
      if (fr.loadedPiece[static_cast<std::size_t>(place.piece)]) return &place;
    return nullptr;
  }
};

SectorLoadMirror::SectorLoadMirror(fem::Mesh& mesh, const SectorPlace& place, const std::vector<SectorCutNode>& cut)
    : data_(std::make_unique<Data>()) {
  Data& d = *data_;
  d.place = place;
  d.middle = {std::cos(place.middle), std::sin(place.middle), 0.0};
  if (!mesh.nodeSet || mesh.nodeSet->nodes == nullptr) return;
  const fem::NodeSet& nodes = *mesh.nodeSet;
  const std::size_t count = static_cast<std::size_t>(nodes.no_nodes);
  d.ids.resize(count);
  d.at.resize(count);
  double size = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    const fem::Node& node = nodes.nodes[k];
    d.ids[k] = node.id;
    d.at[k] = {node.x, node.y, node.z};
    d.indexOf[node.id] = static_cast<int>(k);
    size = std::max(size, norm(minus(d.at[k], {place.cx, place.cy, 0.0})));
  }
  // Comparisons below the model's size times this are round-off.
  const double floor = 1e-9 * std::max(size, 1e-300);
  d.piecesOf.assign(count, {});
  d.cutSide.assign(count, -1);
  d.cutNormal.assign(count, Vec{});
  d.cutPartner.assign(count, -1);
  d.images.assign(count, {});
  d.mirrorNode.assign(count, -1);
  for (const SectorCutNode& node : cut) {
    const auto found = d.indexOf.find(node.node_id);
    if (found == d.indexOf.end() || (node.side != 0 && node.side != 1)) continue;
    const std::size_t k = static_cast<std::size_t>(found->second);
    const double r = d.radius(d.at[k]);
    if (!(r > floor)) continue;
    d.cutSide[k] = node.side;
    d.cutNormal[k] = {-(d.at[k][1] - place.cy) / r, (d.at[k][0] - place.cx) / r, 0.0};
  }

  std::set<int> all(d.ids.begin(), d.ids.end());
  std::vector<FieldPiece> geometry;
  double sizeSum = 0.0;
  for (const fem::BoundaryPiece& raw : fem::boundaryPiecesHolding(mesh, all)) {
    std::vector<int> index;
    std::vector<Vec> at;
    bool onOneCut = true;
    for (int id : raw.node_ids) {
      const int k = d.indexOf.at(id);
      index.push_back(k);
      at.push_back(d.at[static_cast<std::size_t>(k)]);
      onOneCut = onOneCut && d.cutSide[static_cast<std::size_t>(k)] >= 0 &&
                 d.cutSide[static_cast<std::size_t>(k)] == d.cutSide[static_cast<std::size_t>(index[0])];
    }
    // A cut face lies inside the machine the sector stands for.
    if (onOneCut || static_cast<int>(index.size()) < (raw.edge ? 2 : 3)) continue;
    const Vec n = {raw.normal[0], raw.normal[1], raw.normal[2]};
    if (!(norm(n) > 0.5)) continue;
    d.plane = d.plane && raw.edge;
    PieceShare share;
    share.nodes = index;
    share.share = consistentWeights(raw, at);
    share.normal = n;
    share.polar = polarForces(raw, at, share.share, place.cx, place.cy);
    for (int k : index) d.piecesOf[static_cast<std::size_t>(k)].push_back(static_cast<int>(d.pieces.size()));
    d.pieces.push_back(std::move(share));
    FieldPiece piece;
    piece.edge = raw.edge;
    piece.nodes = alongPiece(raw, index);
    for (int k : piece.nodes) piece.at.push_back(d.at[static_cast<std::size_t>(k)]);
    piece.lo = piece.hi = piece.at[0];
    for (const Vec& p : piece.at)
      for (int c = 0; c < 3; ++c) {
        piece.lo[c] = std::min(piece.lo[c], p[c]);
        piece.hi[c] = std::max(piece.hi[c], p[c]);
      }
    piece.size = norm(minus(piece.hi, piece.lo));
    sizeSum += piece.size;
    geometry.push_back(std::move(piece));
  }
  if (geometry.empty()) return;

  // Every node's partner at its mirror point: where the mesh is mirrored
  // there, the node that stands at it. A cut node's is the other cut's node
  // that the sector's turn brings onto it.
  const double reachAt = place.angleTolerance * size + floor;
  std::vector<fem::Box> nodeBoxes(count);
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t c = 0; c < 3; ++c) {
      nodeBoxes[k].lo[c] = d.at[k][c] - reachAt;
      nodeBoxes[k].hi[c] = d.at[k][c] + reachAt;
    }
  const fem::BoxCells nodeCells(nodeBoxes, std::max(2.0 * reachAt, floor));
  for (std::size_t k = 0; k < count; ++k) {
    const Vec image = d.mirrorPoint(d.at[k]);
    // The node nearest the image within the angle allowed at its radius.
    const double reach = place.angleTolerance * d.radius(image) + floor;
    double nearest = reach;
    if (const std::vector<int>* near = nodeCells.near(image))
      for (int j : *near) {
        const double distance = norm(minus(d.at[static_cast<std::size_t>(j)], image));
        if (distance <= nearest) {
          nearest = distance;
          d.mirrorNode[k] = j;
        }
      }
    const int q = d.mirrorNode[k];
    if (d.cutSide[k] >= 0 && q >= 0 && d.cutSide[static_cast<std::size_t>(q)] >= 0 &&
        d.cutSide[static_cast<std::size_t>(q)] != d.cutSide[k])
      d.cutPartner[k] = q;
  }

  // Where each node's mirror point falls on the boundary: the pieces near
  // it, within the angle allowed at its radius and the sag a chord of that
  // piece may show against the curve it draws (a quarter of its size).
  const double cell = std::max(sizeSum / static_cast<double>(geometry.size()), 1e-6 * size);
  for (FieldPiece& piece : geometry) {
    const double widen = 0.25 * piece.size + reachAt;
    for (int a = 0; a < 3; ++a) {
      piece.lo[a] -= widen;
      piece.hi[a] += widen;
    }
  }
  std::vector<fem::Box> pieceBoxes;
  for (const FieldPiece& piece : geometry) pieceBoxes.push_back({piece.lo, piece.hi});
  const fem::BoxCells grid(pieceBoxes, cell > 0.0 ? cell : 1.0);
  for (std::size_t k = 0; k < count; ++k) {
    if (d.piecesOf[k].empty()) continue;
    const Vec image = d.mirrorPoint(d.at[k]);
    const std::vector<int>* near = grid.near(image);
    if (near == nullptr) continue;
    for (int j : *near) {
      const FieldPiece& piece = geometry[static_cast<std::size_t>(j)];
      ImagePlace found;
      found.piece = j;
      found.weights = piece.weightsAt(image, found.distance);
      if (found.distance <= 0.25 * piece.size + place.angleTolerance * d.radius(image) + floor)
        d.images[k].push_back(std::move(found));
    }
    std::stable_sort(d.images[k].begin(), d.images[k].end(),
                     [](const ImagePlace& a, const ImagePlace& b) { return a.distance < b.distance; });
  }
}

SectorLoadMirror::~SectorLoadMirror() = default;

// The force at each node, summed from the loads; the nodes loaded.
std::vector<std::size_t> SectorLoadMirror::gather(const std::vector<PointLoad>& loads, std::vector<Vec3>& force) const {
  const Data& d = *data_;
  force.assign(d.ids.size(), Vec3{});
  std::vector<std::size_t> loaded;
  for (const PointLoad& load : loads) {
    const auto found = d.indexOf.find(load.node_id);
    if (found == d.indexOf.end()) continue;
    const std::size_t k = static_cast<std::size_t>(found->second);
    if (force[k] == Vec3{}) loaded.push_back(k);
    force[k] = plus(force[k], {load.f[0], load.f[1], load.f[2]});
  }
  return loaded;
}

namespace {

// The interpolated value of a nodal field at a node's mirror point; 0
// where it falls on no loaded piece.
template <typename T>
T atImage(const ImagePlace* image, const std::vector<T>& values) {
  T sum{};
  if (image == nullptr) return sum;
  for (const auto& [j, w] : image->weights) sum = sum + w * values[static_cast<std::size_t>(j)];
  return sum;
}

}  // namespace

// The mirrored forces of one reading, and which nodes it read as a field.
struct SectorLoadMirror::Reading {
  std::vector<Vec3> mirrored;
  std::vector<bool> field;
};

SectorLoadMirror::Reading SectorLoadMirror::mirroredForces(const std::vector<Vec3>& force,
                                                           const std::vector<std::size_t>& loaded) const {
  const Data& d = *data_;
  const std::size_t count = d.ids.size();
  // A pressure along the boundary's normal and a traction along the polar
  // directions differ, on the chords of a curve, by as much as the chords
  // turn; a cut node may carry half the machine's force or its own
  // pieces' share. Read every way, the load is the field of the reading
  // that finds it nearest its mirror image.
  Reading best;
  double bestAnti = -1.0;
  for (bool acrossCuts : {true, false}) {
    const Frames fr = d.frames(force, acrossCuts);
    std::vector<double> pressure(count, 0.0);
    std::vector<Vec> shear(count, Vec{}), traction(count, Vec{});
    for (std::size_t k : loaded) {
      d.pressureAt(fr, k, force[k], pressure[k], shear[k]);
      traction[k] = d.polarAt(fr, k, force[k]);
    }
    d.fillAcross(fr, fr.field, pressure);
    d.fillAcross(fr, fr.field, shear);
    d.fillAcross(fr, fr.polarField, traction);
    Reading readings[2];
    readings[0].field = fr.field;
    readings[1].field = fr.polarField;
    for (Reading& r : readings) r.mirrored.assign(count, Vec3{});
    for (std::size_t k = 0; k < count; ++k) {
      const ImagePlace* image = d.imageOn(fr, k);
      if (fr.field[k]) {
        const double p = atImage(image, pressure);
        const Vec tau = d.mirrorVector(atImage(image, shear));
        readings[0].mirrored[k] = plus(times(p, fr.normal[k]), d.cutSide[k] >= 0 ? times(fr.weight[k], tau)
                                                                                 : product(fr.tangential[k], tau));
      }
      if (fr.polarField[k]) {
        // Mirrored, a radial and an axial traction stay, a tangential one turns.
        const Vec t = atImage(image, traction);
        const std::array<Vec, 3>& g = fr.polar[k];
        readings[1].mirrored[k] = plus(plus(times(t[0], g[0]), times(-t[1], g[1])), times(t[2], g[2]));
      }
    }
    for (Reading& reading : readings) {
      complete(reading, force);
      double anti = 0.0;
      for (std::size_t k = 0; k < count; ++k) anti += antisymmetric2(k, force[k], reading.mirrored[k], reading.field);
      if (bestAnti < 0.0 || anti < bestAnti) {
        bestAnti = anti;
        best = std::move(reading);
      }
    }
  }
  return best;
}

// The reading's mirrored force at a node it reads as no field (a point
// force against the one at its mirror point), and what the cuts take.
void SectorLoadMirror::complete(Reading& reading, const std::vector<Vec3>& force) const {
  const Data& d = *data_;
  for (std::size_t k = 0; k < force.size(); ++k) {
    Vec3& m = reading.mirrored[k];
    if (!reading.field[k]) {
      const int partner = d.mirrorNode[k];
      m = partner >= 0 ? d.mirrorVector(force[static_cast<std::size_t>(partner)]) : Vec3{};
      continue;
    }
    if (d.cutSide[k] >= 0) {
      // The force the cut takes is no part of the field: it stays.
      const Vec& c = d.cutNormal[k];
      m = plus(minus(m, times(dot(m, c), c)), times(dot(force[k], c), c));
    }
    if (d.plane) m[2] = force[k][2];
  }
}

// The antisymmetric part at node k, squared, as the loads' measure counts it.
double SectorLoadMirror::antisymmetric2(std::size_t k, const Vec3& force, const Vec3& mirrored,
                                        const std::vector<bool>& field) const {
  const Data& d = *data_;
  Vec a = times(0.5, minus(force, mirrored));
  if (d.cutSide[k] >= 0) a = minus(a, times(dot(a, d.cutNormal[k]), d.cutNormal[k]));
  if (d.plane) a[2] = 0.0;
  // A point force without a mirror image has an antisymmetric part as
  // large at the empty mirror point as at its own.
  return (!field[k] && d.mirrorNode[k] < 0 ? 2.0 : 1.0) * dot(a, a);
}

std::vector<PointLoad> SectorLoadMirror::mirrored(const std::vector<PointLoad>& loads) const {
  const Data& d = *data_;
  std::vector<Vec3> force;
  const std::vector<std::size_t> loaded = gather(loads, force);
  const std::vector<Vec3> mirrored = mirroredForces(force, loaded).mirrored;
  std::vector<PointLoad> out;
  for (std::size_t k = 0; k < mirrored.size(); ++k) {
    if (mirrored[k] == Vec3{}) continue;
    PointLoad load;
    load.node_id = d.ids[k];
    load.x = d.at[k][0];
    load.y = d.at[k][1];
    load.z = d.at[k][2];
    for (int c = 0; c < 3; ++c) load.f[c] = mirrored[k][static_cast<std::size_t>(c)];
    out.push_back(load);
  }
  return out;
}

LoadMirrorParts SectorLoadMirror::parts(const std::vector<PointLoad>& loads) const {
  const Data& d = *data_;
  LoadMirrorParts parts;
  std::vector<Vec3> force;
  const std::vector<std::size_t> loaded = gather(loads, force);
  double whole2 = 0.0, borne2 = 0.0;
  for (std::size_t k : loaded) {
    whole2 += dot(force[k], force[k]);
    const double taken = d.cutSide[k] >= 0 ? dot(force[k], d.cutNormal[k]) : 0.0;
    borne2 += dot(force[k], force[k]) - taken * taken;
  }
  parts.whole = std::sqrt(whole2);
  parts.borne = std::sqrt(std::max(borne2, 0.0));
  const Reading reading = mirroredForces(force, loaded);
  double anti2 = 0.0, largest = 0.0;
  for (std::size_t k = 0; k < force.size(); ++k) {
    const double a2 = antisymmetric2(k, force[k], reading.mirrored[k], reading.field);
    anti2 += a2;
    if (a2 > largest) {
      largest = a2;
      parts.largest_node = d.ids[k];
    }
  }
  parts.antisymmetric = std::sqrt(anti2);
  return parts;
}

std::unique_ptr<SectorLoadMirror> detectedSectorLoadMirror(const config::Conditions& record, fem::Mesh& mesh) {
  const config::STRUCTURAL_CYCLIC_SECTOR_BC& cyclic = record.structural_input.structural_cyclic_sector_bc;
  const double radian = std::acos(-1.0) / 180.0;
  SectorPlace place;
  place.cx = cyclic.AXIS_POINT[0];
  place.cy = cyclic.AXIS_POINT[1];
  place.middle = 0.5 * (cyclic.detected_theta_min_deg + cyclic.detected_theta_max_deg) * radian;
  place.sector = cyclic.detected_sector_deg * radian;
  place.angleTolerance = solver::cyclicAngleToleranceDeg(cyclic.ANGLE_TOLERANCE_DEG) * radian;
  std::vector<SectorCutNode> cut;
  for (const config::STRUCTURAL_CYLINDRICAL_CONSTRAINT& constraint : record.structural_input.cyclic_sector_constraints)
    if (constraint.side == 0 || constraint.side == 1) cut.push_back({constraint.node_id, constraint.side});
  return std::make_unique<SectorLoadMirror>(mesh, place, cut);
}

}  // namespace motor_nvh
