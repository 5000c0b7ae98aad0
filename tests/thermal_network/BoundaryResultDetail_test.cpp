// The weights a report integrates a boundary face's temperature with:
// integral N_k dA over the face, for faces of every hexahedron order, against
// the closed forms of a flat rectangle (a quarter of the area at each corner
// of a bilinear face; -1/12 at a corner and 1/3 at a mid-side node of an
// 8-node face).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeshBuilders.h"
#include "assembly/FaceMatrix.h"
#include "core/config/Conditions.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/BoundaryFace.h"
#include "core/mesh/Mesh.h"
#include "thermal_network/BoundaryResultDetail.h"

namespace {

namespace detail = thermal_network::boundary_result_detail;
using V = fem::VolumeElementType;

// One element of the type spanning [0, lx] x [0, ly] x [0, lz], its nodes
// placed at the type's local coordinates.
std::unique_ptr<fem::Mesh> brick(fem::VolumeElementType& type, double lx, double ly, double lz) {
  fem::ElementType::initializeElementType();
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<int> ids;
  const double* local = type.nodeLocalCoordinates;
  for (int i = 0; i < type.no_nodes; ++i) {
    nodes.push_back({i + 1, lx * (local[3 * i] + 1.0) / 2.0, ly * (local[3 * i + 1] + 1.0) / 2.0,
                     lz * (local[3 * i + 2] + 1.0) / 2.0});
    ids.push_back(i + 1);
  }
  auto mesh = meshbuilders::buildMesh(nodes, {{&type, ids}});
  mesh->defineMesh();
  return mesh;
}

bool atCorner(const fem::Node& node, double lx, double ly, double lz) {
  const auto end = [](double x, double l) { return std::fabs(x) < 1e-12 || std::fabs(x - l) < 1e-12; };
  return end(node.x, lx) && end(node.y, ly) && end(node.z, lz);
}

class BoundaryResultDetail : public testing::TestWithParam<V*> {
 protected:
  void TearDown() override { config::resetConditions(); }
};

TEST_P(BoundaryResultDetail, FaceWeightsAreTheIntegralsOfTheShapeFunctions) {
  const double lx = 2.0, ly = 3.0, lz = 5.0;
  V& type = *GetParam();
  auto mesh = brick(type, lx, ly, lz);
  const detail::ElementMap elements = detail::mapVolumeElementsById(mesh.get());
  const std::vector<fem::BoundaryFace> faces = fem::extractBoundaryFaces(mesh.get());
  ASSERT_EQ(faces.size(), 6u);
  for (const fem::BoundaryFace& face : faces) {
    fem::Node* nodes[9];
    double weights[9];
    const int m = detail::boundaryFaceWeights(face, elements, nodes, weights);
    ASSERT_GE(m, 4);
    const double area = face.area;
    const double sides[] = {lx * ly, ly * lz, lz * lx};
    EXPECT_TRUE(std::fabs(area - sides[0]) < 1e-12 || std::fabs(area - sides[1]) < 1e-12 ||
                std::fabs(area - sides[2]) < 1e-12)
        << area;
    double sum = 0.0;
    for (int k = 0; k < m; ++k) {
      ASSERT_NE(nodes[k], nullptr);
      double expected = area / 4.0;
      if (m == 8) expected = atCorner(*nodes[k], lx, ly, lz) ? -area / 12.0 : area / 3.0;
      EXPECT_NEAR(weights[k], expected, 1e-12 * area) << type.name << " face " << face.face_id << " node " << k;
      sum += weights[k];
    }
    EXPECT_NEAR(sum, area, 1e-12 * area);
    // The very weights of the face's film operator, which the assembly stamps.
    matrix::FaceMatrix film;
    matrix::integrateFace(nodes, m, 1.0, film);
    for (int k = 0; k < m; ++k) EXPECT_EQ(weights[k], film.w[k]) << type.name << " face " << face.face_id;
  }
}

INSTANTIATE_TEST_SUITE_P(Hexahedra, BoundaryResultDetail,
                         testing::Values(&V::HEXA_N8E12, &V::HEXA_N20E36, &V::HEXA_N27E54));

}  // namespace

// A face's parent is the element its id names; of two elements with one id
// the later one, as the map by id has it; a face whose id names no element
// has none, and so no weights.
TEST(BoundaryFaceParents, TheLaterOfTwoElementsWithOneIdAndNoneForAnUnknownId) {
  fem::ElementType::initializeElementType();
  std::vector<meshbuilders::NodeSpec> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back({i + 1, static_cast<double>(i % 2), static_cast<double>(i / 2), 0.0});
  nodes.push_back({5, 0.0, 0.0, 1.0});
  nodes.push_back({6, 0.0, 0.0, -1.0});
  auto mesh = meshbuilders::buildMesh(nodes, {{&fem::VolumeElementType::TETRA_N4E6, {1, 2, 3, 5}, 1, 7},
                                              {&fem::VolumeElementType::TETRA_N4E6, {1, 3, 2, 6}, 1, 7},
                                              {&fem::VolumeElementType::TETRA_N4E6, {2, 4, 3, 5}, 1, 8}});
  std::vector<fem::BoundaryFace> faces(4);
  const int ids[] = {7, 8, 9, 7};
  for (std::size_t f = 0; f < faces.size(); ++f) {
    faces[f].parent_element_id = ids[f];
    faces[f].local_face_id = 0;
  }
  const auto& elements = mesh->elementSet->volumeElements;
  const std::vector<const fem::VolumeElement*> parents = detail::parentElementsOf(mesh.get(), faces);
  ASSERT_EQ(parents.size(), faces.size());
  EXPECT_EQ(parents[0], &elements[1]);
  EXPECT_EQ(parents[1], &elements[2]);
  EXPECT_EQ(parents[2], nullptr);
  EXPECT_EQ(parents[3], &elements[1]);
  fem::Node* faceNodes[9];
  double weights[9];
  EXPECT_EQ(detail::boundaryFaceWeights(faces[2], parents[2], faceNodes, weights), -1);
  EXPECT_EQ(detail::boundaryFaceNodes(faces[2], parents[2], faceNodes), -1);
  // The nodes alone are those the weights come with.
  ASSERT_EQ(detail::boundaryFaceWeights(faces[0], parents[0], faceNodes, weights), 3);
  fem::Node* alone[9];
  ASSERT_EQ(detail::boundaryFaceNodes(faces[0], parents[0], alone), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(alone[k], faceNodes[k]);
  EXPECT_TRUE(detail::parentElementsOf(nullptr, faces) == std::vector<const fem::VolumeElement*>(4, nullptr));
}
