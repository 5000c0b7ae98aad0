#pragma once
// Places of nodes in a node set's array, for loops that look up every node
// of every element. A prepared set holds its ids strictly ascending: a node
// of the array is then placed by its address and an id by a binary search;
// otherwise a map from each id to the last position holding it serves.
#include <cstdint>
#include <unordered_map>

#include "core/mesh/NodeSet.h"

namespace fem {

class NodePlaces {
 public:
  explicit NodePlaces(const NodeSet& set);

  // Whether the ids strictly ascend through the array.
  bool ascending() const { return ascending_; }
  // Position of this very node in the array; -1 when it lies elsewhere.
  // Inline: asked for every node of every element.
  int ofNode(const Node* node) const { return ofNodeIn(set_.nodes.get(), set_.no_nodes, node); }
  // The same in the array of `count` nodes from `base`, for a loop that
  // needs no lookup by id (and so no map of the ids).
  // Inline: such loops ask for every node of every element.
  static int ofNodeIn(const Node* base, int count, const Node* node) {
    if (node == nullptr || base == nullptr) return -1;
    // Compared as integers: only once the node is known to lie in the array
    // does its distance from the start count as a position.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(node);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(base);
    if (at < start || (at - start) % sizeof(Node) != 0) return -1;
    const std::uintptr_t index = (at - start) / sizeof(Node);
    return index < static_cast<std::uintptr_t>(count > 0 ? count : 0) ? static_cast<int>(index) : -1;
  }
  // Position of the (last) node with this id; -1 when there is none.
  int ofId(int id) const;

 private:
  const NodeSet& set_;
  bool ascending_ = true;
  std::unordered_map<int, int> lastPosition_;  // only when the ids do not ascend
};

}  // namespace fem
