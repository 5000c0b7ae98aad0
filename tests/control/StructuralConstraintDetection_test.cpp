// Detection of cyclic-sector cut faces and radial supports on small polar
// node sets: the sector limits and the side of every node, the sector that
// straddles the negative x axis, the radial tolerance and exclusion rules,
// the CSV list, and the guards (non-finite nodes, a full circle, a ring
// closed by its elements, stale files of an earlier run).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "control/StructuralConstraintDetection.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/elements/SurfaceElementType.h"

namespace {

const double kPi = std::acos(-1.0);
const double kDeg = kPi / 180.0;

// Nodes on the radii and at the angles (degrees) given; ids 1, 2, ... radius
// first. No elements: the detection then takes every node.
std::unique_ptr<fem::Mesh> polarNodes(const std::vector<double>& radii, const std::vector<double>& angles,
                                      std::vector<meshbuilders::NodeSpec> extra = {}) {
  // With 6 angles the first radius gets ids 1 to 6 and the second 7 to 12. The expected node sets
  // in the tests rely on this numbering.
  std::vector<meshbuilders::NodeSpec> nodes;
  for (double r : radii)
    for (double a : angles)
      nodes.push_back({static_cast<int>(nodes.size()) + 1, r * std::cos(a * kDeg), r * std::sin(a * kDeg), 0.0});
  // Extra nodes are numbered on from the polar ones whatever id they carry, so callers pass 0.
  for (auto& n : extra) {
    n.id = static_cast<int>(nodes.size()) + 1;
    nodes.push_back(n);
  }
  auto mesh = meshbuilders::buildMesh(nodes, {}, {});
  return mesh;
}

// Runs both detections on a structural analysis in a scratch directory. The members are built in
// the order declared and destroyed in reverse, so the log comes after the directory and goes
// before it.
class ConstraintDetection : public testsupport::FreshConditions {
 protected:
  void SetUp() override {
    testsupport::FreshConditions::SetUp();
    conditions.ANALYSIS_TYPE = 2;
  }
  config::STRUCTURAL_INPUT& input() { return conditions.structural_input; }
  // The cyclic detection has to come first: the radial one can leave out the nodes that lie on the
  // cyclic cut faces, and those are known only once the sector has been found.
  void detect(fem::Mesh* mesh) {
    controller::buildStructuralCyclicSectorConstraints(mesh, {});
    controller::buildStructuralRadialSupportConstraints(mesh, {});
  }
  testsupport::ScratchDir scratch;
  utility::Checker log;
};

// The angles give ids 1 to 6 at radius 0.05 and 7 to 12 at 0.08. Nodes at 0 and 0.05 deg belong to
// side 0 (1, 2, 7, 8), those at 89.95 and 90 deg to side 1 (5, 6, 11, 12), and the nodes at 30 and
// 60 deg get no constraint.
TEST_F(ConstraintDetection, QuarterSectorPutsNodesWithinToleranceOnTheirCutFace) {
  input().structural_cyclic_sector_bc.ENABLED = 1;
  input().structural_cyclic_sector_bc.PENALTY_STIFFNESS = 2e12;
  // 0.05 deg is within the default 0.1 deg tolerance of 0, 89.95 of 90.
  auto mesh = polarNodes({0.05, 0.08}, {0.0, 0.05, 30.0, 60.0, 89.95, 90.0});
  detect(mesh.get());
  const auto& bc = input().structural_cyclic_sector_bc;
  EXPECT_NEAR(bc.detected_theta_min_deg, 0.0, 1e-12);
  EXPECT_NEAR(bc.detected_theta_max_deg, 90.0, 1e-12);
  EXPECT_NEAR(bc.detected_sector_deg, 90.0, 1e-12);
  // A set would hide a node constrained twice on one side; the constraints=8 in the log line below
  // rules that out.
  std::set<int> side0, side1;
  for (const auto& r : input().cyclic_sector_constraints) {
    (r.side == 0 ? side0 : side1).insert(r.node_id);
    EXPECT_NEAR(r.theta, r.side == 0 ? 0.0 : kPi / 2, 1e-15) << r.node_id;  // the face's angle, not the node's
    EXPECT_EQ(r.fix_tangential, 1);
    EXPECT_EQ(r.fix_radial, 0);
    EXPECT_EQ(r.penalty_stiffness, 2e12);
    // The tangential direction is (-sin, cos) of the face angle. At 0 deg its x part is a negative
    // zero, which is why the CSV text below expects "-0.000000000000000e+00" for et_x.
    EXPECT_NEAR(r.et[0], -std::sin(r.theta), 1e-15);
  }
  EXPECT_EQ(side0, (std::set<int>{1, 2, 7, 8}));
  EXPECT_EQ(side1, (std::set<int>{5, 6, 11, 12}));
  const std::string csv = testsupport::readFile(controller::kCyclicSectorConstraintsCsv);
  EXPECT_THAT(csv, testing::StartsWith("node_id,side,theta_deg,radius,fix_radial,fix_tangential,fix_uz,er_x,er_y,"
                                       "et_x,et_y,penalty_stiffness\n1,0,0.000000000000000e+00,"
                                       "5.000000000000000e-02,0,1,0,1.000000000000000e+00,0.000000000000000e+00,"
                                       "-0.000000000000000e+00,1.000000000000000e+00,2.000000000000000e+12\n"));
  EXPECT_THAT(testsupport::readFile("check"),
              testing::HasSubstr("STRUCTURAL_CYCLIC_SECTOR_BC: detected theta_min= 0.000000 deg, theta_max= "
                                 "90.000000 deg, sector= 90.000000 deg, side0_nodes=4, side1_nodes=4, "
                                 "constraints=8, penalty= 2.000000e+12\n"));
  EXPECT_THAT(testsupport::readFile("check"), testing::Not(testing::HasSubstr("WARNING")));
}

// Angles taken from coordinates jump from 180 to -180 deg, so the nodes lie at 170, 175, 180, -175
// and -170. A plain minimum and maximum would give a sector of 350 deg. The widest gap, 340 deg
// from -170 to 170, is the open part, which leaves 360 - 340 = 20 deg.
TEST_F(ConstraintDetection, SectorAcrossTheNegativeXAxis) {
  input().structural_cyclic_sector_bc.ENABLED = 1;
  auto mesh = polarNodes({1.0}, {170.0, 175.0, 180.0, 185.0, 190.0});
  detect(mesh.get());
  const auto& bc = input().structural_cyclic_sector_bc;
  EXPECT_NEAR(bc.detected_theta_min_deg, 170.0, 1e-9);
  EXPECT_NEAR(bc.detected_theta_max_deg, 190.0, 1e-9);
  EXPECT_NEAR(bc.detected_sector_deg, 20.0, 1e-9);
  ASSERT_EQ(input().cyclic_sector_constraints.size(), 2u);
  for (const auto& r : input().cyclic_sector_constraints) {
    EXPECT_EQ(r.node_id, r.side == 0 ? 1 : 5);
    // The detected maximum runs on past 180 to 190 deg, while the constraint on that face carries
    // the same direction as -170 deg.
    EXPECT_NEAR(r.theta / kDeg, r.side == 0 ? 170.0 : -170.0, 1e-9);
  }
}

// The two stale lists go by different routes: the cyclic detection is on but gives up for lack of
// candidates, and the radial one is switched off. Either way a list of an earlier run must not
// stay behind to be taken for a result of this one.
TEST_F(ConstraintDetection, TooFewCandidatesSkipAndDisabledDetectionRemovesStaleLists) {
  testsupport::writeFile(controller::kCyclicSectorConstraintsCsv, "stale");
  testsupport::writeFile(controller::kRadialSupportConstraintsCsv, "stale");
  input().structural_cyclic_sector_bc.ENABLED = 1;
  // One node beyond the minimum radius, one at the axis, one not finite.
  const double inf = std::numeric_limits<double>::infinity();
  // Only the first node counts as a candidate, hence the 1 in the log line: the second has no
  // angle at the axis and the third has an infinite x.
  auto mesh = polarNodes({1.0}, {10.0}, {{0, 0.0, 0.0, 0.0}, {0, inf, 1.0, 0.0}});
  detect(mesh.get());
  EXPECT_THAT(testsupport::readFile("check"),
              testing::HasSubstr("STRUCTURAL_CYCLIC_SECTOR_BC: skipped, boundary candidates=1\n"));
  EXPECT_FALSE(testsupport::fileExists(controller::kCyclicSectorConstraintsCsv));
  EXPECT_FALSE(testsupport::fileExists(controller::kRadialSupportConstraintsCsv));
  EXPECT_TRUE(input().cyclic_sector_constraints.empty());
  EXPECT_EQ(input().structural_radial_support_bc.resolved_target_radius, 0.0);
}

TEST_F(ConstraintDetection, SwitchedOffDetectionLeavesNothingOfAnEarlierRun) {
  auto mesh = polarNodes({0.05, 0.08}, {0.0, 45.0, 90.0});
  input().structural_cyclic_sector_bc.ENABLED = 1;
  input().structural_radial_support_bc.ENABLED = 1;
  detect(mesh.get());
  // Without both files from the first run, the checks after the second would pass with nothing to
  // remove.
  ASSERT_TRUE(testsupport::fileExists(controller::kCyclicSectorConstraintsCsv));
  ASSERT_TRUE(testsupport::fileExists(controller::kRadialSupportConstraintsCsv));
  // Two ways of switching off are covered: the cyclic detection keeps ENABLED at 1 and loses
  // AUTO_DETECT, the radial one loses ENABLED.
  input().structural_cyclic_sector_bc.AUTO_DETECT = 0;
  input().structural_radial_support_bc.ENABLED = 0;
  detect(mesh.get());
  EXPECT_TRUE(input().cyclic_sector_constraints.empty());
  EXPECT_TRUE(input().radial_support_constraints.empty());
  // The detected values are results stored among the input settings, so they too have to return to
  // 0.
  EXPECT_EQ(input().structural_cyclic_sector_bc.detected_sector_deg, 0.0);
  EXPECT_EQ(input().structural_cyclic_sector_bc.detected_theta_max_deg, 0.0);
  EXPECT_EQ(input().structural_radial_support_bc.resolved_target_radius, 0.0);
  EXPECT_FALSE(testsupport::fileExists(controller::kCyclicSectorConstraintsCsv));
  EXPECT_FALSE(testsupport::fileExists(controller::kRadialSupportConstraintsCsv));
}

// The tolerance follows the target radius: the log line at the end shows 8e-6 for 0.08, a ratio of
// 1e-4. For 0.05 this makes 5e-6, so the ring at 0.05 + 4e-6 (ids 4 to 6) is supported and the one
// at 0.05 + 6e-6 (ids 7 to 9) is not. A target of -1 stands for the innermost or outermost radius,
// depending on the side.
TEST_F(ConstraintDetection, RadialSupportTakesTheRadiusWithinItsTolerance) {
  struct Case {
    const char* name;
    int side;
    double target;
    int exclude;
    std::set<int> supported;
    // Radial records use side codes 2 (inner) and 3 (outer), apart from the 0 and 1 of the cyclic
    // faces.
    int sideCode;
  };
  // Radii 0.05, 0.05 + 4e-6, 0.05 + 6e-6, 0.08 at 0, 45 and 90 deg; the
  // cyclic faces hold the nodes at 0 and 90 deg.
  const Case cases[] = {
      {"inner, cyclic nodes excluded", 0, -1.0, 1, {2, 5}, 2},
      {"inner, cyclic nodes kept", 0, -1.0, 0, {1, 2, 3, 4, 5, 6}, 2},
      {"target 0.05", 0, 0.05, 0, {1, 2, 3, 4, 5, 6}, 2},
      {"outer", 1, -1.0, 1, {11}, 3},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh conditions. The scratch directory and the log belong to the
    // fixture and stay, so "check" gathers the lines of all cases.
    SetUp();
    input().structural_cyclic_sector_bc.ENABLED = 1;
    auto& radial = input().structural_radial_support_bc;
    radial.ENABLED = 1;
    radial.SIDE = c.side;
    radial.TARGET_RADIUS = c.target;
    radial.EXCLUDE_CYCLIC_SECTOR_NODES = c.exclude;
    auto mesh = polarNodes({0.05, 0.05 + 4e-6, 0.05 + 6e-6, 0.08}, {0.0, 45.0, 90.0});
    detect(mesh.get());
    std::set<int> supported;
    for (const auto& r : input().radial_support_constraints) {
      supported.insert(r.node_id);
      EXPECT_EQ(r.side, c.sideCode) << c.name;
      EXPECT_EQ(r.fix_radial, 1) << c.name;
      // Indexing by id - 1 works because polarNodes numbers its nodes from 1 without gaps.
      const fem::Node& n = mesh->nodeSet->nodes[r.node_id - 1];
      EXPECT_NEAR(r.er[0], n.x / r.radius, 1e-15) << c.name;  // the node's own direction
    }
    EXPECT_EQ(supported, c.supported) << c.name;
    EXPECT_NEAR(radial.resolved_target_radius, c.side == 0 ? 0.05 : 0.08, 1e-15) << c.name;
  }
  // This line comes from the last case, outer: the cut faces hold 2 nodes on each of the 4 radii,
  // so 8 are excluded, and of the ring at 0.08 only node 11 at 45 deg is left.
  EXPECT_THAT(testsupport::readFile("check"),
              testing::HasSubstr("STRUCTURAL_RADIAL_SUPPORT_BC: side=outer, target_radius= 8.000000e-02, tolerance= "
                                 "8.000000e-06, excluded_cyclic_nodes=8, constraints=1, penalty= 1.000000e+15\n"));
}

// All 36 gaps are 10 deg, so none stands out as the open side. The mesh has no elements that could
// show the ring to be closed, so the detection goes on and only warns, on stderr and in the log.
TEST_F(ConstraintDetection, AFullCircleIsDetectedWithAWarning) {
  input().structural_cyclic_sector_bc.ENABLED = 1;
  std::vector<double> angles;
  for (int i = 0; i < 36; ++i) angles.push_back(10.0 * i);
  auto mesh = polarNodes({1.0}, angles);
  testing::internal::CaptureStderr();
  detect(mesh.get());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, testing::HasSubstr("WARNING: STRUCTURAL_CYCLIC_SECTOR_BC: the largest angular gap between boundary "
                                      "nodes (10.000000 deg) is not clearly larger than the next (10.000000 deg)"));
  EXPECT_THAT(testsupport::readFile("check"), testing::HasSubstr("looks like a full circle"));
}

// Quadrilaterals between radii 1 and 2 from cut to cut (angles in degrees);
// closed: the last cell joins the first cut. Node 2j+1 inner, 2j+2 outer.
std::unique_ptr<fem::Mesh> ringOfCells(const std::vector<double>& cuts, bool closed) {
  std::vector<meshbuilders::NodeSpec> nodes;
  for (double a : cuts)
    for (double r : {1.0, 2.0})
      nodes.push_back({static_cast<int>(nodes.size()) + 1, r * std::cos(a * kDeg), r * std::sin(a * kDeg), 0.0});
  const int n = static_cast<int>(cuts.size());
  std::vector<meshbuilders::ElementSpec> cells;
  // An open row of n cuts has n - 1 cells. A closed one has n, and the remainder takes the last
  // cell back to cut 0.
  for (int j = 0; j < (closed ? n : n - 1); ++j) {
    const int k = (j + 1) % n;
    cells.push_back({&fem::SurfaceElementType::QUAD_N4E4, {2 * j + 1, 2 * j + 2, 2 * k + 2, 2 * k + 1}});
  }
  return meshbuilders::buildMesh(nodes, {}, cells);
}

// -170, -160, ..., 170 degrees: every 10 degrees but the one given.
std::vector<double> cutsEvery10DegreesBut(double left) {
  // The loop gives 36 angles from -170 to 180, of which one is dropped. The comparison is exact,
  // as whole multiples of 10 are represented without rounding.
  std::vector<double> cuts;
  for (int j = -17; j <= 18; ++j)
    if (10.0 * j != left) cuts.push_back(10.0 * j);
  return cuts;
}

// Cyclic constraints tie the cut faces of an open sector only: cells that
// close the ring across its widest gap leave none to tie, wherever that gap
// lies; cells that merely straddle the -x axis (angles wrapping from 180 to
// -180) close nothing.
TEST_F(ConstraintDetection, AModelClosedByItsElementsIsRefusedAndASectorAcrossMinusXIsNot) {
  // In the ring 180 deg is left out, so the 35 cuts run from -170 to 170 and the widest gap is the
  // 20 deg behind them. Cell 35 joins the last cut to the first and so spans that gap. In the open
  // sector the widest gap is 340 deg and no cell spans it.
  struct Case {
    const char* name;
    std::vector<double> cuts;
    bool closed;
    std::string refusal;  // empty: detected
  };
  const Case cases[] = {
      {"sector from 170 to 190 deg", {170.0, 175.0, 180.0, 185.0, 190.0}, false, ""},
      {"ring with a 20 deg cell from 170 to 190 deg", cutsEvery10DegreesBut(180.0),
       true,
       // The widest gap runs from 170 to 190 deg; the 35th cell spans it.
       "STRUCTURAL_CYCLIC_SECTOR_BC is on, but the model covers the full circle (theta from -170.000000 deg to "
       "170.000000 deg, and element 35 closes the gap between them): it has no cut faces to tie; turn the switch "
       "off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The stale list makes the last check meaningful: a refused run has to remove it, not merely
    // write none.
    testsupport::writeFile(controller::kCyclicSectorConstraintsCsv, "stale");
    input().structural_cyclic_sector_bc.ENABLED = 1;
    auto mesh = ringOfCells(c.cuts, c.closed);
    if (c.refusal.empty()) {
      detect(mesh.get());
      EXPECT_NEAR(input().structural_cyclic_sector_bc.detected_sector_deg, 20.0, 1e-9);
      // Two radii on each of the two cut faces make 4 constraints.
      EXPECT_EQ(input().cyclic_sector_constraints.size(), 4u);
      continue;
    }
    try {
      detect(mesh.get());
      ADD_FAILURE() << "the ring was taken for a sector";
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(refusal.code(), 2);
      EXPECT_EQ(refusal.what(), c.refusal);
    }
    EXPECT_THAT(testsupport::readFile("check"), testing::HasSubstr(c.refusal));
    EXPECT_TRUE(input().cyclic_sector_constraints.empty());
    EXPECT_FALSE(testsupport::fileExists(controller::kCyclicSectorConstraintsCsv));
  }
}

}  // namespace
