// Node-to-surface contact: closest points on single faces, the search over
// boundary groups (gaps, orientation, tributary areas, passes, tolerance,
// stiffness), the mid nodes of plane line faces, the penalty load with
// given displacements, and the files a numpy reference checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "FreshConditions.h"
#include "MeshBuilders.h"
#include "TestSupport.h"
#include "assembly/ContactPenalty.h"
#include "assembly/ContactSearch.h"
#include "assembly/MatrixProfile.h"
#include "assembly/ScalarProblems.h"
#include "core/io/Logs.h"
#include "linalg/MatrixFiles.h"

namespace {

using contact::ContactState;
using contact::Vec3;
using meshbuilders::ElementSpec;
using meshbuilders::NodeSpec;
using fem::SurfaceElementType;
using namespace scalarproblems;

void expectNear(const Vec3& actual, const Vec3& expected, double tolerance = 1e-14) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ContactGeometry, ClosestPointsOnSingleFaces) {
  const Vec3 a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
  const struct {
    const char* region;
    Vec3 p, expected;
  } triangle[] = {
      {"interior", {0.5, 0.25, 0.7}, {0.5, 0.25, 0}},  {"vertex a", {-1, -1, 3}, a},
      {"vertex b", {3, -0.5, 1}, b},                   {"vertex c", {-0.2, 2.5, -1}, c},
      {"edge ab", {1.2, -3, 0.4}, {1.2, 0, 0}},        {"edge ac", {-2, 0.7, 0.1}, {0, 0.7, 0}},
      {"edge bc", {2, 2, -0.5}, {1, 1, 0}},
  };
  for (const auto& t : triangle) {
    SCOPED_TRACE(t.region);
    expectNear(contact::detail::closestPointOnTriangle(t.p, a, b, c), t.expected);
  }
  // A slave point straight above the interior: its distance is the gap.
  const Vec3 above{0.3, 0.4, 0.25};
  EXPECT_DOUBLE_EQ(std::sqrt(contact::squaredDistance(above, contact::detail::closestPointOnTriangle(above, a, b, c))),
                   0.25);

  // A planar quadrilateral is searched as (p0, p1, p2) and (p0, p2, p3).
  const std::vector<Vec3> quad = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  expectNear(contact::detail::closestPointOnFace({0.2, 0.9, 3}, quad), {0.2, 0.9, 1});
  expectNear(contact::detail::closestPointOnFace({0.9, 0.2, -3}, quad), {0.9, 0.2, 1});
  expectNear(contact::detail::closestPointOnFace({2, 2, 1}, quad), {1, 1, 1});

  // Collinear points and segments are chains; the first segment wins ties.
  const std::vector<Vec3> chain = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  expectNear(contact::detail::closestPointOnFace({1.5, 1, 0}, chain), {1.5, 0, 0});
  expectNear(contact::detail::closestPointOnPolyline({1, 1, 0}, chain), {1, 0, 0});
  expectNear(contact::detail::closestPointOnFace({-1, 1, 0}, {{0, 0, 0}, {1, 0, 0}}), {0, 0, 0});
  expectNear(contact::detail::closestPointOnFace({5, 5, 5}, {{1, 2, 3}}), {1, 2, 3});
  expectNear(contact::detail::closestPointOnFace({5, 5, 5}, {}), {0, 0, 0});

  // A fan triangle without area (repeated corner) gives a number, not NaN.
  const Vec3 degenerate = contact::detail::closestPointOnTriangle({0.5, 1, 0}, a, a, b);
  expectNear(degenerate, {0.5, 0, 0});
}

// Two square grids of quadrilaterals in planes z = const; node ids start at
// firstId, the cells carry the group as their property.
struct Grid {
  int n;
  double size, z;
  int firstId, group;
  bool clockwise = false;  // corner order seen from +z
  int id(int i, int j) const { return firstId + i + (n + 1) * j; }
  void add(std::vector<NodeSpec>& nodes, std::vector<ElementSpec>& faces) const {
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) nodes.push_back({id(i, j), size * i / n - size / 2 + 0.5, size * j / n - size / 2 + 0.5, z});
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        std::vector<int> ids = {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)};
        if (clockwise) std::swap(ids[1], ids[3]);
        faces.push_back({&SurfaceElementType::QUAD_N4E4, ids, group});
      }
  }
};

std::unique_ptr<fem::Mesh> gridMesh(const std::vector<Grid>& grids) {
  std::vector<NodeSpec> nodes;
  std::vector<ElementSpec> faces;
  for (const Grid& g : grids) g.add(nodes, faces);
  return meshbuilders::buildMesh(nodes, {}, faces);
}

config::CONTACT_PAIR& enableContact(int slave, int master, double tolerance = 0.0, double searchDistance = 0.0) {
  config::CONTACT_INPUT& input = conditions.contact_input;
  input.ENABLED = 1;
  config::CONTACT_PAIR pair;
  pair.NAME = "stack";
  pair.SLAVE_SMAT_ID = slave;
  pair.MASTER_SMAT_ID = master;
  pair.CONTACT_TOLERANCE = tolerance;
  pair.SEARCH_DISTANCE = searchDistance;
  input.CONTACT_PAIRS.push_back(pair);
  return input.CONTACT_PAIRS.back();
}

class ContactSearch : public testsupport::FreshConditions {};

TEST_F(ContactSearch, ParallelGridsGiveTheGapAtEveryNodeAndShareTheArea) {
  // Slave: 1 x 1 in 2 x 2 cells at z = 0.1; master: 3 x 3 below, wound
  // clockwise so its fan normal points away and must be turned.
  auto mesh = gridMesh({{2, 1.0, 0.1, 1, 1}, {3, 3.0, 0.0, 101, 2, true}});
  enableContact(1, 2);
  conditions.contact_input.PENALTY_STIFFNESS_PER_AREA = 1e9;
  std::vector<ContactState> states;
  ASSERT_TRUE(contact::computeConfiguredContactStates(mesh.get(), {}, states, false));
  ASSERT_EQ(states.size(), 9u);
  double area = 0.0;
  int previous = 0;
  for (const ContactState& s : states) {
    EXPECT_GT(s.slave_node_id, previous);  // ascending node ids
    previous = s.slave_node_id;
    EXPECT_EQ(s.pair_index, 1);
    EXPECT_EQ(s.pair_name, "stack");
    EXPECT_NEAR(s.normal_gap, 0.1, 1e-15);
    EXPECT_NEAR(s.distance, 0.1, 1e-15);
    EXPECT_DOUBLE_EQ(s.master_normal[2], 1.0);
    EXPECT_DOUBLE_EQ(s.closest_point[0], s.slave_point[0]);
    EXPECT_FALSE(s.active);  // tolerance 0: only penetration counts
    EXPECT_DOUBLE_EQ(s.penalty_stiffness, 1e9 * s.slave_area);
    area += s.slave_area;
  }
  EXPECT_NEAR(area, 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(states[0].slave_area, 0.0625);  // a corner: a quarter of one cell
  EXPECT_DOUBLE_EQ(states[4].slave_area, 0.25);    // the centre: a quarter of four cells
}

TEST_F(ContactSearch, ToleranceAndPenetrationDecideActivityAndForce) {
  // One slave cell whose edge x = 0 stands at z = low and edge x = 1 at
  // z = high, over a master plane z = 0 (its centroid stays above).
  const struct {
    double low, high, tolerance;
    bool lowActive, highActive;
  } cases[] = {{0.1, 0.1, 0.0, false, false},
               {0.1, 0.1, 0.2, true, true},
               {-0.05, 0.25, 0.0, true, false},
               {0.0, 0.2, 0.0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.low);
    config::resetConditions();
    auto mesh = gridMesh({{1, 1.0, 0.0, 1, 1}, {1, 3.0, 0.0, 101, 2}});
    for (int i = 0; i < 4; ++i) mesh->nodeSet->nodes[i].z = mesh->nodeSet->nodes[i].x < 0.5 ? c.low : c.high;
    enableContact(1, 2, c.tolerance);
    conditions.contact_input.PENALTY_STIFFNESS_PER_AREA = 1e9;
    std::vector<ContactState> states;
    ASSERT_TRUE(contact::computeConfiguredContactStates(mesh.get(), {}, states, false));
    ASSERT_EQ(states.size(), 4u);
    for (const ContactState& s : states) {
      const bool low = s.slave_point[0] < 0.5;
      EXPECT_EQ(s.active, low ? c.lowActive : c.highActive);
      EXPECT_DOUBLE_EQ(s.normal_gap, low ? c.low : c.high);
      const double penetration = std::max(-s.normal_gap, 0.0);
      EXPECT_EQ(s.penetration, penetration);
      EXPECT_DOUBLE_EQ(s.penalty_stiffness, 1e9 * s.slave_area);
      EXPECT_DOUBLE_EQ(s.force[2], s.active ? s.penalty_stiffness * penetration : 0.0);
      EXPECT_DOUBLE_EQ(s.contact_pressure, s.active ? 1e9 * penetration : 0.0);
      EXPECT_EQ(s.force[0], 0.0);
    }
  }
  // 1e9 per area on a tributary area of 0.01 gives 1e7.
  config::resetConditions();
  auto mesh = gridMesh({{1, 0.2, 0.1, 1, 1}, {1, 3.0, 0.0, 101, 2}});
  enableContact(1, 2);
  conditions.contact_input.PENALTY_STIFFNESS_PER_AREA = 1e9;
  std::vector<ContactState> states;
  ASSERT_TRUE(contact::computeConfiguredContactStates(mesh.get(), {}, states, false));
  EXPECT_NEAR(states[0].penalty_stiffness, 1e7, 1e-6);
}

TEST_F(ContactSearch, SelfContactNeverPairsANodeWithItsOwnFace) {
  auto mesh = gridMesh({{3, 1.0, 0.0, 1, 4}});
  enableContact(4, 4);
  std::vector<ContactState> states;
  ASSERT_TRUE(contact::computeConfiguredContactStates(mesh.get(), {}, states, false));
  const std::vector<fem::BoundaryFace> faces = *fem::boundaryFacesOf(mesh.get());
  ASSERT_EQ(states.size(), 16u);
  for (const ContactState& s : states) {
    const std::vector<int>& ids = faces.at(static_cast<std::size_t>(s.master_face_id - 1)).node_ids;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), s.slave_node_id), 0) << s.slave_node_id;
  }
}

TEST_F(ContactSearch, ASearchDistanceBelowTheGapStillPairsEveryNode) {
  auto mesh = gridMesh({{1, 1.0, 0.1, 1, 1}, {1, 3.0, 0.0, 101, 2}});
  enableContact(1, 2, 0.0, 0.01);
  std::vector<ContactState> states;
  ASSERT_TRUE(contact::computeConfiguredContactStates(mesh.get(), {}, states, false));
  ASSERT_EQ(states.size(), 4u);
  for (const ContactState& s : states) EXPECT_NEAR(s.distance, 0.1, 1e-15);
}

TEST_F(ContactSearch, PairsWithoutFacesAreSkippedAndLogged) {
  testsupport::ScratchDir scratch;
  utility::Checker log;
  auto mesh = gridMesh({{1, 1.0, 0.1, 1, 1}, {1, 3.0, 0.0, 101, 2}});
  enableContact(1, 7).NAME = "missing";
  enableContact(1, 2);
  std::vector<ContactState> states;
  ASSERT_TRUE(contact::computeConfiguredContactStates(mesh.get(), {}, states, true));
  EXPECT_EQ(states.front().pair_index, 2);
  const std::string check = testsupport::readFile("check");
  EXPECT_THAT(check, testing::HasSubstr("ContactSearch pair 1 (missing) skipped: slave faces=1, master faces=0.\n"));
  EXPECT_THAT(check, testing::HasSubstr("ContactSearch pair 2 (stack): slave faces=1, master faces=1, slave nodes=4, "
                                        "states=4, active=0, min_gap=1.000000e-01.\n"));
  EXPECT_THAT(check, testing::HasSubstr("ContactSearch: states=4, active=0.\n"));
  conditions.contact_input.ENABLED = 0;
  EXPECT_FALSE(contact::computeConfiguredContactStates(mesh.get(), {}, states, true));
  EXPECT_TRUE(states.empty());
}

TEST_F(ContactSearch, PlaneLineFacesGainTheMidNodesOfQuadraticEdges) {
  // One 8-node quadrilateral [0,1]^2 (property 9) with its bottom edge as a
  // 2-node line of group 5; the mid node 5 of edge 1-2 bulges down.
  auto mesh = meshbuilders::buildMesh(
      {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}, {5, 0.5, -0.1, 0}, {6, 0.5, 1, 0}, {7, 0, 0.5, 0},
       {8, 1, 0.5, 0}},
      {}, {{&SurfaceElementType::QUAD_N8E4, {1, 2, 3, 4, 5, 6, 7, 8}, 9}, {&SurfaceElementType::LINE_N2E1, {1, 2}, 5}});
  std::vector<fem::BoundaryFace> faces = *fem::boundaryFacesOf(mesh.get());
  contact::detail::QuadraticLineFaces lines;
  ASSERT_EQ(contact::detail::augmentLineBoundaryFacesWithSecondOrderMidNodes(mesh.get(), faces, &lines), 1);
  const fem::BoundaryFace& line = faces.at(1);
  ASSERT_EQ(line.node_ids, (std::vector<int>{1, 5, 2}));
  ASSERT_TRUE(contact::detail::isQuadraticLineFace(line, lines));
  const contact::NodeMap nodes = contact::detail::buildNodeMap(mesh.get());
  const auto slaves = contact::detail::buildSlaveNodes({&line}, nodes, {}, true, lines);
  ASSERT_EQ(slaves.size(), 3u);
  EXPECT_DOUBLE_EQ(slaves[0].area, line.area / 6);
  EXPECT_DOUBLE_EQ(slaves[2].area, line.area * 2 / 3);  // node 5, the mid node
  EXPECT_DOUBLE_EQ(slaves[1].area, line.area / 6);
  // As a master it is the chain through its mid node.
  const contact::detail::MasterSides above{{}, {0.5, 1, 0}};
  const auto masters = contact::detail::buildMasterFaces({&line}, above, nodes, {}, true, lines);
  ASSERT_EQ(masters.size(), 1u);
  EXPECT_TRUE(masters[0].quadratic_line);
  EXPECT_GT(masters[0].normal.y, 0.0);  // towards the slave side

  // The whole search finds the bulging mid node for a slave point below it.
  auto withSlave = meshbuilders::buildMesh(
      {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}, {5, 0.5, -0.1, 0}, {6, 0.5, 1, 0}, {7, 0, 0.5, 0},
       {8, 1, 0.5, 0}, {20, 0.5, -0.5, 0}, {21, 0.6, -0.5, 0}},
      {}, {{&SurfaceElementType::QUAD_N8E4, {1, 2, 3, 4, 5, 6, 7, 8}, 9}, {&SurfaceElementType::LINE_N2E1, {1, 2}, 5},
           {&SurfaceElementType::LINE_N2E1, {20, 21}, 6}});
  enableContact(6, 5);
  std::vector<ContactState> states;
  ASSERT_TRUE(contact::computeConfiguredContactStates(withSlave.get(), {}, states, false));
  ASSERT_EQ(states.size(), 2u);
  EXPECT_DOUBLE_EQ(states[0].closest_point[0], 0.5);
  EXPECT_DOUBLE_EQ(states[0].closest_point[1], -0.1);
  EXPECT_DOUBLE_EQ(states[0].master_normal[1], -1.0);
  EXPECT_DOUBLE_EQ(states[0].normal_gap, 0.4);

  // An upright linear triangle has three nodes and a normal in the x-y
  // plane too, but it is a triangle: equal shares and its whole area.
  auto upright = meshbuilders::buildMesh({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 0, 1}}, {},
                                         {{&SurfaceElementType::TRIANGLE_N3E3, {1, 2, 3}, 4}});
  std::vector<fem::BoundaryFace> triangle = *fem::boundaryFacesOf(upright.get());
  contact::detail::QuadraticLineFaces none;
  EXPECT_EQ(contact::detail::augmentLineBoundaryFacesWithSecondOrderMidNodes(upright.get(), triangle, &none), 0);
  ASSERT_FALSE(contact::detail::isQuadraticLineFace(triangle.at(0), none));
  const contact::NodeMap corners = contact::detail::buildNodeMap(upright.get());
  for (const auto& slave : contact::detail::buildSlaveNodes({&triangle[0]}, corners, {}, true, none))
    EXPECT_DOUBLE_EQ(slave.area, 0.5 / 3);
  const auto face = contact::detail::buildMasterFaces({&triangle[0]}, contact::detail::MasterSides{{}, {0.2, 1, 0.2}},
                                                        corners, {}, true, none);
  ASSERT_EQ(face.size(), 1u);
  EXPECT_FALSE(face[0].quadratic_line);
  expectNear(contact::detail::closestPointOnFace({0.2, 1, 0.2}, face[0].points), {0.2, 0, 0.2});
}

// A unit cube (hexahedron) whose bottom (group 2) touches the plane z = -x
// (group 3, fixed) along its edge x = z = 0; the two bottom nodes there are
// given ux = -0.1 and so pushed 0.1 / sqrt(2) into the plane. Returns the
// load vector.
// The cube and plane built and numbered, the nodes pushed given ux.
std::unique_ptr<fem::Mesh> tiltedPlaneModel(bool contactOn, int deformed, double ux,
                                            const std::vector<int>& pushed) {
  resetRun(2, 0.0, {2, 3});
  conditions.volume_properties[0].youngsModulus = 1e3;
  conditions.volume_properties[0].poissonRatio = 0.3;
  setSources({});
  auto mesh = meshbuilders::buildMesh(
      {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 1, 1, 0}, {5, 0, 0, 1}, {6, 1, 0, 1}, {7, 0, 1, 1}, {8, 1, 1, 1},
       {101, -1, -1, 1}, {102, 2, -1, -2}, {103, 2, 2, -2}, {104, -1, 2, 1}},
      {{&fem::VolumeElementType::HEXA_N8E12, {1, 2, 4, 3, 5, 6, 8, 7}}},
      {{&SurfaceElementType::QUAD_N4E4, {1, 3, 4, 2}, 2}, {&SurfaceElementType::QUAD_N4E4, {101, 102, 103, 104}, 3}});
  auto fix = [](int id, double value, bool all) {
    config::STRUCTURAL_BOUNDARY_CONDITION c;
    c.NODE_ID = id;
    c.FIX_UX = 1;
    c.FIX_UY = c.FIX_UZ = all ? 1 : 0;
    c.UX = value;
    conditions.structural_input.STRUCTURAL_DISPLACEMENT_BC.push_back(c);
  };
  for (int id : pushed) fix(id, ux, false);
  for (int id : {5, 6, 7, 8}) fix(id, 0.0, true);  // the plane's nodes have no unknowns
  if (contactOn) {
    config::CONTACT_PAIR& pair = enableContact(2, 3, 1e-9);
    pair.USE_DEFORMED_CONFIGURATION = deformed;
    conditions.contact_input.USE_RIGID_MASTER_PENALTY = 1;
    conditions.contact_input.PENALTY_STIFFNESS = 1e4;
  }
  buildSystem(mesh.get());
  return mesh;
}

std::vector<double> tiltedPlaneLoads(bool contactOn, int deformed) {
  auto mesh = tiltedPlaneModel(contactOn, deformed, -0.1, {1, 3});
  std::vector<double> loads;
  EXPECT_EQ(matrixfiles::readVectorBinary("load_vector", loads), matrixfiles::ReadResult::OK);
  int z1 = 0;
  const fem::Node& node1 = mesh->nodeSet->nodes[0];
  for (const fem::Variable& v : node1.potential->variables)
    if (v.type == fem::Variable::DISPLACEMENT_Z_UNKNOWN) z1 = v.number();
  EXPECT_GT(z1, 0);
  loads.push_back(static_cast<double>(z1));  // the equation of node 1's uz, last
  return loads;
}

TEST_F(ContactSearch, ASlaveSurfacePushedThroughItsMasterKeepsTheMasterNormal) {
  // The whole bottom is given ux = -0.8: its own centroid passes the plane,
  // the cube's does not. The normal stays out of the plane towards the
  // cube, so nodes 1 and 3 penetrate 0.8 / sqrt(2).
  testsupport::ScratchDir scratch;
  utility::Checker log;
  auto mesh = tiltedPlaneModel(true, 1, -0.8, {1, 2, 3, 4});
  std::vector<ContactState> states;
  ASSERT_TRUE(contact::computeConfiguredContactStates(mesh.get(), {}, states, false));
  ASSERT_EQ(states.size(), 4u);
  for (const ContactState& s : states) {
    SCOPED_TRACE(s.slave_node_id);
    EXPECT_NEAR(s.master_normal[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(s.master_normal[2], std::sqrt(0.5), 1e-15);
    const bool onEdge = s.slave_node_id == 1 || s.slave_node_id == 3;
    EXPECT_NEAR(s.normal_gap, (onEdge ? -0.8 : 0.2) * std::sqrt(0.5), 1e-14);
    EXPECT_EQ(s.active, onEdge);
  }
}

TEST_F(ContactSearch, AGivenDisplacementEntersThePenaltyLoadOnce) {
  testsupport::ScratchDir scratch;
  utility::Checker log;
  const std::vector<double> none = tiltedPlaneLoads(false, 1);
  const int z1 = static_cast<int>(none.back());
  for (int deformed : {0, 1}) {
    SCOPED_TRACE(deformed);
    const std::vector<double> with = tiltedPlaneLoads(true, deformed);
    ASSERT_EQ(with.size(), none.size());
    // k n_z times the penetration along n = (1, 0, 1) / sqrt(2): 0.05 k.
    EXPECT_NEAR(with[static_cast<std::size_t>(z1 - 1)] - none[static_cast<std::size_t>(z1 - 1)], 0.05 * 1e4, 1e-9);
    const std::string report = testsupport::readFile("contact_penalty_assembly.csv");
    EXPECT_THAT(report, testing::StartsWith("pair_index,pair_name,slave_node_id,active,normal_gap,penetration,"
                                            "slave_area,penalty_stiffness,fx,fy,fz,pressure\n1,stack,1,1,"));
  }
  EXPECT_THAT(testsupport::readFile("check"),
              testing::HasSubstr("CONTACT_PENALTY_MATRIX Level1 rigid-master: active_nodes=2, states=4\n"));
  // A build without contact leaves no penalty report of an earlier build.
  tiltedPlaneLoads(false, 1);
  EXPECT_FALSE(testsupport::fileExists("contact_penalty_assembly.csv"));
}

TEST_F(ContactSearch, SettingsThisPassCannotHonourAreReported) {
  testsupport::ScratchDir scratch;
  utility::Checker log;
  const struct {
    int iterations, steps, rigid;
    double k;
    std::vector<std::string> lines;
  } cases[] = {
      {20, 4, 1, 1e4,
       {"WARNING: CONTACT_SETTINGS NUM_LOAD_STEPS = 4 is not used: contact passes solve the whole load linearly, "
        "with springs on the nodes in contact\n"}},
      {1, 1, 0, 1e4,
       {"WARNING: contact is enabled but no contact penalty is assembled: USE_RIGID_MASTER_PENALTY is 0\n"}},
      {1, 1, 1, 0.0,
       {"WARNING: contact is enabled but no contact penalty is assembled: PENALTY_STIFFNESS and "
        "PENALTY_STIFFNESS_PER_AREA are not positive\n"}},
  };
  for (const auto& c : cases) {
    config::resetConditions();
    auto mesh = gridMesh({{1, 1.0, 0.1, 1, 1}, {1, 3.0, 0.0, 101, 2}});
    conditions.mesh = mesh.get();
    conditions.ANALYSIS_TYPE = 2;
    enableContact(1, 2);
    enableContact(1, 8).NAME = "nowhere";
    conditions.contact_input.MAX_CONTACT_ITERATIONS = c.iterations;
    conditions.contact_input.NUM_LOAD_STEPS = c.steps;
    conditions.contact_input.USE_RIGID_MASTER_PENALTY = c.rigid;
    conditions.contact_input.PENALTY_STIFFNESS = c.k;
    matrix::MatrixProfile profile(0);
    std::vector<double> values;
    testing::internal::CaptureStderr();
    matrix::addContactPenaltyToMatrix(profile, values);
    const std::string err = testing::internal::GetCapturedStderr();
    for (const std::string& line : c.lines) EXPECT_THAT(err, testing::HasSubstr(line));
    // The passes use MAX_CONTACT_ITERATIONS: nothing to warn about.
    EXPECT_EQ(err.find("MAX_CONTACT_ITERATIONS"), std::string::npos);
    EXPECT_THAT(err, testing::HasSubstr("WARNING: contact pair 2 (nowhere) applies to nothing: slave faces=1 in group "
                                        "1, master faces=0 in group 8\n"));
    EXPECT_EQ(err.find("contact pair 1 "), std::string::npos);
    conditions.mesh = nullptr;
  }
}

// Random master faces of one kind under random slave points, searched and
// written for the numpy reference of test_contact_numpy.py.
void writeRandomCase(const std::string& dir, const char* kind, int corners, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const bool plane = corners == 2;
  std::vector<NodeSpec> nodes;
  std::vector<ElementSpec> faces;
  int next = 1;
  for (int f = 0; f < 12; ++f) {
    std::vector<int> ids;
    const double cx = 1.5 * u(random), cy = 1.5 * u(random), cz = plane ? 0.0 : 0.3 * u(random);
    double axes[2][3];
    for (auto& axis : axes)
      for (int k = 0; k < 3; ++k) axis[k] = plane && k == 2 ? 0.0 : u(random);
    for (int c = 0; c < corners; ++c) {
      // Quadrilaterals stay planar: corners on the plane of two axes.
      const double s = corners == 4 ? std::cos(1.5708 * c + 0.3 * u(random)) : u(random);
      const double t = corners == 4 ? std::sin(1.5708 * c + 0.3 * u(random)) : u(random);
      nodes.push_back({next, cx + s * axes[0][0] + t * axes[1][0], cy + s * axes[0][1] + t * axes[1][1],
                       cz + s * axes[0][2] + t * axes[1][2]});
      ids.push_back(next++);
    }
    fem::SurfaceElementType* type = corners == 2   ? &SurfaceElementType::LINE_N2E1
                                    : corners == 3 ? &SurfaceElementType::TRIANGLE_N3E3
                                                   : &SurfaceElementType::QUAD_N4E4;
    faces.push_back({type, ids, 2});
  }
  // Slave points as short line faces, away from the master faces.
  for (int s = 0; s < 40; ++s) {
    const double x = 2.5 * u(random), y = 2.5 * u(random), z = plane ? 0.0 : 1.5 * u(random);
    nodes.push_back({next, x, y, z});
    nodes.push_back({next + 1, x + 1e-3, y + 2e-3, z});
    faces.push_back({&SurfaceElementType::LINE_N2E1, {next, next + 1}, 1});
    next += 2;
  }
  auto mesh = meshbuilders::buildMesh(nodes, {}, faces);
  config::resetConditions();
  enableContact(1, 2, 0.05).NAME = "pair, \"random\"";
  conditions.contact_input.PENALTY_STIFFNESS = 1e6;
  const std::string base = dir + "/" + kind;
  ASSERT_TRUE(contact::runConfiguredContactSearch(mesh.get(), {}, (base + "_state.csv").c_str(),
                                                  (base + "_debug.vtk").c_str()));
  std::ofstream out(base + "_faces.txt");
  out.precision(17);
  for (const fem::BoundaryFace& face : *fem::boundaryFacesOf(mesh.get())) {
    out << face.face_id << ' ' << face.boundary_group_id;
    for (int id : face.node_ids) {
      const fem::Node& node = mesh->nodeSet->nodes[mesh->nodeSet->findNode(0, mesh->nodeSet->no_nodes - 1, id)];
      out << ' ' << id << ' ' << node.x << ' ' << node.y << ' ' << node.z;
    }
    out << '\n';
  }
}

TEST(ContactSearchExport, RandomFacesForTheNumpyReference) {
  const char* dir = std::getenv("VELOSTRA_CONTACT_EXPORT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "run by test_contact_numpy.py";
  testsupport::ScratchDir scratch;
  writeRandomCase(dir, "triangles", 3, 11);
  writeRandomCase(dir, "quadrilaterals", 4, 12);
  writeRandomCase(dir, "lines", 2, 13);
  config::resetConditions();
}

}  // namespace
