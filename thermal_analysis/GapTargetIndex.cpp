// A block is passed over only when a bound below every score in it,
// shrunk by a margin far above rounding, exceeds the best score found (or,
// for the accepted search, when no target in it could pass the limits, by
// the same margin); so no target the scan would choose is ever left out,
// and equal scores are settled by list position as the scan settles them.
#include "thermal_analysis/GapTargetIndex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <queue>

#include "linalg/CircleAngle.h"

namespace thermal_analysis {

namespace {

constexpr double kMargin = 1e-9;  // relative, on bounds and scores

bool finitePlace(const PlacedFace& f) {
  return std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z) && std::isfinite(f.r) &&
         std::isfinite(f.theta);
}

using Bounds = GapTargetIndex::Bounds;

Bounds emptyBounds() {
  Bounds b;
  b.thetaLo = b.zLo = b.rLo = DBL_MAX;
  b.thetaHi = b.zHi = b.rHi = -DBL_MAX;
  for (int c = 0; c < 3; ++c) {
    b.normalLo[c] = DBL_MAX;
    b.normalHi[c] = -DBL_MAX;
  }
  b.count = 0;
  return b;
}

// What one target spans: its place, and its normal (any way at all where
// the normal is not finite).
Bounds boundsOf(const PlacedFace& t) {
  Bounds b;
  b.thetaLo = b.thetaHi = t.theta;
  b.zLo = b.zHi = t.z;
  b.rLo = b.rHi = t.r;
  const double n[3] = {t.nx, t.ny, t.nz};
  for (int c = 0; c < 3; ++c) {
    b.normalLo[c] = std::isfinite(n[c]) ? n[c] : -INFINITY;
    b.normalHi[c] = std::isfinite(n[c]) ? n[c] : INFINITY;
  }
  b.count = 1;
  return b;
}

void addBlock(Bounds& b, const Bounds& part) {
  if (part.count == 0) return;
  b.thetaLo = std::min(b.thetaLo, part.thetaLo);
  b.thetaHi = std::max(b.thetaHi, part.thetaHi);
  b.zLo = std::min(b.zLo, part.zLo);
  b.zHi = std::max(b.zHi, part.zHi);
  b.rLo = std::min(b.rLo, part.rLo);
  b.rHi = std::max(b.rHi, part.rHi);
  for (int c = 0; c < 3; ++c) {
    b.normalLo[c] = std::min(b.normalLo[c], part.normalLo[c]);
    b.normalHi[c] = std::max(b.normalHi[c], part.normalHi[c]);
  }
  b.count += part.count;
}

double beyond(double v, double lo, double hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0; }

// How far a block's targets lie from the source at least, in each measure
// of the score, and the smallest normal dot product they can have.
struct Reach {
  double angle, z, r, score, minDot;
};

Reach reachOf(const PlacedFace& s, const Bounds& b) {
  Reach q;
  // The block's angles lie in one stretch of [-pi, pi]: outside it the
  // nearer end is the nearest angle, either way round.
  q.angle = s.theta >= b.thetaLo && s.theta <= b.thetaHi
                ? 0.0
                : std::min(std::fabs(math::signedAngle(s.theta - b.thetaLo)),
                           std::fabs(math::signedAngle(s.theta - b.thetaHi)));
  q.z = beyond(s.z, b.zLo, b.zHi);
  q.r = beyond(s.r, b.rLo, b.rHi);
  q.score = q.angle * (s.r + b.rLo) / 2.0 + q.z + q.r;
  const double n[3] = {s.nx, s.ny, s.nz};
  q.minDot = 0.0;
  for (int c = 0; c < 3; ++c)
    if (n[c] != 0.0) q.minDot += std::min(n[c] * b.normalLo[c], n[c] * b.normalHi[c]);
  return q;
}

// False only when no target of the block can pass the limits.
bool mayAccept(const config::GapPairingDiagnosticSpec& p, const Reach& q) {
  const auto over = [](double least, double limit) { return least * (1.0 - kMargin) > limit * (1.0 + kMargin); };
  if (p.has_normal_dot_max && q.minDot - kMargin > p.normal_dot_max) return false;
  if (p.require_opposite_normals && q.minDot - kMargin >= 0.0) return false;
  if (p.max_gap_distance > 0.0 && over(q.r, p.max_gap_distance)) return false;
  if (p.max_theta_distance > 0.0 && over(q.angle, p.max_theta_distance)) return false;
  if (p.max_z_distance > 0.0 && over(q.z, p.max_z_distance)) return false;
  return true;
}

// Lowest score, then lowest index: the scan's "first strictly smaller".
struct Best {
  double score = DBL_MAX;
  int index = -1;
  bool improvedBy(double s, int j) const { return s < score || (index >= 0 && s == score && j < index); }
  bool stillOpen(double least) const { return index < 0 || !(least * (1.0 - kMargin) > score * (1.0 + kMargin)); }
};

struct Search {
  const PlacedFace& source;
  const config::GapPairingDiagnosticSpec& limits;
  const std::vector<PlacedFace>& targets;
  Best best, accepted;

  void consider(int j) {
    const PairGeometry g = measurePair(source, targets[j]);
    if (best.improvedBy(g.score, j)) best = {g.score, j};
    if (accepted.improvedBy(g.score, j) && pairAccepted(limits, g)) accepted = {g.score, j};
  }
  GapPairChoice choice() const { return {best.index, accepted.index}; }
};

// The targets' centroids as points of the grid; those not finite are
// listed nowhere.
GapAngleHeightGrid gridOf(const std::vector<PlacedFace>& targets) {
  std::vector<AngleHeightBox> points;
  points.reserve(targets.size());
  double rSum = 0.0;
  int count = 0;
  for (const PlacedFace& t : targets) {
    AngleHeightBox b;
    b.thetaLo = b.thetaHi = t.theta;
    b.zLo = b.zHi = finitePlace(t) ? t.z : NAN;
    if (finitePlace(t)) {
      rSum += t.r;
      ++count;
    }
    points.push_back(b);
  }
  return GapAngleHeightGrid(points, count > 0 ? rSum / count : 0.0);
}

}  // namespace

GapTargetIndex::GapTargetIndex(const std::vector<PlacedFace>& placed) : targets(placed), grid(gridOf(placed)) {
  if (grid.empty()) return;
  Level cells{grid.thetaCells(), grid.zCells(), {}};
  cells.blocks.assign(static_cast<std::size_t>(cells.thetaBlocks) * cells.zBlocks, emptyBounds());
  for (int z = 0; z < grid.zCells(); ++z)
    for (int t = 0; t < grid.thetaCells(); ++t) {
      const int cell = grid.cellIndex(t, z);
      for (const int* j = grid.begin(cell); j != grid.end(cell); ++j)
        addBlock(cells.blocks[static_cast<std::size_t>(cell)], boundsOf(targets[static_cast<std::size_t>(*j)]));
    }
  levels.push_back(std::move(cells));
  while (levels.back().thetaBlocks > 1 || levels.back().zBlocks > 1) {
    const Level& below = levels.back();
    Level up{(below.thetaBlocks + 1) / 2, (below.zBlocks + 1) / 2, {}};
    up.blocks.assign(static_cast<std::size_t>(up.thetaBlocks) * up.zBlocks, emptyBounds());
    for (int z = 0; z < below.zBlocks; ++z)
      for (int t = 0; t < below.thetaBlocks; ++t)
        addBlock(up.blocks[static_cast<std::size_t>((z / 2) * up.thetaBlocks + t / 2)],
                 below.blocks[static_cast<std::size_t>(z * below.thetaBlocks + t)]);
    levels.push_back(std::move(up));
  }
}

GapPairChoice GapTargetIndex::scanAll(const PlacedFace& source, const config::GapPairingDiagnosticSpec& limits) const {
  Search search{source, limits, targets, {}, {}};
  for (std::size_t j = 0; j < targets.size(); ++j) search.consider(static_cast<int>(j));
  return search.choice();
}

GapPairChoice GapTargetIndex::choose(const PlacedFace& source, const config::GapPairingDiagnosticSpec& limits) const {
  // Every score of a source off the grid is NaN or infinite: nothing wins.
  if (levels.empty() || !finitePlace(source)) return {};
  Search search{source, limits, targets, {}, {}};
  struct Open {
    Reach reach;
    int level, t, z;
    bool operator>(const Open& o) const { return reach.score > o.reach.score; }
  };
  std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
  const auto push = [&](int level, int t, int z) {
    const Level& l = levels[static_cast<std::size_t>(level)];
    if (t >= l.thetaBlocks || z >= l.zBlocks) return;
    const Bounds& b = l.blocks[static_cast<std::size_t>(z * l.thetaBlocks + t)];
    if (b.count > 0) open.push({reachOf(source, b), level, t, z});
  };
  push(static_cast<int>(levels.size()) - 1, 0, 0);
  while (!open.empty()) {
    const Open o = open.top();
    open.pop();
    const Reach& q = o.reach;
    const bool forBest = search.best.stillOpen(q.score);
    const bool forAccepted = search.accepted.stillOpen(q.score) && mayAccept(limits, q);
    if (!forBest && !forAccepted) continue;
    if (o.level == 0) {
      const int cell = grid.cellIndex(o.t, o.z);
      for (const int* j = grid.begin(cell); j != grid.end(cell); ++j) search.consider(*j);
      continue;
    }
    for (int dz = 0; dz < 2; ++dz)
      for (int dt = 0; dt < 2; ++dt) push(o.level - 1, 2 * o.t + dt, 2 * o.z + dz);
  }
  return search.choice();
}

}  // namespace thermal_analysis
