#pragma once
#include <functional>
#include <memory>

#include "core/mesh/Node.h"

namespace fem {

// The nodes of a mesh by value in one array, sorted by id after reading.
// Elements point into the array, so it must not move once they are attached.
class NodeSet {
 public:
  explicit NodeSet(int count) : no_nodes(count) {}
  NodeSet(const NodeSet&) = delete;
  NodeSet& operator=(const NodeSet&) = delete;
  NodeSet(NodeSet&&) noexcept = default;
  // A mesh's set is replaced through the mesh (Mesh::setNodeSet), never by
  // assigning over it in place.
  NodeSet& operator=(NodeSet&&) = delete;

  // Sorts by ascending id, moving whole nodes. A repeated id is reported on
  // standard error and thrown as the mesh error code; `repeated`, when
  // given, is called first with the id and the array positions of its first
  // and second node, so that a reader can name where they stand.
  void sortNodes(const std::function<void(int id, int first, int second)>& repeated = nullptr);

  // Smallest index in first..last whose id is not less than id; -1 when the
  // id at last is smaller, or when the range is empty or outside the array.
  int findNode(int first, int last, int id) const;

  // Index of the node with exactly this id, or -1 (also without nodes).
  int indexOf(int id) const;

  std::unique_ptr<Node[]> nodes;
  int no_nodes = 0;
};

}  // namespace fem
