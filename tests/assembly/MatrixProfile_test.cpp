// The lower-triangle profile against the pattern of the element couplings.
#include <gtest/gtest.h>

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

}  // namespace
