// Paired evaluation of a rule's points against the point-by-point one.
#include "core/elements/PairedShapeGradients.h"

#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "core/elements/VolumeElementType.h"

using fem::PairedShapeGradients;
using fem::ShapeFunctions;
using fem::VolumeElementType;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The type's reference nodes, each moved at random by up to a fifth of the
// reference size and the whole scaled and shifted far from the origin, as a
// mesh's elements lie.
void distortedNodes(const VolumeElementType& t, std::mt19937& random, double (*X)[3]) {
  std::uniform_real_distribution<double> move(-0.2, 0.2);
  for (int i = 0; i < t.no_nodes; ++i)
    for (int r = 0; r < 3; ++r) X[i][r] = 1e-3 * (t.nodeLocalCoordinates[3 * i + r] + move(random)) + 12.5 - r;
}

}  // namespace

// Every type and its rule (odd counts included, whose last pair repeats a
// point): det J and every gradient have the bits Jacobian_and_gradients
// gives, and so has the gradient of node values summed from them.
TEST(PairedShapeGradients, EveryPointHasThePointwiseBits) {
  VolumeElementType::initializeElementType();
  std::mt19937 random(7);
  for (int k = 0; k < 10; ++k) {
    const VolumeElementType* t = VolumeElementType::volumeElementTypeSet[k];
    SCOPED_TRACE(t->name);
    const auto& rule = *t->gaussIntegrator;
    ASSERT_GT(rule.no_points, 0);
    const PairedShapeGradients paired(t, rule.xi, rule.eta, rule.zeta, rule.no_points);
    ASSERT_EQ(paired.pairs(), (rule.no_points + 1) / 2);
    for (int element = 0; element < 3; ++element) {
      double X[27][3];
      distortedNodes(*t, random, X);
      double values[27];
      std::uniform_real_distribution<double> value(-50.0, 400.0);
      for (double& v : values) v = value(random);
      ShapeFunctions one;
      for (int q = 0; q < paired.pairs(); ++q) {
        double det[2];
        double gradient[2][3][ShapeFunctions::MAX_NODES];
        paired.evaluate(q, X, det, gradient);
        double valueDet[2];
        double valueGradient[2][3];
        paired.valueGradients(q, X, values, valueDet, valueGradient);
        for (int lane = 0; lane < 2 && 2 * q + lane < rule.no_points; ++lane) {
          const int p = 2 * q + lane;
          double dNdx[27][3];
          const double expected = one.Jacobian_and_gradients(t, X, rule.xi[p], rule.eta[p], rule.zeta[p], dNdx);
          ASSERT_TRUE(sameBits(det[lane], expected)) << "point " << p;
          ASSERT_TRUE(sameBits(valueDet[lane], expected)) << "point " << p;
          for (int i = 0; i < t->no_nodes; ++i)
            for (int c = 0; c < 3; ++c)
              ASSERT_TRUE(sameBits(gradient[lane][c][i], dNdx[i][c])) << "point " << p << " node " << i;
          // The values' gradient: node by node sum_i v_i dN_i/dx_c.
          for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int i = 0; i < t->no_nodes; ++i) sum += values[i] * dNdx[i][c];
            ASSERT_TRUE(sameBits(valueGradient[lane][c], sum)) << "point " << p << " component " << c;
          }
        }
      }
    }
  }
}

// Two rules of one type kept side by side: each pairs its own points.
TEST(PairedShapeGradients, AReplacedRuleIsPairedAfresh) {
  VolumeElementType::initializeElementType();
  const VolumeElementType& hex = VolumeElementType::HEXA_N8E12;
  const double xi[3] = {0.0, 0.5, -0.5}, eta[3] = {0.0, 0.25, 0.1}, zeta[3] = {0.0, -0.3, 0.2};
  const double other[3] = {0.1, 0.2, 0.3};
  double X[8][3];
  std::mt19937 random(3);
  distortedNodes(hex, random, X);
  for (const double* first : {xi, other}) {
    const PairedShapeGradients paired(&hex, first, eta, zeta, 3);
    ShapeFunctions one;
    for (int p = 0; p < 3; ++p) {
      double det[2];
      double gradient[2][3][ShapeFunctions::MAX_NODES];
      paired.evaluate(p / 2, X, det, gradient);
      double dNdx[27][3];
      EXPECT_TRUE(sameBits(det[p % 2], one.Jacobian_and_gradients(&hex, X, first[p], eta[p], zeta[p], dNdx)));
      EXPECT_TRUE(sameBits(gradient[p % 2][0][5], dNdx[5][0]));
    }
  }
}
