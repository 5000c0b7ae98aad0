// The surface reports on a bar of two hexahedra (x from 0 to 2): coverage by
// ports, group summaries, geometry, assignments and temperatures, with the
// counts worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "../assembly/ScalarProblems.h"
#include "TestSupport.h"
#include "core/mesh/BoundaryFace.h"
#include "thermal_analysis/SurfaceReferences.h"
#include "thermal_analysis/ThermalBoundaryCoverage.h"
#include "thermal_analysis/ThermalSurfaceAssignments.h"
#include "thermal_analysis/ThermalSurfaceGeometry.h"
#include "thermal_analysis/ThermalSurfaceGroupSummaries.h"
#include "thermal_analysis/ThermalSurfaceTemperatures.h"
#include "thermal_network/ThermalFaceSets.h"

namespace {

using namespace thermal_network;

// Runs each surface report on one small bar and compares its rows with hand counts. A test adds
// the ports, face groups or gap pairings it needs to the fixture, calls one compute function and
// reads the rows, which are ordered by name where they stand for surfaces. "left" and "right" pick
// the two ends by boundary id, and "nowhere" names an id without faces, to show what the group
// reports do with an empty surface. gtest builds a new fixture for each test, so model and groups
// start empty, but the global configuration has to be reset.
class SurfaceReports : public testing::Test {
 protected:
  void SetUp() override {
    meshbuilders::Box box;
    // Two unit cubes in a row: 12 nodes and 10 outer faces of area 1, two at the ends and eight
    // along the sides. The counts in the tests below rest on these numbers.
    box.nx = 2;
    box.lx = 2.0;
    // 11 on x = 0, 12 on x = 2; the four long sides carry no group.
    mesh = scalarproblems::boxWithFaces(box, {{0, 0.0, 11}, {0, 2.0, 12}});
  }
  void TearDown() override { config::resetConditions(); }

  // Adds an FEMH element that ties a surface text to the circuit node "amb", which all ports
  // share. The text is stored unchecked; a bad one shows up only when a report resolves it.
  void port(const std::string& name, const std::string& surface) {
    config::NetworkElement e;
    e.type = config::FEMH;
    e.name = name;
    e.node1 = model.nodes.getOrCreateNodeId("amb");
    e.value = 10.0;
    e.surface = surface;
    model.addElement(e);
  }

  std::unique_ptr<fem::Mesh> mesh;
  config::NetworkModel model;
  std::map<std::string, int> named = {{"left", 11}, {"right", 12}, {"nowhere", 77}};
  std::map<std::string, config::ThermalSurfaceGroup> groups;
  std::string error;
};

TEST_F(SurfaceReports, CoverageCountsPortFacesTwiceAsDuplicates) {
  port("p1", "left");
  // The second port on the same surface adds no row of its own. The one "left" row counts the face
  // twice (2 faces, area 2, 1 duplicate) but its 4 nodes once.
  port("p2", "left");
  port("p3", "99");  // a boundary id no face carries
  thermal_analysis::ThermalBoundaryCoverageReport report;
  ASSERT_TRUE(thermal_analysis::computeThermalBoundaryCoverage(mesh.get(), model, named, groups, report, error))
      << error;
  ASSERT_EQ(report.rows.size(), 4u);
  // The total comes first, then one row for each distinct port surface in byte order ("99" before
  // "left"), then the rest. One distinct face is covered, so 10 - 1 = 9 stay uncovered; they still
  // touch all 12 nodes, because the side faces share the nodes of the left end.
  const struct {
    const char* category;
    const char* name;
    int faces, nodes;
    double area;
    int duplicates;
  } expected[] = {{"external_total", "all", 10, 12, 10.0, 1},
                  {"femh", "99", 0, 0, 0.0, 0},
                  {"femh", "left", 2, 4, 2.0, 1},
                  {"uncovered_external", "not_assigned_to_femh", 9, 12, 9.0, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const thermal_analysis::ThermalBoundaryCoverageRow& r = report.rows[i];
    EXPECT_EQ(r.category, expected[i].category);
    EXPECT_EQ(r.name, expected[i].name);
    EXPECT_EQ(r.face_count, expected[i].faces) << i;
    EXPECT_EQ(r.node_count, expected[i].nodes) << i;
    EXPECT_NEAR(r.total_area, expected[i].area, 1e-12) << i;
    EXPECT_EQ(r.duplicate_face_count, expected[i].duplicates) << i;
  }
  // A text that only begins with a number is no id. One such port fails the whole report and
  // clears the rows of the call before, whereas "99" above merely gave an empty row.
  port("p4", "12abc");
  EXPECT_FALSE(thermal_analysis::computeThermalBoundaryCoverage(mesh.get(), model, named, groups, report, error));
  EXPECT_EQ(error, "FEMH port 'p4' references unknown surface group '12abc'.");
  EXPECT_TRUE(report.rows.empty());
}

TEST_F(SurfaceReports, GroupSummariesCountFacesNodesAndDuplicates) {
  std::vector<config::ThermalSurfaceFace> left = *boundaryGroupFaces(mesh.get(), 11);
  ASSERT_EQ(left.size(), 1u);
  // The same face entered twice: face count and area count both entries (2 faces, area 2.0), the
  // nodes are counted once (4), and one entry is a duplicate.
  groups["twice"] = {"twice", "external", {left[0], left[0]}};
  port("p1", "left");
  std::vector<thermal_analysis::ThermalSurfaceGroupSummary> rows;
  ASSERT_TRUE(thermal_analysis::computeThermalSurfaceGroupSummaries(mesh.get(), model, named, groups, rows, error))
      << error;
  ASSERT_EQ(rows.size(), 4u);  // the named surfaces by name, then the automatic group
  EXPECT_EQ(rows[0].surface_group_name, "left");
  // Named surfaces get this fixed source type, while a group reports the one stored in it, here
  // "external".
  EXPECT_EQ(rows[0].source_type, "manual_surface_group");
  EXPECT_EQ(rows[0].used_by_femh, 1);
  EXPECT_EQ(rows[0].is_external, 1);
  EXPECT_EQ(rows[0].owner_region_ids, "1");
  EXPECT_NEAR(rows[0].average_normal_x, -1.0, 1e-12);
  // A surface without faces keeps its row. Its minimum area must read 0.0, not the start value of
  // a search for the minimum.
  const thermal_analysis::ThermalSurfaceGroupSummary& none = rows[1];
  EXPECT_EQ(none.surface_group_name, "nowhere");
  EXPECT_EQ(none.face_count, 0);
  EXPECT_EQ(none.is_external, 0);
  EXPECT_EQ(none.min_face_area, 0.0);
  EXPECT_EQ(none.owner_region_ids, "");
  const thermal_analysis::ThermalSurfaceGroupSummary& twice = rows[3];
  EXPECT_EQ(twice.source_type, "external");
  EXPECT_EQ(twice.face_count, 2);
  EXPECT_EQ(twice.node_count, 4);
  EXPECT_EQ(twice.duplicate_face_count, 1);
  EXPECT_NEAR(twice.total_area, 2.0, 1e-12);
  // "twice" holds the very face that port p1 uses, yet it is not marked as used: the flag follows
  // the surface the port names, not shared faces.
  EXPECT_EQ(twice.used_by_femh, 0);
}

TEST_F(SurfaceReports, GeometryOfOneFaceAndOfAnEmptyGroup) {
  std::vector<thermal_analysis::ThermalSurfaceGeometrySummary> rows;
  ASSERT_TRUE(thermal_analysis::computeThermalSurfaceGeometrySummaries(mesh.get(), named, groups, rows, error))
      << error;
  // No group is set here, so the rows are the named surfaces in map order: left, nowhere, right.
  ASSERT_EQ(rows.size(), 3u);
  const thermal_analysis::ThermalSurfaceGeometrySummary& right = rows[2];  // the face x = 2, centroid (2, 0.5, 0.5)
  EXPECT_EQ(right.face_count, 1);
  // r is the distance of the face centroid from the z axis: sqrt(2^2 + 0.5^2) = sqrt(4.25), with z
  // left out.
  EXPECT_NEAR(right.min_r, std::sqrt(4.25), 1e-12);
  // A single face sets both limits, so they are equal to the last bit; the average is computed and
  // gets a tolerance.
  EXPECT_EQ(right.min_r, right.max_r);
  EXPECT_NEAR(right.avg_r, right.min_r, 1e-15);
  EXPECT_NEAR(right.avg_z, 0.5, 1e-12);
  EXPECT_NEAR(right.avg_normal_x, 1.0, 1e-12);
  const thermal_analysis::ThermalSurfaceGeometrySummary& none = rows[1];
  EXPECT_EQ(none.face_count, 0);
  EXPECT_EQ(none.min_r, 0.0);
  EXPECT_EQ(none.max_z, 0.0);
  // Here a null mesh is an error, unlike in resolveThermalSurfaceGroupFaces, which returns true
  // for it.
  EXPECT_FALSE(thermal_analysis::computeThermalSurfaceGeometrySummaries(nullptr, named, groups, rows, error));
  EXPECT_EQ(error, "thermal surface extraction requires a valid FEM mesh.");
}

TEST_F(SurfaceReports, AssignmentsFindAPortAndAGapOnOneFace) {
  testsupport::ScratchDir scratch;
  port("p1", "left");
  config::GapPairingDiagnosticSpec pairing;
  // The coupling finds its pairing by this name, and the pairing brings in both end faces.
  pairing.name = "gp";
  pairing.source_surface = "left";
  pairing.target_surface = "right";
  config::GapThermalCouplingSpec coupling, disabled;
  coupling.name = "c";
  coupling.pairing = "gp";
  disabled = coupling;
  // The copy differs only in this flag. If it counted, the left face would have three assignments
  // instead of two.
  disabled.enabled = false;
  std::vector<thermal_analysis::ThermalSurfaceAssignmentRow> rows;
  std::vector<thermal_analysis::ThermalSurfaceAssignmentSummaryRow> summary;
  ASSERT_TRUE(thermal_analysis::computeThermalSurfaceAssignments(mesh.get(), model, {pairing}, {coupling, disabled},
                                                                 named, groups, rows, summary, error))
      << error;
  // One row for each outer face, with or without an assignment.
  ASSERT_EQ(rows.size(), 10u);
  int overlapping = 0;
  for (const thermal_analysis::ThermalSurfaceAssignmentRow& r : rows) {
    if (r.surface_group_names == "left") {
      EXPECT_EQ(r.assignment_count, 2);
      EXPECT_EQ(r.is_overlapping_assignment, 1);
      EXPECT_EQ(r.face_class, "other");  // centroid on the y axis: its normal -x is tangential
      ++overlapping;
    }
  }
  // Makes sure the loop met the left face exactly once; without this check the expectations inside
  // the if could be skipped unnoticed.
  EXPECT_EQ(overlapping, 1);
  // The left face counts as an overlap and not under "femh_only" as well. The right face has the
  // gap alone, which leaves 10 - 2 = 8 unassigned.
  const struct {
    const char* category;
    int faces;
  } expected[] = {{"femh_only", 0},         {"gap_coupling_only", 1}, {"femh_and_gap_overlap", 1},
                  {"unassigned_external", 8}, {"multi_femh_overlap", 0}, {"dirichlet_overlap", 0},
                  {"robin_overlap", 0},     {"flux_overlap", 0}};
  ASSERT_EQ(summary.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(summary[i].category, expected[i].category);
    EXPECT_EQ(summary[i].face_count, expected[i].faces) << expected[i].category;
  }
}

TEST_F(SurfaceReports, TemperaturesWeighFaceMeansByArea) {
  // Node temperatures: x (the solved unknown) + 10, so the face x = 0 has
  // mean 10 and the face x = 2 mean 12; a stretched copy of the right face
  // with area 3 gives the weighted mean (10 + 3 * 12) / 4.
  std::vector<double> solution;
  for (int i = 0; i < mesh->nodeSet->no_nodes; ++i) {
    fem::Node& n = mesh->nodeSet->nodes[i];
    n.potential = std::make_unique<fem::Potential>();
    // Unknowns are numbered from 1, so unknown i + 1 reads solution[i], the value pushed below.
    n.potential->setVariables(fem::Variable::SCALAR_UNKNOWN, i + 1, 1.0);
    solution.push_back(n.x + 10.0);
  }
  std::vector<config::ThermalSurfaceFace> left = *boundaryGroupFaces(mesh.get(), 11);
  std::vector<config::ThermalSurfaceFace> right = *boundaryGroupFaces(mesh.get(), 12);
  // Changes only this local copy; the named surface "right" is still resolved from the mesh.
  right[0].area = 3.0;
  groups["ends"] = {"ends", "external", {left[0], right[0]}};
  std::vector<thermal_analysis::ThermalSurfaceTemperatureSummaryRow> rows;
  ASSERT_TRUE(thermal_analysis::computeThermalSurfaceTemperatureSummaries(mesh.get(), model, {}, {}, named, groups,
                                                                          solution, rows, error))
      << error;
  ASSERT_EQ(rows.size(), 3u);  // "nowhere" has no faces and no row
  const thermal_analysis::ThermalSurfaceTemperatureSummaryRow& ends = rows[0];
  EXPECT_EQ(ends.surface_group_name, "ends");
  EXPECT_EQ(ends.face_count, 2);
  // (10 + 36) / 4 = 11.5, where a plain mean of the two faces would give 11.
  EXPECT_NEAR(ends.area_weighted_average_temperature, 11.5, 1e-12);
  EXPECT_NEAR(ends.min_face_average_temperature, 10.0, 1e-12);
  EXPECT_NEAR(ends.max_face_average_temperature, 12.0, 1e-12);
  EXPECT_EQ(ends.property_ids, "1");
  EXPECT_EQ(ends.bulk_sections, "");
  EXPECT_EQ(rows[1].surface_group_name, "left");
  // Without any solved value the faces have no temperature: a row of zeros.
  ASSERT_TRUE(thermal_analysis::computeThermalSurfaceTemperatureSummaries(mesh.get(), model, {}, {}, named, groups, {},
                                                                          rows, error));
  // The group still has its two faces, but only faces with a temperature are counted.
  EXPECT_EQ(rows[0].face_count, 0);
  EXPECT_EQ(rows[0].min_node_temperature, 0.0);
}

}  // namespace
