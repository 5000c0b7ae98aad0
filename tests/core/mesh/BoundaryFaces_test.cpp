/*
 * Checks how a mesh's boundary faces are found, measured and written to VTK, on small meshes whose
 * answers can be worked out by hand. Mostly a test builds a mesh, passes it to
 * extractBoundaryFaces and compares count, order, ids, areas and normals. In meshes without
 * surface elements the expected faces are the volume faces held by a single element, ordered by
 * their sorted corner ids. In meshes with surface elements they are those elements in listed
 * order, each joined to the volume face with the same corners if there is one. Other tests call
 * the face index and the geometry routine directly, or give the VTK writer hand-made faces.
 */
#include "core/mesh/BoundaryFace.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/mesh/BoundaryFaceDetail.h"

using fem::BoundaryFace;
using meshbuilders::Box;
using meshbuilders::buildBox;
using meshbuilders::buildMesh;
using meshbuilders::Cells;

namespace {

using V = fem::VolumeElementType;
using S = fem::SurfaceElementType;

// The base supplies the conditions object that SurfaceElementsTakeTheirVolumeFace fills before it
// binds materials.
class BoundaryFaces : public testsupport::FreshConditions {};

// The text labels failures and also names the subdirectories made by
// WritesBoxFilesForTheVtkReader, so changing it moves those files.
const char* nameOf(Cells cells) {
  switch (cells) {
    case Cells::Hexahedra: return "hexahedra";
    case Cells::Tetrahedra: return "tetrahedra";
    case Cells::Prisms: return "prisms";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new cell kind is not handled.
  return "";
}

// Unit cube nodes 1-8 in the hexahedron's local order, optionally shifted.
std::vector<meshbuilders::NodeSpec> cubeNodes(int firstId = 1, double dx = 0.0) {
  // The four corners at z = 0 come first, then the four above them in the same turn. With firstId
  // 9 and dx 1.0, row 1 becomes node 10 at (2, 0, 0).
  const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int i = 0; i < 8; ++i) nodes.push_back({firstId + i, xyz[i][0] + dx, xyz[i][1], xyz[i][2]});
  return nodes;
}

}  // namespace

// Closed-surface identities of the boxes: the faces tile the box surface, so
// their areas add up to it, sum(area * normal) vanishes and, by the
// divergence theorem, (1/3) sum(area * centroid . normal) is the volume.
TEST_F(BoundaryFaces, BoxSurfacesAreClosedAndEncloseTheVolume) {
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra, Cells::Prisms}) {
    // The three sizes after the cell counts are the edge lengths. The second shape has area 2 *
    // (2*3 + 2*0.5 + 3*0.5) = 17 and volume 3, so unequal sides expose a mixed-up axis.
    for (const Box& shape : {Box{1, 1, 1}, Box{3, 2, 4, 2.0, 3.0, 0.5}, Box{2, 5, 1, 0.3, 1.0, 7.0}}) {
      Box box = shape;
      box.cells = cells;
      // Ids run 5, 8, 11 and so on, so code that takes a node id for an array index or assumes
      // numbering from 1 gives wrong faces here.
      box.firstId = 5;
      box.idStep = 3;
      auto mesh = buildBox(box);
      const std::vector<BoundaryFace> faces = fem::extractBoundaryFaces(mesh.get());
      SCOPED_TRACE(std::string(nameOf(cells)) + " " + std::to_string(box.nx) + "x" +
                   std::to_string(box.ny) + "x" + std::to_string(box.nz));
      // For hexahedra the 3 x 2 x 4 box has 2 * (3*2 + 3*4 + 2*4) = 52 outer faces. The test stops
      // on a wrong count, as the sums below would mean nothing.
      ASSERT_EQ(static_cast<int>(faces.size()), box.boundaryFaceCount());

      double area = 0.0, flux[3] = {0, 0, 0}, volume = 0.0;
      std::set<int> nodes;
      const double size[3] = {box.lx, box.ly, box.lz};
      for (std::size_t f = 0; f < faces.size(); ++f) {
        const BoundaryFace& face = faces[f];
        // Face ids are the position in the returned list, counted from 1.
        EXPECT_EQ(face.face_id, static_cast<int>(f) + 1);
        EXPECT_EQ(face.adjacent_element_count, 1);
        EXPECT_EQ(face.material_id, 1);
        area += face.area;
        for (int c = 0; c < 3; ++c) flux[c] += face.area * face.normal[c];
        // On a flat face, position dotted with the normal is the same at every point, so the
        // centroid alone gives the exact integral. The sides through the origin add nothing and
        // each of the three far sides adds a third of the volume: 1 + 1 + 1 = 3 for the second
        // shape.
        volume += face.area *
                  (face.centroid[0] * face.normal[0] + face.centroid[1] * face.normal[1] +
                   face.centroid[2] * face.normal[2]) / 3.0;
        // Neighbouring faces share nodes; the set counts each once, for the comparison with
        // boundaryNodeCount.
        nodes.insert(face.node_ids.begin(), face.node_ids.end());
        // The normal is the outward axis of the box side the face lies on.
        int side = -1;
        // A face's centroid lies strictly inside the box's extent along the two directions in its
        // plane, so only the direction across the face can match 0 or the full size.
        for (int c = 0; c < 3; ++c)
          if (std::fabs(face.centroid[c]) < 1e-12 || std::fabs(face.centroid[c] - size[c]) < 1e-12) side = c;
        ASSERT_GE(side, 0);
        const double outward = face.centroid[side] > 0.5 * size[side] ? 1.0 : -1.0;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(face.normal[c], c == side ? outward : 0.0, 1e-12);
      }
      // The tolerance is relative because the areas of the shapes differ widely in size.
      EXPECT_NEAR(area, box.surfaceArea(), 1e-12 * box.surfaceArea());
      for (double c : flux) EXPECT_NEAR(c, 0.0, 1e-12);
      EXPECT_NEAR(volume, box.volume(), 1e-12);
      EXPECT_EQ(static_cast<int>(nodes.size()), box.boundaryNodeCount());
    }
  }
}

// Volume faces are placed by their smallest corner id when the ids are
// compact and sorted whole when they are spread far apart: both give the
// faces in the same order (ids mapped by an increasing map keep the order).
TEST_F(BoundaryFaces, CompactAndSpreadIdsGiveTheSameFaceOrder) {
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra, Cells::Prisms}) {
    Box compact{3, 2, 4};
    compact.cells = cells;
    Box spread = compact;
    // The box has 4 * 3 * 5 = 60 grid nodes, so the ids run from -900000000 to -876400000. That is
    // a range of 23.6 million for 60 nodes, with negative ids included, and it still fits an int.
    spread.firstId = -900000000;
    spread.idStep = 400000;
    const auto a = fem::extractBoundaryFaces(buildBox(compact).get());
    const auto b = fem::extractBoundaryFaces(buildBox(spread).get());
    ASSERT_EQ(a.size(), b.size()) << nameOf(cells);
    for (std::size_t f = 0; f < a.size(); ++f) {
      // Comparing element and local face rather than only counts pins the order itself; node lists
      // are compared in length before they are indexed.
      ASSERT_EQ(a[f].parent_element_id, b[f].parent_element_id) << nameOf(cells) << " face " << f;
      ASSERT_EQ(a[f].local_face_id, b[f].local_face_id);
      ASSERT_EQ(a[f].node_ids.size(), b[f].node_ids.size());
      // Compact ids count from 1 in steps of 1, so id k maps to firstId + idStep * (k - 1):
      // compact id 3 becomes -899200000. The corner order within the face must agree too.
      for (std::size_t k = 0; k < a[f].node_ids.size(); ++k)
        ASSERT_EQ(spread.firstId + spread.idStep * (a[f].node_ids[k] - 1), b[f].node_ids[k]);
    }
  }
}

TEST_F(BoundaryFaces, CubeOfPyramidsKeepsOnlyTheBases) {
  auto mesh = meshbuilders::buildCubeOfPyramids();
  const auto faces = fem::extractBoundaryFaces(mesh.get());
  ASSERT_EQ(faces.size(), 6u);  // the triangles are shared between pyramids
  double area = 0.0, volume = 0.0;
  for (const auto& face : faces) {
    EXPECT_EQ(face.local_face_id, 0);  // the base
    EXPECT_NEAR(face.area, 1.0, 1e-14);
    area += face.area;
    volume += face.area * (face.centroid[0] * face.normal[0] + face.centroid[1] * face.normal[1] +
                           face.centroid[2] * face.normal[2]) / 3.0;
  }
  EXPECT_NEAR(area, 6.0, 1e-13);
  EXPECT_NEAR(volume, 1.0, 1e-14);
  // The node flags are read only after defineMesh has run. The centre touches nothing but shared
  // triangles, so it must stay unflagged.
  mesh->defineMesh();
  int onBoundary = 0;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) onBoundary += mesh->nodeSet->nodes[i].hasFlag(fem::Node::onBoundary);
  EXPECT_EQ(onBoundary, 8);  // not the centre
}

TEST_F(BoundaryFaces, SingleHexahedronFacesInCornerKeyOrder) {
  auto mesh = buildMesh(cubeNodes(), {{&V::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 40}});
  const auto faces = fem::extractBoundaryFaces(mesh.get());
  ASSERT_EQ(faces.size(), 6u);
  // Sorted corner keys: (1,2,3,4) (1,2,5,6) (1,4,5,8) (2,3,6,7) (3,4,7,8) (5,6,7,8).
  const int localFace[6] = {0, 2, 5, 3, 4, 1};
  // Rows follow the same key order as localFace: row 2 is key (1,4,5,8), the side x = 0, which is
  // local face 5 with normal (-1, 0, 0).
  const double normal[6][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(faces[f].face_id, f + 1);
    EXPECT_EQ(faces[f].parent_element_id, 40);
    EXPECT_EQ(faces[f].local_face_id, localFace[f]);
    EXPECT_EQ(faces[f].adjacent_element_count, 1);
    // With no surface elements in the mesh there is no group to report, and the value is 0.
    EXPECT_EQ(faces[f].boundary_group_id, 0);
    EXPECT_NEAR(faces[f].area, 1.0, 1e-14);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(faces[f].normal[c], normal[f][c], 1e-14);
  }
  // The sorted key only orders the faces; node_ids keep the winding. Going 1 to 4 to 3 gives
  // (0,1,0) x (1,0,0) = (0,0,-1), which points down and out of the cube.
  EXPECT_EQ(faces[0].node_ids, (std::vector<int>{1, 4, 3, 2}));  // outward order
}

TEST_F(BoundaryFaces, SharedFaceIsAbsentAndSurfacePropertiesNameGroups) {
  std::vector<meshbuilders::NodeSpec> nodes = cubeNodes();
  // The shifted cube would have ids 9 to 16; only those at x = 2 are kept, which are 10, 11, 14
  // and 15. Adding the others would duplicate the points of nodes 2, 3, 6 and 7, and the cubes
  // would be joined only if they use the same ids.
  for (const auto& n : cubeNodes(9, 1.0))
    if (n.x > 1.5) nodes.push_back(n);
  // Second cube reuses nodes 2, 3, 6, 7 on the shared face x = 1.
  const std::vector<int> second = {2, 10, 11, 3, 6, 14, 15, 7};
  auto mesh = buildMesh(nodes, {{&V::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1},
                                {&V::HEXA_N8E12, second, 2}});
  auto faces = fem::extractBoundaryFaces(mesh.get());
  // Two cubes have 12 faces, and the common one drops out of both: 12 - 2 = 10.
  ASSERT_EQ(faces.size(), 10u);
  for (const auto& face : faces) EXPECT_GT(std::fabs(face.centroid[0] - 1.0) + std::fabs(face.normal[0]), 1e-9);

  // Volume faces keep their material; no surface elements, so no groups.
  int ofSecond = 0;
  for (const auto& face : faces) ofSecond += face.material_id == 2;
  EXPECT_EQ(ofSecond, 5);
}

TEST_F(BoundaryFaces, SurfaceElementsTakeTheirVolumeFace) {
  conditions.volume_properties.emplace_back(1, 1.0);
  // Number 7 gets an entry and number 8 is left without one, so both cases can be seen in the
  // faces below.
  conditions.surface_properties.emplace_back(7, 1.0);
  auto mesh = buildMesh(cubeNodes(), {{&V::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 40}},
                        {{&S::QUAD_N4E4, {8, 7, 6, 5}, 7, 90},        // on the top face, other start
                         {&S::TRIANGLE_N3E3, {1, 2, 7}, 7, 91},        // on no face, inside the cube
                         {&S::QUAD_N4E4, {1, 2, 6, 5}, 8, 92}});       // front face, unbound number 8
  // Binding comes after both property lists are filled and the mesh is built, since it works on
  // the finished elements.
  for (auto& e : mesh->elementSet->volumeElements) e.setMaterialProperty();
  for (auto& e : mesh->elementSet->surfaceElements) e.setMaterialProperty();
  const auto faces = fem::extractBoundaryFaces(mesh.get());
  // Once the mesh has surface elements, they alone make the list: the cube's sides without one are
  // not added.
  ASSERT_EQ(faces.size(), 3u);

  EXPECT_EQ(faces[0].face_id, 1);
  EXPECT_EQ(faces[0].parent_element_id, 40);
  EXPECT_EQ(faces[0].local_face_id, 1);
  EXPECT_EQ(faces[0].adjacent_element_count, 1);
  EXPECT_EQ(faces[0].boundary_group_id, 7);
  EXPECT_EQ(faces[0].material_id, 1);  // the owning element's
  // The element's own node order is kept, though 8, 7, 6 winds towards (1,0,0) x (0,-1,0) =
  // (0,0,-1). The normal is still expected to be +z, so it is set by the owning cube and not by
  // the winding.
  EXPECT_EQ(faces[0].node_ids, (std::vector<int>{8, 7, 6, 5}));
  EXPECT_NEAR(faces[0].normal[2], 1.0, 1e-14);

  // Parent 0, local face -1 and count 0 together mark a face that matched no volume face; its
  // material is then the surface element's own number.
  EXPECT_EQ(faces[1].parent_element_id, 0);
  EXPECT_EQ(faces[1].local_face_id, -1);
  EXPECT_EQ(faces[1].adjacent_element_count, 0);
  EXPECT_EQ(faces[1].material_id, 7);
  // Triangle (0,0,0) (1,0,0) (1,1,1): area sqrt(2)/2, normal (0,-1,1)/sqrt(2)
  // turned away from the mesh centre (0.5, 0.5, 0.5).
  EXPECT_NEAR(faces[1].area, std::sqrt(2.0) / 2, 1e-14);
  // The cube's centre lies in this triangle's plane y = z and so favours neither side. The
  // expected sign is that of the corner order 1, 2, 7: (1,0,0) x (1,1,1) = (0,-1,1).
  EXPECT_NEAR(faces[1].normal[1], -1 / std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(faces[1].normal[2], 1 / std::sqrt(2.0), 1e-14);

  // The group id is the element's number even when no surface property carries it.
  EXPECT_EQ(faces[2].boundary_group_id, 8);
  EXPECT_EQ(faces[2].local_face_id, 2);
  EXPECT_NEAR(faces[2].normal[1], -1.0, 1e-14);
}

// Two cubes side by side, the second listed first: a surface element on
// the shared face meets both and takes the first of the walk, one on an
// outer face meets its cube alone, a triangle of three corners meets none.
// Spread ids (no compact range to mark corners in) give the same faces.
TEST_F(BoundaryFaces, SurfaceElementsMeetTheirVolumeFacesWhateverTheIds) {
  for (const int step : {1, 400000}) {
    // Step 1 leaves the local numbers alone; otherwise local 1 becomes -900000000 and local 12
    // becomes -895600000. Nodes, elements and expected values all go through this one map, so both
    // passes describe the same two cubes.
    const auto id = [step](int k) { return step == 1 ? k : -900000000 + step * (k - 1); };
    std::vector<meshbuilders::NodeSpec> nodes = cubeNodes();
    const double far[4][3] = {{2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    for (int i = 0; i < 4; ++i) nodes.push_back({9 + i, far[i][0], far[i][1], far[i][2]});
    for (auto& node : nodes) node.id = id(node.id);
    // The list is taken by value, so it can be renumbered in place and returned.
    const auto ids = [&id](std::vector<int> local) {
      for (int& k : local) k = id(k);
      return local;
    };
    auto mesh = buildMesh(nodes,
                          {{&V::HEXA_N8E12, ids({2, 9, 10, 3, 6, 11, 12, 7}), 1, 41},
                           {&V::HEXA_N8E12, ids({1, 2, 3, 4, 5, 6, 7, 8}), 1, 40}},
                          {{&S::QUAD_N4E4, ids({2, 3, 7, 6}), 1, 90},
                           {&S::QUAD_N4E4, ids({1, 5, 8, 4}), 1, 91},
                           {&S::TRIANGLE_N3E3, ids({11, 12, 7}), 1, 92}});
    const auto faces = fem::extractBoundaryFaces(mesh.get());
    ASSERT_EQ(faces.size(), 3u) << "step " << step;
    // Both cubes own this face; element 41 is listed first in the mesh and becomes the parent,
    // although its id is the higher one. The normal therefore points out of 41, towards -x.
    EXPECT_EQ(faces[0].parent_element_id, 41);
    EXPECT_EQ(faces[0].adjacent_element_count, 2);
    EXPECT_NEAR(faces[0].normal[0], -1.0, 1e-14);  // out of the second cube
    EXPECT_NEAR(faces[0].centroid[0], 1.0, 1e-14);
    EXPECT_EQ(faces[0].node_ids, ids({2, 3, 7, 6}));
    EXPECT_EQ(faces[1].parent_element_id, 40);
    EXPECT_EQ(faces[1].adjacent_element_count, 1);
    EXPECT_NEAR(faces[1].normal[0], -1.0, 1e-14);
    EXPECT_NEAR(faces[1].area, 1.0, 1e-14);
    // The triangle lies within the top side of element 41, but its three corners cannot equal a
    // key of four, so lying on a face is not enough to match it.
    EXPECT_EQ(faces[2].parent_element_id, 0);
    EXPECT_EQ(faces[2].adjacent_element_count, 0);
  }
}

// The face index against a map of every face by its corner key: the groups
// are the map's, in its order, and the unpaired faces its single ones, with
// the same element, face and nodes; ids rising, falling or spread.
TEST_F(BoundaryFaces, FaceGroupsAndUnpairedFacesAreThoseOfTheKeyMap) {
  namespace detail = fem::boundary_face_detail;
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra, Cells::Prisms})
    for (const int step : {1, -3, 400000}) {
      Box box{3, 2, 4};
      box.cells = cells;
      // Falling ids start at 1000 so that they stay positive: the last of the 60 nodes gets 1000 -
      // 59 * 3 = 823. Falling numbers change which corner of a face is the smallest.
      box.firstId = step < 0 ? 1000 : 1;
      box.idStep = step;
      auto mesh = buildBox(box);
      const auto map = detail::buildVolumeFaceReferenceMap(mesh.get());
      const auto groups = detail::groupVolumeFacesByKey(mesh.get());
      const auto unpaired = detail::unpairedVolumeFaces(mesh.get());
      ASSERT_EQ(groups.size(), map.size()) << nameOf(cells) << " step " << step;
      std::size_t g = 0, u = 0;
      // The map is walked in key order while g moves one group per entry and u moves only at keys
      // with one reference, so a difference in order shows up as a mismatch.
      for (const auto& entry : map) {
        const auto& references = entry.second;
        ASSERT_EQ(groups[g].size(), references.size());
        for (std::size_t k = 0; k < references.size(); ++k) {
          const auto& slot = groups[g][k];
          // A slot stores the element's index in volumeElements while the map stores its id, so
          // the index is looked up before comparing.
          EXPECT_EQ(mesh->elementSet->volumeElements[static_cast<std::size_t>(slot.element_index)].id,
                    references[k].element_id);
          EXPECT_EQ(slot.local_face_id, references[k].local_face_id);
        }
        if (references.size() == 1) {
          // Guards the index: u++ below would otherwise read past the end if too few unpaired
          // faces were returned.
          ASSERT_LT(u, unpaired.size());
          const auto described = detail::describeVolumeFaceReference(mesh.get(), unpaired[u++]);
          EXPECT_EQ(described.element_id, references[0].element_id);
          EXPECT_EQ(described.local_face_id, references[0].local_face_id);
          EXPECT_EQ(described.node_ids, references[0].node_ids);
        }
        ++g;
      }
      // The walk must use up the whole list, or there are unpaired faces the map does not have.
      EXPECT_EQ(u, unpaired.size());
      EXPECT_EQ(unpaired.size(), fem::extractBoundaryFaces(mesh.get()).size());
    }
}

TEST_F(BoundaryFaces, FaceGeometryWithAndWithoutAGaussRule) {
  // The element types are passed straight to the geometry routine here, without a mesh from the
  // builders, so they are set up first.
  fem::ElementType::initializeElementType();
  std::vector<fem::Node> nodes;
  nodes.emplace_back(1, 0.0, 0.0, 0.0);
  nodes.emplace_back(2, 1.0, 0.0, 0.0);
  nodes.emplace_back(3, 1.0, 1.0, 0.0);
  nodes.emplace_back(4, 0.0, 1.0, 0.0);
  // The pointers are taken once all four nodes are in the vector; a later emplace_back could move
  // the nodes and leave them dangling.
  fem::Node* corners[4] = {&nodes[0], &nodes[1], &nodes[2], &nodes[3]};
  const double above[3] = {0.5, 0.5, 1.0};
  // The null type takes the path without a Gauss rule and must give the same results. The cast is
  // needed because the braced list must have one element type.
  for (fem::SurfaceElementType* type : {&S::QUAD_N4E4, static_cast<fem::SurfaceElementType*>(nullptr)}) {
    // Area starts at -1, so a call that leaves it unset fails the check. The corners wind towards
    // +z, but the reference point is above, so the normal must be flipped to -z.
    double centroid[3], normal[3], area = -1;
    fem::boundary_face_detail::computeFaceGeometry(type, corners, 4, above, centroid, normal, area);
    EXPECT_NEAR(area, 1.0, 1e-14);
    EXPECT_NEAR(centroid[0], 0.5, 1e-14);
    EXPECT_NEAR(centroid[1], 0.5, 1e-14);
    EXPECT_NEAR(centroid[2], 0.0, 1e-14);
    EXPECT_NEAR(normal[2], -1.0, 1e-14);
  }
  // A line: length, midpoint and the in-plane normal turned away from the reference.
  double centroid[3], normal[3], area = 0;
  // The line runs from (0,0,0) to (1,0,0) and this point is below it, so the normal must be +y.
  const double below[3] = {0.5, -1.0, 0.0};
  fem::boundary_face_detail::computeFaceGeometry(&S::LINE_N2E1, corners, 2, below, centroid, normal, area);
  EXPECT_NEAR(area, 1.0, 1e-14);
  EXPECT_NEAR(centroid[0], 0.5, 1e-14);
  EXPECT_NEAR(normal[1], 1.0, 1e-14);
  // A degenerate face keeps zero results.
  fem::Node* same[4] = {&nodes[0], &nodes[0], &nodes[0], &nodes[0]};
  // The outputs still hold the line's results, area 1 and normal +y, so the zeros below show that
  // the call resets them even when the face has no extent.
  fem::boundary_face_detail::computeFaceGeometry(&S::QUAD_N4E4, same, 4, below, centroid, normal, area);
  EXPECT_EQ(area, 0.0);
  EXPECT_EQ(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 0.0);
}

TEST_F(BoundaryFaces, MissingMeshPartsGiveNothing) {
  EXPECT_TRUE(fem::extractBoundaryFaces(nullptr).empty());
  fem::Mesh empty;
  EXPECT_TRUE(fem::extractBoundaryFaces(&empty).empty());
  // Here the name is valid and the mesh has no parts; on the next line the name is null as well.
  // Both must return false.
  EXPECT_FALSE(fem::writeBoundaryFacesVtk("x.vtk", &empty, {}));
  EXPECT_FALSE(fem::writeBoundaryFacesVtk(nullptr, &empty, {}));
}

TEST_F(BoundaryFaces, VtkListsLinesBeforePolygons) {
  testsupport::ScratchDir scratch;
  auto mesh = buildMesh({{10, 0, 0, 0}, {20, 1, 0, 0}, {30, 1, 1, 0}, {40, 0, 1, 0}}, {});
  // The list mixes a polygon, a line, a face to be dropped and another polygon, so the written
  // order has to differ from the list order.
  std::vector<BoundaryFace> faces(4);
  faces[0].face_id = 1, faces[0].node_ids = {10, 20, 30, 40}, faces[0].area = 1.0;
  faces[0].normal[2] = 1.0;
  faces[1].face_id = 2, faces[1].node_ids = {40, 10}, faces[1].boundary_group_id = 5;
  faces[2].face_id = 3, faces[2].node_ids = {30};  // fewer than two nodes: not written
  faces[3].face_id = 4, faces[3].node_ids = {10, 20, 30}, faces[3].local_face_id = 2, faces[3].area = 0.5;
  ASSERT_TRUE(fem::writeBoundaryFacesVtk("boundary_faces.vtk", mesh.get(), faces));
  // Node ids 10 to 40 become point indices 0 to 3, so the line {40, 10} is "2 3 0". The second
  // number after POLYGONS counts all integers that follow: (1 + 4) + (1 + 3) = 9. VTK numbers the
  // cells of polygonal data with lines before polygons, so each data array must follow faces 2, 1,
  // 4 or values land on the wrong cells.
  const std::string expected =
      "# vtk DataFile Version 3.0\nVelostra boundary faces\nASCII\nDATASET POLYDATA\n"
      "POINTS 4 double\n"
      "0.000000000000000e+00 0.000000000000000e+00 0.000000000000000e+00\n"
      "1.000000000000000e+00 0.000000000000000e+00 0.000000000000000e+00\n"
      "1.000000000000000e+00 1.000000000000000e+00 0.000000000000000e+00\n"
      "0.000000000000000e+00 1.000000000000000e+00 0.000000000000000e+00\n"
      "LINES 1 3\n2 3 0\n"
      "POLYGONS 2 9\n4 0 1 2 3\n3 0 1 2\n"
      "CELL_DATA 3\n"
      "SCALARS face_id int 1\nLOOKUP_TABLE default\n2\n1\n4\n"
      "SCALARS boundary_group_id int 1\nLOOKUP_TABLE default\n5\n0\n0\n"
      "SCALARS parent_element_id int 1\nLOOKUP_TABLE default\n0\n0\n0\n"
      "SCALARS local_face_id int 1\nLOOKUP_TABLE default\n-1\n-1\n2\n"
      "SCALARS adjacent_element_count int 1\nLOOKUP_TABLE default\n0\n0\n0\n"
      "SCALARS area double 1\nLOOKUP_TABLE default\n"
      "0.000000000000000e+00\n1.000000000000000e+00\n5.000000000000000e-01\n"
      "VECTORS normal double\n"
      "0.000000000000000e+00 0.000000000000000e+00 0.000000000000000e+00\n"
      "0.000000000000000e+00 0.000000000000000e+00 1.000000000000000e+00\n"
      "0.000000000000000e+00 0.000000000000000e+00 0.000000000000000e+00\n";
  EXPECT_EQ(testsupport::readFile("boundary_faces.vtk"), expected);
}

TEST_F(BoundaryFaces, VtkWriteFailsOnANodeOutsideTheMesh) {
  testsupport::ScratchDir scratch;
  auto mesh = buildMesh({{10, 0, 0, 0}, {20, 1, 0, 0}, {30, 1, 1, 0}}, {});
  std::vector<BoundaryFace> faces(2);
  faces[0].face_id = 1, faces[0].node_ids = {10, 20, 30};
  // Node 25 falls between existing ids, so a search that accepts the nearest node would miss the
  // error. Face 1 is valid, yet no file with only that face may be left.
  faces[1].face_id = 2, faces[1].node_ids = {10, 25, 30};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(fem::writeBoundaryFacesVtk("boundary_faces.vtk", mesh.get(), faces));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "**** Boundary face 2 names node 25, which is not in the mesh: the boundary face file "
            "is not written ****\n");
  EXPECT_FALSE(testsupport::fileExists("boundary_faces.vtk"));
}

// Writes the boundary faces of three boxes (3 x 2 x 4 cells of 2 x 3 x 0.5)
// into <VELOSTRA_BOUNDARY_VTK_DIR>/<cells>/boundary_faces.vtk for the check
// with VTK's own reader (tests/core/mesh/test_boundary_faces_vtk.py).
TEST_F(BoundaryFaces, WritesBoxFilesForTheVtkReader) {
  const char* dir = std::getenv("VELOSTRA_BOUNDARY_VTK_DIR");
  // An ordinary run has no target directory and skips the test.
  if (dir == nullptr) GTEST_SKIP() << "run by test_boundary_faces_vtk.py";
  for (Cells cells : {Cells::Hexahedra, Cells::Tetrahedra, Cells::Prisms}) {
    Box box{3, 2, 4, 2.0, 3.0, 0.5, cells};
    auto mesh = buildBox(box);
    const std::string sub = std::string(dir) + "/" + nameOf(cells);
    // The result is not checked: a directory left by an earlier run is fine, and if it cannot be
    // made the write below fails. Only one level is created, so the given directory must already
    // exist.
    mkdir(sub.c_str(), 0755);
    const std::string path = sub + "/boundary_faces.vtk";
    ASSERT_TRUE(fem::writeBoundaryFacesVtk(path.c_str(), mesh.get(), fem::extractBoundaryFaces(mesh.get())));
  }
}
