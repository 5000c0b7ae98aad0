#include "core/mesh/JacobianCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MeshBuilders.h"
#include "core/elements/GaussIntegrator.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"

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
  const std::vector<int> mirrored = {5, 6, 7, 8, 1, 2, 3, 4};  // top and bottom swapped
  std::vector<NodeSpec> flat = cube();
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
  const fem::JacobianCheck folded_check = checkHexahedron(folded, natural);
  EXPECT_LT(folded_check.minimum, 0.0);
  EXPECT_GT(folded_check.maximum, 0.0);
}

// A second-order type's reference element (its node coordinates taken as
// the places), numbered as `order` says.
fem::JacobianCheck checkReference(fem::VolumeElementType* type, const std::vector<int>& order, double mirror = 1.0) {
  std::vector<NodeSpec> nodes;
  const double* local = type->nodeLocalCoordinates;
  for (int i = 0; i < type->no_nodes; ++i)
    nodes.push_back({i + 1, mirror * local[3 * i], local[3 * i + 1], local[3 * i + 2]});
  auto mesh = meshbuilders::buildMesh(nodes, {{type, order}});
  return fem::checkJacobian(mesh->elementSet->volumeElements[0]);
}

// The node order of the type with every mid-side node given the place of
// its mirror image across the middle plane of the corners normal to `axis`:
// the corners stay, the shape between them turns over.
std::vector<int> midsideNodesMirrored(const fem::VolumeElementType* type, int axis) {
  const int corners = type->firstOrderElementType->no_nodes;
  const double* local = type->nodeLocalCoordinates;
  double middle = 0.0;
  for (int i = 0; i < corners; ++i) middle += local[3 * i + axis] / corners;
  std::vector<int> order;
  for (int i = 0; i < type->no_nodes; ++i) {
    if (i < corners) {
      order.push_back(i + 1);
      continue;
    }
    double place[3] = {local[3 * i], local[3 * i + 1], local[3 * i + 2]};
    place[axis] = 2.0 * middle - place[axis];
    for (int j = corners; j < type->no_nodes; ++j)
      if (std::fabs(local[3 * j] - place[0]) + std::fabs(local[3 * j + 1] - place[1]) +
              std::fabs(local[3 * j + 2] - place[2]) < 1e-12)
        order.push_back(j + 1);
  }
  return order;
}

TEST(JacobianCheck, SecondOrderElementsTurnAsTheirCorners) {
  using V = fem::VolumeElementType;
  fem::ElementType::initializeElementType();
  // Tetrahedron: the mid-side nodes of the opposite edges AB and CD exchanged.
  std::vector<int> tetrahedron = {1, 2, 3, 4, 9, 6, 7, 8, 5, 10};
  const struct {
    V* type;
    std::vector<int> turned;
  } cases[] = {
      {&V::HEXA_N20E36, midsideNodesMirrored(&V::HEXA_N20E36, 0)},
      {&V::HEXA_N27E54, midsideNodesMirrored(&V::HEXA_N27E54, 0)},
      {&V::PRISM_N15E9, midsideNodesMirrored(&V::PRISM_N15E9, 2)},
      {&V::PYRAMID_N13E8, midsideNodesMirrored(&V::PYRAMID_N13E8, 0)},
      {&V::TETRA_N10E6, tetrahedron},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type->name);
    std::vector<int> natural(static_cast<std::size_t>(c.type->no_nodes));
    for (std::size_t i = 0; i < natural.size(); ++i) natural[i] = static_cast<int>(i) + 1;
    ASSERT_EQ(c.turned.size(), natural.size());
    EXPECT_EQ(checkReference(c.type, natural).state, fem::JacobianState::VALID);
    // The whole element mirrored is numbered the other way round.
    EXPECT_EQ(checkReference(c.type, natural, -1.0).state, fem::JacobianState::INVERTED);
    const fem::JacobianCheck turned = checkReference(c.type, c.turned);
    EXPECT_EQ(turned.state, fem::JacobianState::AGAINST_CORNERS);
    EXPECT_LT(turned.maximum, 0.0);
    EXPECT_GT(turned.corners, 0.0);
    // Mirrored as a whole, it is turned against its corners all the same.
    EXPECT_EQ(checkReference(c.type, c.turned, -1.0).state, fem::JacobianState::AGAINST_CORNERS);
  }
}

TEST(JacobianCheck, MessageNamesAnElementTurnedAgainstItsCorners) {
  fem::JacobianCheck check;
  check.state = fem::JacobianState::AGAINST_CORNERS;
  check.minimum = -2.5;
  check.maximum = -0.5;
  check.corners = 0.125;
  EXPECT_EQ(fem::degenerateElementMessage(42, check),
            "ERROR: element 42 is turned inside out by its mid-side nodes: det J ranges from -2.5 to -0.5 over "
            "its Gauss points, and its corners alone give 0.125; a mid-side node stands on another edge than "
            "the element's node order puts it");
}

TEST(JacobianCheck, MessageNamesTheElementAndItsRange) {
  std::vector<NodeSpec> flat = cube();
  for (int i = 4; i < 8; ++i) flat[i].z = 0.0;
  auto mesh = meshbuilders::buildMesh(
      flat, {{&fem::VolumeElementType::HEXA_N8E12, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 42}});
  const fem::VolumeElement& element = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(fem::degenerateElementMessage(element, fem::checkJacobian(element)),
            "ERROR: element 42 cannot be integrated: det J ranges from 0 to 0 over its Gauss points "
            "(zero, not finite or changing sign)");
}

// The range and verdict against det J taken point by point with the
// gradients (Jacobian_and_gradients), bit for bit, for every volume type on
// elements of random shape: mostly sound, some inverted or folded.
TEST(JacobianCheck, RangeIsBitForBitThatOfThePointByPointJacobians) {
  fem::ElementType::initializeElementType();
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(-0.45, 0.45);
  int checked = 0;
  int seen[3] = {0, 0, 0};
  fem::JacobianChecker pass;  // held over every type in turn, as a pass over a mesh holds it
  for (int t = 0; t < fem::VolumeElementType::no_volumeElementTypes; ++t) {
    fem::VolumeElementType* type = fem::VolumeElementType::volumeElementTypeSet[t];
    if (type == nullptr || type->no_nodes <= 0 || type->gaussIntegrator == nullptr) continue;
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<NodeSpec> nodes;
      std::vector<int> ids;
      for (int i = 0; i < type->no_nodes; ++i) {
        // Spread along a helix so that most shapes are sound, then shaken.
        const double angle = 0.7 * i;
        nodes.push_back({i + 1, std::cos(angle) + noise(random), std::sin(angle) + noise(random),
                         0.3 * i + noise(random)});
        ids.push_back(i + 1);
      }
      auto mesh = meshbuilders::buildMesh(nodes, {{type, ids}});
      const fem::VolumeElement& element = mesh->elementSet->volumeElements[0];
      const math::GaussIntegrator3D& rule = *type->gaussIntegrator;
      fem::ShapeFunctions shapes;
      double gradients[fem::ShapeFunctions::MAX_NODES][3];
      double low = 0.0, high = 0.0;
      bool positive = false, negative = false, degenerate = false;
      for (int p = 0; p < rule.no_points && !degenerate; ++p) {
        const double detJ =
            shapes.Jacobian_and_gradients(&element, rule.xi[p], rule.eta[p], rule.zeta[p], gradients);
        if (p == 0 || detJ < low) low = detJ;
        if (p == 0 || detJ > high) high = detJ;
        degenerate = !std::isfinite(detJ) || detJ == 0.0;
        (detJ > 0.0 ? positive : negative) = true;
      }
      const fem::JacobianState state = degenerate || (positive && negative) ? fem::JacobianState::DEGENERATE
                                       : negative                          ? fem::JacobianState::INVERTED
                                                                           : fem::JacobianState::VALID;
      const fem::JacobianCheck check = fem::checkJacobian(element);
      ASSERT_EQ(check.state, state) << type->name << " trial " << trial;
      ASSERT_EQ(std::memcmp(&check.minimum, &low, sizeof low), 0) << type->name << " trial " << trial;
      ASSERT_EQ(std::memcmp(&check.maximum, &high, sizeof high), 0) << type->name << " trial " << trial;
      const fem::JacobianCheck held = pass(element);
      ASSERT_EQ(held.state, state) << type->name << " trial " << trial;
      ASSERT_EQ(std::memcmp(&held.minimum, &low, sizeof low), 0) << type->name << " trial " << trial;
      ASSERT_EQ(std::memcmp(&held.maximum, &high, sizeof high), 0) << type->name << " trial " << trial;
      ++checked;
      ++seen[static_cast<int>(state)];
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(seen[static_cast<int>(fem::JacobianState::VALID)], 0);
  EXPECT_GT(seen[static_cast<int>(fem::JacobianState::INVERTED)], 0);
  EXPECT_GT(seen[static_cast<int>(fem::JacobianState::DEGENERATE)], 0);
}

// Values taken a group at a time give the verdict, range and corners of
// the same values taken one by one: sound groups, and groups with a zero,
// a non-finite value or both signs anywhere among them, after sound ones.
TEST(JacobianCheck, AGroupAtATimeJudgesAsPointByPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<double>> cases = {
      {0.5, 0.25, 2.0, 1.0},  {-0.5, -3.0, -0.25, -1.0}, {0.5, -0.25, 2.0, 1.0}, {0.5, 0.0, 2.0, 1.0},
      {0.5, -0.0, 2.0, 1.0},  {0.5, nan, 2.0, 1.0},      {nan, 0.5, 2.0, 1.0},   {0.5, inf, -2.0, 1.0},
      {-inf, 0.5, 2.0, 1.0},  {1.0, 1.0, 1.0, 1.0},      {3.0},                  {0.0},
      {2.0, 0.5, 0.75, 4.0, 0.25, 8.0, 0.5, 1.5, 0.1}, {2.0, 0.5, 0.75, 4.0, 0.25, 8.0, nan, 1.5, 0.1},
      {2.0, 0.5, 0.75, 4.0, -0.25, 8.0, 0.5, 1.5, 0.1}};
  for (const std::vector<double>& values : cases) {
    for (const double corners : {0.0, 1.0, -1.0}) {
      fem::JacobianRange single, grouped;
      for (const double value : values)
        if (!single.add(value)) break;
      for (std::size_t first = 0; first < values.size(); first += 4) {
        const int count = static_cast<int>(std::min<std::size_t>(4, values.size() - first));
        if (!grouped.addAll(values.data() + first, count)) break;
      }
      const fem::JacobianCheck a = single.withCorners(corners), b = grouped.withCorners(corners);
      SCOPED_TRACE(::testing::PrintToString(values) + " corners " + std::to_string(corners));
      EXPECT_EQ(a.state, b.state);
      EXPECT_EQ(std::memcmp(&a.minimum, &b.minimum, sizeof a.minimum), 0);
      EXPECT_EQ(std::memcmp(&a.maximum, &b.maximum, sizeof a.maximum), 0);
      EXPECT_EQ(std::memcmp(&a.corners, &b.corners, sizeof a.corners), 0);
    }
  }
}

}  // namespace

// A 20-node hexahedron whose mid-side nodes come in another common order
// (bottom edges, top edges, then the vertical ones): det J changes sign
// while its corners alone make a sound cube, so the refusal names the
// order of its mid-side nodes as the likely cause.
TEST(JacobianCheck, MidSideNodesInAnotherOrderAreNamedAsTheLikelyCause) {
  std::vector<NodeSpec> nodes = cube();
  // Internal order of the mid-side nodes: edges 1-2, 4-3, 8-7, 5-6, 1-4,
  // 5-8, 6-7, 2-3, then the vertical ones 1-5, 2-6, 3-7, 4-8.
  const double mids[12][3] = {{.5, 0, 0}, {.5, 1, 0}, {.5, 1, 1}, {.5, 0, 1}, {0, .5, 0}, {0, .5, 1},
                              {1, .5, 1}, {1, .5, 0}, {0, 0, .5}, {1, 0, .5}, {1, 1, .5}, {0, 1, .5}};
  for (int k = 0; k < 12; ++k) nodes.push_back({9 + k, mids[k][0], mids[k][1], mids[k][2]});
  std::vector<int> order;
  for (int id = 1; id <= 20; ++id) order.push_back(id);
  auto sound = meshbuilders::buildMesh(nodes, {{&fem::VolumeElementType::HEXA_N20E36, order}});
  EXPECT_EQ(fem::checkJacobian(sound->elementSet->volumeElements[0]).state, fem::JacobianState::VALID);
  // The vertical mid-side nodes where the internal order has edges 4-3 ... 2-3.
  std::vector<int> swapped = order;
  for (int k = 0; k < 4; ++k) std::swap(swapped[9 + k], swapped[16 + k]);
  auto bent = meshbuilders::buildMesh(nodes, {{&fem::VolumeElementType::HEXA_N20E36, swapped}});
  const fem::JacobianCheck check = fem::checkJacobian(bent->elementSet->volumeElements[0]);
  EXPECT_EQ(check.state, fem::JacobianState::DEGENERATE);
  EXPECT_LT(check.minimum, 0.0);
  EXPECT_GT(check.maximum, 0.0);
  EXPECT_DOUBLE_EQ(check.corners, 0.125);
  EXPECT_NE(fem::degenerateElementMessage(7, check).find(", while its corners alone give 0.125: the likely cause is "
                                                         "the order of its mid-side nodes"),
            std::string::npos)
      << fem::degenerateElementMessage(7, check);
}
