#include "core/NodeSet.h"

#include <algorithm>

#include "core/Error.h"

namespace fem {

void NodeSet::sortNodes() {
  if (!nodes || no_nodes < 2) return;
  for (int i = 1; i < no_nodes; ++i) {
    const int d = nodes[i].id;
    if (d > nodes[i - 1].id) continue;
    int lo = 0;
    int hi = i;  // lower bound of d in the sorted prefix 0..i-1
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (nodes[mid].id < d) lo = mid + 1; else hi = mid;
    }
    if (nodes[lo].id == d) {
      utility::Error::printError("**** Node No.%d is input in double ****\n", d);
      throw utility::Error::MESH_ERROR;
    }
    // Node i goes to lo; the nodes between move up one place, each carrying
    // its potential with it.
    std::rotate(&nodes[lo], &nodes[i], &nodes[i] + 1);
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

}  // namespace fem
