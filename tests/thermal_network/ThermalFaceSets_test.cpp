// The thermal faces every report of a mesh state shares: made once, kept
// with the mesh until defineMesh, and the same faces whichever way a report
// names a surface.
#include <gtest/gtest.h>

#include <algorithm>

#include "../assembly/ScalarProblems.h"
#include "MeshBuilders.h"
#include "core/mesh/BoundaryFace.h"
#include "thermal_network/ThermalFaceSets.h"
#include "thermal_network/ThermalMeshFaces.h"

using meshbuilders::Box;
using thermal_network::ThermalSurfaceFace;
using thermal_network::ThermalSurfaceGroup;

namespace {

class ThermalFaceSets : public testing::Test {
 protected:
  void TearDown() override { controller::resetConditions(); }
};

std::unique_ptr<fem::Mesh> boxWithTwoGroups() {
  Box box;
  box.nx = box.ny = box.nz = 2;
  auto mesh = scalarproblems::boxWithFaces(box, {{0, 0.0, 11}, {0, 1.0, 12}});
  mesh->defineMesh();
  return mesh;
}

TEST_F(ThermalFaceSets, OneExtractionPerMeshState) {
  auto mesh = boxWithTwoGroups();
  std::string error = "x";
  const std::vector<ThermalSurfaceFace>& shared = thermal_network::thermalMeshFacesOf(mesh.get(), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(&thermal_network::thermalMeshFacesOf(mesh.get(), error), &shared);
  const std::vector<ThermalSurfaceFace> fresh = thermal_network::extractThermalMeshFaces(mesh.get(), error);
  ASSERT_EQ(shared.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(shared[i].key, fresh[i].key);
    EXPECT_EQ(shared[i].nodeIds, fresh[i].nodeIds);
    EXPECT_EQ(shared[i].neighbourElementId, fresh[i].neighbourElementId);
  }
  // A mesh defined again may be another mesh: its faces are made anew.
  mesh->defineMesh();
  EXPECT_FALSE(mesh->thermalFaceCache);

  EXPECT_TRUE(thermal_network::thermalMeshFacesOf(nullptr, error).empty());
  EXPECT_EQ(error, "thermal surface extraction requires a valid FEM mesh.");
}

// The external faces, made without the internal ones, are the external
// records of the whole extraction in its order, and cover the box's surface
// (count and area from its dimensions) on every cell kind.
TEST_F(ThermalFaceSets, ExternalFacesAreTheWholeExtractionsExternalOnes) {
  for (const meshbuilders::Cells cells :
       {meshbuilders::Cells::Hexahedra, meshbuilders::Cells::Tetrahedra, meshbuilders::Cells::Prisms}) {
    Box box;
    box.nx = 3;
    box.ny = box.nz = 2;
    box.lx = 1.5;
    box.cells = cells;
    auto mesh = scalarproblems::boxWithFaces(box, {{0, 0.0, 11}});
    mesh->defineMesh();
    std::string error = "x";
    const std::vector<ThermalSurfaceFace> external = thermal_network::extractThermalExternalFaces(mesh.get(), error);
    EXPECT_EQ(error, "");
    std::vector<ThermalSurfaceFace> expected;
    for (const ThermalSurfaceFace& f : thermal_network::extractThermalMeshFaces(mesh.get(), error))
      if (f.isExternal) expected.push_back(f);
    ASSERT_EQ(external.size(), expected.size());
    EXPECT_EQ(static_cast<int>(external.size()), box.boundaryFaceCount());
    double area = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const ThermalSurfaceFace &a = external[i], &b = expected[i];
      EXPECT_EQ(a.key, b.key);
      EXPECT_EQ(a.nodeIds, b.nodeIds);
      EXPECT_EQ(a.ownerElementId, b.ownerElementId);
      EXPECT_EQ(a.ownerLocalFace, b.ownerLocalFace);
      EXPECT_EQ(a.ownerRegionId, b.ownerRegionId);
      EXPECT_EQ(a.ownerPropertyId, b.ownerPropertyId);
      EXPECT_EQ(a.ownerBulkSectionId, b.ownerBulkSectionId);
      EXPECT_TRUE(a.isExternal);
      EXPECT_EQ(a.neighbourElementId, -1);
      EXPECT_EQ(a.area, b.area);
      EXPECT_EQ(a.centroidX, b.centroidX);
      EXPECT_EQ(a.centroidY, b.centroidY);
      EXPECT_EQ(a.centroidZ, b.centroidZ);
      EXPECT_EQ(a.normalX, b.normalX);
      EXPECT_EQ(a.normalY, b.normalY);
      EXPECT_EQ(a.normalZ, b.normalZ);
      area += a.area;
    }
    EXPECT_NEAR(area, box.surfaceArea(), 1e-12);
    // Cached with the mesh, the whole extraction not made for it.
    const std::vector<ThermalSurfaceFace>& cached = thermal_network::thermalExternalFacesOf(mesh.get(), error);
    EXPECT_EQ(&thermal_network::thermalExternalFacesOf(mesh.get(), error), &cached);
    EXPECT_EQ(cached.size(), expected.size());
  }
  std::string error;
  EXPECT_TRUE(thermal_network::thermalExternalFacesOf(nullptr, error).empty());
  EXPECT_EQ(error, "thermal surface extraction requires a valid FEM mesh.");
}

// A named surface, its id as text and the id itself give one list: the
// boundary faces of the group as the boundary-face list holds them, keyed by
// their ascending corner ids.
TEST_F(ThermalFaceSets, EveryReferenceToAGroupGivesTheSameFaces) {
  auto mesh = boxWithTwoGroups();
  const std::map<std::string, int> named = {{"left", 11}};
  std::map<std::string, ThermalSurfaceGroup> automatic;
  automatic["outer"].faces.resize(3);

  const std::vector<ThermalSurfaceFace>* byName =
      thermal_network::surfaceReferenceFaces(mesh.get(), "left", named, automatic);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(thermal_network::surfaceReferenceFaces(mesh.get(), "11", named, automatic), byName);
  EXPECT_EQ(&thermal_network::boundaryGroupFaces(mesh.get(), 11), byName);
  EXPECT_EQ(thermal_network::surfaceReferenceFaces(mesh.get(), "outer", named, automatic),
            &automatic["outer"].faces);
  EXPECT_EQ(thermal_network::surfaceReferenceFaces(mesh.get(), "nowhere", named, automatic), nullptr);
  EXPECT_TRUE(thermal_network::surfaceReferenceFaces(mesh.get(), "13", named, automatic)->empty());
  EXPECT_TRUE(thermal_network::surfaceReferenceFaces(nullptr, "11", named, automatic)->empty());

  std::vector<fem::BoundaryFace> expected;
  for (const fem::BoundaryFace& b : fem::extractBoundaryFaces(mesh.get()))
    if (b.boundary_group_id == 11) expected.push_back(b);
  ASSERT_EQ(byName->size(), 4u);
  ASSERT_EQ(byName->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::vector<int> corners = expected[i].node_ids;
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ((*byName)[i].key, thermal_network::makeFaceKeyString(corners));
    EXPECT_EQ((*byName)[i].ownerElementId, expected[i].parent_element_id);
    EXPECT_EQ((*byName)[i].ownerLocalFace, expected[i].local_face_id);
    EXPECT_EQ((*byName)[i].area, expected[i].area);
    EXPECT_NEAR((*byName)[i].normalX, -1.0, 1e-12);  // out of the box at x = 0
    EXPECT_TRUE((*byName)[i].isExternal);
  }
  EXPECT_EQ(thermal_network::boundaryGroupFaces(mesh.get(), 12).size(), 4u);
}

}  // namespace
