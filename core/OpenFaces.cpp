/*
 * Pairs up faces through a hash table whose slots head stacks linked by index through opened.
 * cancelOrOpen looks up the reversed corner cycle and pops that stack, or else pushes the face
 * onto its own. It does not check the corners, so accepts must have passed them first. Emptied
 * slots keep their key, which leaves probe chains unbroken.
 */
#include "core/OpenFaces.h"

#include <functional>

#include "core/Node.h"

namespace fem {

OpenFaces::OpenFaces(const Node* base, int nodeCount, std::size_t expectedFaces)
    : base(base), nodeCount(nodeCount) {
  // Most faces meet their neighbour, so about half as many keys as faces.
  std::size_t size = 1024;
  while (size < expectedFaces) size <<= 1;
  // The size must be a power of two because slotOf and find wrap with a mask.
  slots.resize(size);
  opened.reserve(expectedFaces / 2);
}

bool OpenFaces::accepts(Node* const* corners, int count) const {
  if (count < 1 || count > 4 || base == nullptr) return false;
  // std::less orders pointers even from different arrays, where a plain < gives no guaranteed
  // result.
  const std::less<const Node*> before;
  for (int i = 0; i < count; ++i) {
    if (corners[i] == nullptr || before(corners[i], base) || !before(corners[i], base + nodeCount))
      return false;
    for (int j = 0; j < i; ++j)
      if (corners[j] == corners[i]) return false;
  }
  return true;
}

OpenFaces::Key OpenFaces::canonical(const int* cycle, int count) {
  int first = 0;
  // Cycle 7,3,9 becomes 3,9,7,-1; its reverse 7,9,3 becomes 3,7,9,-1, the key a cancelling
  // neighbour was stored under.
  for (int i = 1; i < count; ++i)
    if (cycle[i] < cycle[first]) first = i;
  Key key{{-1, -1, -1, -1}};
  for (int i = 0; i < count; ++i) key.corner[i] = cycle[(first + i) % count];
  return key;
}

std::size_t OpenFaces::slotOf(const Key& key) const {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (int c : key.corner) h = (h ^ static_cast<std::uint32_t>(c)) * 0xFF51AFD7ED558CCDull;
  h ^= h >> 29;
  return static_cast<std::size_t>(h) & (slots.size() - 1);
}

OpenFaces::Slot* OpenFaces::find(const Key& key, bool insert) {
  const std::size_t mask = slots.size() - 1;
  // Ends only at a match or an empty slot, so the table must never fill up.
  for (std::size_t s = slotOf(key);; s = (s + 1) & mask) {
    Slot& slot = slots[s];
    if (slot.key.corner[0] == -1) {
      if (!insert) return nullptr;
      slot.key = key;
      ++used;
      return &slot;
    }
    const int* a = slot.key.corner;
    const int* b = key.corner;
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]) return &slot;
  }
}

void OpenFaces::grow() {
  std::vector<Slot> old(slots.size() * 2);
  old.swap(slots);
  used = 0;
  for (const Slot& slot : old) {
    if (slot.key.corner[0] == -1) continue;
    find(slot.key, true)->top = slot.top;
  }
}

void OpenFaces::cancelOrOpen(Node* const* corners, int count, VolumeElement* element, int face) {
  int cycle[4];
  int reversed[4];
  for (int i = 0; i < count; ++i) cycle[i] = static_cast<int>(corners[i] - base);
  // The face that cancels this one starts at the same corner and runs the other way.
  for (int i = 0; i < count; ++i) reversed[i] = cycle[(count - i) % count];
  if (Slot* match = find(canonical(reversed, count), false); match != nullptr && match->top >= 0) {
    match->top = opened[static_cast<std::size_t>(match->top)].below;
    --openCount;
    return;
  }
  // Keeps the table at most 70% full: 1024 slots double once 716 are used. Growing must come
  // before find, as it moves the slots and would leave own dangling.
  if ((used + 1) * 10 > slots.size() * 7) grow();
  Slot* own = find(canonical(cycle, count), true);
  opened.push_back(Opened{element, face, own->top});
  own->top = static_cast<int>(opened.size()) - 1;
  ++openCount;
}

}  // namespace fem
