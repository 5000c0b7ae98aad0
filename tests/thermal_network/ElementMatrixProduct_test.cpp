// The element conduction matrix applied to nodal values, with an integrator
// kept over a loop of elements, against the plain product of the matrix
// that a fresh integrator gives each element alone.
#include "thermal_network/ElementMatrixProduct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "MeshBuilders.h"
#include "assembly/VolumeElementMatrix.h"
#include "core/config/Conditions.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"

namespace {

using V = fem::VolumeElementType;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ElementMatrixProduct : public testing::Test {
 protected:
  void SetUp() override {
    config::resetConditions();
    conditions.STATIC = 1;
    conditions.ANALYSIS_TYPE = 1;
    conditions.volume_properties.emplace_back(1, 3.5);
  }
  void TearDown() override { config::resetConditions(); }
};

// One distorted element of each of several types, walked forwards and back
// so that the kept integrator meets a new type at almost every element: each
// product has the bits of K v with K integrated afresh, summed in node order.
TEST_F(ElementMatrixProduct, AKeptIntegratorGivesEachElementItsOwnMatrixTimesTheValues) {
  fem::ElementType::initializeElementType();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> move(-0.1, 0.1), value(-50.0, 80.0);
  std::vector<meshbuilders::NodeSpec> nodes;
  std::vector<meshbuilders::ElementSpec> elements;
  for (fem::VolumeElementType* type : {&V::HEXA_N8E12, &V::TETRA_N10E6, &V::HEXA_N20E12, &V::PRISM_N6E9,
                                       &V::HEXA_N8E12, &V::PYRAMID_N13E8}) {
    std::vector<int> ids;
    for (int i = 0; i < type->no_nodes; ++i) {
      const double* xi = type->nodeLocalCoordinates + 3 * i;
      const int id = static_cast<int>(nodes.size()) + 1;
      nodes.push_back({id, 0.02 * (xi[0] + move(random)) + 3.0, 0.02 * (xi[1] + move(random)) - 1.0,
                       0.02 * (xi[2] + move(random))});
      ids.push_back(id);
    }
    elements.push_back({type, ids, 1});
  }
  auto mesh = meshbuilders::buildMesh(nodes, elements);
  std::vector<fem::VolumeElement>& volumes = mesh->elementSet->volumeElements;
  for (fem::VolumeElement& e : volumes) e.setMaterialProperty();

  std::vector<std::size_t> order;
  for (std::size_t e = 0; e < volumes.size(); ++e) order.push_back(e);
  for (std::size_t e = volumes.size(); e-- > 0;) order.push_back(e);
  matrix::VolumeElementMatrix kept;
  for (const std::size_t e : order) {
    fem::VolumeElement& element = volumes[e];
    const int n = element.elementType->no_nodes;
    double values[fem::ShapeFunctions::MAX_NODES];
    for (int l = 0; l < n; ++l) values[l] = value(random);
    double K[matrix::MAX_ELEMENT_MATRIX_VALUES];
    int count = 0;
    matrix::VolumeElementMatrix fresh;
    fresh.calculateVolumeElementMatrix(&element, K, &count);
    ASSERT_EQ(count, n * (n + 1) / 2);
    double Kv[fem::ShapeFunctions::MAX_NODES];
    ASSERT_TRUE(thermal_network::multiplyElementMatrix(kept, element, values, Kv));
    double alone[fem::ShapeFunctions::MAX_NODES];
    ASSERT_TRUE(thermal_network::multiplyElementMatrix(element, values, alone));
    for (int l = 0; l < n; ++l) {
      double expected = 0.0;
      for (int m = 0; m < n; ++m) expected += K[m >= l ? m * (m + 1) / 2 + l : l * (l + 1) / 2 + m] * values[m];
      EXPECT_TRUE(sameBits(Kv[l], expected)) << "element " << e << " node " << l;
      EXPECT_TRUE(sameBits(alone[l], expected)) << "element " << e << " node " << l;
    }
  }
}

}  // namespace
