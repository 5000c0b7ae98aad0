// A target face's edges are drawn into the source face's frame through the
// angle x height chart: its boundary (corners, and mid-sides on a face of
// second order), clipped to the source face's span in the chart, each
// corner of it taken to the source face along its radius. Neighbouring
// target faces draw their common edge through the same places, so their
// pieces tile the source face's frame with no gap and no overlap, and a
// uniform difference still passes h A dT. A face that lies within one
// target face takes its own Gauss rule, as every face of a matching mesh
// does; any other is integrated piece by piece with a symmetric triangle
// rule of the face's order on a fan of each piece.
#include "thermal_analysis/GapFacingPoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/elements/GaussIntegrator.h"
#include "core/elements/GaussTables.h"
#include "core/elements/SurfaceElementType.h"
#include "core/mesh/Node.h"
#include "linalg/CircleAngle.h"

namespace thermal_analysis {

namespace {

using Polygon = GapFacingScratch::Polygon;
using Point2 = std::array<double, 2>;

// How close to a target face's frame every node of a source face must
// project for the face to count as lying within it (local coordinates).
constexpr double kWithinSlack = 1e-9;
// A piece below this share of the frame is rounding where two edges meet.
constexpr double kPieceFloor = 1e-12;
// A point this deep inside a second piece (frame coordinates) lies where two
// target faces overlap on its radius: the nearer one takes it.
constexpr double kOverlapDepth = 1e-9;
// The share of the frame the pieces may leave uncovered by rounding alone.
constexpr double kCoveredShare = 1e-9;

double cross(const Point2& o, const Point2& a, const Point2& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

double signedArea(const Polygon& p) {
  double twice = 0.0;
  for (std::size_t k = 1; k + 1 < p.size(); ++k) twice += cross(p[0], p[k], p[k + 1]);
  return 0.5 * twice;
}

// Keeps the part of `in` where side(p) >= 0, side being affine.
template <class Side>
void clip(const Polygon& in, Side side, Polygon& out) {
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point2& p = in[k];
    const Point2& q = in[(k + 1) % n];
    const double sp = side(p), sq = side(q);
    if (sp >= 0.0) out.push_back(p);
    if ((sp >= 0.0) != (sq >= 0.0)) {
      const double s = sp / (sp - sq);
      out.push_back({p[0] + s * (q[0] - p[0]), p[1] + s * (q[1] - p[1])});
    }
  }
}

// The part of `poly` inside a box of the chart, in place.
void clipToBox(Polygon& poly, Polygon& spare, const double lo[2], const double hi[2]) {
  for (int c = 0; c < 2 && poly.size() >= 3; ++c) {
    clip(poly, [&](const Point2& p) { return p[c] - lo[c]; }, spare);
    clip(spare, [&](const Point2& p) { return hi[c] - p[c]; }, poly);
  }
}

// The part of `poly` inside a face's frame, in place.
void clipToFrame(Polygon& poly, Polygon& spare, bool triangle) {
  if (triangle) {
    clip(poly, [](const Point2& p) { return p[0]; }, spare);
    clip(spare, [](const Point2& p) { return p[1]; }, poly);
    clip(poly, [](const Point2& p) { return 1.0 - p[0] - p[1]; }, spare);
    poly.swap(spare);
    return;
  }
  const double lo[2] = {-1.0, -1.0}, hi[2] = {1.0, 1.0};
  clipToBox(poly, spare, lo, hi);
}

// The boundary of a face's frame, counter-clockwise: its corners, with the
// mid-sides between them on a face of second order (whose edges bend).
const Polygon& frameBoundary(const GapFace& f) {
  static const Polygon triangle{{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
  static const Polygon square{{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
  static const auto withMidSides = [](const Polygon& corners) {
    Polygon out;
    for (std::size_t k = 0; k < corners.size(); ++k) {
      const Point2& a = corners[k];
      const Point2& b = corners[(k + 1) % corners.size()];
      out.push_back(a);
      out.push_back({0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])});
    }
    return out;
  };
  static const Polygon triangle2 = withMidSides(triangle), square2 = withMidSides(square);
  const bool first = f.nodeCount == 3 || f.nodeCount == 4;
  return f.triangle ? (first ? triangle : triangle2) : (first ? square : square2);
}

double frameArea(const GapFace& f) { return f.triangle ? 0.5 : 4.0; }

const table::GaussTables::TriangleRule& pieceRule(const GapFace& f) {
  // Degree 4 for faces of first order (a product of two bilinear fields),
  // degree 6 for second order.
  const int count = f.nodeCount == 3 || f.nodeCount == 4 ? 6 : 12;
  for (const table::GaussTables::TriangleRule& r : table::GaussTables::triGauss)
    if (r.count == count) return r;
  return table::GaussTables::triGauss[0];
}

// A point well inside a polygon: inside it, and farther than `depth` from
// each of its edges.
bool deepInside(const Polygon& poly, const Point2& x, double depth) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point2& p = poly[k];
    const Point2& q = poly[(k + 1) % n];
    if ((p[1] > x[1]) != (q[1] > x[1]) && x[0] < p[0] + (x[1] - p[1]) * (q[0] - p[0]) / (q[1] - p[1])) in = !in;
    const double ex = q[0] - p[0], ey = q[1] - p[1], len2 = ex * ex + ey * ey;
    double s = len2 > 0.0 ? ((x[0] - p[0]) * ex + (x[1] - p[1]) * ey) / len2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    const double dx = x[0] - (p[0] + s * ex), dy = x[1] - (p[1] + s * ey);
    if (dx * dx + dy * dy < depth * depth) return false;
  }
  return in;
}

// One point of the source face's own rule.
struct OwnPoint {
  double N[9];
  double weight;  // Gauss weight x |dX/dxi x dX/deta|
  double x[3];
};

double areaFactor(const double a[3], const double b[3]) {
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

void ownPoints(const GapFace& face, std::vector<OwnPoint>& points) {
  points.clear();
  const math::GaussIntegrator2D& rule = *face.type->gaussIntegrator;
  for (int k = 0; k < rule.no_points; ++k) {
    OwnPoint p;
    double a[3], b[3];
    face.place(rule.xi[k], rule.eta[k], p.N, p.x, a, b);
    p.weight = rule.weight[k] * areaFactor(a, b);
    points.push_back(p);
  }
}

// The target face a source face lies within (every node of it projects into
// that face's frame), or -1.
int containingTarget(const GapFace& source, const GapTargetSurface& targets, const double centre[3]) {
  const GapProjection hit = targets.project(centre);
  if (hit.face < 0) return -1;
  const GapFace& target = targets.face(hit.face);
  for (int i = 0; i < source.nodeCount; ++i) {
    const double x[3] = {source.nodes[i]->x, source.nodes[i]->y, source.nodes[i]->z};
    double xi = 0.0, eta = 0.0, t = 0.0;
    if (!projectOntoFace(target, x, xi, eta, t) || !target.inside(xi, eta, kWithinSlack)) return -1;
  }
  return hit.face;
}

// The source face's place in the angle x height chart: angles from its
// centre's, heights from its centre's.
struct Chart {
  double theta = 0.0, z = 0.0, r = 0.0;
  Point2 of(const double x[3]) const { return of(std::atan2(x[1], x[0]), x[2]); }
  Point2 of(double angle, double height) const { return {math::signedAngle(angle - theta), height - z}; }
  // A point on the radius of a chart place.
  void ray(const Point2& p, double x[3]) const {
    x[0] = r * std::cos(theta + p[0]);
    x[1] = r * std::sin(theta + p[0]);
    x[2] = z + p[1];
  }
};

// The places of a target face's frame boundary, placed on the face when it
// is first met.
const GapFacingScratch::BoundaryPlace* boundaryPlaces(const GapTargetSurface& targets, int j,
                                                     GapFacingScratch& scratch) {
  if (scratch.boundaryTargets != &targets) {
    scratch.boundaryTargets = &targets;
    scratch.boundaryStart.assign(static_cast<std::size_t>(targets.size()), -1);
    scratch.boundaryPlaces.clear();
  }
  int& start = scratch.boundaryStart[static_cast<std::size_t>(j)];
  if (start < 0) {
    start = static_cast<int>(scratch.boundaryPlaces.size());
    const GapFace& target = targets.face(j);
    double N[9], a[3], b[3];
    for (const Point2& p : frameBoundary(target)) {
      double x[3];
      target.place(p[0], p[1], N, x, a, b);
      scratch.boundaryPlaces.push_back({std::atan2(x[1], x[0]), x[2], std::hypot(x[0], x[1]) > 0.0});
    }
  }
  return scratch.boundaryPlaces.data() + start;
}

// The pieces of the source face's frame that the target faces near it lie
// over, one per target face; false when the source face has no chart.
bool findPieces(const GapFace& source, const GapTargetSurface& targets, const double centre[3],
                GapFacingScratch& scratch) {
  scratch.pieces.clear();
  double N[9], a[3], b[3];
  Chart chart{std::atan2(centre[1], centre[0]), centre[2], std::hypot(centre[0], centre[1])};
  if (!(chart.r > 0.0) || !std::isfinite(chart.theta + chart.z)) return false;
  // The source face's span in the chart, widened for edges that bend.
  double lo[2] = {DBL_MAX, DBL_MAX}, hi[2] = {-DBL_MAX, -DBL_MAX};
  const Polygon& sourceBoundary = frameBoundary(source);
  for (const Point2& p : sourceBoundary) {
    double x[3];
    source.place(p[0], p[1], N, x, a, b);
    const Point2 q = chart.of(x);
    for (int c = 0; c < 2; ++c) {
      lo[c] = std::min(lo[c], q[c]);
      hi[c] = std::max(hi[c], q[c]);
    }
  }
  if (!std::isfinite(lo[0] + lo[1] + hi[0] + hi[1])) return false;
  const double widen[2] = {0.05 * (hi[0] - lo[0]) + 1e-9, 0.05 * (hi[1] - lo[1]) + 1e-12 * (1.0 + std::fabs(chart.z))};
  for (int c = 0; c < 2; ++c) {
    lo[c] -= widen[c];
    hi[c] += widen[c];
  }
  AngleHeightBox box{chart.theta + lo[0], chart.theta + hi[0], chart.z + lo[1], chart.z + hi[1], false};
  targets.facesNear(box, scratch.near);
  const double floor = kPieceFloor * frameArea(source);
  for (int j : scratch.near) {
    const GapFace& target = targets.face(j);
    if (!target.valid) continue;
    Polygon& poly = scratch.chart;
    poly.clear();
    bool charted = true;
    const GapFacingScratch::BoundaryPlace* place = boundaryPlaces(targets, j, scratch);
    for (std::size_t k = 0; k < frameBoundary(target).size(); ++k, ++place) {
      const Point2 q = chart.of(place->angle, place->z);
      // A face about the axis, or reaching far round it, has no span in
      // the chart near the source face.
      charted = charted && place->offAxis && std::fabs(q[0]) < math::kPi / 2 && std::isfinite(q[1]);
      poly.push_back(q);
    }
    if (!charted) continue;
    clipToBox(poly, scratch.clipped, lo, hi);
    if (poly.size() < 3) continue;
    bool mapped = true;
    for (Point2& p : poly) {
      double x[3], xi = 0.0, eta = 0.0, t = 0.0;
      chart.ray(p, x);
      mapped = mapped && projectOntoFace(source, x, xi, eta, t);
      p = {xi, eta};
    }
    if (!mapped) continue;
    clipToFrame(poly, scratch.clipped, source.triangle);
    if (poly.size() < 3 || !(std::fabs(signedArea(poly)) > floor)) continue;
    GapFacingScratch::Piece piece;
    piece.target = j;
    piece.corners = poly;
    piece.lo[0] = piece.lo[1] = DBL_MAX;
    piece.hi[0] = piece.hi[1] = -DBL_MAX;
    for (const Point2& p : poly)
      for (int c = 0; c < 2; ++c) {
        piece.lo[c] = std::min(piece.lo[c], p[c]);
        piece.hi[c] = std::max(piece.hi[c], p[c]);
      }
    scratch.pieces.push_back(std::move(piece));
  }
  return true;
}

// True when a piece other than `own` lies over the point too and its target
// face is nearer along the radius (the lower index on a tie).
bool takenByNearer(const GapFacingScratch& scratch, std::size_t own, const Point2& local, const double x[3],
                   double ownT, const GapTargetSurface& targets) {
  for (std::size_t k = 0; k < scratch.pieces.size(); ++k) {
    if (k == own) continue;
    const GapFacingScratch::Piece& other = scratch.pieces[k];
    if (local[0] < other.lo[0] || local[0] > other.hi[0] || local[1] < other.lo[1] || local[1] > other.hi[1]) continue;
    if (!deepInside(other.corners, local, kOverlapDepth)) continue;
    double xi = 0.0, eta = 0.0, t = 0.0;
    if (!projectOntoFace(targets.face(other.target), x, xi, eta, t)) continue;
    const int ownTarget = scratch.pieces[own].target;
    if (std::fabs(t) < std::fabs(ownT) || (std::fabs(t) == std::fabs(ownT) && other.target < ownTarget)) return true;
  }
  return false;
}

void integratePieces(const GapFace& source, const GapTargetSurface& targets, const GapFacingScratch& scratch,
                     GapFacing& out) {
  const table::GaussTables::TriangleRule& rule = pieceRule(source);
  for (std::size_t k = 0; k < scratch.pieces.size(); ++k) {
    const GapFacingScratch::Piece& piece = scratch.pieces[k];
    const GapFace& target = targets.face(piece.target);
    const Polygon& p = piece.corners;
    const double orientation = signedArea(p) > 0.0 ? 1.0 : -1.0;
    for (std::size_t f = 1; f + 1 < p.size(); ++f) {
      const double twice = orientation * cross(p[0], p[f], p[f + 1]);
      if (twice == 0.0) continue;
      for (int q = 0; q < rule.no_points; ++q) {
        const double u = rule.xi[q], v = rule.eta[q];
        const Point2 local = {p[0][0] + u * (p[f][0] - p[0][0]) + v * (p[f + 1][0] - p[0][0]),
                              p[0][1] + u * (p[f][1] - p[0][1]) + v * (p[f + 1][1] - p[0][1])};
        GapPoint g;
        double x[3], a[3], b[3];
        source.place(local[0], local[1], g.Ns, x, a, b);
        g.weight = rule.weight[q] * twice * areaFactor(a, b);
        double xi = 0.0, eta = 0.0, t = 0.0;
        if (!projectOntoFace(target, x, xi, eta, t)) continue;
        if (scratch.pieces.size() > 1 && takenByNearer(scratch, k, local, x, t, targets)) continue;
        double y[3];
        target.place(xi, eta, g.Nt, y, a, b);
        g.target = piece.target;
        g.distance = std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
        out.points.push_back(g);
      }
    }
  }
}

}  // namespace

void facingPoints(const GapFace& source, const GapTargetSurface& targets, GapFacing& out, GapFacingScratch& scratch) {
  out.points.clear();
  out.area = out.coupled = out.uncoupled = 0.0;
  if (!source.valid || source.type == nullptr || !source.type->gaussIntegrator) return;
  std::vector<OwnPoint> own;
  ownPoints(source, own);
  for (const OwnPoint& p : own) out.area += p.weight;
  double N[9], centre[3], a[3], b[3];
  const double c0 = source.triangle ? 1.0 / 3.0 : 0.0;
  source.place(c0, c0, N, centre, a, b);
  const int within = containingTarget(source, targets, centre);
  double covered = 1.0;  // share of the frame the pieces cover
  if (within >= 0) {
    for (const OwnPoint& p : own) {
      const GapProjection hit = targets.project(p.x, within);
      if (hit.face < 0) continue;
      GapPoint g;
      std::copy(p.N, p.N + 9, g.Ns);
      g.target = hit.face;
      std::copy(hit.N, hit.N + 9, g.Nt);
      g.weight = p.weight;
      g.distance = hit.distance;
      out.points.push_back(g);
    }
  } else {
    covered = 0.0;
    if (findPieces(source, targets, centre, scratch)) {
      for (const GapFacingScratch::Piece& piece : scratch.pieces) covered += std::fabs(signedArea(piece.corners));
      covered /= frameArea(source);
      integratePieces(source, targets, scratch, out);
    }
  }
  for (const GapPoint& g : out.points) out.coupled += g.weight;
  if (covered < 1.0 - kCoveredShare || out.coupled < out.area * (1.0 - 1e-6))
    out.uncoupled = std::max(0.0, out.area - out.coupled);
}

}  // namespace thermal_analysis
