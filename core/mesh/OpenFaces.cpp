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
// first (the first of equal ones), the direction kept; -1 pads fewer than
// four corners. And the key of the face that cancels it: the same smallest
// corner, the other way round. N fixed, so that the loops unroll.
template <int N>
void keysOf(const int* cycle, int* key, int* reversed) {
  int first = 0;
  for (int i = 1; i < N; ++i)
    if (cycle[i] < cycle[first]) first = i;
  for (int i = 0; i < 4; ++i) key[i] = i < N ? cycle[(first + i) % N] : -1;
  reversed[0] = key[0];
  for (int i = 1; i < 4; ++i) reversed[i] = i < N ? key[N - i] : -1;
}

// Whether N positions are distinct and each in the array of `count` nodes.
template <int N>
bool distinctInArray(const int* places, int count) {
  for (int i = 0; i < N; ++i) {
    if (static_cast<unsigned>(places[i]) >= static_cast<unsigned>(count)) return false;
    for (int j = 0; j < i; ++j)
      if (places[j] == places[i]) return false;
  }
  return true;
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

bool OpenFaces::offerPlaced(const int* places, int count, VolumeElement* element, int face) {
  bool kept = false;
  switch (count) {
    case 4: kept = distinctInArray<4>(places, nodeCount); break;
    case 3: kept = distinctInArray<3>(places, nodeCount); break;
    case 2: kept = distinctInArray<2>(places, nodeCount); break;
    case 1: kept = distinctInArray<1>(places, nodeCount); break;
    default: return false;
  }
  if (kept) cancelOrOpenPlaced(places, count, element, face);
  return kept;
}

void OpenFaces::cancelOrOpen(Node* const* corners, int count, VolumeElement* element, int face) {
  int cycle[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) cycle[i] = static_cast<int>(corners[i] - base);
  cancelOrOpenPlaced(cycle, count, element, face);
}

void OpenFaces::cancelOrOpenPlaced(const int* cycle, int count, VolumeElement* element, int face) {
  int key[4], reversed[4];
  switch (count) {
    case 4: keysOf<4>(cycle, key, reversed); break;
    case 3: keysOf<3>(cycle, key, reversed); break;
    case 2: keysOf<2>(cycle, key, reversed); break;
    default: keysOf<1>(cycle, key, reversed); break;
  }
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
