#include "core/mesh/OpenFaces.h"

#include <cstdint>

#include "core/mesh/Node.h"

namespace fem {

namespace {

// The corners' positions in the array of `count` nodes from `base`; false,
// as OpenFaces::accepts, for 0 or more than 4 corners, a corner that is null
// or lies outside the array, or one repeated.
bool placeCorners(const Node* base, int nodeCount, Node* const* corners, int count, int* cycle) {
  if (count < 1 || count > 4 || base == nullptr) return false;
  // One unsigned comparison holds a corner to the array: an address below
  // it wraps round to beyond its end.
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(base);
  const std::uintptr_t span = static_cast<std::uintptr_t>(nodeCount) * sizeof(Node);
  for (int i = 0; i < count; ++i) {
    if (corners[i] == nullptr || reinterpret_cast<std::uintptr_t>(corners[i]) - start >= span) return false;
    cycle[i] = static_cast<int>(corners[i] - base);
    for (int j = 0; j < i; ++j)
      if (cycle[j] == cycle[i]) return false;
  }
  return true;
}

// An open face's key: its cycle rotated so that the smallest position comes
// first, the direction kept; -1 pads fewer than four corners.
void rotateToSmallest(const int* cycle, int count, int* key) {
  int first = 0;
  for (int i = 1; i < count; ++i)
    if (cycle[i] < cycle[first]) first = i;
  int at = first;
  for (int i = 0; i < 4; ++i) {
    key[i] = i < count ? cycle[at] : -1;
    if (++at == count) at = 0;
  }
}

}  // namespace

OpenFaces::OpenFaces(const Node* base, int nodeCount)
    : base(base), nodeCount(nodeCount > 0 ? nodeCount : 0),
      head(static_cast<std::size_t>(this->nodeCount), -1) {}

bool OpenFaces::accepts(Node* const* corners, int count) const {
  int cycle[4];
  return placeCorners(base, nodeCount, corners, count, cycle);
}

bool OpenFaces::offer(Node* const* corners, int count, VolumeElement* element, int face) {
  int cycle[4];
  if (!placeCorners(base, nodeCount, corners, count, cycle)) return false;
  cancelOrOpenPlaced(cycle, count, element, face);
  return true;
}

void OpenFaces::cancelOrOpen(Node* const* corners, int count, VolumeElement* element, int face) {
  int cycle[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) cycle[i] = static_cast<int>(corners[i] - base);
  cancelOrOpenPlaced(cycle, count, element, face);
}

void OpenFaces::cancelOrOpenPlaced(const int* cycle, int count, VolumeElement* element, int face) {
  int key[4];
  rotateToSmallest(cycle, count, key);
  // The face that cancels this one starts at the same (smallest) corner and
  // runs the other way.
  int reversed[4] = {key[0], -1, -1, -1};
  for (int i = 1; i < count; ++i) reversed[i] = key[count - i];
  int* link = &head[static_cast<std::size_t>(key[0])];
  for (int at = *link; at >= 0; at = *link) {
    Opened& open = pool[static_cast<std::size_t>(at)];
    if (open.corner[0] == reversed[0] && open.corner[1] == reversed[1] && open.corner[2] == reversed[2] &&
        open.corner[3] == reversed[3]) {
      *link = open.next;
      open.next = freeEntry;
      freeEntry = at;
      --openCount;
      return;
    }
    link = &open.next;
  }
  int at = freeEntry;
  if (at >= 0) {
    freeEntry = pool[static_cast<std::size_t>(at)].next;
  } else {
    at = static_cast<int>(pool.size());
    pool.emplace_back();
  }
  int& first = head[static_cast<std::size_t>(key[0])];
  pool[static_cast<std::size_t>(at)] = Opened{{key[0], key[1], key[2], key[3]}, element, face, first};
  first = at;
  ++openCount;
}

}  // namespace fem
