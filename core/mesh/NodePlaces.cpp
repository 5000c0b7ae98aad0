/*
 * Chooses the id lookup once, at construction, so ids changed or reordered in the set afterwards
 * need a new NodePlaces.
 */
#include "core/mesh/NodePlaces.h"

#include <cstdint>

namespace fem {

NodePlaces::NodePlaces(const NodeSet& set) : set_(set) {
  const Node* nodes = set.nodes.get();
  for (int i = 1; i < set.no_nodes && ascending_; ++i) ascending_ = nodes[i - 1].id < nodes[i].id;
  if (ascending_) return;
  lastPosition_.reserve(static_cast<std::size_t>(set.no_nodes));
  // Later positions overwrite earlier ones: ids 7, 3, 7 place 7 at 2.
  for (int i = 0; i < set.no_nodes; ++i) lastPosition_[nodes[i].id] = i;
}

int NodePlaces::ofId(int id) const {
  if (ascending_) return set_.indexOf(id);
  const auto found = lastPosition_.find(id);
  return found != lastPosition_.end() ? found->second : -1;
}

}  // namespace fem
