#pragma once
// A list that only grows, kept in chunks of fixed room: what a reader keeps
// of a file of unknown length. Nothing is ever moved, so an entry's address
// stays valid while the list lives, and every byte is written once (a
// vector that doubles copies its entries and touches fresh pages anew).
#include <cstddef>
#include <memory>
#include <vector>

namespace io {

template <class T, std::size_t kRoom = 65536>
class AppendOnlyChunks {
 public:
  // `count` consecutive entries, their values left to the caller (a chunk's
  // room is not cleared first): the first of them.
  T* append(std::size_t count) {
    if (chunks.empty() || chunks.back().used + count > chunks.back().room) {
      const std::size_t room = count > kRoom ? count : kRoom;
      chunks.push_back(Chunk{std::unique_ptr<T[]>(new T[room]), 0, room});
    }
    Chunk& chunk = chunks.back();
    T* const first = chunk.items.get() + chunk.used;
    chunk.used += count;
    total += count;
    return first;
  }
  void push_back(const T& value) { *append(1) = value; }
  std::size_t size() const { return total; }
  void clear() {
    chunks = std::vector<Chunk>();
    total = 0;
  }
  template <class Visit>
  void forEach(Visit visit) const {
    for (const Chunk& chunk : chunks)
      for (std::size_t k = 0; k < chunk.used; ++k) visit(chunk.items[k]);
  }

 private:
  struct Chunk {
    std::unique_ptr<T[]> items;
    std::size_t used;
    std::size_t room;
  };
  std::vector<Chunk> chunks;
  std::size_t total = 0;
};

}  // namespace io
