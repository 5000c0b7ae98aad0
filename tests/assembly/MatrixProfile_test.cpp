// The lower-triangle profile against the pattern of the element couplings.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "MeshBuilders.h"
#include "assembly/MatrixProfile.h"
#include "assembly/SystemMatrices.h"
#include "core/config/Conditions.h"

namespace {

class MatrixProfileTest : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
};

// Two rows of cells (hexahedra, or the same cells split into tetrahedra):
// the profile holds exactly the pairs that share an element, each once, with
// the diagonal last.
TEST_F(MatrixProfileTest, HoldsEachElementCouplingOnce) {
  for (meshbuilders::Cells cells : {meshbuilders::Cells::Hexahedra, meshbuilders::Cells::Tetrahedra}) {
    config::resetConditions();
    meshbuilders::Box box;
    box.nx = 2;
    box.ny = 2;
    box.cells = cells;
    auto mesh = meshbuilders::buildBox(box);
    matrix::SystemMatrices numbering;
    numbering.defineUnknown(mesh->elementSet.get());
    ASSERT_EQ(numbering.no_unknowns, box.nodeCount());

    std::set<std::pair<int, int>> expected;  // (row, column), column < row
    for (const fem::VolumeElement& element : mesh->elementSet->volumeElements)
      for (const fem::Node* a : element.nodes)
        for (const fem::Node* b : element.nodes) {
          const int p = a->potential->variables[0].number(), q = b->potential->variables[0].number();
          if (q < p) expected.insert({p, q});
        }

    matrix::MatrixProfile profile(numbering.no_unknowns);
    profile.setGlobalMatrixProfile(mesh->elementSet.get());
    EXPECT_EQ(profile.entryCount(), static_cast<int>(expected.size()) + numbering.no_unknowns);
    std::set<std::pair<int, int>> found;
    for (int r = 1; r <= profile.dimension(); ++r) {
      const int first = profile.rowStarts()[r - 1], end = profile.rowStarts()[r];
      ASSERT_EQ(profile.columns()[end - 1], r);
      for (int k = first; k + 1 < end; ++k) {
        EXPECT_LT(profile.columns()[k], k + 2 < end ? profile.columns()[k + 1] : r);
        found.insert({r, profile.columns()[k]});
        EXPECT_EQ(profile.locate(r, profile.columns()[k]), k);
        EXPECT_EQ(profile.locate(profile.columns()[k], r), k);
      }
      EXPECT_EQ(profile.locate(r, r), end - 1);
    }
    EXPECT_EQ(found, expected);
  }
}

TEST_F(MatrixProfileTest, SingleUnknownAndUncoupledPairs) {
  matrix::MatrixProfile one(1);
  EXPECT_EQ(one.setProfileIndex(), 1);
  EXPECT_EQ(one.rowStarts(), (std::vector<int>{0, 1}));
  EXPECT_EQ(one.locate(1, 1), 0);

  matrix::MatrixProfile three(3);
  const int numbers[] = {3, 1, 1};  // equal numbers add nothing
  three.putSymmetricNoInList(3, numbers);
  EXPECT_EQ(three.setProfileIndex(), 4);
  EXPECT_EQ(three.columns(), (std::vector<int>{1, 2, 1, 3}));
  EXPECT_EQ(three.locate(2, 1), -1);
  EXPECT_EQ(three.locate(1, 3), 2);
  EXPECT_EQ(three.locate(2, 2), 1);
}

// The positions of a whole set of numbers agree with locate() pair by pair:
// numbers in any order, repeated, given (0), outside the system, and pairs
// the pattern does not hold.
TEST_F(MatrixProfileTest, PositionsOfASetAgreeWithLocate) {
  matrix::MatrixProfile profile(9);
  const int first[] = {7, 2, 5, 9};
  const int second[] = {1, 3, 5, 6, 8};
  profile.putSymmetricNoInList(4, first);
  profile.putSymmetricNoInList(5, second);
  profile.setProfileIndex();
  const std::vector<std::vector<int>> sets = {
      {7, 2, 5, 9}, {9, 5, 2, 7}, {1, 3, 5, 6, 8}, {5, 5, 2, 0, 7}, {-1, 4, 10, 2}, {8, 7, 1, 9, 3, 4, 2}, {6}, {}};
  for (const std::vector<int>& set : sets) {
    const int count = static_cast<int>(set.size());
    std::vector<int> positions(set.size() * set.size() + 1, -7);
    profile.locateSet(count, set.data(), positions.data());
    for (int i = 0; i < count; ++i)
      for (int j = 0; j <= i; ++j)
        EXPECT_EQ(positions[static_cast<std::size_t>(i * count + j)], profile.locate(set[i], set[j]))
            << set[i] << ", " << set[j];
  }
}

// Sets of many numbers, drawn at random with repeats and numbers outside the
// system, against a profile of other random sets: every position agrees with
// locate(), and a profile not yet built locates nothing.
TEST_F(MatrixProfileTest, PositionsOfRandomSetsAgreeWithLocate) {
  constexpr int n = 60;
  std::uint32_t state = 12345;
  const auto draw = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
  };
  const auto randomSet = [&](int count) {
    std::vector<int> set;
    for (int k = 0; k < count; ++k) set.push_back(draw(n + 4) - 1);  // -1 .. n + 2
    return set;
  };
  matrix::MatrixProfile unbuilt(n);
  matrix::MatrixProfile profile(n);
  for (int s = 0; s < 40; ++s) {
    const std::vector<int> set = randomSet(2 + draw(12));
    profile.putSymmetricNoInList(static_cast<int>(set.size()), set.data());
  }
  profile.setProfileIndex();
  for (int s = 0; s < 300; ++s) {
    const std::vector<int> set = randomSet(1 + draw(matrix::MatrixProfile::MAX_STRUCTURAL_NUMBERS));
    const int count = static_cast<int>(set.size());
    std::vector<int> positions(set.size() * set.size(), -7), none(set.size() * set.size(), -7);
    profile.locateSet(count, set.data(), positions.data());
    unbuilt.locateSet(count, set.data(), none.data());
    for (int i = 0; i < count; ++i)
      for (int j = 0; j <= i; ++j) {
        const std::size_t at = static_cast<std::size_t>(i * count + j);
        ASSERT_EQ(positions[at], profile.locate(set[i], set[j])) << s << ": " << set[i] << ", " << set[j];
        ASSERT_EQ(none[at], -1);
      }
  }
}

}  // namespace
