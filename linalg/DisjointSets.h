#pragma once
// Disjoint sets over 0 .. count - 1 (union-find): which rows of a matrix,
// nodes of a mesh or unknowns of a body hang together. The root of a set is
// always its lowest member, so a set's name does not depend on the order in
// which its members were joined.
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace math {

class DisjointSets {
 public:
  explicit DisjointSets(std::size_t count) : parent(count) { std::iota(parent.begin(), parent.end(), std::size_t{0}); }

  std::size_t size() const { return parent.size(); }

  // The lowest member of i's set.
  std::size_t root(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }

  void join(std::size_t a, std::size_t b) {
    const std::size_t ra = root(a), rb = root(b);
    if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
  }

 private:
  std::vector<std::size_t> parent;
};

}  // namespace math
