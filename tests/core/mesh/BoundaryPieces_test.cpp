// The boundary pieces that hold given nodes: the unshared edges of a plane
// model of 8-node quadrilaterals, with their mid-side nodes and the
// in-plane direction across them, and the unshared faces of a hexahedron.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MeshBuilders.h"
#include "core/mesh/BoundaryPieces.h"

namespace {

using meshbuilders::buildMesh;
using testing::ElementsAre;

// Two unit squares side by side, [0,1] x [0,1] and [1,2] x [0,1]: corners
// 1-6, mid-side nodes 7-13 (7 and 8 below, 9 and 10 above, 11, 12, 13 on
// the vertical sides at x = 0, 1, 2).
std::unique_ptr<fem::Mesh> twoQuadrilaterals() {
  fem::ElementType::initializeElementType();
  fem::ElementType* quad8 = &fem::SurfaceElementType::QUAD_N8E4;
  // Corners counter-clockwise, then the mid-side nodes of 1-2, 4-3, 1-4, 2-3.
  return buildMesh({{1, 0, 0, 0},
                    {2, 1, 0, 0},
                    {3, 2, 0, 0},
                    {4, 0, 1, 0},
                    {5, 1, 1, 0},
                    {6, 2, 1, 0},
                    {7, 0.5, 0, 0},
                    {8, 1.5, 0, 0},
                    {9, 0.5, 1, 0},
                    {10, 1.5, 1, 0},
                    {11, 0, 0.5, 0},
                    {12, 1, 0.5, 0},
                    {13, 2, 0.5, 0}},
                   {}, {{quad8, {1, 2, 5, 4, 7, 9, 11, 12}}, {quad8, {2, 3, 6, 5, 8, 10, 12, 13}}});
}

TEST(BoundaryPieces, PlaneModelGivesItsUnsharedEdgesWithTheirMidSideNodes) {
  auto mesh = twoQuadrilaterals();
  const auto corner = fem::boundaryPiecesHolding(*mesh, {1});
  ASSERT_EQ(corner.size(), 2u);
  EXPECT_THAT(corner[0].node_ids, ElementsAre(1, 2, 7));
  EXPECT_THAT(corner[1].node_ids, ElementsAre(4, 1, 11));
  for (const auto& piece : corner) {
    EXPECT_TRUE(piece.edge);
    EXPECT_EQ(piece.element_id, 1);
  }
  // Across the bottom edge: along y; across the left edge: along x.
  EXPECT_NEAR(std::fabs(corner[0].normal[1]), 1.0, 1e-15);
  EXPECT_NEAR(std::fabs(corner[1].normal[0]), 1.0, 1e-15);

  const auto right = fem::boundaryPiecesHolding(*mesh, {13});
  ASSERT_EQ(right.size(), 1u);
  EXPECT_THAT(right[0].node_ids, ElementsAre(3, 6, 13));
  EXPECT_EQ(right[0].element_id, 2);
  EXPECT_NEAR(std::fabs(right[0].normal[0]), 1.0, 1e-15);
  EXPECT_NEAR(right[0].normal[1], 0.0, 1e-15);
  EXPECT_NEAR(right[0].centroid[0], 2.0, 1e-15);
  EXPECT_NEAR(right[0].centroid[1], 0.5, 1e-15);

  // The shared edge 2-12-5 bounds nothing.
  EXPECT_TRUE(fem::boundaryPiecesHolding(*mesh, {12}).empty());
  const auto middle = fem::boundaryPiecesHolding(*mesh, {2});
  ASSERT_EQ(middle.size(), 2u);
  EXPECT_THAT(middle[0].node_ids, ElementsAre(1, 2, 7));
  EXPECT_THAT(middle[1].node_ids, ElementsAre(2, 3, 8));
}

TEST(BoundaryPieces, SolidModelGivesItsUnsharedFaces) {
  meshbuilders::Box box;
  box.nx = 2;
  auto mesh = meshbuilders::buildBox(box);
  // Corner (0, 0, 0) lies on three faces of the first cell.
  const auto pieces = fem::boundaryPiecesHolding(*mesh, {box.nodeId(0, 0, 0)});
  ASSERT_EQ(pieces.size(), 3u);
  std::vector<std::vector<double>> normals;
  for (const auto& piece : pieces) {
    EXPECT_FALSE(piece.edge);
    EXPECT_EQ(piece.node_ids.size(), 4u);
    normals.push_back({std::round(piece.normal[0]) + 0.0, std::round(piece.normal[1]) + 0.0,
                       std::round(piece.normal[2]) + 0.0});
    EXPECT_NEAR(std::fabs(piece.normal[0]) + std::fabs(piece.normal[1]) + std::fabs(piece.normal[2]), 1.0, 1e-15);
  }
  std::sort(normals.begin(), normals.end());
  EXPECT_EQ(normals, (std::vector<std::vector<double>>{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}));
  // The face between the two cells is no boundary: its middle nodes lie on
  // the eight faces around it, never on it.
  for (const auto& piece : fem::boundaryPiecesHolding(*mesh, {box.nodeId(1, 0, 0)}))
    EXPECT_NE(std::fabs(piece.normal[0]), 1.0);
}

}  // namespace
