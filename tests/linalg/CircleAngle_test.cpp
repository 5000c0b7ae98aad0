// Angles about an axis: wrapped into [0, 2 pi) or [-pi, pi) without
// rounding an angle already in range, and bounded for any finite input.
#include <gtest/gtest.h>

#include <cmath>

#include "linalg/CircleAngle.h"

namespace {

TEST(CircleAngle, WrapsIntoOneTurnFromZero) {
  EXPECT_EQ(math::wrapAngle(0.1), 0.1);
  EXPECT_EQ(math::wrapAngle(-0.0), 0.0);
  EXPECT_FALSE(std::signbit(math::wrapAngle(-0.0)));
  EXPECT_NEAR(math::wrapAngle(-0.1), 2.0 * M_PI - 0.1, 1e-15);
  EXPECT_NEAR(math::wrapAngle(7.0), 7.0 - 2.0 * M_PI, 1e-15);
  EXPECT_EQ(math::wrapAngle(math::kTwoPi), 0.0);
  const double huge = math::wrapAngle(1e300);
  EXPECT_GE(huge, 0.0);
  EXPECT_LT(huge, math::kTwoPi);
}

TEST(CircleAngle, SignedAngleIsTheShorterTurn) {
  for (double a : {0.1, -0.1, 3.1, -3.1, -M_PI}) EXPECT_EQ(math::signedAngle(a), a) << a;
  EXPECT_EQ(math::signedAngle(M_PI), -M_PI);
  EXPECT_NEAR(math::signedAngle(3.1 - -3.1), 6.2 - 2.0 * M_PI, 1e-15);  // across the seam
  EXPECT_NEAR(math::signedAngle(-7.0), -7.0 + 2.0 * M_PI, 1e-15);
  const double huge = math::signedAngle(-1e300);
  EXPECT_GE(huge, -M_PI);
  EXPECT_LT(huge, M_PI);
  EXPECT_TRUE(std::isnan(math::signedAngle(INFINITY)));
  EXPECT_TRUE(std::isnan(math::signedAngle(NAN)));
}

}  // namespace
