#include "core/mesh/IdIndex.h"

#include <algorithm>

namespace fem {

IdIndex::IdIndex(const int* ids, int count) {
  if (count <= 0) return;
  const auto [low, high] = std::minmax_element(ids, ids + count);
  lowest = *low;
  const std::int64_t range = static_cast<std::int64_t>(*high) - lowest + 1;
  // A table a few times the list's length is cheaper than any hash; beyond
  // that the ids are sparse and a hash keeps memory in proportion.
  dense = range <= 4 * static_cast<std::int64_t>(count) + 1024;
  if (dense) {
    positions.assign(static_cast<std::size_t>(range), -1);
    for (int k = count - 1; k >= 0; --k) positions[static_cast<std::size_t>(ids[k] - lowest)] = k;
    return;
  }
  std::size_t size = 1;
  int bits = 0;
  while (size < 2 * static_cast<std::size_t>(count)) {
    size <<= 1;
    ++bits;
  }
  slots.assign(size, Slot{});
  mask = size - 1;
  shift = 32 - bits;
  for (int k = 0; k < count; ++k) {
    std::size_t s = slotOf(ids[k]);
    while (slots[s].position >= 0 && slots[s].id != ids[k]) s = (s + 1) & mask;
    if (slots[s].position < 0) slots[s] = Slot{ids[k], k};
  }
}

}  // namespace fem
