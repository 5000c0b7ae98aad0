// The cell counts follow the items' own size where they have one and their
// count where they do not; two bounds then keep the grid linear in the
// items: no more cells than twice the items, and no more listings than
// eight per item (an axis is halved until both hold).
#include "thermal_analysis/GapAngleHeightGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "linalg/CircleAngle.h"

namespace thermal_analysis {

namespace {

constexpr int kMaxCellsPerAxis = 1 << 15;
constexpr long kCellsPerItem = 2;
constexpr long kListingsPerItem = 8;

bool finiteBox(const AngleHeightBox& b) {
  return std::isfinite(b.zLo) && std::isfinite(b.zHi) && b.zLo <= b.zHi &&
         (b.around || (std::isfinite(b.thetaLo) && std::isfinite(b.thetaHi) && b.thetaLo <= b.thetaHi));
}

int cellCount(double wanted) {
  if (!(wanted >= 1.0)) return 1;
  return static_cast<int>(std::min<double>(std::lround(wanted), kMaxCellsPerAxis));
}

}  // namespace

GapAngleHeightGrid::GapAngleHeightGrid(const std::vector<AngleHeightBox>& boxes, double radius) {
  long n = 0, withAngle = 0;
  double zMax = -DBL_MAX, thetaSum = 0.0, zSum = 0.0;
  zFirst = DBL_MAX;
  for (const AngleHeightBox& b : boxes) {
    if (!finiteBox(b)) continue;
    ++n;
    zFirst = std::min(zFirst, b.zLo);
    zMax = std::max(zMax, b.zHi);
    zSum += b.zHi - b.zLo;
    if (!b.around) {
      thetaSum += b.thetaHi - b.thetaLo;
      ++withAngle;
    }
  }
  cellStart.assign(1, 0);
  if (n == 0) return;
  const double along = zMax - zFirst, around = math::kTwoPi * (std::isfinite(radius) ? std::fabs(radius) : 0.0);
  const double meanTheta = withAngle > 0 ? thetaSum / withAngle : 0.0, meanZ = zSum / n;
  const double cells = std::max<double>(1.0, n / 2.0);
  double wantTheta = meanTheta > 0.0 ? math::kTwoPi / meanTheta : 0.0;
  double wantZ = meanZ > 0.0 && along > 0.0 ? along / meanZ : 0.0;
  if (wantTheta > 0.0 && !(wantZ > 0.0)) {
    wantZ = along > 0.0 ? n / wantTheta : 1.0;
  } else if (wantZ > 0.0 && !(wantTheta > 0.0)) {
    wantTheta = n / wantZ;
  } else if (!(wantTheta > 0.0)) {
    // Points: cells about as long around as along, about two points each.
    if (along > 0.0 && around > 0.0) {
      wantTheta = std::sqrt(cells * around / along);
      wantZ = cells / wantTheta;
    } else if (around > 0.0) {
      wantTheta = cells;
    } else {
      wantZ = along > 0.0 ? cells : 1.0;
    }
  }
  nTheta = cellCount(wantTheta);
  nZ = along > 0.0 ? cellCount(wantZ) : 1;
  const auto halveLarger = [&] {
    if (nTheta >= nZ) nTheta = std::max(1, nTheta / 2);
    else nZ = std::max(1, nZ / 2);
  };
  while (static_cast<long>(nTheta) * nZ > kCellsPerItem * n) halveLarger();
  const auto setSteps = [&] {
    stepTheta = math::kTwoPi / nTheta;
    stepZ = along > 0.0 ? along / nZ : 1.0;
  };
  setSteps();
  const auto listings = [&] {
    long total = 0;
    for (const AngleHeightBox& b : boxes) {
      int t0 = 0, count = 0, z0 = 0, z1 = 0;
      if (finiteBox(b) && span(b, t0, count, z0, z1)) total += static_cast<long>(count) * (z1 - z0 + 1);
    }
    return total;
  };
  while ((nTheta > 1 || nZ > 1) && listings() > kListingsPerItem * n) {
    halveLarger();
    setSteps();
  }
  const std::size_t cellTotal = static_cast<std::size_t>(nTheta) * nZ;
  cellStart.assign(cellTotal + 1, 0);
  for (const AngleHeightBox& b : boxes)
    if (finiteBox(b)) forEachCell(b, [&](int cell) { ++cellStart[static_cast<std::size_t>(cell) + 1]; });
  for (std::size_t c = 0; c < cellTotal; ++c) cellStart[c + 1] += cellStart[c];
  items.assign(static_cast<std::size_t>(cellStart[cellTotal]), 0);
  std::vector<int> next(cellStart.begin(), cellStart.end() - 1);
  for (std::size_t j = 0; j < boxes.size(); ++j)
    if (finiteBox(boxes[j]))
      forEachCell(boxes[j], [&](int cell) { items[static_cast<std::size_t>(next[static_cast<std::size_t>(cell)]++)] = static_cast<int>(j); });
}

int GapAngleHeightGrid::thetaCell(double theta) const {
  if (!std::isfinite(theta)) return 0;
  const double c = std::floor((math::signedAngle(theta) + math::kPi) / stepTheta);
  return c < 0.0 ? 0 : c >= nTheta ? nTheta - 1 : static_cast<int>(c);
}

int GapAngleHeightGrid::zCell(double z) const {
  if (nZ == 1 || !std::isfinite(z)) return 0;
  const double c = std::floor((z - zFirst) / stepZ);
  return c < 0.0 ? 0 : c >= nZ ? nZ - 1 : static_cast<int>(c);
}

bool GapAngleHeightGrid::span(const AngleHeightBox& box, int& t0, int& count, int& z0, int& z1) const {
  z0 = zCell(box.zLo);
  z1 = zCell(box.zHi);
  if (z1 < z0) return false;
  // A box over half the circle is taken as all of it: its ends alone could
  // not tell which way round it goes.
  if (box.around || !(box.thetaHi - box.thetaLo <= math::kPi)) {
    t0 = 0;
    count = nTheta;
    return true;
  }
  t0 = thetaCell(box.thetaLo);
  const int t1 = thetaCell(box.thetaHi);
  count = (t1 - t0 + nTheta) % nTheta + 1;
  return true;
}

}  // namespace thermal_analysis
