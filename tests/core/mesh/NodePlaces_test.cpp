#include "core/mesh/NodePlaces.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

fem::NodeSet nodeSetOf(const std::vector<int>& ids) {
  fem::NodeSet set(static_cast<int>(ids.size()));
  set.nodes = std::make_unique<fem::Node[]>(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) set.nodes[i].id = ids[i];
  return set;
}

}  // namespace

TEST(NodePlaces, NodesByAddressAndIdsByTheLastPositionHoldingThem) {
  struct Case {
    std::vector<int> ids;
    bool ascending;
    std::vector<std::pair<int, int>> idToPlace;  // id -> expected ofId
  };
  const Case cases[] = {
      {{2, 5, 9, 14}, true, {{2, 0}, {9, 2}, {14, 3}, {3, -1}, {1, -1}, {15, -1}}},
      {{9, 5, 2}, false, {{9, 0}, {5, 1}, {2, 2}, {4, -1}}},
      {{4, 7, 4, 1}, false, {{4, 2}, {7, 1}, {1, 3}, {2, -1}}},  // a repeated id: the later place
      {{3, 3}, false, {{3, 1}}},
      {{}, true, {{1, -1}}},
  };
  for (const Case& c : cases) {
    const fem::NodeSet set = nodeSetOf(c.ids);
    const fem::NodePlaces places(set);
    EXPECT_EQ(places.ascending(), c.ascending);
    for (int i = 0; i < set.no_nodes; ++i) EXPECT_EQ(places.ofNode(&set.nodes[i]), i);
    for (const auto& [id, place] : c.idToPlace) EXPECT_EQ(places.ofId(id), place) << "id " << id;
    // A node kept elsewhere, even with an id of the set, has no place of its own.
    fem::Node elsewhere;
    elsewhere.id = c.ids.empty() ? 1 : c.ids[0];
    EXPECT_EQ(places.ofNode(&elsewhere), -1);
    EXPECT_EQ(places.ofNode(nullptr), -1);
  }
}
