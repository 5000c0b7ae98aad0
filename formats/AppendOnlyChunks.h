#pragma once
// A list that only grows, kept in chunks of fixed room: what a reader keeps
// of a file of unknown length. Nothing is ever moved, so an entry's address
// stays valid while the list lives, and every byte is written once (a
// vector that doubles copies its entries and touches fresh pages anew).
#include <cstddef>
#include <vector>

namespace io {

template <class T, std::size_t kRoom = 65536>
class AppendOnlyChunks {
 public:
  // `count` consecutive entries, value-initialised: the first of them.
  T* append(std::size_t count) {
    if (chunks.empty() || chunks.back().size() + count > kRoom) {
      chunks.emplace_back();
      chunks.back().reserve(count > kRoom ? count : kRoom);
    }
    std::vector<T>& chunk = chunks.back();
    chunk.resize(chunk.size() + count);
    total += count;
    return chunk.data() + (chunk.size() - count);
  }
  void push_back(const T& value) { *append(1) = value; }
  std::size_t size() const { return total; }
  void clear() {
    chunks = std::vector<std::vector<T>>();
    total = 0;
  }
  template <class Visit>
  void forEach(Visit visit) const {
    for (const std::vector<T>& chunk : chunks)
      for (const T& value : chunk) visit(value);
  }

 private:
  std::vector<std::vector<T>> chunks;
  std::size_t total = 0;
};

}  // namespace io
