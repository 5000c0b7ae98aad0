// The search stops only when a bound below every score of the unvisited
// cells, shrunk by a margin far above rounding, exceeds the best score
// found; so no target the scan would choose is ever left out, and equal
// scores are settled by list position as the scan settles them.
#include "thermal_analysis/GapTargetIndex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace thermal_analysis {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBoundMargin = 1e-6;  // relative, on the cell sizes
constexpr double kScoreMargin = 1e-9;  // relative, on the best score
constexpr int kMaxCellsPerAxis = 1 << 15;

bool finitePlace(const PlacedFace& f) {
  return std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z) && std::isfinite(f.r);
}

// Lowest score, then lowest index: the scan's "first strictly smaller".
struct Best {
  double score = DBL_MAX;
  int index = -1;
  bool improvedBy(double s, int j) const { return s < score || (index >= 0 && s == score && j < index); }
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

}  // namespace

GapTargetIndex::GapTargetIndex(const std::vector<PlacedFace>& placed) : targets(placed) {
  double zMax = -DBL_MAX, rSum = 0.0;
  int count = 0;
  zMin = DBL_MAX;
  rMin = DBL_MAX;
  for (const PlacedFace& t : targets) {
    if (!finitePlace(t)) continue;
    zMin = std::min(zMin, t.z);
    zMax = std::max(zMax, t.z);
    rMin = std::min(rMin, t.r);
    rSum += t.r;
    ++count;
  }
  if (count == 0) return;
  // About four targets to a cell, the cells about as long around as along.
  const long wanted = std::max(1, count / 4);
  const double around = 2.0 * kPi * rSum / count, along = zMax - zMin;
  long nTheta = wanted;
  if (!(around > 0.0))
    nTheta = 1;
  else if (along > 0.0)
    nTheta = std::lround(std::sqrt(static_cast<double>(wanted) * around / along));
  nTheta = std::clamp<long>(nTheta, 1, std::min<long>(wanted, kMaxCellsPerAxis));
  const long nZ = along > 0.0 ? std::clamp<long>(wanted / nTheta, 1, kMaxCellsPerAxis) : 1;
  thetaCells = static_cast<int>(nTheta);
  zCells = static_cast<int>(nZ);
  thetaStep = 2.0 * kPi / thetaCells;
  zStep = along / zCells;
  cells.assign(static_cast<std::size_t>(thetaCells) * zCells, {});
  for (std::size_t j = 0; j < targets.size(); ++j)
    if (finitePlace(targets[j]))
      cells[static_cast<std::size_t>(zCell(targets[j].z)) * thetaCells + thetaCell(targets[j].theta)].push_back(
          static_cast<int>(j));
}

int GapTargetIndex::thetaCell(double theta) const {
  const double c = std::floor((theta + kPi) / thetaStep);
  return c < 0.0 ? 0 : c >= thetaCells ? thetaCells - 1 : static_cast<int>(c);
}

int GapTargetIndex::zCell(double z) const {
  if (zCells == 1) return 0;
  const double c = std::floor((z - zMin) / zStep);
  return c < 0.0 ? 0 : c >= zCells ? zCells - 1 : static_cast<int>(c);
}

GapPairChoice GapTargetIndex::scanAll(const PlacedFace& source, const config::GapPairingDiagnosticSpec& limits) const {
  Search search{source, limits, targets, {}, {}};
  for (std::size_t j = 0; j < targets.size(); ++j) search.consider(static_cast<int>(j));
  return search.choice();
}

GapPairChoice GapTargetIndex::choose(const PlacedFace& source, const config::GapPairingDiagnosticSpec& limits) const {
  // Every score of a source off the grid is NaN or infinite: nothing wins.
  if (cells.empty() || !finitePlace(source)) return {};
  Search search{source, limits, targets, {}, {}};
  std::vector<char> visited(cells.size(), 0);
  const int ct = thetaCell(source.theta), cz = zCell(source.z);
  const int thetaReach = thetaCells / 2, zReach = std::max(cz, zCells - 1 - cz);
  const auto visit = [&](int a, int b) {
    const int z = cz + b;
    if (z < 0 || z >= zCells) return;
    const int t = ((ct + a) % thetaCells + thetaCells) % thetaCells;
    const std::size_t cell = static_cast<std::size_t>(z) * thetaCells + t;
    if (visited[cell]) return;
    visited[cell] = 1;
    for (int j : cells[cell]) search.consider(j);
  };
  for (int k = 0;; ++k) {
    for (int b = -k; b <= k; ++b) {
      if (b == -k || b == k) {
        for (int a = -k; a <= k; ++a) visit(a, b);
      } else {
        visit(-k, b);
        visit(k, b);
      }
    }
    // An unvisited cell lies at least k + 1 cells away around or along:
    // its targets are at least k steps away in angle or in z.
    const bool aroundLeft = k + 1 <= thetaReach, alongLeft = k + 1 <= zReach;
    if (!aroundLeft && !alongLeft) break;
    double bound = DBL_MAX;
    if (aroundLeft) bound = std::min(bound, k * thetaStep * (source.r + rMin) / 2.0);
    if (alongLeft) bound = std::min(bound, k * zStep);
    bound *= 1.0 - kBoundMargin;
    const auto beyond = [&](const Best& b) { return b.index >= 0 && bound > b.score * (1.0 + kScoreMargin); };
    if (beyond(search.best) && beyond(search.accepted)) break;
  }
  return search.choice();
}

}  // namespace thermal_analysis
