/*
 * Converts small meshes to second order and checks the added mid-side nodes, the new element
 * types, the geometry and the displacement conditions passed on to new nodes. The conversion
 * changes the mesh in place, so edges, volumes and corner ids needed for a comparison are gathered
 * before convert is called. Expected ids rest on one rule: the distinct edges, ordered by their
 * smaller and then larger end id, are numbered consecutively from a start above the largest old
 * id. Volume and surface area serve as a geometric check, since a mid-side node stored at the
 * wrong position of an element would distort it.
 */
#include "core/mesh/SecondOrderMeshConverter.h"

#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/elements/ShapeFunctions.h"
#include "core/io/Logs.h"
#include "core/mesh/BoundaryFace.h"

using fem::SecondOrderMeshConverter;
using meshbuilders::Box;
using meshbuilders::buildBox;
using meshbuilders::buildMesh;
using meshbuilders::Cells;

namespace {

using V = fem::VolumeElementType;
using S = fem::SurfaceElementType;
using BC = config::Conditions::STRUCTURAL_BOUNDARY_CONDITION;

class SecondOrder : public testsupport::FreshConditions {};

// The corners run round the face z = 0 and then round z = 1 in the same sense, so eight
// consecutive ids can be used directly as the node list of a hexahedron.
std::vector<meshbuilders::NodeSpec> cubeNodes(int firstId = 1) {
  const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int i = 0; i < 8; ++i) nodes.push_back({firstId + i, xyz[i][0], xyz[i][1], xyz[i][2]});
  return nodes;
}

// Volume by the elements' own Gauss rules and Jacobians.
double meshVolume(const fem::Mesh& mesh) {
  fem::ShapeFunctions work;
  // The call fills in the gradients along with the determinant; only the determinant is used here.
  // The 27 rows leave room for the 20-node elements.
  double dNdx[27][3];
  double volume = 0.0;
  for (const fem::VolumeElement& element : mesh.elementSet->volumeElements) {
    const math::GaussIntegrator3D& rule = *element.volumeType()->gaussIntegrator;
    for (int k = 0; k < rule.no_points; ++k) {
      const double det = work.Jacobian_and_gradients(&element, rule.xi[k], rule.eta[k], rule.zeta[k], dNdx);
      // Checked at each Gauss point, because a folded element could have negative parts that the
      // summed volume alone would hide.
      EXPECT_GT(det, 0.0);
      volume += rule.weight[k] * det;
    }
  }
  return volume;
}

// Distinct corner pairs of the first-order elements, from the elements' own
// edge tables of their second-order partners' mid-node positions.
std::set<std::pair<int, int>> distinctEdges(const fem::Mesh& mesh) {
  std::set<std::pair<int, int>> edges;
  for (const auto& element : mesh.elementSet->volumeElements)
    for (const auto& spec : SecondOrderMeshConverter::volumeEdgeSpecs(element.elementType)) {
      const int a = element.nodes[spec.first]->id, b = element.nodes[spec.second]->id;
      // Storing the smaller id first makes an edge count once, even when two elements run along it
      // in opposite directions.
      edges.emplace(std::min(a, b), std::max(a, b));
    }
  return edges;
}

}  // namespace

TEST_F(SecondOrder, OneHexahedron) {
  testsupport::ScratchDir scratch;
  auto mesh = buildMesh(cubeNodes(), {{&V::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}}});
  SecondOrderMeshConverter::ConversionSummary summary;  // (buildMesh built the catalogue)
  {
    // The Checker lives just around the conversion, and its scope has ended before the log file is
    // read back.
    utility::Checker check;
    summary = SecondOrderMeshConverter::convert(mesh.get());
  }
  EXPECT_EQ(testsupport::readFile("check"),
            "Second-order mesh conversion completed: volume_elements=1, surface_elements=0, "
            "added_nodes=12, inherited_structural_bcs=0\n");
  EXPECT_EQ(summary.volume_elements, 1);
  EXPECT_EQ(summary.added_nodes, 12);
  ASSERT_EQ(mesh->nodeSet->no_nodes, 20);
  // The mesh keeps a node count of its own beside the one in the node set, and both must follow
  // the conversion.
  EXPECT_EQ(mesh->no_nodes, 20);

  // The twelve edges as pairs of end ids in ascending order. The place in this table gives the new
  // id: {3, 4} is at k = 5, so its mid node has id 1006 and stands at index 13, after the eight
  // corners.
  const int keys[12][2] = {{1, 2}, {1, 4}, {1, 5}, {2, 3}, {2, 6}, {3, 4},
                           {3, 7}, {4, 8}, {5, 6}, {5, 8}, {6, 7}, {7, 8}};
  const fem::Node* nodes = mesh->nodeSet->nodes.get();
  for (int k = 0; k < 12; ++k) {
    const fem::Node& mid = nodes[8 + k];
    EXPECT_EQ(mid.id, 1001 + k);
    // Ids 1 to 8 stand at indices 0 to 7, because the new nodes have larger ids and follow them in
    // the array.
    const fem::Node& a = nodes[keys[k][0] - 1];
    const fem::Node& b = nodes[keys[k][1] - 1];
    // Exact comparison is possible because the corners are at 0 and 1 and their middle, 0.5, is
    // exact in binary.
    EXPECT_EQ(mid.x, 0.5 * (a.x + b.x));
    EXPECT_EQ(mid.y, 0.5 * (a.y + b.y));
    EXPECT_EQ(mid.z, 0.5 * (a.z + b.z));
  }
  const fem::VolumeElement& hexa = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(hexa.elementType, &V::HEXA_N20E36);
  ASSERT_EQ(hexa.no_nodes(), 20);
  EXPECT_EQ(hexa.nodes[8]->id, 1001);
  // Every node sits where the 20-node type's local coordinates put it.
  const double* local = V::HEXA_N20E36.nodeLocalCoordinates;
  for (int i = 0; i < 20; ++i) {
    // Local coordinates run from -1 to 1 and the cube from 0 to 1, so -1 maps to 0, a mid-side 0
    // to 0.5, and 1 to 1.
    EXPECT_EQ(hexa.nodes[i]->x, 0.5 * (local[3 * i] + 1)) << i;
    EXPECT_EQ(hexa.nodes[i]->y, 0.5 * (local[3 * i + 1] + 1)) << i;
    EXPECT_EQ(hexa.nodes[i]->z, 0.5 * (local[3 * i + 2] + 1)) << i;
  }
  EXPECT_NEAR(meshVolume(*mesh), 1.0, 1e-13);
}

TEST_F(SecondOrder, TwoTetrahedraSharingAFaceAndNewIdStart) {
  struct Case {
    int largestId;
    // The start is one above the first multiple of 1000 that is not below the largest id: 1000
    // still gives 1001, while 1001 already gives 2001 and 2500 gives 3001.
    int firstNewId;
  };
  for (const Case c : {Case{5, 1001}, Case{1000, 1001}, Case{1001, 2001}, Case{2500, 3001}}) {
    auto mesh = buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {c.largestId, 1, 1, 1}},
                          {{&V::TETRA_N4E6, {1, 2, 3, 4}}, {&V::TETRA_N4E6, {2, 3, 4, c.largestId}}});
    const double before = meshVolume(*mesh);
    const auto summary = SecondOrderMeshConverter::convert(mesh.get());
    // Each tetrahedron has six edges and the common face 2-3-4 has three, so 6 + 6 - 3 = 9 nodes
    // are added.
    EXPECT_EQ(summary.added_nodes, 9);
    EXPECT_EQ(summary.volume_elements, 2);
    EXPECT_EQ(mesh->nodeSet->nodes[5].id, c.firstNewId);
    // Five old nodes fill indices 0 to 4, so the nine new ones are at 5 to 13 and the last id is
    // the first plus 8.
    EXPECT_EQ(mesh->nodeSet->nodes[13].id, c.firstNewId + 8);
    for (const auto& element : mesh->elementSet->volumeElements) EXPECT_EQ(element.elementType, &V::TETRA_N10E6);
    EXPECT_NEAR(meshVolume(*mesh), before, 1e-14);
  }
}

TEST_F(SecondOrder, BoxesGetOneNodePerEdgeAndKeepVolumeAndSurface) {
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra, Cells::Prisms}) {
    Box box{3, 2, 2, 2.0, 1.5, 0.5, cells};
    auto mesh = buildBox(box);
    // The edges have to be counted now, because the conversion replaces the first-order types by
    // which their specs are looked up.
    const auto edges = distinctEdges(*mesh);
    const auto summary = SecondOrderMeshConverter::convert(mesh.get());
    EXPECT_EQ(summary.added_nodes, static_cast<int>(edges.size()));
    EXPECT_EQ(mesh->nodeSet->no_nodes, box.nodeCount() + static_cast<int>(edges.size()));
    EXPECT_NEAR(meshVolume(*mesh), box.volume(), 1e-12);
    // Node array still sorted and unique: findNode finds every id.
    for (int i = 0; i < mesh->nodeSet->no_nodes; ++i)
      EXPECT_EQ(mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, mesh->nodeSet->nodes[i].id), i);
    const auto faces = fem::extractBoundaryFaces(mesh.get());
    // A second-order face still counts as one face, so the number expected is the same as for the
    // first-order box.
    EXPECT_EQ(static_cast<int>(faces.size()), box.boundaryFaceCount());
    double area = 0.0;
    for (const auto& face : faces) area += face.area;
    EXPECT_NEAR(area, box.surfaceArea(), 1e-12);
  }
}

TEST_F(SecondOrder, CubeOfPyramids) {
  auto mesh = meshbuilders::buildCubeOfPyramids();
  EXPECT_NEAR(meshVolume(*mesh), 1.0, 1e-13);
  const auto summary = SecondOrderMeshConverter::convert(mesh.get());
  // Six pyramids have 24 base edges, each shared by two of them, and 24 spokes, each shared by
  // three: 24 / 2 + 24 / 3 = 20.
  EXPECT_EQ(summary.added_nodes, 12 + 8);  // the cube's edges and the centre's spokes
  EXPECT_EQ(summary.volume_elements, 6);
  for (const auto& element : mesh->elementSet->volumeElements) EXPECT_EQ(element.elementType, &V::PYRAMID_N13E8);
  EXPECT_NEAR(meshVolume(*mesh), 1.0, 1e-13);
  double area = 0.0;
  for (const auto& face : fem::extractBoundaryFaces(mesh.get())) area += face.area;
  // Only the six unit squares remain on the boundary; the triangles between neighbouring pyramids
  // are met from both sides and cancel.
  EXPECT_NEAR(area, 6.0, 1e-13);
}

TEST_F(SecondOrder, DisplacementConditionsOnBothEndsAreInherited) {
  // This is a reference to the conditions' own list, so the record that the conversion appends is
  // visible through it below.
  auto& list = conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC;
  BC n1;
  n1.NODE_ID = 1, n1.FIX_UX = 1, n1.FIX_UY = 1, n1.UX = 1.0, n1.UY = 0.0;
  BC n2;
  n2.NODE_ID = 2, n2.FIX_UX = 1, n2.FIX_UY = 1, n2.UX = 0.0, n2.UY = 1.0;
  BC n2again = n2;
  n2again.UX = 1.0 + 1e-13;  // replaces the earlier record of node 2
  BC n3;
  n3.NODE_ID = 3, n3.FIX_UZ = 1, n3.UZ = 2.0;
  BC n4;
  // The difference of 2e-12 from node 1 must count as a disagreement while the 1e-13 above must
  // not, so the tolerance lies between the two for values near 1.
  n4.NODE_ID = 4, n4.FIX_UX = 1, n4.UX = 1.0 + 2e-12;
  list = {n1, n2, n2again, n3, n4};
  auto mesh = buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}},
                        {}, {{&S::QUAD_N4E4, {1, 2, 3, 4}}});
  const auto summary = SecondOrderMeshConverter::convert(mesh.get());
  EXPECT_EQ(summary.surface_elements, 1);
  EXPECT_EQ(summary.added_nodes, 4);
  // Keys (1,2) (1,4) (2,3) (3,4) get ids 1001..1004. Edge 1-2: x values 1.0
  // and 1.0 + 1e-13 agree, y values 0 and 1 do not. Edge 1-4: x differs by
  // 2e-12. Edges 2-3 and 3-4 share no fixed direction.
  ASSERT_EQ(summary.inherited_structural_bcs, 1);
  // Five records were given and one is appended. The earlier record of node 2 is overridden when
  // the ends are compared but stays in the list.
  ASSERT_EQ(list.size(), 6u);
  const BC& mid = list.back();
  EXPECT_EQ(mid.NODE_ID, 1001);
  EXPECT_EQ(mid.FIX_UX, 1);
  // The mid node gets the mean of the two end values. Had the first record of node 2 been used,
  // 1.0 and 0.0 would disagree and x would not be fixed at all.
  EXPECT_EQ(mid.UX, 0.5 * (1.0 + (1.0 + 1e-13)));
  // Both ends are fixed in y, but at 0 and 1; a direction is inherited only when the values agree
  // too, so it stays free here.
  EXPECT_EQ(mid.FIX_UY, 0);
  EXPECT_EQ(mid.UY, 0.0);
  EXPECT_EQ(mid.FIX_UZ, 0);
  EXPECT_EQ(mesh->elementSet->surfaceElements[0].elementType, &S::QUAD_N8E4);
  EXPECT_EQ(mesh->elementSet->surfaceElements[0].nodes[4]->id, 1001);  // edge 1-2 -> position 5
}

TEST_F(SecondOrder, OtherTypesKeepTheirNodesAndNothingToConvertChangesNothing) {
  // A 20-node hexahedron (ids 1-20 placed on the cube [0,1]^3) next to an
  // 8-node one sharing the face x = 1, and a line on the edge 2-3.
  std::vector<meshbuilders::NodeSpec> nodes;
  // The local coordinates are read before buildMesh is called, so the element types have to be
  // initialized explicitly first.
  fem::ElementType::initializeElementType();
  const double* local = V::HEXA_N20E12.nodeLocalCoordinates;
  for (int i = 0; i < 20; ++i)
    nodes.push_back({i + 1, 0.5 * (local[3 * i] + 1), 0.5 * (local[3 * i + 1] + 1), 0.5 * (local[3 * i + 2] + 1)});
  nodes.push_back({21, 2, 0, 0});
  nodes.push_back({22, 2, 1, 0});
  nodes.push_back({23, 2, 0, 1});
  nodes.push_back({24, 2, 1, 1});
  std::vector<int> quadratic;
  for (int i = 1; i <= 20; ++i) quadratic.push_back(i);
  auto mesh = buildMesh(nodes, {{&V::HEXA_N20E12, quadratic}, {&V::HEXA_N8E12, {2, 21, 22, 3, 6, 23, 24, 7}}},
                        {{&S::LINE_N2E1, {2, 3}}});
  const double before = meshVolume(*mesh);
  const auto summary = SecondOrderMeshConverter::convert(mesh.get());
  EXPECT_EQ(summary.volume_elements, 1);
  EXPECT_EQ(summary.surface_elements, 0);
  // All twelve edges of the 8-node element get new nodes, including the four on the shared face,
  // where the 20-node element already has mid-side nodes; those are not reused.
  EXPECT_EQ(summary.added_nodes, 12);
  const auto& kept = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(kept.elementType, &V::HEXA_N20E12);
  EXPECT_EQ(kept.getNodeIds(), quadratic);
  EXPECT_EQ(kept.nodes[0], &mesh->nodeSet->nodes[0]);  // moved into the new array
  const auto& converted = mesh->elementSet->volumeElements[1];
  // Edge 2-3 is node 16 of the 20-node element; the neighbour gets its own.
  EXPECT_GT(converted.nodes[12]->id, 1000);  // its edge 1-4 is the old edge 2-3
  const auto& line = mesh->elementSet->surfaceElements[0];
  EXPECT_EQ(line.elementType, &S::LINE_N2E1);
  EXPECT_EQ(line.getNodeIds(), (std::vector<int>{2, 3}));
  // The conversion puts the nodes into a new array, so elements that keep their type must have
  // their pointers moved over as well. Id 3 is at index 2.
  EXPECT_EQ(line.nodes[1], &mesh->nodeSet->nodes[2]);
  EXPECT_NEAR(meshVolume(*mesh), before, 1e-13);

  // Now only second-order elements and a line: nothing to do, nothing logged.
  testsupport::ScratchDir scratch;
  utility::Checker check;
  // The array's address is kept to show that a conversion with nothing to do does not even rebuild
  // the node array.
  const fem::Node* array = mesh->nodeSet->nodes.get();
  const auto again = SecondOrderMeshConverter::convert(mesh.get());
  EXPECT_EQ(again.volume_elements + again.surface_elements + again.added_nodes + again.inherited_structural_bcs, 0);
  EXPECT_EQ(mesh->nodeSet->nodes.get(), array);
  EXPECT_EQ(testsupport::readFile("check"), "");

  // A mesh without node and element sets, and a null mesh, give an empty summary instead of a
  // refusal.
  fem::Mesh empty;
  EXPECT_EQ(SecondOrderMeshConverter::convert(&empty).added_nodes, 0);
  EXPECT_EQ(SecondOrderMeshConverter::convert(nullptr).added_nodes, 0);
}

// One new node per distinct edge at its middle, numbered in the order of
// the edges' (smaller, larger) end ids and shared by every element on it,
// whichever way the ids run through the grid (rising, falling, spread): two
// cubes side by side and a quadrilateral on their shared face.
TEST_F(SecondOrder, EachEdgeGetsOneMidNodeNumberedByItsEndIds) {
  for (const int step : {1, -37, 100003}) {
    // For the twelve grid nodes the ids run from 500000 up to 500011, down to 499593, or up to
    // 1600033 with wide gaps.
    const auto id = [step](int k) { return 500000 + step * k; };
    std::vector<meshbuilders::NodeSpec> nodes;
    int k = 0;
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) nodes.push_back({id(k++), double(x), double(y), double(z)});
    const auto grid = [&id](int x, int y, int z) { return id(x + 3 * (y + 2 * z)); };
    const auto cube = [&grid](int x) {
      return std::vector<int>{grid(x, 0, 0), grid(x + 1, 0, 0), grid(x + 1, 1, 0), grid(x, 1, 0),
                              grid(x, 0, 1), grid(x + 1, 0, 1), grid(x + 1, 1, 1), grid(x, 1, 1)};
    };
    // The cube at the larger x is listed first, so numbering the edges in the order in which the
    // elements meet them would give other ids than the rule expects.
    auto mesh = buildMesh(
        nodes, {{&V::HEXA_N8E12, cube(1), 1, 0}, {&V::HEXA_N8E12, cube(0), 1, 0}},
        {{&S::QUAD_N4E4, {grid(1, 0, 0), grid(1, 1, 0), grid(1, 1, 1), grid(1, 0, 1)}, 1, 0}});

    // The edges as the test counts them, before the conversion.
    std::set<std::pair<int, int>> edges;
    // Holds the end ids of each element's edges in the order of the specs, so that entry [e][s]
    // can be matched with spec s of the converted element e.
    std::vector<std::vector<std::pair<int, int>>> elementEdges;
    // The specs belong to the 8-node type but also name the position of the mid node in its
    // 20-node partner, so they are used again after the conversion.
    const auto specs = SecondOrderMeshConverter::volumeEdgeSpecs(&V::HEXA_N8E12);
    for (const fem::VolumeElement& element : mesh->elementSet->volumeElements) {
      elementEdges.emplace_back();
      for (const auto& spec : specs) {
        const int a = element.nodes[spec.first]->id, b = element.nodes[spec.second]->id;
        edges.insert({std::min(a, b), std::max(a, b)});
        elementEdges.back().push_back({std::min(a, b), std::max(a, b)});
      }
    }
    int largest = 0;
    for (const auto& node : nodes) largest = std::max(largest, node.id);
    // This is the start rule in integer arithmetic: a largest id of 500011 gives 501001, and
    // 500000, itself a multiple of 1000, gives 500001.
    const int firstId = (largest - 1) / 1000 * 1000 + 1001;

    const SecondOrderMeshConverter::ConversionSummary summary = SecondOrderMeshConverter::convert(mesh.get());
    EXPECT_EQ(summary.added_nodes, 20) << "step " << step;  // 12 + 12 - the shared face's 4
    ASSERT_EQ(static_cast<int>(edges.size()), 20);
    EXPECT_EQ(summary.volume_elements, 2);
    EXPECT_EQ(summary.surface_elements, 1);
    // The grid's 12 nodes and the 20 new ones.
    ASSERT_EQ(mesh->nodeSet->no_nodes, 32);

    std::map<int, const fem::Node*> midOf;  // edge rank -> its node
    for (std::size_t e = 0; e < elementEdges.size(); ++e) {
      const fem::VolumeElement& element = mesh->elementSet->volumeElements[e];
      ASSERT_EQ(element.elementType, &V::HEXA_N20E36);
      for (std::size_t s = 0; s < specs.size(); ++s) {
        const fem::Node* mid = element.nodes[specs[s].mid];
        const fem::Node* a = element.nodes[specs[s].first];
        const fem::Node* b = element.nodes[specs[s].second];
        ASSERT_NE(mid, nullptr);
        // The set is ordered by smaller and then larger end id, so the distance from its beginning
        // is the edge's rank, and with it the offset of the new id from firstId.
        const int rank = static_cast<int>(std::distance(edges.begin(), edges.find(elementEdges[e][s])));
        EXPECT_EQ(mid->id, firstId + rank) << "step " << step;
        EXPECT_DOUBLE_EQ(mid->x, 0.5 * (a->x + b->x));
        EXPECT_DOUBLE_EQ(mid->y, 0.5 * (a->y + b->y));
        EXPECT_DOUBLE_EQ(mid->z, 0.5 * (a->z + b->z));
        // emplace leaves an existing entry alone, so when the second cube reaches a shared edge,
        // its node is compared with the one found in the first.
        const auto kept = midOf.emplace(rank, mid);
        EXPECT_EQ(kept.first->second, mid);  // one node per edge
      }
    }
    // The quadrilateral's mid-side nodes are the cubes' own.
    const fem::SurfaceElement& quad = mesh->elementSet->surfaceElements[0];
    ASSERT_EQ(quad.elementType, &S::QUAD_N8E4);
    // Positions 0 to 3 are the corners, and 4 to 7 the mid-side nodes.
    for (int m = 4; m < 8; ++m) {
      const fem::Node* mid = quad.nodes[m];
      ASSERT_NE(mid, nullptr);
      ASSERT_GE(mid->id, firstId);
      // The id minus firstId gives the edge's rank back. The same pointer is required, not just
      // the same id, and at() throws if no cube has that edge.
      EXPECT_EQ(midOf.at(mid->id - firstId), mid);
    }
  }
}
