/*
 * Files the index of each box under every grid cell its extent touches, so that a lookup is one
 * hash find on the point's cell.
 */
#include "core/mesh/BoxCells.h"

#include <cmath>

namespace fem {

namespace {

// 21 bits of each index: cells wrap only beyond two million along an axis.
std::int64_t key(std::int64_t i, std::int64_t j, std::int64_t l) {
  return (i & 0x1FFFFF) | ((j & 0x1FFFFF) << 21) | ((l & 0x1FFFFF) << 42);
}

}  // namespace

BoxCells::BoxCells(const std::vector<Box>& boxes, double cell) : cell_(cell) {
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    std::int64_t a[3], b[3];
    for (int c = 0; c < 3; ++c) {
      a[c] = index(boxes[k].lo[static_cast<std::size_t>(c)]);
      b[c] = index(boxes[k].hi[static_cast<std::size_t>(c)]);
    }
    // Both ends are included: at spacing 1 a box from 0.5 to 2.0 fills cells 0, 1 and 2 on that
    // axis.
    for (std::int64_t i = a[0]; i <= b[0]; ++i)
      for (std::int64_t j = a[1]; j <= b[1]; ++j)
        for (std::int64_t l = a[2]; l <= b[2]; ++l) cells_[key(i, j, l)].push_back(static_cast<int>(k));
  }
}

const std::vector<int>* BoxCells::near(const std::array<double, 3>& p) const {
  const auto found = cells_.find(key(index(p[0]), index(p[1]), index(p[2])));
  return found == cells_.end() ? nullptr : &found->second;
}

// Floor rather than truncation keeps the cells around zero equally wide: -0.5 at spacing 1 falls
// in cell -1.
std::int64_t BoxCells::index(double v) const { return static_cast<std::int64_t>(std::floor(v / cell_)); }

}  // namespace fem
