#include "post/SectorLoadMirror.h"

#include <algorithm>
#include <cmath>

namespace motor_nvh {

LoadMirrorParts loadMirrorParts(const std::vector<PointLoad>& loads, double cx, double cy, double middle,
                                double angleTolerance) {
  LoadMirrorParts parts;
  const double ux = std::cos(middle), uy = std::sin(middle);
  // Mirroring keeps the radius: the partner is looked for in a window of it.
  struct Entry {
    double r;
    std::size_t index;
  };
  std::vector<Entry> byRadius;
  double size = 0.0;
  for (std::size_t k = 0; k < loads.size(); ++k) {
    const double r = std::hypot(loads[k].x - cx, loads[k].y - cy);
    byRadius.push_back({r, k});
    size = std::max(size, r);
  }
  std::sort(byRadius.begin(), byRadius.end(), [](const Entry& a, const Entry& b) { return a.r < b.r; });
  const double floor = 1e-9 * size;
  double whole2 = 0.0, anti2 = 0.0, largest = 0.0;
  for (const PointLoad& load : loads) {
    const double dx = load.x - cx, dy = load.y - cy;
    const double along = dx * ux + dy * uy;
    const double ix = cx + 2.0 * along * ux - dx, iy = cy + 2.0 * along * uy - dy;
    const double r = std::hypot(dx, dy);
    const double reach = angleTolerance * r + floor;
    const PointLoad* partner = nullptr;
    double nearest = 0.0;
    auto it = std::lower_bound(byRadius.begin(), byRadius.end(), r - reach,
                               [](const Entry& e, double v) { return e.r < v; });
    for (; it != byRadius.end() && it->r <= r + reach; ++it) {
      const PointLoad& q = loads[it->index];
      const double d = std::sqrt((q.x - ix) * (q.x - ix) + (q.y - iy) * (q.y - iy) + (q.z - load.z) * (q.z - load.z));
      if (d <= reach && (partner == nullptr || d < nearest)) {
        partner = &q;
        nearest = d;
      }
    }
    double mirrored[3] = {0.0, 0.0, 0.0};
    if (partner != nullptr) {
      const double along_f = partner->f[0] * ux + partner->f[1] * uy;
      mirrored[0] = 2.0 * along_f * ux - partner->f[0];
      mirrored[1] = 2.0 * along_f * uy - partner->f[1];
      mirrored[2] = partner->f[2];
    }
    double a2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double a = 0.5 * (load.f[c] - mirrored[c]);
      a2 += a * a;
      whole2 += load.f[c] * load.f[c];
    }
    // A force without a partner has an antisymmetric part as large at the
    // empty mirror point as at its own.
    anti2 += partner != nullptr ? a2 : 2.0 * a2;
    if (a2 > largest) {
      largest = a2;
      parts.largest_node = load.node_id;
    }
  }
  parts.whole = std::sqrt(whole2);
  parts.antisymmetric = std::sqrt(anti2);
  return parts;
}

}  // namespace motor_nvh
