// Evaluation of a rule's points in lanes against the point-by-point one.
#include "core/elements/ShapeGradientLanes.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/elements/VolumeElementType.h"

using fem::ShapeGradientLanes;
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

constexpr int LANES = ShapeGradientLanes::LANES;

// Every type and its rule (counts that are no multiple of four included,
// whose last group repeats a point): det J and every gradient have the bits
// Jacobian_and_gradients gives, and so has the gradient of node values
// summed from them and the determinant alone.
TEST(ShapeGradientLanes, EveryPointHasThePointwiseBits) {
  VolumeElementType::initializeElementType();
  std::mt19937 random(7);
  for (int k = 0; k < 10; ++k) {
    const VolumeElementType* t = VolumeElementType::volumeElementTypeSet[k];
    SCOPED_TRACE(t->name);
    const auto& rule = *t->gaussIntegrator;
    ASSERT_GT(rule.no_points, 0);
    const ShapeGradientLanes lanes(t, rule.xi, rule.eta, rule.zeta, rule.no_points);
    ASSERT_EQ(lanes.groups(), (rule.no_points + LANES - 1) / LANES);
    int covered = 0;
    for (int q = 0; q < lanes.groups(); ++q) covered += lanes.pointsIn(q);
    ASSERT_EQ(covered, rule.no_points);
    for (int element = 0; element < 3; ++element) {
      double X[27][3];
      distortedNodes(*t, random, X);
      double values[27];
      std::uniform_real_distribution<double> value(-50.0, 400.0);
      for (double& v : values) v = value(random);
      ShapeFunctions one;
      // Every group at once, as the per-element passes take them.
      std::vector<ShapeGradientLanes::Values> allDet(lanes.groups()), allValueDet(lanes.groups()),
          allValueGradient(3 * lanes.groups());
      lanes.determinants(X, allDet.data());
      lanes.valueGradients(X, values, allValueDet.data(), allValueGradient.data());
      for (int q = 0; q < lanes.groups(); ++q) {
        ShapeGradientLanes::Values det, gradient[ShapeFunctions::MAX_NODES][3];
        lanes.evaluate(q, X, det, gradient);
        ShapeGradientLanes::Values valueDet, valueGradient[3];
        lanes.valueGradients(q, X, values, valueDet, valueGradient);
        ShapeGradientLanes::Values aloneDet;
        lanes.determinants(q, X, aloneDet);
        for (int lane = 0; lane < LANES; ++lane) {
          ASSERT_TRUE(sameBits(allDet[q].lane[lane], aloneDet.lane[lane])) << "group " << q;
          ASSERT_TRUE(sameBits(allValueDet[q].lane[lane], valueDet.lane[lane])) << "group " << q;
          for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(sameBits(allValueGradient[3 * q + c].lane[lane], valueGradient[c].lane[lane])) << "group " << q;
        }
        for (int lane = 0; lane < lanes.pointsIn(q); ++lane) {
          const int p = LANES * q + lane;
          double dNdx[27][3];
          const double expected = one.Jacobian_and_gradients(t, X, rule.xi[p], rule.eta[p], rule.zeta[p], dNdx);
          ASSERT_TRUE(sameBits(det.lane[lane], expected)) << "point " << p;
          ASSERT_TRUE(sameBits(valueDet.lane[lane], expected)) << "point " << p;
          ASSERT_TRUE(sameBits(aloneDet.lane[lane], expected)) << "point " << p;
          for (int i = 0; i < t->no_nodes; ++i)
            for (int c = 0; c < 3; ++c)
              ASSERT_TRUE(sameBits(gradient[i][c].lane[lane], dNdx[i][c])) << "point " << p << " node " << i;
          // The values' gradient: node by node sum_i v_i dN_i/dx_c.
          for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int i = 0; i < t->no_nodes; ++i) sum += values[i] * dNdx[i][c];
            ASSERT_TRUE(sameBits(valueGradient[c].lane[lane], sum)) << "point " << p << " component " << c;
          }
        }
      }
    }
  }
}

// Two rules of one type kept side by side: each lays out its own points.
TEST(ShapeGradientLanes, AReplacedRuleIsLaidOutAfresh) {
  VolumeElementType::initializeElementType();
  const VolumeElementType& hex = VolumeElementType::HEXA_N8E12;
  const double xi[5] = {0.0, 0.5, -0.5, 0.7, -0.2}, eta[5] = {0.0, 0.25, 0.1, -0.6, 0.3},
               zeta[5] = {0.0, -0.3, 0.2, 0.4, -0.8};
  const double other[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
  double X[8][3];
  std::mt19937 random(3);
  distortedNodes(hex, random, X);
  for (const double* first : {xi, other}) {
    const ShapeGradientLanes lanes(&hex, first, eta, zeta, 5);
    ASSERT_EQ(lanes.groups(), 2);
    ASSERT_EQ(lanes.pointsIn(1), 1);
    ShapeFunctions one;
    for (int p = 0; p < 5; ++p) {
      ShapeGradientLanes::Values det, gradient[ShapeFunctions::MAX_NODES][3];
      lanes.evaluate(p / LANES, X, det, gradient);
      double dNdx[27][3];
      EXPECT_TRUE(
          sameBits(det.lane[p % LANES], one.Jacobian_and_gradients(&hex, X, first[p], eta[p], zeta[p], dNdx)));
      EXPECT_TRUE(sameBits(gradient[5][0].lane[p % LANES], dNdx[5][0]));
    }
  }
}

// Two groups at once (512-bit registers where the processor has them, else
// group by group) and one group at a time in every register width: each
// point's det J and gradients have the pointwise bits, and the passes over
// every group those of the groups one by one.
TEST(ShapeGradientLanes, EveryRegisterWidthHasThePointwiseBits) {
  struct Uncap {
    ~Uncap() { ShapeGradientLanes::capRegisters(0); }
  } uncap;
  VolumeElementType::initializeElementType();
  std::mt19937 random(9);
  for (int widest : {ShapeGradientLanes::PAIRS, ShapeGradientLanes::WIDE, ShapeGradientLanes::WIDEST}) {
    SCOPED_TRACE(widest);
    ShapeGradientLanes::capRegisters(widest);
    for (int k = 0; k < 10; ++k) {
      const VolumeElementType* t = VolumeElementType::volumeElementTypeSet[k];
      SCOPED_TRACE(t->name);
      const auto& rule = *t->gaussIntegrator;
      const ShapeGradientLanes lanes(t, rule.xi, rule.eta, rule.zeta, rule.no_points);
      double X[27][3];
      distortedNodes(*t, random, X);
      ShapeFunctions one;
      // Point p's det J and gradients against lane `lane` of what the lanes gave.
      const auto check = [&](int p, int lane, const double* det, const auto& gradient) {
        double dNdx[27][3];
        ASSERT_TRUE(sameBits(det[lane], one.Jacobian_and_gradients(t, X, rule.xi[p], rule.eta[p], rule.zeta[p], dNdx)))
            << p;
        for (int i = 0; i < t->no_nodes; ++i)
          for (int c = 0; c < 3; ++c) ASSERT_TRUE(sameBits(gradient[i][c].lane[lane], dNdx[i][c])) << p;
      };
      for (int q = 0; q < lanes.groups(); ++q) {
        ShapeGradientLanes::Values det, gradient[ShapeFunctions::MAX_NODES][3];
        lanes.evaluate(q, X, det, gradient);
        for (int lane = 0; lane < lanes.pointsIn(q); ++lane) check(LANES * q + lane, lane, det.lane, gradient);
      }
      // Every group at once against group by group, lane for lane (the
      // repeated points of a last group's spare lanes included).
      double values[27];
      std::uniform_real_distribution<double> value(-50.0, 400.0);
      for (double& v : values) v = value(random);
      std::vector<ShapeGradientLanes::Values> allDet(lanes.groups()), allValueDet(lanes.groups()),
          allValueGradient(3 * lanes.groups());
      lanes.determinants(X, allDet.data());
      lanes.valueGradients(X, values, allValueDet.data(), allValueGradient.data());
      for (int q = 0; q < lanes.groups(); ++q) {
        ShapeGradientLanes::Values det, valueDet, valueGradient[3];
        lanes.determinants(q, X, det);
        lanes.valueGradients(q, X, values, valueDet, valueGradient);
        for (int lane = 0; lane < LANES; ++lane) {
          ASSERT_TRUE(sameBits(allDet[q].lane[lane], det.lane[lane])) << q;
          ASSERT_TRUE(sameBits(allValueDet[q].lane[lane], valueDet.lane[lane])) << q;
          for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(sameBits(allValueGradient[3 * q + c].lane[lane], valueGradient[c].lane[lane])) << q;
        }
      }
      for (int q = 0; q + 1 < lanes.groups(); q += 2) {
        ShapeGradientLanes::TwoGroups det, gradient[ShapeFunctions::MAX_NODES][3];
        lanes.evaluateTwo(q, X, det, gradient);
        for (int half = 0; half < 2; ++half)
          for (int lane = 0; lane < lanes.pointsIn(q + half); ++lane)
            check(LANES * (q + half) + lane, LANES * half + lane, det.lane, gradient);
      }
    }
  }
}
