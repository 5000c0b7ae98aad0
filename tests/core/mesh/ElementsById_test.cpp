/*
 * Compares lookups by element id with those of a std::unordered_map built from the same elements,
 * over dense, sparse, repeated, negative and extreme ids. The table hands back pointers into the
 * caller's vector, so that vector has to stay alive and unmoved while the table is used. Further
 * tests cover changing an element through a lookup and a default-constructed table.
 */
#include "core/mesh/ElementsById.h"

#include <climits>
#include <random>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/mesh/VolumeElement.h"

namespace {

std::vector<fem::VolumeElement> elementsWithIds(const std::vector<int>& ids) {
  std::vector<fem::VolumeElement> elements;
  elements.reserve(ids.size());
  for (int id : ids) elements.emplace_back(id);
  return elements;
}

// Every lookup as a hash map filled in array order (the later element of an
// id replacing the earlier) answers it: the same element, or none.
void expectLikeHashMap(const std::vector<int>& ids) {
  const std::vector<fem::VolumeElement> elements = elementsWithIds(ids);
  const fem::ElementsById<const fem::VolumeElement> byId(elements);
  std::unordered_map<int, const fem::VolumeElement*> expected;
  // Assignment through operator[] replaces an earlier entry: for ids 5, 3, 9, 3, 5 the map ends
  // with 5 at position 4, 3 at position 3 and 9 at position 2.
  for (const fem::VolumeElement& element : elements) expected[element.id] = &element;
  EXPECT_EQ(byId.empty(), expected.empty());
  // Each id, its neighbours (mostly absent) and the extremes.
  std::vector<long long> probes = {0, 1, -1, INT_MIN, INT_MAX};
  // The neighbours are computed in long long, since INT_MIN - 1 and INT_MAX + 1 would overflow an
  // int; those outside the int range are then dropped.
  for (int id : ids)
    for (long long near = static_cast<long long>(id) - 1; near <= static_cast<long long>(id) + 1; ++near)
      if (near >= INT_MIN && near <= INT_MAX) probes.push_back(near);
  for (long long probe : probes) {
    const int id = static_cast<int>(probe);
    const auto want = expected.find(id);
    const auto found = byId.find(id);
    if (want == expected.end()) {
      ASSERT_EQ(found, byId.end()) << "id " << id;
      continue;
    }
    ASSERT_NE(found, byId.end()) << "id " << id;
    EXPECT_EQ(found->first, id);
    // Compares addresses, so with a repeated id a different element carrying the same id fails.
    EXPECT_EQ(found->second, want->second) << "id " << id;
  }
}

TEST(ElementsById, FindsTheElementOfEachIdAsAHashMapWould) {
  std::mt19937 random(11);
  std::vector<int> shuffled(4000);
  for (int k = 0; k < 4000; ++k) shuffled[k] = 1 + k;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<int> sparse;  // hashed by the index
  // The remainder is at most 1999999999 and fits an int before the shift, giving ids from
  // -1000000000 to 999999999.
  for (int k = 0; k < 2000; ++k) sparse.push_back(static_cast<int>(random() % 2000000000u) - 1000000000);
  const std::vector<std::vector<int>> cases = {
      {},
      {7},
      {5, 3, 9, 3, 5},  // repeated ids: the later element
      {-4, -2, -4, 0},
      {INT_MIN, INT_MAX, INT_MIN},
      shuffled,
      sparse,
  };
  for (const auto& ids : cases) expectLikeHashMap(ids);
}

TEST(ElementsById, GivesElementsThatCanBeChanged) {
  std::vector<fem::VolumeElement> elements = elementsWithIds({10, 20});
  const fem::ElementsById<fem::VolumeElement> byId(elements);
  const auto found = byId.find(20);
  ASSERT_NE(found, byId.end());
  // The write goes through to the vector's own element, which shows that the table holds no copy.
  found->second->volume = 2.5;
  EXPECT_EQ(elements[1].volume, 2.5);
}

TEST(ElementsById, EmptyTableFindsNothing) {
  const fem::ElementsById<const fem::VolumeElement> byId;
  EXPECT_TRUE(byId.empty());
  EXPECT_EQ(byId.find(0), byId.end());
}

}  // namespace
