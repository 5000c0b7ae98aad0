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

int NodePlaces::ofNode(const Node* node) const { return ofNodeIn(set_.nodes.get(), set_.no_nodes, node); }

int NodePlaces::ofNodeIn(const Node* base, int count, const Node* node) {
  if (node == nullptr || base == nullptr) return -1;
  // Compared as integers: only once the node is known to lie in the array
  // does its distance from the start count as a position.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(node);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(base);
  if (at < start || (at - start) % sizeof(Node) != 0) return -1;
  const std::uintptr_t index = (at - start) / sizeof(Node);
  return index < static_cast<std::uintptr_t>(count > 0 ? count : 0) ? static_cast<int>(index) : -1;
}

int NodePlaces::ofId(int id) const {
  if (ascending_) return set_.indexOf(id);
  const auto found = lastPosition_.find(id);
  return found != lastPosition_.end() ? found->second : -1;
}

}  // namespace fem
