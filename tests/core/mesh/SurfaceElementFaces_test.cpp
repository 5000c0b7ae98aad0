/*
 * Places surface elements against the faces of one volume element and checks the verdict given for
 * them: an exact face, the face's nodes in a wrong order, or no face. Tables of cases go through
 * one helper, which builds a single mesh and asks for all verdicts in one call. A last test counts
 * and measures the boundary faces of the same collapsed hexahedron, so that both views of a
 * collapsed side agree.
 */
#include "core/mesh/SurfaceElementFaces.h"

#include <cmath>

#include <gtest/gtest.h>

#include "MeshBuilders.h"
#include "core/mesh/BoundaryFace.h"

namespace {

using meshbuilders::buildMesh;
using S = fem::SurfaceElementType;
using V = fem::VolumeElementType;

struct Case {
  const char* name;
  S* type;
  std::vector<int> nodes;
  fem::FaceFit fit;
  // Counted from 0, while the test comments number faces from 1: face 1 there is localFace 0 here.
  int localFace;  // -1: no face named
};

// Each surface element alone against one volume element; the verdict and
// the face it names.
void expectVerdicts(V* volumeType, const std::vector<int>& volumeNodes,
                    const std::vector<meshbuilders::NodeSpec>& places, const std::vector<Case>& cases) {
  std::vector<meshbuilders::ElementSpec> surfaces;
  std::vector<std::size_t> asked;
  for (const Case& c : cases) {
    // The index is taken before the push, so it is the position the new surface is about to get,
    // and verdicts[k] answers cases[k].
    asked.push_back(surfaces.size());
    surfaces.push_back({c.type, c.nodes, 12});
  }
  const auto mesh = buildMesh(places, {{volumeType, volumeNodes}}, surfaces);
  const std::vector<fem::SurfaceElementFace> verdicts = fem::findSurfaceElementFaces(*mesh, asked);
  ASSERT_EQ(verdicts.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    EXPECT_EQ(verdicts[k].fit, cases[k].fit);
    EXPECT_EQ(verdicts[k].localFace, cases[k].localFace);
    // The volume element is named whenever a face is, even if the fit is REORDERED or NO_FACE.
    EXPECT_EQ(verdicts[k].volumeElementId, cases[k].localFace >= 0 ? 1 : 0);
  }
}

TEST(SurfaceElementFaces, QuadraticTriangleIsAFaceFromAnyCornerEitherWayRound) {
  // 10-node tetrahedron; its face 1 has corners 2, 3, 4 and the mid-side
  // nodes 8 (2-3), 9 (3-4), 10 (4-2).
  const std::vector<meshbuilders::NodeSpec> places = {
      {1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {5, 0.5, 0, 0},
      {6, 0, 0.5, 0}, {7, 0, 0, 0.5}, {8, 0.5, 0.5, 0}, {9, 0, 0.5, 0.5}, {10, 0.5, 0, 0.5}};
  using F = fem::FaceFit;
  // Mid-side nodes follow the edges in corner order. For 2 4 3 the edges are 2-4, 4-3 and 3-2,
  // hence 10, 9, 8. The three corners alone do not fit a six-node face, yet that face is still
  // named.
  expectVerdicts(&V::TETRA_N10E6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, places, {
      {"as the face lists it", &S::TRIANGLE_N6E3, {2, 3, 4, 8, 9, 10}, F::FACE, 0},
      {"from another corner", &S::TRIANGLE_N6E3, {3, 4, 2, 9, 10, 8}, F::FACE, 0},
      {"the other way round", &S::TRIANGLE_N6E3, {2, 4, 3, 10, 9, 8}, F::FACE, 0},
      {"mid-side nodes on other edges", &S::TRIANGLE_N6E3, {2, 3, 4, 9, 10, 8}, F::REORDERED, 0},
      {"a mid-side node at a corner", &S::TRIANGLE_N6E3, {2, 8, 4, 3, 9, 10}, F::REORDERED, 0},
      {"its corners alone", &S::TRIANGLE_N3E3, {2, 3, 4}, F::NO_FACE, 0},
      {"corners of no face", &S::TRIANGLE_N3E3, {5, 9, 10}, F::NO_FACE, -1},
  });
}

TEST(SurfaceElementFaces, WedgeWrittenAsAHexahedronHasTrianglesAndCollapsedQuadrilateralsAsFaces) {
  // a b c c d e f f: faces 1 and 2 are the triangles 1 2 3 and 4 5 6, face 5
  // (c f f c) collapses to an edge.
  const std::vector<meshbuilders::NodeSpec> places = {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0},
                                                      {4, 0, 0, 1}, {5, 1, 0, 1}, {6, 0, 1, 1}};
  using F = fem::FaceFit;
  // The side 1 2 5 4 may start anywhere and run either way, but 1 2 4 5 joins 2 to 4 across a
  // diagonal, so it is only REORDERED.
  expectVerdicts(&V::HEXA_N8E12, {1, 2, 3, 3, 4, 5, 6, 6}, places, {
      {"bottom triangle", &S::TRIANGLE_N3E3, {1, 3, 2}, F::FACE, 0},
      {"top triangle", &S::TRIANGLE_N3E3, {4, 5, 6}, F::FACE, 1},
      {"top as a collapsed quadrilateral", &S::QUAD_N4E4, {4, 5, 6, 6}, F::FACE, 1},
      {"side quadrilateral", &S::QUAD_N4E4, {1, 2, 5, 4}, F::FACE, 2},
      {"the collapsed side", &S::QUAD_N4E4, {3, 6, 6, 3}, F::NO_FACE, -1},
      {"a side crossed over", &S::QUAD_N4E4, {1, 2, 4, 5}, F::REORDERED, 2},
  });
}

TEST(SurfaceElementFaces, CollapsedSidesBoundNothing) {
  // The wedge's faces, as the boundary faces count them: two triangles and
  // three quadrilaterals, no edge.
  const auto mesh = buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {5, 1, 0, 1}, {6, 0, 1, 1}},
                              {{&V::HEXA_N8E12, {1, 2, 3, 3, 4, 5, 6, 6}}});
  const std::vector<fem::BoundaryFace> faces = fem::extractBoundaryFaces(mesh.get());
  ASSERT_EQ(faces.size(), 5u);
  double area = 0.0;
  for (const fem::BoundaryFace& face : faces) area += face.area;
  // The triangles have area 0.5 each, the sides through node 1 are unit squares, and the slanted
  // side is sqrt(2) wide and 1 high.
  EXPECT_NEAR(area, 2 * 0.5 + 1.0 + 1.0 + std::sqrt(2.0), 1e-12);
}

}  // namespace
