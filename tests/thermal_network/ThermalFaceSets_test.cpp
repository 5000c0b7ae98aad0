// The thermal faces every report of a mesh state shares: made once, kept
// with the mesh until its nodes or elements change, made anew for other
// imported element attributes, the same faces whichever way a report names a
// surface, and valid in a caller's hands after the mesh drops them.
#include <gtest/gtest.h>

#include <algorithm>

#include "../assembly/ScalarProblems.h"
#include "MeshBuilders.h"
#include "core/config/Conditions.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/Mesh.h"
#include "core/mesh/SecondOrderMeshConverter.h"
#include "thermal_network/ThermalFaceSets.h"
#include "thermal_network/ThermalMeshFaces.h"

using config::ThermalSurfaceFace;
using config::ThermalSurfaceGroup;
using meshbuilders::Box;

namespace {

class ThermalFaceSets : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }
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
  const thermal_network::SharedFaces shared = thermal_network::thermalMeshFacesOf(mesh.get(), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(thermal_network::thermalMeshFacesOf(mesh.get(), error), shared);
  const std::vector<config::ThermalSurfaceFace> fresh = thermal_network::extractThermalMeshFaces(mesh.get(), error);
  ASSERT_EQ(shared->size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ((*shared)[i].key, fresh[i].key);
    EXPECT_EQ((*shared)[i].nodeIds, fresh[i].nodeIds);
    EXPECT_EQ((*shared)[i].neighbourElementId, fresh[i].neighbourElementId);
  }
  // A mesh defined again may be another mesh: its faces are made anew, and
  // the faces a caller holds stay as they were.
  const std::uint64_t revision = mesh->revision();
  mesh->defineMesh();
  EXPECT_GT(mesh->revision(), revision);
  const thermal_network::SharedFaces remade = thermal_network::thermalMeshFacesOf(mesh.get(), error);
  EXPECT_NE(remade, shared);
  ASSERT_EQ(shared->size(), fresh.size());
  EXPECT_EQ(remade->size(), fresh.size());
  EXPECT_EQ(shared->back().nodeIds, fresh.back().nodeIds);

  EXPECT_TRUE(thermal_network::thermalMeshFacesOf(nullptr, error)->empty());
  EXPECT_EQ(error, "thermal surface extraction requires a valid FEM mesh.");
}

// The faces of a mesh changed by the second-order conversion are its faces
// now, on every cell kind: every one names its mid-side nodes (one per edge,
// ids above the corner ids) after its corners, while the first-order faces
// a caller still holds stay intact.
TEST_F(ThermalFaceSets, FacesAfterTheSecondOrderConversionNameTheMidSideNodes) {
  for (const meshbuilders::Cells cells :
       {meshbuilders::Cells::Hexahedra, meshbuilders::Cells::Tetrahedra, meshbuilders::Cells::Prisms}) {
    SCOPED_TRACE(static_cast<int>(cells));
    Box box;
    box.nx = box.ny = box.nz = 2;
    box.cells = cells;
    auto mesh = scalarproblems::boxWithFaces(box, {{0, 0.0, 11}, {0, 1.0, 12}});
    mesh->defineMesh();
    int largestCornerId = 0;
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i)
      largestCornerId = std::max(largestCornerId, mesh->nodeSet->nodes[i].id);
    std::string error;
    const thermal_network::SharedFaces linear = thermal_network::thermalMeshFacesOf(mesh.get(), error);
    const thermal_network::SharedFaces linearLeft = thermal_network::boundaryGroupFaces(mesh.get(), 11);
    const std::uint64_t revision = mesh->revision();
    ASSERT_GT(fem::SecondOrderMeshConverter::convert(mesh.get()).added_nodes, 0);
    EXPECT_GT(mesh->revision(), revision);
    const thermal_network::SharedFaces quadratic = thermal_network::thermalMeshFacesOf(mesh.get(), error);
    const thermal_network::SharedFaces quadraticLeft = thermal_network::boundaryGroupFaces(mesh.get(), 11);
    ASSERT_EQ(quadratic->size(), linear->size());
    ASSERT_FALSE(linearLeft->empty());
    ASSERT_EQ(quadraticLeft->size(), linearLeft->size());
    for (const thermal_network::SharedFaces& faces : {quadratic, quadraticLeft})
      for (const config::ThermalSurfaceFace& face : *faces) {
        const std::size_t corners = face.key.ids.size();  // keyed by its corners still
        ASSERT_TRUE(corners == 3 || corners == 4) << corners;
        ASSERT_EQ(face.nodeIds.size(), 2 * corners);
        for (std::size_t k = 0; k < corners; ++k) EXPECT_LE(face.nodeIds[k], largestCornerId);
        for (std::size_t k = corners; k < 2 * corners; ++k) EXPECT_GT(face.nodeIds[k], largestCornerId);
      }
    for (const thermal_network::SharedFaces& faces : {linear, linearLeft})
      for (const config::ThermalSurfaceFace& face : *faces) EXPECT_EQ(face.nodeIds.size(), face.key.ids.size());
  }
}

// The imported element attributes the face records read are part of what
// the kept faces are kept for: changed, they give fresh faces.
TEST_F(ThermalFaceSets, ChangedImportedAttributesGiveFreshFaces) {
  auto mesh = boxWithTwoGroups();
  std::string error;
  const thermal_network::SharedFaces plain = thermal_network::thermalMeshFacesOf(mesh.get(), error);
  const thermal_network::SharedFaces plainExternal = thermal_network::thermalExternalFacesOf(mesh.get(), error);
  for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    conditions.bdf_import_input.element_property_ids[element.id] = 70 + element.id;
    conditions.bdf_import_input.element_bulk_section_ids[element.id] = 5;
  }
  for (const thermal_network::SharedFaces& imported :
       {thermal_network::thermalMeshFacesOf(mesh.get(), error),
        thermal_network::thermalExternalFacesOf(mesh.get(), error)}) {
    ASSERT_FALSE(imported->empty());
    for (const config::ThermalSurfaceFace& face : *imported) {
      EXPECT_EQ(face.ownerPropertyId, 70 + face.ownerElementId);
      EXPECT_EQ(face.ownerBulkSectionId, 5);
    }
  }
  for (const config::ThermalSurfaceFace& face : *plain) EXPECT_EQ(face.ownerBulkSectionId, -1);
  conditions.bdf_import_input.element_property_ids.clear();
  conditions.bdf_import_input.element_bulk_section_ids.clear();
  for (const config::ThermalSurfaceFace& face : *thermal_network::thermalExternalFacesOf(mesh.get(), error)) {
    EXPECT_EQ(face.ownerPropertyId, face.ownerRegionId);
    EXPECT_EQ(face.ownerBulkSectionId, -1);
  }
  EXPECT_EQ(thermal_network::thermalExternalFacesOf(mesh.get(), error)->size(), plainExternal->size());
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
    const std::vector<config::ThermalSurfaceFace> external =
        thermal_network::extractThermalExternalFaces(mesh.get(), error);
    EXPECT_EQ(error, "");
    std::vector<config::ThermalSurfaceFace> expected;
    for (const config::ThermalSurfaceFace& f : thermal_network::extractThermalMeshFaces(mesh.get(), error))
      if (f.isExternal) expected.push_back(f);
    ASSERT_EQ(external.size(), expected.size());
    EXPECT_EQ(static_cast<int>(external.size()), box.boundaryFaceCount());
    double area = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const config::ThermalSurfaceFace &a = external[i], &b = expected[i];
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
    const thermal_network::SharedFaces cached = thermal_network::thermalExternalFacesOf(mesh.get(), error);
    EXPECT_EQ(thermal_network::thermalExternalFacesOf(mesh.get(), error), cached);
    EXPECT_EQ(cached->size(), expected.size());
  }
  std::string error;
  EXPECT_TRUE(thermal_network::thermalExternalFacesOf(nullptr, error)->empty());
  EXPECT_EQ(error, "thermal surface extraction requires a valid FEM mesh.");
}

// A named surface, its id as text and the id itself give one list: the
// boundary faces of the group as the boundary-face list holds them, keyed by
// their ascending corner ids.
TEST_F(ThermalFaceSets, EveryReferenceToAGroupGivesTheSameFaces) {
  auto mesh = boxWithTwoGroups();
  const std::map<std::string, int> named = {{"left", 11}};
  std::map<std::string, config::ThermalSurfaceGroup> automatic;
  automatic["outer"].faces.resize(3);

  const thermal_network::SharedFaces byName =
      thermal_network::surfaceReferenceFaces(mesh.get(), "left", named, automatic);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(thermal_network::surfaceReferenceFaces(mesh.get(), "11", named, automatic), byName);
  EXPECT_EQ(thermal_network::boundaryGroupFaces(mesh.get(), 11), byName);
  EXPECT_EQ(thermal_network::surfaceReferenceFaces(mesh.get(), "outer", named, automatic)->size(), 3u);
  EXPECT_EQ(thermal_network::surfaceReferenceFaces(mesh.get(), "nowhere", named, automatic), nullptr);
  EXPECT_TRUE(thermal_network::surfaceReferenceFaces(mesh.get(), "13", named, automatic)->empty());
  EXPECT_TRUE(thermal_network::surfaceReferenceFaces(nullptr, "11", named, automatic)->empty());
  // The group id alone, by the same rule (automatic names aside).
  int id = 0;
  EXPECT_TRUE(thermal_network::surfaceReferenceGroupId("left", named, id));
  EXPECT_EQ(id, 11);
  EXPECT_TRUE(thermal_network::surfaceReferenceGroupId(" 13", named, id));
  EXPECT_EQ(id, 13);
  EXPECT_FALSE(thermal_network::surfaceReferenceGroupId("nowhere", named, id));

  std::vector<fem::BoundaryFace> expected;
  for (const fem::BoundaryFace& b : fem::extractBoundaryFaces(mesh.get()))
    if (b.boundary_group_id == 11) expected.push_back(b);
  ASSERT_EQ(byName->size(), 4u);
  ASSERT_EQ(byName->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::vector<int> corners = expected[i].node_ids;
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ((*byName)[i].key.ids, corners);
    EXPECT_EQ((*byName)[i].ownerElementId, expected[i].parent_element_id);
    EXPECT_EQ((*byName)[i].ownerLocalFace, expected[i].local_face_id);
    EXPECT_EQ((*byName)[i].area, expected[i].area);
    EXPECT_NEAR((*byName)[i].normalX, -1.0, 1e-12);  // out of the box at x = 0
    EXPECT_TRUE((*byName)[i].isExternal);
  }
  EXPECT_EQ(thermal_network::boundaryGroupFaces(mesh.get(), 12)->size(), 4u);
  // A group handed out stays whole after the mesh drops its faces.
  mesh->nodesOrElementsChanged();
  EXPECT_EQ(byName->size(), expected.size());
  EXPECT_EQ(byName->front().ownerElementId, expected.front().parent_element_id);
  EXPECT_NE(thermal_network::boundaryGroupFaces(mesh.get(), 11), byName);
}

}  // namespace
