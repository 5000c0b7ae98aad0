// The gradient rule an element gets, decided from det J alone, against the
// rule the Gauss-weighted mean itself takes: the heat report keeps or drops
// a face by the first, the flux file by the second.
#include "thermal_network/ElementScalarGradient.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/elements/VolumeElementType.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace {

using fem::VolumeElementType;
using thermal_network::GradientRule;

struct Case {
  const char* name;
  const VolumeElementType* type;
  std::function<void(int node, const double* local, double* x)> map;
  GradientRule expected;
};

TEST(ElementScalarGradient, RuleFromTheGeometryIsTheRuleOfTheMean) {
  VolumeElementType::initializeElementType();
  const auto identity = [](int, const double* p, double* x) { x[0] = p[0], x[1] = p[1], x[2] = p[2]; };
  const auto mirrored = [](int, const double* p, double* x) { x[0] = -p[0], x[1] = p[1], x[2] = p[2]; };
  const auto flat = [](int, const double* p, double* x) { x[0] = p[0], x[1] = p[1], x[2] = 0.0; };
  // One corner pulled through the opposite face: det J changes sign inside.
  const auto folded = [](int node, const double* p, double* x) {
    x[0] = p[0], x[1] = p[1], x[2] = p[2];
    if (node == 0) x[0] = x[1] = x[2] = 2.5;
  };
  const std::vector<Case> cases = {
      {"brick", &VolumeElementType::HEXA_N8E12, identity, GradientRule::GaussMean},
      {"mirrored brick", &VolumeElementType::HEXA_N8E12, mirrored, GradientRule::Degenerate},
      {"flat brick", &VolumeElementType::HEXA_N8E12, flat, GradientRule::Degenerate},
      {"folded brick", &VolumeElementType::HEXA_N8E12, folded, GradientRule::GaussMean},
      {"20-node brick", &VolumeElementType::HEXA_N20E12, identity, GradientRule::GaussMean},
      {"mirrored 20-node brick", &VolumeElementType::HEXA_N20E12, mirrored, GradientRule::Degenerate},
      {"tetrahedron", &VolumeElementType::TETRA_N4E6, identity, GradientRule::GaussMean},
      {"mirrored tetrahedron", &VolumeElementType::TETRA_N4E6, mirrored, GradientRule::Degenerate},
      {"mirrored prism", &VolumeElementType::PRISM_N6E9, mirrored, GradientRule::Degenerate},
      {"pyramid", &VolumeElementType::PYRAMID_N5E8, identity, GradientRule::GaussMean},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.type->no_nodes;
    std::vector<fem::Node> nodes;
    nodes.reserve(static_cast<std::size_t>(n));
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
      double x[3];
      c.map(i, c.type->nodeLocalCoordinates + 3 * i, x);
      nodes.emplace_back(i + 1, x);
      values.push_back(1.0 + 0.5 * x[0] - 2.0 * x[1] + 0.25 * x[2]);
    }
    fem::VolumeElement element;
    element.elementType = const_cast<VolumeElementType*>(c.type);
    for (fem::Node& node : nodes) element.nodes.push_back(&node);
    ASSERT_TRUE(thermal_network::evaluableVolumeElement(&element));
    double gradient[3];
    const GradientRule mean = thermal_network::meanScalarGradient(element, values.data(), gradient);
    EXPECT_EQ(mean, c.expected);
    EXPECT_EQ(thermal_network::scalarGradientRule(element), mean);
  }
}

}  // namespace
