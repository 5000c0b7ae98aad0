// The response of the outermost nodes projected onto their radial direction
// about CENTER, with arc-length weights.
#include "post/OuterBoundaryVelocity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/RunRefusal.h"

// The header line of the table the link reads, as its writer writes it.
#define RESPONSE_HEADER "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,velocity_imag"

namespace {

using nvhtest::csvRows;
using nvhtest::num;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

const double kTwoPi = 6.283185307179586476925286766559;

class OuterVelocity : public nvhtest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    settings().ENABLED = 1;
  }
  config::MOTOR_NVH_OUTER_VELOCITY& settings() { return conditions.motor_nvh_input.motor_nvh_outer_velocity; }
  // n nodes on a circle of radius R about (cx, cy) spanning `span` radians
  // (ids 1..n, unknowns 2i-1, 2i), plus an inner node 100 at half the
  // radius and a node 101 at the centre with free unknowns of their own.
  void ring(int n, double R, double span = kTwoPi, double cx = 0.0, double cy = 0.0) {
    std::vector<meshbuilders::NodeSpec> specs;
    for (int i = 0; i < n; ++i)
      specs.push_back({i + 1, cx + R * std::cos(span * i / n), cy + R * std::sin(span * i / n), 0.0});
    specs.push_back({100, cx + 0.5 * R, cy, 0.0});
    specs.push_back({101, cx, cy, 0.0});
    mesh = meshbuilders::buildMesh(specs, {});
    for (int i = 1; i <= n; ++i) nvhtest::numberNode(nvhtest::node(*mesh, i), 2 * i - 1, 2 * i);
    nvhtest::numberNode(nvhtest::node(*mesh, 100), 2 * n + 1, 2 * n + 2);
    nvhtest::numberNode(nvhtest::node(*mesh, 101), 2 * n + 3, 2 * n + 4);
  }
  // Radial velocity V(node) (real) at frequency f on every ring node, as
  // the response link writes it: x and y components of V n.
  std::string radialResponse(int n, double span, double f, const std::function<double(int)>& V) {
    std::string text;
    char line[256];
    for (int i = 0; i < n; ++i) {
      const double t = span * i / n;
      for (int c = 0; c < 2; ++c) {
        const double component = V(i + 1) * (c == 0 ? std::cos(t) : std::sin(t));
        std::snprintf(line, sizeof line, "%.17g,%d,%.17g,0,0,%.17g\n", f, 2 * i + 1 + c, component / 10.0, component);
        text += line;
      }
    }
    return text;
  }

  std::unique_ptr<fem::Mesh> mesh;
};

TEST_F(OuterVelocity, EvenNodesOnAFullCircleWeighTwoPiROverN) {
  const int n = 12;
  const double R = 0.2;
  ring(n, R);
  // Frequency 10: uniform radial velocity 3 (rms 3); frequency 20: velocity 1
  // at node 5 only, so its integral is that node's weight.
  writeFile("motor_nvh_response_reduced_vectors.csv",
            RESPONSE_HEADER "\n" + radialResponse(n, kTwoPi, 10.0, [](int) { return 3.0; }) +
                radialResponse(n, kTwoPi, 20.0, [](int id) { return id == 5 ? 1.0 : 0.0; }));
  ASSERT_TRUE(motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get()));
  const auto summary = csvRows("motor_nvh_outer_velocity_summary.csv");
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_NEAR(num(summary[0][5]), kTwoPi * R, 1e-14);  // total weight
  EXPECT_NEAR(num(summary[0][3]), 3.0, 1e-14);          // rms
  EXPECT_NEAR(num(summary[0][2]), 3.0, 1e-14);
  EXPECT_NEAR(num(summary[0][1]), 0.3, 1e-14);
  EXPECT_EQ(summary[0][6], "12");                       // neither the inner nor the centre node
  EXPECT_NEAR(num(summary[1][4]), kTwoPi * R / n, 1e-14);
  const auto nodes = csvRows("motor_nvh_outer_velocity.csv");
  ASSERT_EQ(nodes.size(), 24u);
  EXPECT_EQ(nodes[0][1], "1");
  EXPECT_EQ(nodes[0][2], "0.000000000000000e+00");
  EXPECT_NEAR(num(nodes[3][2]), kTwoPi * 3 / n, 1e-14);
  EXPECT_EQ(readFile("output"), "MOTOR_NVH_OUTER_VELOCITY: frequencies = 2, outer nodes = 12\n");
}

TEST_F(OuterVelocity, SectorEndsCarryHalfWeight) {
  const int n = 6;
  const double span = kTwoPi / 4 * 6 / 5;  // nodes every 18 degrees, 0..90
  ring(n, 1.0, span);
  settings().FULL_CIRCLE = 0;
  const double step = span / n;
  struct Case {
    int node;
    double weight;
  };
  for (const Case c : {Case{1, step / 2}, Case{3, step}, Case{6, step / 2}}) {
    writeFile("motor_nvh_response_reduced_vectors.csv",
              RESPONSE_HEADER "\n" + radialResponse(n, span, 5.0, [&](int id) { return id == c.node ? 1.0 : 0.0; }));
    ASSERT_TRUE(motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get()));
    EXPECT_NEAR(num(csvRows("motor_nvh_outer_velocity_summary.csv")[0][4]), c.weight, 1e-14) << c.node;
  }
}

// An open arc from -36 to 36 degrees: its angles wrap past 2 pi at its
// middle node, its ends are the nodes beside its widest gap.
TEST_F(OuterVelocity, AnArcAcrossZeroEndsAtItsWidestGap) {
  const int n = 5;
  const double step = kTwoPi / 20;
  std::vector<meshbuilders::NodeSpec> specs;
  for (int i = 0; i < n; ++i)
    specs.push_back({i + 1, std::cos(-2 * step + step * i), std::sin(-2 * step + step * i), 0.0});
  mesh = meshbuilders::buildMesh(specs, {});
  for (int i = 1; i <= n; ++i) nvhtest::numberNode(nvhtest::node(*mesh, i), 2 * i - 1, 2 * i);
  settings().FULL_CIRCLE = 0;
  struct Case {
    int node;
    double weight;
  };
  for (const Case c : {Case{1, step / 2}, Case{3, step}, Case{5, step / 2}}) {
    std::string text = RESPONSE_HEADER "\n";
    char line[128];
    for (int i = 0; i < n; ++i) {
      const double v = i + 1 == c.node ? 1.0 : 0.0, t = -2 * step + step * i;
      std::snprintf(line, sizeof line, "5,%d,0,0,0,%.17g\n5,%d,0,0,0,%.17g\n", 2 * i + 1, v * std::cos(t), 2 * i + 2,
                    v * std::sin(t));
      text += line;
    }
    writeFile("motor_nvh_response_reduced_vectors.csv", text);
    ASSERT_TRUE(motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get()));
    const auto rows = csvRows("motor_nvh_outer_velocity_summary.csv");
    EXPECT_NEAR(num(rows[0][4]), c.weight, 1e-14) << c.node;
    EXPECT_NEAR(num(rows[0][5]), 4 * step, 1e-14);
  }
}

// A quarter of the machine from -45 to 45 degrees (its outer nodes' angles
// wrap past 2 pi inside it), every 15 degrees on radius 2, its radial
// velocity split into a periodic part P and an anti-periodic part A: the
// four copies carry P + A, P - A, P + A, P - A. The summary is the whole
// machine's, summed here copy by copy over the closed circle; with
// FULL_CIRCLE 0 its integral and length are one copy's share.
TEST_F(OuterVelocity, ASectorsSummaryIsTheMachinesItsCopiesMake) {
  const double R = 2.0, step = kTwoPi / 24;
  const int n = 7;
  std::vector<meshbuilders::NodeSpec> specs;
  for (int i = 0; i < n; ++i) {
    const double t = -kTwoPi / 8 + step * i;
    specs.push_back({i + 1, R * std::cos(t), R * std::sin(t), 0.0});
  }
  specs.push_back({100, 0.5 * R, 0.0, 0.0});
  mesh = meshbuilders::buildMesh(specs, {});
  for (int i = 1; i <= n; ++i) nvhtest::numberNode(nvhtest::node(*mesh, i), 2 * i - 1, 2 * i);
  nvhtest::numberNode(nvhtest::node(*mesh, 100), 2 * n + 1, 2 * n + 2);
  conditions.structural_input.structural_cyclic_sector_bc.ENABLED = 1;
  conditions.structural_input.structural_cyclic_sector_bc.detected_sector_deg = 90.0;
  const auto P = [](int i) { return 1.0 + 0.1 * i; };
  const auto A = [](int i) { return 0.3 * (i - 3) * (i - 3) - 0.5; };
  std::string text =
      "frequency_hz,dof_id,displacement_real,displacement_imag,velocity_real,velocity_imag,"
      "periodic_displacement_real,periodic_displacement_imag,periodic_velocity_real,periodic_velocity_imag,"
      "antiperiodic_displacement_real,antiperiodic_displacement_imag,antiperiodic_velocity_real,"
      "antiperiodic_velocity_imag\n";
  char line[512];
  for (int i = 0; i < n; ++i) {
    const double t = -kTwoPi / 8 + step * i;
    for (int c = 0; c < 2; ++c) {
      const double along = c == 0 ? std::cos(t) : std::sin(t);
      const double p = P(i) * along, a = A(i) * along;
      std::snprintf(line, sizeof line, "7,%d,%.17g,0,0,%.17g,%.17g,0,0,%.17g,%.17g,0,0,%.17g\n", 2 * i + 1 + c,
                    (p + a) / 10.0, p + a, p / 10.0, p, a / 10.0, a);
      text += line;
    }
  }
  // The closed circle of the four copies: 24 gaps of R step, each copy's
  // end nodes half a gap on its own arc.
  double integral = 0.0, maxVn = 0.0, maxUn = 0.0;
  for (int copy = 0; copy < 4; ++copy)
    for (int i = 0; i < n; ++i) {
      const double v = P(i) + (copy % 2 == 0 ? 1.0 : -1.0) * A(i);
      const double weight = (i == 0 || i == n - 1 ? 0.5 : 1.0) * R * step;
      integral += weight * v * v;
      maxVn = std::max(maxVn, std::fabs(v));
      maxUn = std::max(maxUn, std::fabs(v) / 10.0);
    }
  const double circle = kTwoPi * R;
  for (const int fullCircle : {1, 0}) {
    writeFile("motor_nvh_response_reduced_vectors.csv", text);
    settings().FULL_CIRCLE = fullCircle;
    ASSERT_TRUE(motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get()));
    const auto rows = csvRows("motor_nvh_outer_velocity_summary.csv");
    ASSERT_EQ(rows.size(), 1u);
    const double share = fullCircle != 0 ? 1.0 : 0.25;
    EXPECT_NEAR(num(rows[0][1]), maxUn, 1e-14);
    EXPECT_NEAR(num(rows[0][2]), maxVn, 1e-13);
    EXPECT_NEAR(num(rows[0][3]), std::sqrt(integral / circle), 1e-13);
    EXPECT_NEAR(num(rows[0][4]), share * integral, 1e-12);
    EXPECT_NEAR(num(rows[0][5]), share * circle, 1e-13);
    EXPECT_EQ(rows[0][6], "7");
    // The node file stays the sector's own: P + A.
    const auto nodes = csvRows("motor_nvh_outer_velocity.csv");
    ASSERT_EQ(nodes.size(), static_cast<size_t>(n));
    for (const auto& row : nodes) {
      const int i = std::stoi(row[1]) - 1;
      EXPECT_NEAR(num(row[11]), std::fabs(P(i) + A(i)), 1e-13) << i;
    }
  }
}

// A model away from the origin, with CENTER at its axis, gives the rows of
// the centred model but for the coordinates themselves.
TEST_F(OuterVelocity, AModelMovedToCenterGivesTheSameResult) {
  const int n = 8;
  std::vector<std::vector<std::string>> rows[2];
  const double centers[2][2] = {{0.0, 0.0}, {5.0, -3.0}};
  for (int k = 0; k < 2; ++k) {
    ring(n, 0.5, kTwoPi, centers[k][0], centers[k][1]);
    settings().CENTER = {centers[k][0], centers[k][1]};
    writeFile("motor_nvh_response_reduced_vectors.csv",
              RESPONSE_HEADER "\n" + radialResponse(n, kTwoPi, 5.0, [](int id) { return std::cos(2.0 * kTwoPi * (id - 1) / 8); }));
    ASSERT_TRUE(motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get()));
    rows[k] = csvRows("motor_nvh_outer_velocity.csv");
    EXPECT_EQ(csvRows("motor_nvh_outer_velocity_summary.csv")[0][6], "8");
  }
  ASSERT_EQ(rows[0].size(), rows[1].size());
  for (size_t i = 0; i < rows[0].size(); ++i)
    for (size_t c : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11})
      EXPECT_NEAR(num(rows[0][i][c]), num(rows[1][i][c]), 1e-12) << i << "," << c;
}

TEST_F(OuterVelocity, NodesWithoutBothUnknownsAreLeftOut) {
  ring(4, 1.0);
  nvhtest::numberNode(nvhtest::node(*mesh, 2), 3, 0);  // uy not an unknown
  writeFile("motor_nvh_response_reduced_vectors.csv", RESPONSE_HEADER "\n1,1,1,0,0,0\n1,5,0,0,-1,0\n");
  ASSERT_TRUE(motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get()));
  const auto nodes = csvRows("motor_nvh_outer_velocity.csv");
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1][1], "3");
  EXPECT_DOUBLE_EQ(num(nodes[1][9]), 1.0);  // node 3 at 180 degrees: vx = -1 is outward
}

// A response line whose cell is not one whole finite number ends the run
// naming it, and the step leaves none of its files. (Such lines were once
// left out with a count.)
TEST_F(OuterVelocity, AResponseCellThatDoesNotReadWholeEndsTheRunNamingIt) {
  ring(4, 1.0);
  const struct {
    const char* lines;
    const char* reason;
  } cases[] = {
      {"1,1,1,0,0,0\nnan,1,1,0,0,0\n", "line 3: column frequency_hz \"nan\" is not a number"},
      {"1,3,1,0,0,inf\n", "line 2: column velocity_imag \"inf\" is not a number"},
      {"1,3x,1,0,0,0\n", "line 2: column dof_id \"3x\" is not an integer"},
      {"1,3,1,0,0\n", "line 2: it holds 5 cells; the link reads the first 6: the row is cut short"},
  };
  for (const auto& c : cases) {
    writeFile("motor_nvh_response_reduced_vectors.csv", std::string(RESPONSE_HEADER "\n") + c.lines);
    for (const char* name : motor_nvh::kOuterVelocityFiles) writeFile(name, "earlier run\n");
    try {
      motor_nvh::runConfiguredOuterBoundaryVelocity(mesh.get());
      ADD_FAILURE() << c.lines;
    } catch (const utility::RunRefusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()),
                std::string("MOTOR_NVH_OUTER_VELOCITY: motor_nvh_response_reduced_vectors.csv, ") + c.reason);
    }
    for (const char* name : motor_nvh::kOuterVelocityFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
}

TEST_F(OuterVelocity, FailuresSayWhyAndLeaveNoEarlierRunsFiles) {
  ring(4, 1.0);
  writeFile("empty.csv", RESPONSE_HEADER "\n");
  struct Case {
    bool nullMesh;
    const char* response;
    const char* message;
  };
  const Case cases[] = {
      {true, "empty.csv", "MOTOR_NVH_OUTER_VELOCITY: skipped because mesh is null.\n"},
      {false, "absent.csv", "MOTOR_NVH_OUTER_VELOCITY: failed to read absent.csv\n"},
      {false, "empty.csv", "MOTOR_NVH_OUTER_VELOCITY: empty.csv holds no response line.\n"},
  };
  for (const Case& c : cases) {
    for (const char* name : motor_nvh::kOuterVelocityFiles) writeFile(name, "earlier run\n");
    settings().RESPONSE_FILE = c.response;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::runConfiguredOuterBoundaryVelocity(c.nullMesh ? nullptr : mesh.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    // A failed step leaves none of its files, those it began to write included.
    for (const char* name : motor_nvh::kOuterVelocityFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
  auto fixed = meshbuilders::buildMesh({{1, 1.0, 0.0, 0.0}}, {});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::runConfiguredOuterBoundaryVelocity(fixed.get()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MOTOR_NVH_OUTER_VELOCITY: no outer nodes were selected.\n");
}

}  // namespace
