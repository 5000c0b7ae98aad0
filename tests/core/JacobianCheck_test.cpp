/*
 * Checks how a hexahedral element is classed by its Jacobian determinant: valid, inverted or
 * degenerate. Each case starts from the unit cube, alters its corners or node order, builds a
 * one-element mesh and checks that element. A second test pins the text reported for a flattened
 * element.
 */
#include "core/JacobianCheck.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "MeshBuilders.h"
#include "core/VolumeElementType.h"

namespace {

using meshbuilders::NodeSpec;

// The unit cube's corners in the hexahedron's local order, then a few
// deformations of it.
std::vector<NodeSpec> cube() {
  return {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0},
          {5, 0, 0, 1}, {6, 1, 0, 1}, {7, 1, 1, 1}, {8, 0, 1, 1}};
}

fem::JacobianCheck checkHexahedron(const std::vector<NodeSpec>& nodes, std::vector<int> order) {
  auto mesh = meshbuilders::buildMesh(nodes, {{&fem::VolumeElementType::HEXA_N8E12, order}});
  return fem::checkJacobian(mesh->elementSet->volumeElements[0]);
}

TEST(JacobianCheck, TellsValidInvertedAndDegenerateElements) {
  const std::vector<int> natural = {1, 2, 3, 4, 5, 6, 7, 8};
  // Swapping the two faces reverses the third local direction, which turns det J negative without
  // moving a node.
  const std::vector<int> mirrored = {5, 6, 7, 8, 1, 2, 3, 4};  // top and bottom swapped
  std::vector<NodeSpec> flat = cube();
  // Indices 4 to 7 are nodes 5 to 8, the face at z = 1. Dropping it to z = 0 leaves no volume, so
  // det J is 0 everywhere.
  for (int i = 4; i < 8; ++i) flat[i].z = 0.0;  // all corners in one plane
  std::vector<NodeSpec> folded = cube();
  folded[6] = {7, -3.0, -3.0, 1.0};  // one corner pulled through the element
  std::vector<NodeSpec> infinite = cube();
  infinite[0].x = std::numeric_limits<double>::infinity();

  const struct {
    const char* name;
    std::vector<NodeSpec> nodes;
    std::vector<int> order;
    fem::JacobianState state;
  } cases[] = {
      {"unit cube", cube(), natural, fem::JacobianState::VALID},
      {"mirrored", cube(), mirrored, fem::JacobianState::INVERTED},
      {"flat", flat, natural, fem::JacobianState::DEGENERATE},
      {"folded", folded, natural, fem::JacobianState::DEGENERATE},
      {"infinite corner", infinite, natural, fem::JacobianState::DEGENERATE},
  };
  for (const auto& c : cases) {
    const fem::JacobianCheck check = checkHexahedron(c.nodes, c.order);
    EXPECT_EQ(check.state, c.state) << c.name;
  }
  // The flat cube is degenerate too; the signs show that here det J takes both negative and
  // positive values.
  const fem::JacobianCheck folded_check = checkHexahedron(folded, natural);
  EXPECT_LT(folded_check.minimum, 0.0);
  EXPECT_GT(folded_check.maximum, 0.0);
}

TEST(JacobianCheck, MessageNamesTheElementAndItsRange) {
  std::vector<NodeSpec> flat = cube();
  for (int i = 4; i < 8; ++i) flat[i].z = 0.0;
  // The final 42 is the element number the message has to name.
  auto mesh = meshbuilders::buildMesh(
      flat, {{&fem::VolumeElementType::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 42}});
  const fem::VolumeElement& element = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(fem::degenerateElementMessage(element, fem::checkJacobian(element)),
            "ERROR: element 42 cannot be integrated: det J ranges from 0 to 0 over its Gauss points "
            "(zero, not finite or changing sign)");
}

}  // namespace
