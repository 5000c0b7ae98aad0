// The tie between the two halves of a standing wave, against the halves a
// degenerate pair of modes gives when its split is tilted by the solve.
#include "post/StandingWave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

const double kPi = 3.14159265358979323846;
using Complex = std::complex<double>;

// Orders +2 and -2 of the response of a pair of n = 2 modes, cos and sin
// turned by `basis`, of eigenvalues lambda (1 -/+ split/2), to a cos 2 theta
// force at frequency f; all modes of unit mass and damping ratio zeta.
std::pair<double, double> halves(double lambda, double split, double basis, double zeta, double f) {
  const double w = 2 * kPi * f;
  const double lambdas[2] = {lambda * (1 - split / 2), lambda * (1 + split / 2)};
  const int samples = 64;
  Complex plus, minus;
  for (int j = 0; j < samples; ++j) {
    const double t = 2 * kPi * j / samples;
    Complex u;
    for (int m = 0; m < 2; ++m) {
      const double phase = basis + m * kPi / 4;  // the pair: cos 2(t - phase), orthogonal
      double force = 0.0;                         // the modal force of cos 2 theta over the samples
      for (int i = 0; i < samples; ++i) {
        const double s = 2 * kPi * i / samples;
        force += std::cos(2 * s) * std::cos(2 * (s - phase)) * 2.0 / samples;
      }
      const Complex D(lambdas[m] - w * w, 2 * zeta * std::sqrt(lambdas[m]) * w);
      u += force / D * std::cos(2 * (t - phase));
    }
    plus += u * std::polar(1.0, -2 * t) / double(samples);
    minus += u * std::polar(1.0, 2 * t) / double(samples);
  }
  return {std::abs(plus), std::abs(minus)};
}

TEST(StandingWaveTie, IsAsWideAsTheSplitOfADegeneratePairTiltsTheHalves) {
  const double lambda = std::pow(2 * kPi * 127.56, 2), split = 4.4e-10;
  for (const double zeta : {0.02, 0.005, 0.001, 1e-5}) {
    motor_nvh::StandingWaveTie tie;
    tie.addPairIfDegenerate(lambda * (1 - split / 2), zeta, lambda * (1 + split / 2), zeta);
    for (const double f : {50.0, 127.0, 127.56, 128.0, 294.0}) {
      double worst = 0.0;
      for (const double basis : {0.1, 0.4, 0.7}) {
        const auto [plus, minus] = halves(lambda, split, basis, zeta, f);
        worst = std::max(worst, std::fabs(plus - minus) / std::max(plus, minus));
      }
      EXPECT_LE(worst, tie.at(f)) << zeta << " " << f;
      // And no wider than the tilt a split can give (the split over the
      // pair's dynamic stiffness, to 1 %), with rounding.
      const double stiffness = std::max(std::fabs(lambda - std::pow(2 * kPi * f, 2)), 2 * zeta * lambda);
      EXPECT_LE(tie.at(f), 1e-8 + 1.01 * split * lambda / stiffness) << zeta << " " << f;
    }
  }
}

TEST(StandingWaveTie, ModesSplitByTheStructureAreNoPair) {
  motor_nvh::StandingWaveTie tie;
  const double lambda = std::pow(2 * kPi * 300.0, 2);
  tie.addPairIfDegenerate(lambda, 0.001, lambda * 1.001, 0.001);
  EXPECT_EQ(tie.at(300.0), 1e-8);
  EXPECT_EQ(motor_nvh::StandingWaveTie().at(300.0), 1e-8);
}

TEST(StandingWaveTie, HalvesAreOrdersOfOppositeSignWithinTheTie) {
  EXPECT_TRUE(motor_nvh::halvesOfAStandingWave(2, 1.0, -2, 1.0 + 2e-8, 3e-8));
  EXPECT_FALSE(motor_nvh::halvesOfAStandingWave(2, 1.0, -2, 1.0 + 2e-8, 1e-8));
  EXPECT_FALSE(motor_nvh::halvesOfAStandingWave(2, 1.0, 2, 1.0, 1e-8));
  EXPECT_FALSE(motor_nvh::halvesOfAStandingWave(0, 1.0, 0, 1.0, 1e-8));
  EXPECT_FALSE(motor_nvh::halvesOfAStandingWave(3, 1.0, -2, 1.0, 1e-8));
}

}  // namespace
