#pragma once
// Closest points on the master faces of the node-to-surface contact: on a
// triangle, on a segment chain and on a face given by its corner points.
#include <vector>

namespace contact {

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double squaredDistance(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return dot(d, d);
}

namespace detail {

// The point of triangle (a, b, c) closest to p, found by the Voronoi region
// p lies in (vertex, edge or interior).
Vec3 closestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// The point closest to p on the chain of segments p0-p1, p1-p2, ...; the
// first segment's point stands unless a later one is strictly closer. A
// single point is its own closest point; no points give the origin.
Vec3 closestPointOnPolyline(const Vec3& p, const std::vector<Vec3>& points);

// The point closest to p on a face given by its points: a segment for two
// points, the fan triangles (p0, p_i, p_i+1) for three or more points that
// are not collinear, the chain through the points otherwise.
Vec3 closestPointOnFace(const Vec3& p, const std::vector<Vec3>& points);

}  // namespace detail
}  // namespace contact
