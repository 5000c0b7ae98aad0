#include "core/mesh/Mesh.h"

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/FacetSet.h"
#include "core/mesh/SecondOrderMeshConverter.h"
#include "core/io/Logs.h"
#include "core/config/PotentialSource.h"

using fem::Node;
using meshbuilders::Box;
using meshbuilders::buildBox;
using meshbuilders::buildMesh;
using meshbuilders::Cells;

namespace {

class MeshPreparation : public testsupport::FreshConditions {
 protected:
  static int countFlag(const fem::Mesh& mesh, std::uint16_t mask) {
    int count = 0;
    for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) count += mesh.nodeSet->nodes[i].hasFlag(mask);
    return count;
  }

  static int errorCodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const utility::RunRefusal& refusal) {
      return refusal.code();
    }
    return 0;
  }
};

using V = fem::VolumeElementType;
using S = fem::SurfaceElementType;

// Two unit cubes side by side along x: nodes 1-12, the shared face x = 1.
std::vector<meshbuilders::NodeSpec> twoCubeNodes() {
  std::vector<meshbuilders::NodeSpec> nodes;
  int id = 1;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) nodes.push_back({id++, double(i), double(j), double(k)});
  return nodes;
}
// Grid id of (i, j, k) in twoCubeNodes.
int gridId(int i, int j, int k) { return 1 + i + 3 * (j + 2 * k); }
std::vector<int> cubeIds(int i0) {
  return {gridId(i0, 0, 0), gridId(i0 + 1, 0, 0), gridId(i0 + 1, 1, 0), gridId(i0, 1, 0),
          gridId(i0, 0, 1), gridId(i0 + 1, 0, 1), gridId(i0 + 1, 1, 1), gridId(i0, 1, 1)};
}

}  // namespace

TEST_F(MeshPreparation, SharedFaceCancelsAndAllNodesAreOnTheBoundary) {
  auto mesh = buildMesh(twoCubeNodes(), {{&V::HEXA_N8E12, cubeIds(0)}, {&V::HEXA_N8E12, cubeIds(1)}});
  mesh->nodeSet->nodes[3].master = &mesh->nodeSet->nodes[0];
  mesh->nodeSet->nodes[3].setFlag(Node::qGiven);
  mesh->defineMesh();
  EXPECT_EQ(countFlag(*mesh, Node::onBoundary), 12);
  EXPECT_EQ(mesh->nodeSet->nodes[3].master, nullptr);
  EXPECT_FALSE(mesh->nodeSet->nodes[3].hasFlag(Node::qGiven));
  EXPECT_EQ(conditions.mesh, mesh.get());

  conditions.FAR_BOUNDARY_CONDITION = 2;
  mesh->defineMesh();
  EXPECT_EQ(countFlag(*mesh, Node::onBoundary), 0);
}

TEST_F(MeshPreparation, BoxBoundaryNodesForEveryCellShape) {
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra, Cells::Prisms}) {
    const Box box{3, 2, 4, 1.0, 1.0, 1.0, cells};
    auto mesh = buildBox(box);
    mesh->defineMesh();
    EXPECT_EQ(countFlag(*mesh, Node::onBoundary), box.boundaryNodeCount());
    // The interior nodes are exactly those strictly inside the box.
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
      const Node& n = mesh->nodeSet->nodes[i];
      const bool inside = n.x > 1e-9 && n.x < 1 - 1e-9 && n.y > 1e-9 && n.y < 1 - 1e-9 &&
                          n.z > 1e-9 && n.z < 1 - 1e-9;
      EXPECT_EQ(n.hasFlag(Node::onBoundary), !inside) << n.toString();
    }
  }
}

TEST_F(MeshPreparation, WedgesWrittenAsHexahedraShareTheirFacesWithPrisms) {
  // A box of prisms, every other one written as a hexahedron a b c c d e f f:
  // the faces they share cancel, the sides collapsed to an edge bound
  // nothing, and only the box's centre is inside.
  const Box box{2, 2, 2, 1.0, 1.0, 1.0, Cells::Prisms};
  auto mesh = buildBox(box);
  bool alternate = false;
  for (fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    alternate = !alternate;
    if (!alternate) continue;
    const std::vector<fem::Node*> prism = element.nodes;
    element.elementType = &V::HEXA_N8E12;
    element.nodes = {prism[0], prism[1], prism[2], prism[2], prism[3], prism[4], prism[5], prism[5]};
  }
  mesh->nodesOrElementsChanged();
  mesh->defineMesh();
  EXPECT_EQ(countFlag(*mesh, Node::onBoundary), box.boundaryNodeCount());
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    const Node& n = mesh->nodeSet->nodes[i];
    EXPECT_EQ(n.hasFlag(Node::onBoundary), !(n.x == 0.5 && n.y == 0.5 && n.z == 0.5)) << n.toString();
  }
  EXPECT_EQ(fem::extractBoundaryFaces(mesh.get()).size(), static_cast<std::size_t>(box.boundaryFaceCount()));
}

TEST_F(MeshPreparation, FaceRepeatedInTheSameOrientationDoesNotCancel) {
  // The second cube is the first one again: every face is met twice with the
  // same orientation, so nothing cancels and the copies stay open.
  auto mesh = buildMesh(twoCubeNodes(), {{&V::HEXA_N8E12, cubeIds(0)}, {&V::HEXA_N8E12, cubeIds(0)}});
  fem::FacetSet facets(mesh->nodeSet->nodes.get(), mesh->nodeSet->no_nodes);
  Node* buffer[9];
  for (auto& element : mesh->elementSet->volumeElements)
    for (int j = 0; j < element.no_faces(); ++j) {
      auto* type = element.setSurfaceNodes(buffer, j, fem::VolumeElement::OUTWARD, 0);
      if (fem::Facet* f = facets.checkCoincideSurface(buffer, type)) facets.deleteFacet(f);
      else facets.newFacet(&element, j);
    }
  EXPECT_EQ(facets.no_openFacets(), 12);
  EXPECT_EQ(facets.toArrayFacets().size(), 12u);
}

TEST_F(MeshPreparation, MidSideNodesOfOpenFacesAreMarked) {
  // A 10-node tetrahedron: all ten nodes lie on its faces.
  std::vector<meshbuilders::NodeSpec> nodes = {
      {1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {5, .5, 0, 0},
      {6, 0, .5, 0}, {7, 0, 0, .5}, {8, .5, .5, 0}, {9, 0, .5, .5}, {10, .5, 0, .5}};
  auto mesh = buildMesh(nodes, {{&V::TETRA_N10E6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
  mesh->defineMesh();
  EXPECT_EQ(countFlag(*mesh, Node::onBoundary), 10);
}

TEST_F(MeshPreparation, SurfaceElementNodesAndPlanes) {
  auto mesh = buildMesh(twoCubeNodes(), {{&V::HEXA_N8E12, cubeIds(0)}, {&V::HEXA_N8E12, cubeIds(1)}},
                        {{&S::QUAD_N4E4, {gridId(0, 0, 1), gridId(1, 0, 1), gridId(1, 1, 1), gridId(0, 1, 1)}, 7}});
  // Every face with a corner on the plane z = 0 (all but the two top faces)
  // marks its nodes and is left out of the boundary search, so only the top
  // faces' nodes end on the boundary.
  const double abc[3] = {0.0, 0.0, 1.0};
  conditions.boundary_planes.heat_flux_zero_planes.planes.emplace_back(abc, 0.0, 0.0);
  mesh->defineMesh();
  EXPECT_EQ(countFlag(*mesh, Node::onSurfaceElement), 4);
  EXPECT_EQ(countFlag(*mesh, Node::onHeatFluxZeroPlane), 12);
  EXPECT_EQ(countFlag(*mesh, Node::onBoundary), 6);
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i)
    EXPECT_EQ(mesh->nodeSet->nodes[i].hasFlag(Node::onBoundary), mesh->nodeSet->nodes[i].z == 1.0);
}

TEST_F(MeshPreparation, MissingSetsFailWithTheMeshCode) {
  fem::Mesh empty;
  EXPECT_EQ(errorCodeOf([&] { empty.defineMesh(); }), 3);
  auto mesh = buildMesh(twoCubeNodes(), {});
  mesh->setElementSet(nullptr);
  mesh->nodeSet->nodes[0].setFlag(Node::onBoundary);
  EXPECT_EQ(errorCodeOf([&] { mesh->defineMesh(); }), 3);
  EXPECT_EQ(mesh->nodeSet->nodes[0].nodeType, 0);  // the node step ran first
}

TEST_F(MeshPreparation, SummaryIsWrittenToTheOutputLog) {
  testsupport::ScratchDir scratch;
  // 6 hexahedra and 2 quadrilaterals.
  auto mesh = buildBox(Box{3, 2, 1});
  auto withSurfaces = buildMesh(
      [] {
        std::vector<meshbuilders::NodeSpec> n;
        const Box box{3, 2, 1};
        for (int k = 0; k <= 1; ++k)
          for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 3; ++i) n.push_back({box.nodeId(i, j, k), i / 3.0, j / 2.0, double(k)});
        return n;
      }(),
      [&] {
        std::vector<meshbuilders::ElementSpec> e;
        for (auto& v : mesh->elementSet->volumeElements) e.push_back({v.elementType, v.getNodeIds()});
        return e;
      }(),
      {{&S::QUAD_N4E4, {1, 2, 6, 5}, 3}, {&S::QUAD_N4E4, {2, 3, 7, 6}, 3}});
  auto source = std::make_unique<fem::PotentialSource>(1, fem::PotentialSource::CHARGE_GIVEN_SURFACE);
  source->propertyNumber = 3;
  conditions.surface_properties.emplace_back(3, 1.0);
  conditions.potential_source_set = std::make_unique<fem::PotentialSourceSet>(0);
  conditions.potential_source_set->sources.push_back(std::move(source));
  withSurfaces->defineMesh();
  {
    utility::Outputter output;
    withSurfaces->printMeshInfo();
  }
  const std::string expected =
      "\n\n\n\n"
      "*************************************** Global Mesh ***************************************** \n\n"
      "                      *****************  Summary of mesh  ***************** \n\n"
      "                         total number of nodes                   =     24\n"
      "                         total number of volume elements         =      6\n"
      "                         total number of surface elements        =      2\n\n\n"
      "                      **********************  Nodes  ********************** \n\n"
      "                         on boundary                             =     24\n"
      "                         on heat flux = 0 plane                  =      0\n"
      "                         on potential given plane                =      0\n"
      "                         on heat flux given plane                =      0\n"
      "                         on heat flux given                      =      0\n"
      "                         on Q given                              =      0\n"
      "                         on potential given                      =      0\n"
      "                         on charge given                         =      6\n"
      "\n\n"
      "                      *****************  Volume elements  ***************** \n\n"
      "                         HEXA_N8E12                               =      6\n"
      "\n\n"
      "                      *****************  Surface elements ***************** \n\n"
      "                         QUAD_N4E4                                =      2\n"
      "\n"
      "*************************************** End of Mesh ***************************************** \n\n";
  EXPECT_EQ(testsupport::readFile("output"), expected);
}

// Types that alternate from element to element, an element without a type
// among them, are each counted whole: the counts a count of each catalogue
// type over all elements gives.
TEST_F(MeshPreparation, ElementSummaryCountsInterleavedTypes) {
  testsupport::ScratchDir scratch;
  const std::vector<int> hexa = cubeIds(0), tetra = {1, 2, 4, 7}, prism = {1, 2, 4, 7, 8, 10};
  auto mesh = buildMesh(twoCubeNodes(),
                        {{&V::HEXA_N8E12, hexa}, {&V::TETRA_N4E6, tetra}, {&V::HEXA_N8E12, hexa},
                         {nullptr, {}}, {&V::TETRA_N4E6, tetra}, {&V::PRISM_N6E9, prism}, {&V::TETRA_N4E6, tetra}},
                        {{&S::QUAD_N4E4, {1, 2, 5, 4}}, {&S::TRIANGLE_N3E3, {1, 2, 4}}, {&S::QUAD_N4E4, {2, 3, 6, 5}}});
  {
    utility::Outputter output;
    mesh->printElementInfo();
  }
  const auto lines = [](const auto& elements, const auto* catalogue, int types) {
    std::string text;
    for (int i = 0; i < types; ++i) {
      if (catalogue[i] == nullptr) continue;
      int count = 0;
      for (const auto& element : elements) count += element.elementType == static_cast<const fem::ElementType*>(catalogue[i]);
      if (count == 0) continue;
      char line[128];
      std::snprintf(line, sizeof line, "                         %-40s = %6d\n", catalogue[i]->name, count);
      text += line;
    }
    return text;
  };
  const std::string expected =
      "\n\n                      *****************  Volume elements  ***************** \n\n" +
      lines(mesh->elementSet->volumeElements, V::volumeElementTypeSet,
            V::no_volumeElementTypes) +
      "\n\n                      *****************  Surface elements ***************** \n\n" +
      lines(mesh->elementSet->surfaceElements, S::surfaceElementTypeSet,
            S::no_surfaceElementTypes) +
      "\n";
  const std::string written = testsupport::readFile("output");
  EXPECT_EQ(written, expected);
  // The reference itself counts what the mesh holds.
  EXPECT_NE(written.find("HEXA_N8E12                               =      2"), std::string::npos);
  EXPECT_NE(written.find("TETRA_N4E6                               =      3"), std::string::npos);
  EXPECT_NE(written.find("QUAD_N4E4                                =      2"), std::string::npos);
}

namespace {

// Data a higher layer keeps with the mesh, counting how often it was made.
struct CountedData final : fem::Mesh::DerivedData {
  explicit CountedData(int made) : made(made) {}
  int made;
};

}  // namespace

// Every change of the nodes or elements advances the revision and drops
// what was derived from them; what a caller holds stays valid, and what is
// asked for next is made from the changed mesh.
TEST_F(MeshPreparation, EveryChangeAdvancesTheRevisionAndDropsTheDerivedData) {
  auto mesh = buildMesh(twoCubeNodes(), {{&V::HEXA_N8E12, cubeIds(0)}, {&V::HEXA_N8E12, cubeIds(1)}});
  const std::uint64_t built = mesh->revision();
  mesh->defineMesh();
  EXPECT_EQ(mesh->revision(), built + 1);
  int makes = 0;
  const auto make = [&makes] { return std::make_shared<CountedData>(++makes); };
  const std::shared_ptr<CountedData> kept = mesh->derivedData<CountedData>(make);
  EXPECT_EQ(mesh->derivedData<CountedData>(make), kept);
  EXPECT_TRUE(mesh->holdsDerivedData<CountedData>());
  const std::shared_ptr<const std::vector<fem::BoundaryFace>> linear = fem::boundaryFacesOf(mesh.get());
  EXPECT_EQ(fem::boundaryFacesOf(mesh.get()), linear);
  ASSERT_EQ(linear->size(), 10u);  // twelve cube faces, the shared one twice

  ASSERT_EQ(fem::SecondOrderMeshConverter::convert(mesh.get()).added_nodes, 20);
  EXPECT_EQ(mesh->revision(), built + 2);
  EXPECT_FALSE(mesh->holdsDerivedData<CountedData>());
  EXPECT_EQ(kept->made, 1);
  EXPECT_EQ(mesh->derivedData<CountedData>(make)->made, 2);
  const std::shared_ptr<const std::vector<fem::BoundaryFace>> quadratic = fem::boundaryFacesOf(mesh.get());
  ASSERT_EQ(quadratic->size(), 10u);
  for (const fem::BoundaryFace& face : *quadratic) {
    ASSERT_EQ(face.node_ids.size(), 8u);
    for (std::size_t k = 4; k < 8; ++k) EXPECT_GT(face.node_ids[k], 12);  // the mid-side nodes
  }
  for (const fem::BoundaryFace& face : *linear) EXPECT_EQ(face.node_ids.size(), 4u);

  // Nothing left to convert: no change.
  EXPECT_EQ(fem::SecondOrderMeshConverter::convert(mesh.get()).added_nodes, 0);
  EXPECT_EQ(mesh->revision(), built + 2);
  EXPECT_EQ(fem::boundaryFacesOf(mesh.get()), quadratic);

  mesh->nodesOrElementsChanged();
  EXPECT_EQ(mesh->revision(), built + 3);
  EXPECT_NE(fem::boundaryFacesOf(mesh.get()), quadratic);
  EXPECT_EQ(quadratic->size(), 10u);
}

// The sets change only through the mesh: a replaced set cannot keep what
// was derived from the old one.
static_assert(!std::is_assignable_v<fem::Mesh::OwnedSet<fem::NodeSet>&, std::unique_ptr<fem::NodeSet>>);
static_assert(!std::is_assignable_v<fem::Mesh::OwnedSet<fem::ElementSet>&, std::unique_ptr<fem::ElementSet>>);
// Nor is a handle made, assigned or swapped from outside, nor a set
// assigned over in place.
static_assert(!std::is_default_constructible_v<fem::Mesh::OwnedSet<fem::NodeSet>>);
static_assert(!std::is_move_assignable_v<fem::Mesh::OwnedSet<fem::NodeSet>>);
static_assert(!std::is_copy_assignable_v<fem::Mesh::OwnedSet<fem::ElementSet>>);
static_assert(!std::is_move_assignable_v<fem::Mesh::OwnedSet<fem::ElementSet>>);
static_assert(!std::is_swappable_v<fem::Mesh::OwnedSet<fem::NodeSet>>);
static_assert(!std::is_move_assignable_v<fem::NodeSet>);
static_assert(!std::is_move_assignable_v<fem::ElementSet>);

TEST_F(MeshPreparation, ReplacingASetDropsTheDerivedData) {
  auto mesh = buildMesh(twoCubeNodes(), {{&V::HEXA_N8E12, cubeIds(0)}, {&V::HEXA_N8E12, cubeIds(1)}});
  mesh->defineMesh();
  int makes = 0;
  const auto make = [&makes] { return std::make_shared<CountedData>(++makes); };
  mesh->derivedData<CountedData>(make);
  const std::uint64_t before = mesh->revision();
  std::unique_ptr<fem::NodeSet> nodes = mesh->releaseNodeSet();
  EXPECT_FALSE(mesh->holdsDerivedData<CountedData>());
  EXPECT_FALSE(mesh->nodeSet);
  mesh->derivedData<CountedData>(make);
  mesh->setNodeSet(std::move(nodes));
  EXPECT_FALSE(mesh->holdsDerivedData<CountedData>());
  EXPECT_EQ(mesh->revision(), before + 2);
  EXPECT_EQ(mesh->derivedData<CountedData>(make)->made, 3);
}
