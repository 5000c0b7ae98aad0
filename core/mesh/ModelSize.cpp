/*
 * Grows an axis-aligned box node by node and reports its diagonal: nodes (0,0,0) and (3,4,0) give
 * 5.
 */
#include "core/mesh/ModelSize.h"

#include <algorithm>
#include <cmath>

#include "core/mesh/Node.h"

namespace fem {

void ModelBox::add(const Node& node) {
  const double place[3] = {node.x, node.y, node.z};
  for (int k = 0; k < 3; ++k) {
    // The first node replaces the initial zeros; otherwise the origin would stretch the box of a
    // model lying far from it.
    low[k] = empty ? place[k] : std::min(low[k], place[k]);
    high[k] = empty ? place[k] : std::max(high[k], place[k]);
  }
  empty = false;
}

double ModelBox::size() const {
  if (empty) return 0.0;
  const double size = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                                (high[2] - low[2]) * (high[2] - low[2]));
  return std::isfinite(size) ? size : 0.0;
}

}  // namespace fem
