/*
 * Checks when points and nodes count as lying on a plane: a*x + b*y + c*z + d is squared and
 * compared with the squared tolerance in the global conditions record. Because that record
 * outlives a test, each test resets it before relying on the default.
 */
#include "core/config/Plane.h"

#include <gtest/gtest.h>

#include "core/config/Conditions.h"
#include "core/mesh/Node.h"

using fem::Node;
using fem::Plane;
using fem::PlaneSet;

TEST(PlaneSet, OnPlaneTestUsesTheSquaredToleranceAndRawCoefficients) {
  config::resetConditions();  // distance_judge_squared 1e-8
  struct Case {
    const char* what;
    double abc[3];
    double d;
    double x, y, z;
    bool onPlane;
  };
  // Worked values against 1e-8: 5e-5 squares to 2.5e-9 and passes, 2e-4 to 4e-8 and fails. The
  // normal (0,0,2) doubles 6e-5 to 1.2e-4, whose square 1.44e-8 fails, although a normalised plane
  // would accept the point.
  const Case cases[] = {
      {"z=0, inside", {0, 0, 1}, 0.0, 0.0, 0.0, 5e-5, true},
      {"z=0, x and y do not matter", {0, 0, 1}, 0.0, 1e6, -3e5, 5e-5, true},
      {"z=0, outside", {0, 0, 1}, 0.0, 0.0, 0.0, 2e-4, false},
      {"z=0, just outside", {0, 0, 1}, 0.0, 0.0, 0.0, 1.0001e-4, false},
      {"unnormalised normal (0,0,2)", {0, 0, 2}, 0.0, 0.0, 0.0, 6e-5, false},
      {"x=3 through d", {1, 0, 0}, -3.0, 3.00001, 7.0, 7.0, true},
  };
  for (const Case& c : cases) {
    PlaneSet set;
    set.planes.emplace_back(c.abc, c.d, 0.0);
    Node node(1, c.x, c.y, c.z);
    Node* nodes[] = {&node};
    EXPECT_EQ(set.checkNodesOnPlaneSet(nodes, 1), c.onPlane) << c.what;
    const double point[3] = {c.x, c.y, c.z};
    EXPECT_EQ(set.checkPointOnPlane(point, &set.planes[0]), c.onPlane) << c.what;
  }
}

TEST(PlaneSet, AnyNodeOnAnyPlaneAndEmptyCases) {
  config::resetConditions();
  Node off(1, 0.0, 0.0, 1.0);
  Node on(2, 0.0, 5.0, 0.0);
  Node* nodes[] = {&off, &on};
  PlaneSet empty;
  EXPECT_FALSE(empty.checkNodesOnPlaneSet(nodes, 2));
  const double x0[3] = {1, 0, 0};
  const double y5[3] = {0, 1, 0};
  PlaneSet set;
  // Node off gives 1 and -5 on the two planes, node on gives 1 and 0, so only the second node on
  // the second plane matches.
  set.planes.emplace_back(x0, 1.0, 0.0);   // x = -1
  set.planes.emplace_back(y5, -5.0, 0.0);  // y = 5
  EXPECT_TRUE(set.checkNodesOnPlaneSet(nodes, 2));
  EXPECT_FALSE(set.checkNodesOnPlaneSet(nodes, 1));  // only the first n nodes
  EXPECT_FALSE(set.checkNodesOnPlaneSet(nodes, 0));
  EXPECT_FALSE(set.checkNodesOnPlaneSet(nodes, -1));
  set.planeType = 5;
  set.initializePlaneType();
  EXPECT_EQ(set.planeType, 0);
}

TEST(PlaneSet, FollowsTheRecordsTolerance) {
  config::resetConditions();
  conditions.DISTANCE_JUDGE = 1e-2;
  conditions.distance_judge_squared = 1e-4;
  const double z[3] = {0, 0, 1};
  const Plane plane(z, 0.0, 0.0);
  const double point[3] = {0, 0, 5e-3};
  EXPECT_TRUE(PlaneSet().checkPointOnPlane(point, &plane));
  // The point squares to 2.5e-5, inside 1e-4 but outside 1e-8, so the same plane changes its
  // answer with the record. The EXPECT above does not end the test, so this reset runs even if it
  // fails.
  config::resetConditions();
  EXPECT_FALSE(PlaneSet().checkPointOnPlane(point, &plane));
}
