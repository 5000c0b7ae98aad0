#pragma once
// Position of each id of a list, for many lookups in constant time: a dense
// table over the id range when the ids are compact (the usual mesh), an
// open-addressing hash otherwise, so ids far apart cost no more memory than
// the list itself.
#include <cstdint>
#include <vector>

namespace fem {

class IdIndex {
 public:
  IdIndex() = default;
  // ids[k] is found at k; a repeated id keeps its first position.
  IdIndex(const int* ids, int count);

  // Position of id, or -1 when the list does not hold it.
  int find(int id) const {
    if (dense) {
      const std::int64_t at = static_cast<std::int64_t>(id) - lowest;
      return at >= 0 && at < static_cast<std::int64_t>(positions.size()) ? positions[at] : -1;
    }
    if (slots.empty()) return -1;
    for (std::size_t s = slotOf(id);; s = (s + 1) & mask) {
      if (slots[s].position < 0) return -1;
      if (slots[s].id == id) return slots[s].position;
    }
  }
  bool contains(int id) const { return find(id) >= 0; }

 private:
  struct Slot {
    int id = 0;
    int position = -1;  // -1: empty
  };
  std::size_t slotOf(int id) const {
    return (static_cast<std::uint32_t>(id) * 0x9E3779B1u) >> shift & mask;
  }

  bool dense = true;
  std::int64_t lowest = 0;
  std::vector<int> positions;  // dense: position of lowest + i, or -1
  std::vector<Slot> slots;     // hash: power-of-two table, at most half full
  std::size_t mask = 0;
  int shift = 0;
};

}  // namespace fem
