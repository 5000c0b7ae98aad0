/*
 * Checks how an element binds its material property by number, prints its node ids, picks the
 * nodes of a face and yields det J with shape gradients. The elements hold pointers to Nodes kept
 * in a local vector, so each test fills that vector before it takes addresses, since growth would
 * move the nodes. The binding test works on the shared conditions record through its fixture,
 * while the face and Jacobian tests call initializeElementType before using an element type.
 */
#include "core/mesh/Element.h"

#include <cmath>

#include <gtest/gtest.h>

#include "FreshConditions.h"
#include "core/config/Conditions.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementTables.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/ElementSet.h"
#include "core/mesh/Node.h"

using fem::ElementSet;
using fem::MaterialProperty;
using fem::Node;
using fem::SurfaceElement;
using fem::VolumeElement;
using fem::VolumeElementType;

namespace {

// Property arrays of the run record for one test, restored afterwards.
class ElementBinding : public testsupport::FreshConditions {
 protected:
  static void setProperties(std::vector<int> volumeIds, std::vector<int> surfaceIds) {
    conditions.volume_properties.clear();
    conditions.surface_properties.clear();
    for (int id : volumeIds) conditions.volume_properties.emplace_back(id, 1.0);
    for (int id : surfaceIds) conditions.surface_properties.emplace_back(id, 2.0);
    // The counts are static members kept apart from the vectors, so they have to be set again
    // whenever the arrays are refilled.
    MaterialProperty::no_volumeProperties = static_cast<int>(volumeIds.size());
    MaterialProperty::no_surfaceProperties = static_cast<int>(surfaceIds.size());
  }
};

}  // namespace

// Number 5 is in both arrays and binds to the surface entry. Number 7 is only in the volume array,
// yet a SurfaceElement binds to it, so the kind of element does not limit which array is searched.
TEST_F(ElementBinding, SurfacePropertyWinsAndMissingNumberStaysUnbound) {
  setProperties({1, 5, 7}, {5});
  VolumeElement volume(1);
  volume.materialNumber = 5;
  volume.setMaterialProperty();
  EXPECT_TRUE(volume.materialAssigned);
  EXPECT_EQ(volume.materialProperty, &conditions.surface_properties[0]);

  SurfaceElement surface(2, {});
  surface.materialNumber = 7;
  surface.setMaterialProperty();
  EXPECT_EQ(surface.materialProperty, &conditions.volume_properties[2]);

  VolumeElement unbound(3);
  unbound.materialNumber = 9;
  unbound.setMaterialProperty();
  EXPECT_FALSE(unbound.materialAssigned);
  EXPECT_EQ(unbound.materialProperty, nullptr);

  // Clearing the arrays ends the life of the properties bound above, so those pointers must not be
  // followed after this call.
  setProperties({}, {});
  VolumeElement none(4);
  none.setMaterialProperty();  // number 0, no property carries it
  EXPECT_FALSE(none.materialAssigned);
}

TEST(Element, NodeIdsAndBoundedText) {
  std::vector<Node> nodes;
  for (int i = 0; i < 20; ++i) nodes.emplace_back(100 + i);
  std::vector<Node*> pointers;
  for (Node& n : nodes) pointers.push_back(&n);
  VolumeElement element(42, pointers);
  const std::vector<int> ids = element.getNodeIds();
  ASSERT_EQ(ids.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ids[i], 100 + i);

  // A text that fits keeps the separator after its last id.
  EXPECT_EQ(VolumeElement(7, {pointers[0], pointers[1]}).toString(), "Element ID = 7: 100, 101, ");
  const std::string text = element.toString();
  // The prefix takes 17 characters and each id with its separator 5, so 20 ids would need 117. Cut
  // at 99, 82 remain: 16 whole ids (100 to 115) and the first two digits of 116.
  EXPECT_EQ(text.size(), 99u);
  EXPECT_EQ(text, std::string("Element ID = 42: 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, "
                              "110, 111, 112, 113, 114, 115, 11"));
}

TEST(VolumeElement, FaceNodesFollowTheOutwardAndInwardLists) {
  fem::ElementType::initializeElementType();
  std::vector<Node> nodes;
  // Ids are the local position plus one, so an id read back from a face compares directly with the
  // table's entry.
  for (int i = 0; i < 8; ++i) nodes.emplace_back(i + 1);
  std::vector<Node*> pointers;
  for (Node& n : nodes) pointers.push_back(&n);
  VolumeElement hexa(1, pointers);
  hexa.elementType = &VolumeElementType::HEXA_N8E12;

  const auto& table = table::VolumeElementTables::outward_surface_nodes_LH;
  const auto& inward = table::VolumeElementTables::inward_surface_nodes_LH;
  for (int face = 0; face < 6; ++face) {
    Node* out[9] = {};
    const auto* faceType = hexa.setSurfaceNodes(out, face, VolumeElement::OUTWARD, 0);
    ASSERT_EQ(faceType, &fem::SurfaceElementType::QUAD_N4E4);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j]->id, table[face][j]);
    hexa.setSurfaceNodes(out, face, VolumeElement::INWARD, 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j]->id, inward[face][j]);
    // The last argument rotates the starting node: with 1, the face's nodes a, b, c, d come out as
    // b, c, d, a.
    hexa.setSurfaceNodes(out, face, VolumeElement::OUTWARD, 1);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j]->id, table[face][(j + 1) % 4]);
  }
  Node* out[9] = {};
  // Faces count from 0 to 5 on a hexahedron, so 6 is the first number out of range and is answered
  // with a null type.
  EXPECT_EQ(hexa.setSurfaceNodes(out, 6, VolumeElement::OUTWARD, 0), nullptr);
  VolumeElement untyped(2, pointers);
  EXPECT_EQ(untyped.setSurfaceNodes(out, 0, VolumeElement::OUTWARD, 0), nullptr);
  untyped.elementType = &fem::SurfaceElementType::QUAD_N4E4;  // no faces
  EXPECT_EQ(untyped.setSurfaceNodes(out, 0, VolumeElement::OUTWARD, 0), nullptr);
}

TEST(ElementSet, ArraysHaveTheirFinalCounts) {
  ElementSet set(3, 2);
  EXPECT_EQ(set.no_volumeElements(), 3);
  EXPECT_EQ(set.no_surfaceElements(), 2);
  EXPECT_EQ(set.volumeElements[2].volume, 0.0);
  EXPECT_FALSE(set.surfaceElements[1].materialAssigned);
  // A negative count gives an empty array instead of a failed allocation.
  ElementSet negative(-1, 0);
  EXPECT_EQ(negative.no_volumeElements(), 0);
}

// Element-level Jacobians: the element's type and node coordinates go in.
TEST(VolumeElement, JacobianOfTheReferenceAndScaledCubes) {
  fem::ElementType::initializeElementType();
  const double* local = VolumeElementType::HEXA_N8E12.nodeLocalCoordinates;
  struct Case {
    double scale;
    bool topFirst;
    double det;
  };
  // The map is linear on a scaled cube, so det J is the scale cubed at every point, 3.375 for 1.5.
  // Exchanging the top and bottom nodes reverses one axis and gives -1, and scale 0 collapses all
  // nodes into one point.
  for (const Case c : {Case{1.0, false, 1.0}, Case{1.5, false, 1.5 * 1.5 * 1.5}, Case{1.0, true, -1.0},
                       Case{0.0, false, 0.0}}) {
    std::vector<Node> nodes;
    for (int i = 0; i < 8; ++i) {
      // With topFirst, node 1 takes the place of local node 5 and node 5 that of node 1.
      const int from = c.topFirst ? (i + 4) % 8 : i;
      nodes.emplace_back(i + 1, c.scale * local[3 * from], c.scale * local[3 * from + 1], c.scale * local[3 * from + 2]);
    }
    std::vector<Node*> pointers;
    for (Node& n : nodes) pointers.push_back(&n);
    VolumeElement hexa(1, pointers);
    hexa.elementType = &VolumeElementType::HEXA_N8E12;
    fem::ShapeFunctions work;
    double dNdx[27][3];
    const double det = work.Jacobian_and_gradients(&hexa, 0.3, -0.2, 0.7, dNdx);
    EXPECT_DOUBLE_EQ(det, c.det);
    double M[3][3];
    // Reads the local gradients that the call above left in the buffer, so it has to come after
    // it.
    EXPECT_DOUBLE_EQ(fem::ShapeFunctions::Jacobian_of_volumeElement(&hexa, work.localGradientBuffer, M), c.det);
    // With det J zero the inverse does not exist and the gradients are not finite. The case ends
    // here because the comparison below divides by the scale.
    if (c.scale == 0.0) {
      EXPECT_FALSE(std::isfinite(dNdx[0][0]));
      continue;
    }
    // On a cube scaled by s about the centre, dN/dx = (dN/dxi) / s.
    for (int i = 0; i < 8 && !c.topFirst; ++i)
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(dNdx[i][r], work.localGradientBuffer[i][r] / c.scale, 1e-14);
  }
}
