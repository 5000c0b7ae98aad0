#include "core/mesh/NodePlaces.h"

#include <cstdint>

namespace fem {

NodePlaces::NodePlaces(const NodeSet& set) : set_(set) {
  const Node* nodes = set.nodes.get();
  for (int i = 1; i < set.no_nodes && ascending_; ++i) ascending_ = nodes[i - 1].id < nodes[i].id;
  if (ascending_) return;
  lastPosition_.reserve(static_cast<std::size_t>(set.no_nodes));
  for (int i = 0; i < set.no_nodes; ++i) lastPosition_[nodes[i].id] = i;
}

int NodePlaces::ofNode(const Node* node) const {
  if (node == nullptr || set_.nodes == nullptr) return -1;
  // Compared as integers: only once the node is known to lie in the array
  // does its distance from the start count as a position.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(node);
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(set_.nodes.get());
  if (at < base || (at - base) % sizeof(Node) != 0) return -1;
  const std::uintptr_t index = (at - base) / sizeof(Node);
  return index < static_cast<std::uintptr_t>(set_.no_nodes) ? static_cast<int>(index) : -1;
}

int NodePlaces::ofId(int id) const {
  if (ascending_) return set_.indexOf(id);
  const auto found = lastPosition_.find(id);
  return found != lastPosition_.end() ? found->second : -1;
}

}  // namespace fem
