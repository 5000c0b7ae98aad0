/*
 * Finds the point closest to a given point on a triangle, on a chain of segments or on a face
 * split into a fan of triangles around its first corner. A face without surface goes to the chain,
 * and so does a triangle without area, which keeps divisions by zero out of the region formulas.
 * Candidates are compared by squared distance and replaced when strictly closer, so the earlier
 * piece wins a tie. No state is kept between calls.
 */
#include "assembly/ContactGeometry.h"

namespace contact {
namespace detail {

Vec3 closestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = b - a;
  const Vec3 ac = c - a;
  // A triangle without area has no interior: its edges hold the closest
  // point, where the region divisions below would give no number.
  const Vec3 n = cross(ab, ac);
  if (!(dot(n, n) > 0.0)) return closestPointOnPolyline(p, {a, b, c, a});
  const Vec3 ap = p - a;
  const double d1 = dot(ab, ap);
  const double d2 = dot(ac, ap);
  if (d1 <= 0.0 && d2 <= 0.0) return a;

  const Vec3 bp = p - b;
  const double d3 = dot(ab, bp);
  const double d4 = dot(ac, bp);
  if (d3 >= 0.0 && d4 <= d3) return b;

  const double vc = d1 * d4 - d3 * d2;
  // Example: a=(0,0,0), b=(4,0,0), c=(0,4,0), p=(1,-1,0) gives d1=4 and d3=-12, so the fraction is
  // 4/16 and the point (1,0,0).
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return a + (d1 / (d1 - d3)) * ab;

  const Vec3 cp = p - c;
  const double d5 = dot(ab, cp);
  const double d6 = dot(ac, cp);
  if (d6 >= 0.0 && d5 <= d6) return c;

  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return a + (d2 / (d2 - d6)) * ac;

  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0)
    return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);

  // The sum equals dot(n, n), which the check at the top found positive.
  const double denominator = va + vb + vc;
  const double v = vb / denominator;
  const double w = vc / denominator;
  return a + v * ab + w * ac;
}

namespace {

Vec3 closestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab = b - a;
  const double length2 = dot(ab, ab);
  if (length2 == 0.0) return a;
  double t = dot(p - a, ab) / length2;
  if (t < 0.0) t = 0.0;
  if (t > 1.0) t = 1.0;
  return a + t * ab;
}

// Whether some interior point stands off the line from the first to the
// last point: only then is the face a surface and not a chain of segments.
bool spansSurface(const std::vector<Vec3>& points) {
  const Vec3 line = points.back() - points.front();
  const double length2 = dot(line, line);
  if (length2 <= 0.0) return false;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const Vec3 off = cross(points[i] - points.front(), line);
    // The cross product is the distance off the line times the line's length, so this compares
    // that distance with 1e-10 in coordinate units.
    if (dot(off, off) > 1e-20 * length2) return true;
  }
  return false;
}

}  // namespace

Vec3 closestPointOnPolyline(const Vec3& p, const std::vector<Vec3>& points) {
  if (points.empty()) return Vec3{};
  if (points.size() == 1) return points.front();
  Vec3 best = closestPointOnSegment(p, points[0], points[1]);
  double bestDistance = squaredDistance(p, best);
  for (std::size_t i = 2; i < points.size(); ++i) {
    const Vec3 candidate = closestPointOnSegment(p, points[i - 1], points[i]);
    const double distance = squaredDistance(p, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

Vec3 closestPointOnFace(const Vec3& p, const std::vector<Vec3>& points) {
  if (points.size() < 3 || !spansSurface(points)) return closestPointOnPolyline(p, points);
  Vec3 best = closestPointOnTriangle(p, points[0], points[1], points[2]);
  double bestDistance = squaredDistance(p, best);
  // Four points give the triangles (0,1,2) and (0,2,3).
  for (std::size_t i = 2; i + 1 < points.size(); ++i) {
    const Vec3 candidate = closestPointOnTriangle(p, points[0], points[i], points[i + 1]);
    const double distance = squaredDistance(p, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace detail
}  // namespace contact
