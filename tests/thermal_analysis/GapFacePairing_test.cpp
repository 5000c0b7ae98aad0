// Pairing of facing surfaces: concentric rings pair each face with the one
// opposite, also where the angle wraps at +-pi; the choice among equal
// scores, the limits and the summary counts on hand-made faces.
#include <gtest/gtest.h>

#include <cmath>

#include "GapAnnuli.h"
#include "TestSupport.h"
#include "thermal_analysis/GapFacePairing.h"

namespace {

using config::GapPairingDiagnosticSpec;
using config::ThermalSurfaceFace;
using config::ThermalSurfaceGroup;
using thermal_analysis::GapFacePairRow;
using thermal_analysis::GapPairSummary;

// Runs the gap face pairing as a whole and checks the rows and summaries it fills in. The ring
// test names its surfaces by boundary group ids written as text, which resolve against a generated
// mesh; the fixture tests look theirs up by name in a map of hand-made faces. A spec starts from
// pairing(), which sets no limits, and a test adds the limits it needs before the call. A source
// face yields a row whether its pair is accepted or not, and the summary condenses the rows of one
// pairing. Refusal messages quote the fixed name airgap.
config::GapPairingDiagnosticSpec pairing(const std::string& source, const std::string& target) {
  config::GapPairingDiagnosticSpec p;
  p.name = "airgap";
  p.source_surface = source;
  p.target_surface = target;
  return p;
}

TEST(GapFacePairing, ConcentricRingsPairEachFaceWithTheOneOppositeAcrossTheWrap) {
  for (const double theta0 : {0.3, M_PI - 0.2}) {  // the second straddles +-pi
    SCOPED_TRACE(theta0);
    gapannuli::Annuli a;
    a.theta0 = theta0;
    a.angularCells = 16;
    auto mesh = gapannuli::buildAnnuli(a);
    std::vector<GapFacePairRow> rows;
    std::vector<GapPairSummary> summaries;
    std::string error;
    ASSERT_TRUE(thermal_analysis::computeGapPairingDiagnostics(mesh.get(), {pairing("12", "13")}, {}, {}, rows,
                                                               summaries, error))
        << error;
    ASSERT_EQ(rows.size(), 16u);
    for (const GapFacePairRow& r : rows) {
      EXPECT_NEAR(r.delta_theta, 0.0, 1e-12);
      // delta_r is source minus target, hence the minus sign. The faces are flat, so a centroid
      // lies on its chord: 16 cells give a half angle of sweep / 32, and both radii shrink by its
      // cosine.
      EXPECT_NEAR(r.delta_r, -(a.r3 - a.r2) * std::cos(a.sweep / 32), 1e-12);  // chord midpoints
      EXPECT_NEAR(r.delta_z, 0.0, 1e-12);
      EXPECT_EQ(r.accepted, 1);
    }
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].unique_target_face_count, 16);
    // Sixteen distinct targets for sixteen sources make the pairing one to one.
    EXPECT_EQ(summaries[0].duplicate_target_pair_count, 0);
    EXPECT_EQ(summaries[0].unpaired_source_face_count, 0);
  }
}

// nr is the signed radial part of the normal: 1 points away from the axis, -1 towards it. Node ids
// stay empty, so the pairing has to work from centroid, area and normal.
config::ThermalSurfaceFace faceAt(double r, double theta, double z, double area, double nr) {
  config::ThermalSurfaceFace f;
  f.centroidX = r * std::cos(theta);
  f.centroidY = r * std::sin(theta);
  f.centroidZ = z;
  f.area = area;
  f.normalX = nr * std::cos(theta);
  f.normalY = nr * std::sin(theta);
  return f;
}

// The mesh is empty but must exist: the surfaces come from groups, yet a null mesh is refused.
// GoogleTest builds a new fixture for each test, so no faces or results carry over.
class HandMadeFaces : public testing::Test {
 protected:
  std::unique_ptr<fem::Mesh> mesh = std::make_unique<fem::Mesh>();
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::vector<GapFacePairRow> rows;
  std::vector<GapPairSummary> summaries;
  std::string error;

  bool run(const config::GapPairingDiagnosticSpec& p) {
    return thermal_analysis::computeGapPairingDiagnostics(mesh.get(), {p}, {}, groups, rows, summaries, error);
  }
};

// Five source faces on r = 1 with outward normals against targets on r = 1.1
// with inward normals; the last two sources sit 0.5 above the targets, which
// the z limit rejects.
TEST_F(HandMadeFaces, LimitsRejectAndTheSummaryCountsAcceptedPairsOnly) {
  groups["src"].faces = {faceAt(1.0, 0.0, 0.0, 1.0, 1.0), faceAt(1.0, 0.1, 0.0, 1.0, 1.0),
                         faceAt(1.0, 0.2, 0.0, 2.0, 1.0), faceAt(1.0, 0.0, 0.5, 1.0, 1.0),
                         faceAt(1.0, 0.1, 0.5, 1.0, 1.0)};
  // The target area 1.5 lies between the source areas 1.0 and 2.0. Over the accepted pairs the
  // smaller face would sum to 3.5, the target face to 4.5 and the larger to 5, so a sum of 4 can
  // only be the source areas.
  groups["tgt"].faces = {faceAt(1.1, 0.0, 0.0, 1.5, -1.0), faceAt(1.1, 0.1, 0.0, 1.5, -1.0),
                         faceAt(1.1, 0.2, 0.0, 1.5, -1.0)};
  config::GapPairingDiagnosticSpec p = pairing("src", "tgt");
  p.max_z_distance = 0.1;
  p.require_opposite_normals = true;
  ASSERT_TRUE(run(p)) << error;
  ASSERT_EQ(rows.size(), 5u);
  const int accepted[] = {1, 1, 1, 0, 0};
  // A rejected source still reports the target it came closest to: the last two sit at angles 0
  // and 0.1, hence targets 0 and 1.
  const int target[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i].accepted, accepted[i]) << i;
    EXPECT_EQ(rows[i].target_face_index, target[i]) << i;
    // Pair ids count from 1 in source order, while face indices count from 0.
    EXPECT_EQ(rows[i].pair_id, i + 1);
  }
  const GapPairSummary& s = summaries.at(0);
  EXPECT_EQ(s.paired_source_face_count, 3);
  EXPECT_EQ(s.accepted_pair_count, 3);
  EXPECT_EQ(s.rejected_pair_count, 2);
  // A source whose pair is rejected counts as unpaired too, so the same two faces appear in both
  // counts.
  EXPECT_EQ(s.unpaired_source_face_count, 2);
  // Each pair counts its source face's area (the third source is larger
  // than its target).
  EXPECT_DOUBLE_EQ(s.effective_pair_area_sum, 1.0 + 1.0 + 2.0);
  EXPECT_DOUBLE_EQ(s.accepted_effective_pair_area_sum, s.effective_pair_area_sum);
  EXPECT_DOUBLE_EQ(s.rejected_effective_pair_area_sum, 2.0);
  EXPECT_NEAR(s.gap_distance.min, 0.1, 1e-12);
  EXPECT_NEAR(s.gap_distance.avg, 0.1, 1e-12);
  EXPECT_NEAR(s.normal_dot.max, -1.0, 1e-12);
  // The rejected pairs lie 0.5 apart in z and stay out of the statistics.
  EXPECT_DOUBLE_EQ(s.delta_z.max, 0.0);
}

TEST_F(HandMadeFaces, EqualScoresTakeTheEarlierTargetAndSharedTargetsCountAsDuplicates) {
  // Targets at +-0.1 rad are equally far from the sources at 0.
  groups["src"].faces = {faceAt(1.0, 0.0, 0.0, 1.0, 1.0), faceAt(1.0, 0.0, 0.0, 1.0, 1.0),
                         faceAt(1.0, 0.0, 0.0, 1.0, 1.0)};
  // Mirrored angles share a cosine and differ only in the sign of the sine, so the squared
  // distances tie exactly and list order has to decide.
  groups["tgt"].faces = {faceAt(1.0, 0.1, 0.0, 1.0, -1.0), faceAt(1.0, -0.1, 0.0, 1.0, -1.0)};
  ASSERT_TRUE(run(pairing("src", "tgt"))) << error;
  for (const GapFacePairRow& r : rows) EXPECT_EQ(r.target_face_index, 0);
  EXPECT_EQ(summaries.at(0).unique_target_face_count, 1);
  // Three pairs on one distinct target leave 3 - 1 = 2 duplicates.
  EXPECT_EQ(summaries.at(0).duplicate_target_pair_count, 2);
}

TEST_F(HandMadeFaces, NoAcceptedPairLeavesEveryStatisticZero) {
  groups["src"].faces = {faceAt(1.0, 0.0, 0.0, 1.0, 1.0)};
  groups["tgt"].faces = {faceAt(1.1, 0.0, 0.0, 1.0, 1.0)};  // same-facing normals
  config::GapPairingDiagnosticSpec p = pairing("src", "tgt");
  p.has_normal_dot_max = true;
  // Both normals point outward, so their dot product is 1, above the limit of 0.
  p.normal_dot_max = 0.0;
  ASSERT_TRUE(run(p)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].accepted, 0);
  const GapPairSummary& s = summaries.at(0);
  EXPECT_EQ(s.rejected_pair_count, 1);
  // With nothing accepted the minimum reads 0, not the starting value of a search.
  EXPECT_EQ(s.gap_distance.min, 0.0);
  EXPECT_EQ(s.gap_distance.max, 0.0);
  EXPECT_EQ(s.normal_dot.avg, 0.0);
}

TEST_F(HandMadeFaces, FailuresNameThePairing) {
  groups["src"].faces = {faceAt(1.0, 0.0, 0.0, 1.0, 1.0)};
  // The last case starts with digits: a name counts as a boundary group id only if the whole text
  // is a number, so 12abc must not resolve to group 12.
  const struct {
    config::GapPairingDiagnosticSpec spec;
    const char* message;
  } cases[] = {
      {[] { auto p = pairing("src", "src"); p.coordinate_system = "cartesian"; return p; }(),
       "gap pairing diagnostic 'airgap' uses unsupported coordinate_system 'cartesian'."},
      {pairing("nowhere", "src"), "gap pairing diagnostic 'airgap' references unknown source_surface 'nowhere'."},
      {pairing("src", "12abc"), "gap pairing diagnostic 'airgap' references unknown target_surface '12abc'."},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run(c.spec));
    EXPECT_EQ(error, c.message);
  }
  // Both surfaces exist in groups here, so the null mesh alone causes the refusal.
  EXPECT_FALSE(thermal_analysis::computeGapPairingDiagnostics(nullptr, {pairing("src", "src")}, {}, groups, rows,
                                                              summaries, error));
  EXPECT_EQ(error, "gap pairing diagnostics requires a valid FEM mesh.");
}

}  // namespace
