#include "core/mesh/BoundaryMirror.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/mesh/BoundaryPieces.h"
#include "core/mesh/BoxCells.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/Node.h"
#include "core/mesh/NodeSet.h"

namespace fem {

namespace {

using Point = std::array<double, 3>;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Point& a) { return std::sqrt(dot(a, a)); }

double segmentDistance(const Point& p, const Point& a, const Point& b) {
  const Point ab = minus(b, a), ap = minus(p, a);
  const double length2 = dot(ab, ab);
  const double t = length2 > 0.0 ? std::clamp(dot(ap, ab) / length2, 0.0, 1.0) : 0.0;
  return norm(minus(ap, {ab[0] * t, ab[1] * t, ab[2] * t}));
}

// Distance from p to the triangle abc: to its plane when p projects inside
// it, else to its nearest side.
double triangleDistance(const Point& p, const Point& a, const Point& b, const Point& c) {
  const Point n = cross(minus(b, a), minus(c, a));
  const double area2 = norm(n);
  if (area2 > 0.0) {
    const Point ap = minus(p, a);
    const double h = dot(ap, n) / area2;
    const Point q = {p[0] - h * n[0] / area2, p[1] - h * n[1] / area2, p[2] - h * n[2] / area2};
    const double u = dot(cross(minus(b, q), minus(c, q)), n), v = dot(cross(minus(c, q), minus(a, q)), n),
                 w = dot(cross(minus(a, q), minus(b, q)), n);
    if (u >= 0.0 && v >= 0.0 && w >= 0.0) return std::fabs(h);
  }
  return std::min({segmentDistance(p, a, b), segmentDistance(p, b, c), segmentDistance(p, c, a)});
}

// A boundary piece drawn as segments (an edge: corner, mid-side nodes,
// corner) or corner triangles (a face), with the distance it allows.
struct Piece {
  std::vector<Point> corners;
  std::vector<Point> others;  // nodes beyond the corners
  bool edge = false;
  Point normal{{0.0, 0.0, 0.0}};
  double allowance = 0.0;
  double lo[3], hi[3];

  double distance(const Point& p) const {
    if (edge) {
      if (others.empty()) return segmentDistance(p, corners[0], corners[1]);
      double d = segmentDistance(p, corners[0], others.front());
      d = std::min(d, segmentDistance(p, others.back(), corners[1]));
      for (std::size_t k = 1; k < others.size(); ++k) d = std::min(d, segmentDistance(p, others[k - 1], others[k]));
      return d;
    }
    double d = triangleDistance(p, corners[0], corners[1], corners[2]);
    for (std::size_t k = 3; k < corners.size(); ++k)
      d = std::min(d, triangleDistance(p, corners[0], corners[k - 1], corners[k]));
    return d;
  }
  double flatDistance(const Point& p) const {
    if (edge) return segmentDistance(p, corners[0], corners[1]);
    double d = triangleDistance(p, corners[0], corners[1], corners[2]);
    for (std::size_t k = 3; k < corners.size(); ++k)
      d = std::min(d, triangleDistance(p, corners[0], corners[k - 1], corners[k]));
    return d;
  }
};

int cornerCount(const BoundaryPiece& piece) {
  const std::size_t n = piece.node_ids.size();
  if (piece.edge) return 2;
  if (n <= 4) return static_cast<int>(n);
  if (n == 6 || n == 7) return 3;
  return 4;
}

Point at(const Node& node) { return {node.x, node.y, node.z}; }

// Comparisons below this share of the model's size are round-off.
constexpr double kRoundingShare = 1e-9;
// A circle's chord subtending a turn sags by about length * turn / 8;
// twice that covers a chord between unevenly spaced nodes.
constexpr double kChordSagPerTurn = 1.0 / 4.0;
// The grid's cells are no smaller than this share of the model's size, so
// a mesh of a few tiny pieces does not make the grid endless.
constexpr double kSmallestCellShare = 1e-6;
// Images off the boundary judged against every piece to name the worst:
// the first of them suffice to name one, and the search costs a pass over
// all pieces each.
constexpr std::size_t kJudgedImages = 64;

// The diagonal of the box the nodes fill.
double modelSize(const NodeSet& nodes) {
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const Point p = at(nodes.nodes[i]);
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], p[c]);
      hi[c] = std::max(hi[c], p[c]);
    }
  }
  return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                   (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

double longestSide(const Piece& piece) {
  double length = 0.0;
  for (const Point& a : piece.corners)
    for (const Point& b : piece.corners) length = std::max(length, norm(minus(a, b)));
  return length;
}

// The model's boundary pieces with their corners, the pieces at each corner
// node and the ids of the nodes they hold.
struct Boundary {
  std::vector<Piece> pieces;
  std::map<int, std::vector<int>> atCorner;  // node id: pieces with that corner
  std::set<int> nodeIds;
};

Boundary boundaryOf(Mesh& mesh, const NodeSet& nodes) {
  Boundary boundary;
  std::set<int> all;
  for (int i = 0; i < nodes.no_nodes; ++i) all.insert(nodes.nodes[i].id);
  for (const BoundaryPiece& b : boundaryPiecesHolding(mesh, all)) {
    Piece piece;
    piece.edge = b.edge;
    const int corners = cornerCount(b);
    bool complete = true;
    for (std::size_t k = 0; k < b.node_ids.size(); ++k) {
      const int index = nodes.indexOf(b.node_ids[k]);
      if (index < 0) {
        complete = false;
        break;
      }
      (static_cast<int>(k) < corners ? piece.corners : piece.others).push_back(at(nodes.nodes[index]));
    }
    if (!complete || static_cast<int>(piece.corners.size()) < (b.edge ? 2 : 3)) continue;
    for (int c = 0; c < 3; ++c) piece.normal[c] = b.normal[c];
    for (int k = 0; k < corners; ++k)
      boundary.atCorner[b.node_ids[static_cast<std::size_t>(k)]].push_back(static_cast<int>(boundary.pieces.size()));
    boundary.nodeIds.insert(b.node_ids.begin(), b.node_ids.end());
    boundary.pieces.push_back(std::move(piece));
  }
  return boundary;
}

// Each piece's chords may lie off the curve they draw by the sag its
// mid-side nodes show; the box it fills.
void allowMidSideSag(std::vector<Piece>& pieces, double floor) {
  for (Piece& piece : pieces) {
    double own = 0.0;
    for (const Point& p : piece.others) own = std::max(own, piece.flatDistance(p));
    piece.allowance = own + floor;
    piece.lo[0] = piece.lo[1] = piece.lo[2] = 1e300;
    piece.hi[0] = piece.hi[1] = piece.hi[2] = -1e300;
    for (const auto* list : {&piece.corners, &piece.others})
      for (const Point& p : *list)
        for (int c = 0; c < 3; ++c) {
          piece.lo[c] = std::min(piece.lo[c], p[c]);
          piece.hi[c] = std::max(piece.hi[c], p[c]);
        }
  }
}

// The turn from each piece to its neighbours: at each of its corners the
// steepest, and of its corners the gentler, so that a sharp corner of the
// outline does not pass for curvature. Zero for a piece without neighbours.
std::vector<double> gentlestTurns(const Boundary& boundary) {
  const std::vector<Piece>& pieces = boundary.pieces;
  std::vector<double> gentlest(pieces.size(), 1e300);
  for (const auto& entry : boundary.atCorner) {
    const std::vector<int>& around = entry.second;
    for (int k : around) {
      double steepest = 0.0;
      for (int m : around) {
        if (m == k) continue;
        const double c = std::clamp(dot(pieces[static_cast<std::size_t>(k)].normal,
                                        pieces[static_cast<std::size_t>(m)].normal), -1.0, 1.0);
        steepest = std::max(steepest, std::acos(c));
      }
      gentlest[static_cast<std::size_t>(k)] = std::min(gentlest[static_cast<std::size_t>(k)], steepest);
    }
  }
  for (double& turn : gentlest)
    if (turn >= 1e299) turn = 0.0;
  return gentlest;
}

// The sag of a circle turning by the piece's turn over its length, and
// the box widened by all a piece allows (the angle at its farthest radius
// about the axis among it).
void allowCurvatureSag(std::vector<Piece>& pieces, const std::vector<double>& turns, double cx, double cy,
                       double angleTolerance) {
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    Piece& piece = pieces[k];
    piece.allowance += longestSide(piece) * turns[k] * kChordSagPerTurn;
    double reach = 0.0;
    for (const auto* list : {&piece.corners, &piece.others})
      for (const Point& p : *list) reach = std::max(reach, std::hypot(p[0] - cx, p[1] - cy));
    const double widen = piece.allowance + angleTolerance * reach;
    for (int c = 0; c < 3; ++c) {
      piece.lo[c] -= widen;
      piece.hi[c] += widen;
    }
  }
}

// Reflection in the plane through (cx, cy) at polar angle `angle` and z.
struct Mirror {
  double cx, cy, ux, uy;
  Point image(const Node& node) const {
    const double dx = node.x - cx, dy = node.y - cy;
    const double along = dx * ux + dy * uy;
    return {cx + 2.0 * along * ux - dx, cy + 2.0 * along * uy - dy, node.z};
  }
  double radius(const Node& node) const { return std::hypot(node.x - cx, node.y - cy); }
};

// The boundary nodes whose mirror image no piece near it takes within what
// it allows: their index and image.
std::vector<std::pair<int, Point>> imagesOffTheBoundary(const NodeSet& nodes, const Boundary& boundary,
                                                        const BoxCells& grid, const Mirror& mirror,
                                                        double angleTolerance) {
  std::vector<std::pair<int, Point>> off;
  for (int i = 0; i < nodes.no_nodes; ++i) {
    const Node& node = nodes.nodes[i];
    if (boundary.nodeIds.count(node.id) == 0) continue;
    const Point image = mirror.image(node);
    const double allowedAngle = angleTolerance * mirror.radius(node);
    bool on = false;
    if (const std::vector<int>* near = grid.near(image))
      for (int k : *near) {
        const Piece& piece = boundary.pieces[static_cast<std::size_t>(k)];
        if (piece.distance(image) <= piece.allowance + allowedAngle) {
          on = true;
          break;
        }
      }
    if (!on) off.emplace_back(i, image);
  }
  return off;
}

// Of the first images off the boundary, the one farthest beyond what its
// nearest piece allows.
MirrorMismatch farthestBeyond(const NodeSet& nodes, const std::vector<Piece>& pieces,
                              const std::vector<std::pair<int, Point>>& off, const Mirror& mirror,
                              double angleTolerance) {
  MirrorMismatch worst;
  double worstExcess = -1.0;
  const std::size_t judged = std::min(off.size(), kJudgedImages);
  for (std::size_t k = 0; k < judged; ++k) {
    const Node& node = nodes.nodes[off[k].first];
    const Point& image = off[k].second;
    double best = 1e300, allowed = 0.0;
    for (const Piece& piece : pieces) {
      const double d = piece.distance(image);
      if (d < best) {
        best = d;
        allowed = piece.allowance + angleTolerance * mirror.radius(node);
      }
    }
    if (best - allowed > worstExcess) {
      worstExcess = best - allowed;
      worst.found = true;
      worst.node_id = node.id;
      worst.point[0] = node.x;
      worst.point[1] = node.y;
      worst.point[2] = node.z;
      for (int c = 0; c < 3; ++c) worst.image[c] = image[c];
      worst.distance = best;
      worst.allowance = allowed;
    }
  }
  return worst;
}

}  // namespace

MirrorMismatch boundaryMirrorMismatch(Mesh& mesh, double cx, double cy, double angle, double angleTolerance) {
  if (!mesh.nodeSet || mesh.nodeSet->nodes == nullptr) return MirrorMismatch();
  const NodeSet& nodes = *mesh.nodeSet;
  Boundary boundary = boundaryOf(mesh, nodes);
  if (boundary.pieces.empty()) return MirrorMismatch();
  const double size = modelSize(nodes);
  allowMidSideSag(boundary.pieces, kRoundingShare * size);
  allowCurvatureSag(boundary.pieces, gentlestTurns(boundary), cx, cy, angleTolerance);
  double lengthSum = 0.0;
  for (const Piece& piece : boundary.pieces) lengthSum += longestSide(piece);
  const double cell = std::max(lengthSum / static_cast<double>(boundary.pieces.size()), kSmallestCellShare * size);
  std::vector<Box> boxes;
  for (const Piece& piece : boundary.pieces) {
    Box box;
    for (int c = 0; c < 3; ++c) {
      box.lo[static_cast<std::size_t>(c)] = piece.lo[c];
      box.hi[static_cast<std::size_t>(c)] = piece.hi[c];
    }
    boxes.push_back(box);
  }
  const BoxCells grid(boxes, cell > 0.0 ? cell : 1.0);
  const Mirror mirror{cx, cy, std::cos(angle), std::sin(angle)};
  const std::vector<std::pair<int, Point>> off = imagesOffTheBoundary(nodes, boundary, grid, mirror, angleTolerance);
  return farthestBeyond(nodes, boundary.pieces, off, mirror, angleTolerance);
}

}  // namespace fem
