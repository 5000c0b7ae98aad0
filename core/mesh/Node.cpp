/*
 * Resets a node in place and prints one as text.
 */
#include "core/mesh/Node.h"

#include <cstdio>

namespace fem {

void Node::initialize(int nodeId, double nx, double ny, double nz) {
  id = nodeId;
  x = nx;
  y = ny;
  z = nz;
  nodeType = 0;
}

std::string Node::toString() const {
  char buffer[100];
  // Huge coordinates can push the closing newline past the cut.
  std::snprintf(buffer, sizeof buffer, "Node ID = %d: %.2f, %.2f, %.2f\n", id, x, y, z);
  return buffer;
}

}  // namespace fem
