#pragma once
// Cells of a uniform grid, each listing the boxes that reach into it: the
// cell of a point names the boxes that may hold it, so a search near a
// point looks at a few boxes, not at all of them.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace fem {

struct Box {
  std::array<double, 3> lo{{0.0, 0.0, 0.0}}, hi{{0.0, 0.0, 0.0}};
};

class BoxCells {
 public:
  // `cell` is the grid's spacing, above 0.
  BoxCells(const std::vector<Box>& boxes, double cell);
  // The indices of the boxes reaching into the cell of p, or null.
  const std::vector<int>* near(const std::array<double, 3>& p) const;

 private:
  std::int64_t index(double v) const;
  double cell_;
  std::unordered_map<std::int64_t, std::vector<int>> cells_;
};

}  // namespace fem
