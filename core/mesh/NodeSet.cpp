#include "core/mesh/NodeSet.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/io/Error.h"
#include "core/io/RunRefusal.h"

namespace fem {

void NodeSet::sortNodes(const std::function<void(int, int, int)>& repeated) {
  if (!nodes || no_nodes < 2) return;
  const int n = no_nodes;
  // Meshes from other tools often list their nodes in descending or random
  // id order, so the order is found by one sort of (id, position) pairs.
  std::vector<std::pair<int, int>> order(n);
  bool ascending = true;
  for (int i = 0; i < n; ++i) {
    order[i] = {nodes[i].id, i};
    if (i > 0 && nodes[i].id <= nodes[i - 1].id) ascending = false;
  }
  if (ascending) return;
  std::sort(order.begin(), order.end());

  // The repeated id reported is the one whose second appearance comes first
  // in the input, before anything moves.
  int firstRepeat = n;
  int original = n;
  for (int k = 1; k < n; ++k)
    if (order[k].first == order[k - 1].first && order[k].second < firstRepeat) {
      firstRepeat = order[k].second;
      original = order[k - 1].second;
    }
  if (firstRepeat < n) {
    if (repeated) repeated(nodes[firstRepeat].id, original, firstRepeat);
    utility::refuse(utility::Error::MESH_ERROR,
                    "**** Node No." + std::to_string(nodes[firstRepeat].id) + " is input in double ****");
  }

  // Place each node by following the permutation's cycles within the array,
  // so elements and readers keep the same storage; nodes carry their
  // potentials with them.
  std::vector<char> placed(n, 0);
  for (int start = 0; start < n; ++start) {
    if (placed[start]) continue;
    // Position k receives the node that was at order[k].second.
    int k = start;
    Node held = std::move(nodes[start]);
    while (true) {
      placed[k] = 1;
      const int from = order[k].second;
      if (from == start) {
        nodes[k] = std::move(held);
        break;
      }
      nodes[k] = std::move(nodes[from]);
      k = from;
    }
  }
}

int NodeSet::findNode(int first, int last, int id) const {
  if (!nodes || first < 0 || last >= no_nodes || first > last) return -1;
  if (nodes[first].id >= id) return first;
  if (nodes[last].id < id) return -1;
  while (first < last) {
    const int mid = first + (last - first) / 2;
    if (nodes[mid].id < id) first = mid + 1; else last = mid;
  }
  return first;
}

int NodeSet::indexOf(int id) const {
  if (!nodes || no_nodes <= 0) return -1;
  const int at = findNode(0, no_nodes - 1, id);
  return at >= 0 && nodes[at].id == id ? at : -1;
}

}  // namespace fem
