// The grid of target faces chooses exactly what a scan of every target in
// list order chooses: random surfaces with repeated faces (equal scores),
// faces on the +-pi seam, a flat and a zero-height surface, faces that are
// not finite, and limits that reject most or all candidates or accept only
// targets across the axis.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "thermal_analysis/GapTargetIndex.h"

namespace {

using config::GapPairingDiagnosticSpec;
using thermal_analysis::GapTargetIndex;
using thermal_analysis::PlacedFace;

PlacedFace at(double r, double theta, double z, double normalSign) {
  return {r * std::cos(theta), r * std::sin(theta), z, r, std::atan2(r * std::sin(theta), r * std::cos(theta)),
          normalSign * std::cos(theta), normalSign * std::sin(theta), 0.0};
}

std::vector<PlacedFace> surface(std::mt19937& random, int count, double r, double height, double normalSign) {
  std::uniform_real_distribution<double> angle(-M_PI, M_PI), unit(0.0, 1.0);
  std::vector<PlacedFace> faces;
  for (int i = 0; i < count; ++i) {
    faces.push_back(at(r * (1.0 + 0.02 * unit(random)), angle(random), height * unit(random), normalSign));
    if (i % 7 == 0) faces.push_back(faces.back());  // an equal score further down the list
  }
  faces.push_back(at(r, M_PI, 0.0, normalSign));
  faces.push_back(at(r, -M_PI, height, normalSign));
  return faces;
}

TEST(GapTargetIndex, ChoosesAsTheScanOfEveryTarget) {
  std::mt19937 random(7);
  config::GapPairingDiagnosticSpec open, tight, opposite, narrow, sameSide;
  tight.max_gap_distance = 0.015;
  tight.max_z_distance = 0.01;
  opposite.require_opposite_normals = true;
  narrow.max_theta_distance = 0.02;
  sameSide.has_normal_dot_max = true;
  sameSide.normal_dot_max = -2.0;  // nothing passes: every source scans all
  const double nan = std::nan("");
  for (const double height : {0.3, 0.0}) {
    std::vector<PlacedFace> targets = surface(random, 600, 1.01, height, -1.0);
    targets.insert(targets.begin() + 5, PlacedFace{nan, 0.0, 0.0, nan, nan, 0.0, 0.0, 0.0});
    const GapTargetIndex index(targets);
    // Sources facing the targets, and facing away from them: then the
    // opposite normals lie across the axis, far from the nearest target.
    for (const double sign : {1.0, -1.0}) {
      const std::vector<PlacedFace> sources = surface(random, 300, 1.0, height, sign);
      for (const config::GapPairingDiagnosticSpec* limits : {&open, &tight, &opposite, &narrow, &sameSide})
        for (std::size_t i = 0; i < sources.size(); ++i) {
          const auto grid = index.choose(sources[i], *limits);
          const auto scan = index.scanAll(sources[i], *limits);
          ASSERT_EQ(grid.best, scan.best) << "height " << height << " source " << i;
          ASSERT_EQ(grid.bestAccepted, scan.bestAccepted) << "height " << height << " source " << i;
        }
    }
  }
}

TEST(GapTargetIndex, SourcesAndTargetsThatAreNotFiniteChooseNothing) {
  const double nan = std::nan("");
  const std::vector<PlacedFace> targets = {at(1.0, 0.0, 0.0, -1.0)};
  const GapTargetIndex index(targets);
  const auto choice =
      index.choose(PlacedFace{nan, 0.0, 0.0, nan, nan, 1.0, 0.0, 0.0}, config::GapPairingDiagnosticSpec());
  EXPECT_EQ(choice.best, -1);
  EXPECT_EQ(choice.bestAccepted, -1);
  const std::vector<PlacedFace> none = {PlacedFace{nan, nan, nan, nan, nan, 0.0, 0.0, 0.0}};
  const GapTargetIndex empty(none);
  EXPECT_EQ(empty.choose(at(1.0, 0.0, 0.0, 1.0), config::GapPairingDiagnosticSpec()).best, -1);
}

}  // namespace
