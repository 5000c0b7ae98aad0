// The gradient rule an element gets, decided from det J alone, against the
// rule the Gauss-weighted mean itself takes: the heat report keeps or drops
// a face by the first, the flux file by the second.
#include "thermal_network/ElementScalarGradient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/elements/GaussIntegrator.h"
#include "core/elements/ShapeFunctions.h"
#include "core/elements/VolumeElementType.h"
#include "core/mesh/Node.h"
#include "core/mesh/VolumeElement.h"

namespace {

using fem::VolumeElementType;
using thermal_network::GradientRule;

// One element shape with the rule it must get. The map receives the node index as well as the
// local coordinates, so that a case can move a single corner and leave the rest in place.
struct Case {
  const char* name;
  const VolumeElementType* type;
  std::function<void(int node, const double* local, double* x)> map;
  GradientRule expected;
};

TEST(ElementScalarGradient, RuleFromTheGeometryIsTheRuleOfTheMean) {
  VolumeElementType::initializeElementType();
  const auto identity = [](int, const double* p, double* x) { x[0] = p[0], x[1] = p[1], x[2] = p[2]; };
  // Negating x alone turns the element inside out: det J is negative at every Gauss point, no
  // weight is positive, and the expected rule is Degenerate.
  const auto mirrored = [](int, const double* p, double* x) { x[0] = -p[0], x[1] = p[1], x[2] = p[2]; };
  // With z at 0 for every node the volume vanishes and det J is 0, which counts no more than a
  // negative value does.
  const auto flat = [](int, const double* p, double* x) { x[0] = p[0], x[1] = p[1], x[2] = 0.0; };
  // One corner pulled through the opposite face: det J changes sign inside.
  const auto folded = [](int node, const double* p, double* x) {
    x[0] = p[0], x[1] = p[1], x[2] = p[2];
    // Only some Gauss points lose their positive det J here, so the folded brick still expects
    // GaussMean: one counting point is enough for a mean.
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
      // A linear field in the mapped coordinates, with gradient (0.5, -2.0, 0.25). This test
      // compares rules only; the gradient's values are checked by the pass test below.
      values.push_back(1.0 + 0.5 * x[0] - 2.0 * x[1] + 0.25 * x[2]);
    }
    fem::VolumeElement element;
    element.elementType = const_cast<VolumeElementType*>(c.type);
    // The element holds pointers into the nodes vector, so they are taken only once the vector is
    // full and no longer grows.
    for (fem::Node& node : nodes) element.nodes.push_back(&node);
    // Evaluable says nothing of det J: the mirrored and flat cases must pass this check too, and
    // are told apart only by the rule.
    ASSERT_TRUE(thermal_network::evaluableVolumeElement(&element));
    double gradient[3];
    const GradientRule mean = thermal_network::meanScalarGradient(element, values.data(), gradient);
    EXPECT_EQ(mean, c.expected);
    // This call gets no nodal values, so its answer can come only from the geometry, yet it must
    // agree with the rule the mean reported.
    EXPECT_EQ(thermal_network::scalarGradientRule(element), mean);
  }
}

// Compares representations, not values: 0.0 and -0.0 differ here although == calls them equal, and
// a NaN matches a NaN of the same bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The mean as its definition reads, point after point with the gradients of
// Jacobian_and_gradients; false where no point has a positive weight.
bool pointByPointMean(const fem::VolumeElement& element, const double* values, double gradient[3]) {
  const VolumeElementType* type = element.volumeType();
  const math::GaussIntegrator3D& rule = *type->gaussIntegrator;
  fem::ShapeFunctions shapes;
  double sum[3] = {0.0, 0.0, 0.0}, total = 0.0;
  for (int p = 0; p < rule.no_points; ++p) {
    double dNdx[fem::ShapeFunctions::MAX_NODES][3];
    const double det = shapes.Jacobian_and_gradients(&element, rule.xi[p], rule.eta[p], rule.zeta[p], dNdx);
    const double w = det * rule.weight[p];
    // Written as a negated comparison so that a NaN weight is skipped along with zero and negative
    // ones.
    if (!(w > 0.0)) continue;
    // The point's gradient is summed over the nodes first and weighted afterwards. Folding w into
    // the inner sum would round differently and break the bit comparison.
    double g[3] = {0.0, 0.0, 0.0};
    for (int l = 0; l < type->no_nodes; ++l)
      for (int c = 0; c < 3; ++c) g[c] += values[l] * dNdx[l][c];
    for (int c = 0; c < 3; ++c) sum[c] += w * g[c];
    total += w;
  }
  // Returns before the division when no point counted, leaving gradient unwritten; the caller
  // reads it only after a true result.
  if (!(total > 0.0)) return false;
  for (int c = 0; c < 3; ++c) gradient[c] = sum[c] / total;
  return true;
}

// One holder over a pass that meets every type in turn, elements of random
// shape (sound, mirrored, or with a corner pulled through so that some
// points weigh nothing): each gradient has the bits of the mean taken point
// by point, and the rule of the plain call.
TEST(ElementScalarGradient, APassTakesTheBitsOfThePointByPointMean) {
  VolumeElementType::initializeElementType();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> move(-0.1, 0.1), value(-20.0, 300.0);
  // Declared outside both loops, so what it keeps from one element is still there when an element
  // of another type arrives. A stale value would show as a bit difference.
  thermal_network::MeanScalarGradients pass;
  int means = 0, degenerate = 0;
  // The shape follows trial % 3: trials 0 and 3 are sound, 1 and 4 mirrored, 2 and 5 have node 0
  // pulled through, so each type meets each shape twice.
  for (int trial = 0; trial < 6; ++trial) {
    for (int t = 0; t < VolumeElementType::no_volumeElementTypes; ++t) {
      const VolumeElementType* type = VolumeElementType::volumeElementTypeSet[t];
      // Types without a Gauss rule have no points to average over and are left out.
      if (type == nullptr || type->gaussIntegrator == nullptr || type->gaussIntegrator->no_points <= 0) continue;
      SCOPED_TRACE(std::string(type->name) + " trial " + std::to_string(trial));
      const int n = type->no_nodes;
      std::vector<fem::Node> nodes;
      nodes.reserve(static_cast<std::size_t>(n));
      std::vector<double> values;
      for (int i = 0; i < n; ++i) {
        const double* p = type->nodeLocalCoordinates + 3 * i;
        double x[3] = {p[0] + move(random), p[1] + move(random), p[2] + move(random)};
        if (trial % 3 == 1) x[0] = -x[0];
        if (trial % 3 == 2 && i == 0) x[0] = x[1] = x[2] = 1.5;
        // Shrinks the element and moves it far from the origin: a local (1, 1, 1) lands at (25.01,
        // 22.01, 19.01). The scale is positive, so the sign of det J stays as the lines above set
        // it.
        for (int c = 0; c < 3; ++c) x[c] = 1e-2 * x[c] + 25.0 - 3.0 * c;
        nodes.emplace_back(i + 1, x);
        values.push_back(value(random));
      }
      fem::VolumeElement element;
      element.elementType = const_cast<VolumeElementType*>(type);
      for (fem::Node& node : nodes) element.nodes.push_back(&node);
      double held[3], plain[3], expected[3];
      const GradientRule rule = pass(element, values.data(), held);
      EXPECT_EQ(rule, thermal_network::meanScalarGradient(element, values.data(), plain));
      if (pointByPointMean(element, values.data(), expected)) {
        ASSERT_EQ(rule, GradientRule::GaussMean);
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(sameBits(held[c], expected[c])) << c;
        ++means;
      } else {
        EXPECT_NE(rule, GradientRule::GaussMean);
        ++degenerate;
      }
      // Runs for degenerate elements as well, so the held and the plain call must agree on the
      // gradient they write there too.
      for (int c = 0; c < 3; ++c) EXPECT_TRUE(sameBits(held[c], plain[c])) << c;
    }
  }
  // Guards against a loop that checks nothing: both branches above must have been taken often
  // enough for the comparison to mean something.
  EXPECT_GT(means, 20);
  EXPECT_GT(degenerate, 5);
}

}  // namespace
