#include "formats/SecondOrderNodeOrder.h"

#include <cmath>

#include "core/elements/ElementType.h"

namespace io {

namespace {

// Near the middle of a and b: within a quarter of their distance (curved
// edges move a mid-side node off the chord, never that far).
bool nearMiddle(const double* node, const double* a, const double* b) {
  double gap = 0.0;
  double length = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double d = node[k] - 0.5 * (a[k] + b[k]);
    gap += d * d;
    length += (b[k] - a[k]) * (b[k] - a[k]);
  }
  return std::sqrt(gap) <= 0.25 * std::sqrt(length);
}

int cornerCount(const fem::ElementType& type) {
  const fem::ElementType* first = type.firstOrderElementType;
  if (first == nullptr || first == &type || first->no_nodes >= type.no_nodes) return 0;
  return first->no_nodes;
}

}  // namespace

bool midSideNodesOnTheirEdges(const fem::ElementType& type, int dimension, const double (*positions)[3]) {
  const int corners = cornerCount(type);
  const double* local = type.nodeLocalCoordinates;
  if (corners == 0 || local == nullptr) return true;
  for (int j = corners; j < type.no_nodes; ++j) {
    // The edge is the pair of corners whose local middle is the node's.
    for (int a = 0; a < corners; ++a)
      for (int b = a + 1; b < corners; ++b) {
        bool middle = true;
        for (int k = 0; k < dimension; ++k)
          middle = middle && std::fabs(0.5 * (local[a * dimension + k] + local[b * dimension + k]) -
                                       local[j * dimension + k]) < 1e-9;
        if (middle && !nearMiddle(positions[j], positions[a], positions[b])) return false;
      }
  }
  return true;
}

bool listedCornersFirst(int corners, int count, const double (*positions)[3]) {
  if (corners <= 1 || count <= corners) return false;
  for (int j = corners; j < count; ++j) {
    bool found = false;
    for (int a = 0; a < corners && !found; ++a)
      for (int b = a + 1; b < corners && !found; ++b) {
        double length = 0.0;
        for (int k = 0; k < 3; ++k) length += (positions[b][k] - positions[a][k]) * (positions[b][k] - positions[a][k]);
        found = length > 0.0 && nearMiddle(positions[j], positions[a], positions[b]);
      }
    if (!found) return false;
  }
  return true;
}

}  // namespace io
