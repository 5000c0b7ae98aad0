#include "linalg/DisjointSets.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::pair<std::size_t, std::size_t>> joins;
  std::vector<std::size_t> roots;  // expected root of each member
};

// A set is named by its lowest member whatever the order of the joins.
TEST(DisjointSets, EachSetIsNamedByItsLowestMemberInAnyJoinOrder) {
  const std::vector<Case> cases = {
      {"no joins", {}, {0, 1, 2, 3}},
      {"chain upward", {{0, 1}, {1, 2}, {2, 3}}, {0, 0, 0, 0}},
      {"chain downward", {{3, 2}, {2, 1}, {1, 0}}, {0, 0, 0, 0}},
      {"two sets, high roots joined first", {{3, 1}, {2, 0}, {1, 3}}, {0, 1, 0, 1}},
      {"joined through a later member", {{2, 3}, {1, 3}, {0, 0}}, {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    math::DisjointSets sets(c.roots.size());
    for (const auto& [a, b] : c.joins) sets.join(a, b);
    for (std::size_t i = 0; i < c.roots.size(); ++i) EXPECT_EQ(sets.root(i), c.roots[i]) << c.name << ", member " << i;
  }
}

}  // namespace
