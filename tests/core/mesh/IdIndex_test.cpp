/*
 * Compares IdIndex with a std::map that records the first position of each id, over dense, sparse,
 * clustered and extreme lists. Each list is probed at its ids, their neighbours and the ends of
 * the int range, so absent ids are tested as well as present ones.
 */
#include "core/mesh/IdIndex.h"

#include <climits>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every id of the list at its first position, and ids around and between
// them absent, checked against a std::map.
void expectLikeMap(const std::vector<int>& ids) {
  const fem::IdIndex index(ids.data(), static_cast<int>(ids.size()));
  std::map<int, int> first;
  // emplace leaves an existing entry alone, so 5, 3, 9, 3, 5 gives 5 at 0, 3 at 1 and 9 at 2.
  for (std::size_t k = 0; k < ids.size(); ++k) first.emplace(ids[k], static_cast<int>(k));
  std::vector<int> probes = {0, 1, -1, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
  for (int id : ids) {
    probes.push_back(id);
    // The guards keep id - 1 and id + 1 from overflowing at the ends of the int range.
    if (id > INT_MIN) probes.push_back(id - 1);
    if (id < INT_MAX) probes.push_back(id + 1);
  }
  for (int id : probes) {
    const auto at = first.find(id);
    ASSERT_EQ(index.find(id), at == first.end() ? -1 : at->second) << "id " << id;
    ASSERT_EQ(index.contains(id), at != first.end()) << "id " << id;
  }
}

TEST(IdIndex, FindsFirstPositionInDenseAndSparseLists) {
  std::mt19937 random(7);
  std::vector<int> shuffled(5000);
  for (int k = 0; k < 5000; ++k) shuffled[k] = 100 + k;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<int> sparse;
  for (int k = 0; k < 3000; ++k) sparse.push_back(static_cast<int>(random() % 2000000000u) - 1000000000);
  std::vector<int> clustered;  // two compact clusters far apart: hashed
  // Even k give 0 to 1998 and odd k give 1500000001 to 1500001999, which still fits an int.
  for (int k = 0; k < 2000; ++k) clustered.push_back(k % 2 == 0 ? k : 1500000000 + k);
  const std::vector<std::vector<int>> cases = {
      {},
      {42},
      {INT_MIN, INT_MAX},
      {5, 3, 9, 3, 5},             // repeats keep the first position
      {-7, -3, -5, -3, 0},         // negative ids
      {INT_MAX, INT_MAX - 2, INT_MAX},
      {INT_MIN, INT_MIN + 3, INT_MIN + 1},
      shuffled,
      sparse,
      clustered,
  };
  for (const auto& ids : cases) expectLikeMap(ids);
}

TEST(IdIndex, EmptyIndexFindsNothing) {
  const fem::IdIndex index;
  EXPECT_EQ(index.find(0), -1);
  EXPECT_FALSE(index.contains(1));
}

}  // namespace
