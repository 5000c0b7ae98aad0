// Surface reference texts to mesh faces (automatic group, named surface,
// numeric id) and the face diagnostics report.
#include <gtest/gtest.h>

#include <cmath>

#include "../assembly/ScalarProblems.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "thermal_analysis/SurfaceReferences.h"

using config::ThermalSurfaceFace;
using config::ThermalSurfaceGroup;
using meshbuilders::Box;

namespace {

// Turns surface reference texts into lists of mesh faces and lists faces of several sources in one
// diagnostics table. Both tests start from the same cube, where a surface found by its property
// has four faces, so the count alone tells which source answered. Face groups and the
// name-to-property map are passed in as arguments, while bulk section names are read from the
// global conditions. Those outlive a test, so TearDown resets them.
class SurfaceReferences : public testing::Test {
 protected:
  void TearDown() override { config::resetConditions(); }

  // Unit cube of 2 x 2 x 2 hexahedra: faces x = 0 carry property 11, x = 1
  // property 12.
  std::unique_ptr<fem::Mesh> cube() {
    Box box;
    box.nx = box.ny = box.nz = 2;
    // Each end is a 2 x 2 patch, so a property resolves to four faces of 0.5 x 0.5 = 0.25.
    return scalarproblems::boxWithFaces(box, {{0, 0.0, 11}, {0, 1.0, 12}});
  }
};

TEST_F(SurfaceReferences, ReferenceTextsResolveByTheOneRule) {
  auto mesh = cube();
  config::ThermalSurfaceGroup automatic;
  config::ThermalSurfaceFace marked;
  marked.key = {{1, 2, 3}};
  automatic.faces = {marked};
  // "both" is also a named surface for property 11, which has four faces. The expected count of 1
  // shows that the group wins over the name.
  const std::map<std::string, config::ThermalSurfaceGroup> groups = {{"both", automatic}};
  const std::map<std::string, int> named = {{"both", 11}, {"hot", 12}, {"nowhere", 77}};
  struct Case {
    std::string reference;
    bool resolves;
    std::size_t faces;
  };
  // A number may follow a blank or a plus sign, but nothing may follow the number, and it must fit
  // the id type. An id that no face carries (77 or 99) still resolves, with an empty list.
  const std::vector<Case> cases = {
      {"both", true, 1},   {"hot", true, 4},     {"11", true, 4},     {" 11", true, 4},  {"+12", true, 4},
      {"nowhere", true, 0}, {"99", true, 0},     {"11a", false, 0},   {"", false, 0},    {"abc", false, 0},
      {"11 ", false, 0},   {"99999999999", false, 0}};
  for (const Case& c : cases) {
    // Three stale entries go in, so a count of 0 proves the list is cleared, on failure too.
    std::vector<config::ThermalSurfaceFace> faces(3);
    EXPECT_EQ(thermal_analysis::resolveThermalSurfaceGroupFaces(mesh.get(), c.reference, named, groups, faces),
              c.resolves)
        << "'" << c.reference << "'";
    EXPECT_EQ(faces.size(), c.faces) << "'" << c.reference << "'";
  }
  std::vector<config::ThermalSurfaceFace> faces;
  ASSERT_TRUE(thermal_analysis::resolveThermalSurfaceGroupFaces(mesh.get(), "11", named, groups, faces));
  for (const config::ThermalSurfaceFace& f : faces) {
    EXPECT_NEAR(f.area, 0.25, 1e-12);
    EXPECT_NEAR(f.normalX, -1.0, 1e-12);
    EXPECT_EQ(f.ownerPropertyId, 1);  // the material of the element under the face
    EXPECT_EQ(f.ownerBulkSectionId, -1);
    EXPECT_TRUE(f.isExternal);
    EXPECT_EQ(f.nodeIds.size(), 4u);
    EXPECT_GT(f.ownerElementId, 0);
  }
  // A null mesh counts as resolved and empties the four faces left from the call above, so true
  // does not mean that faces were found.
  EXPECT_TRUE(thermal_analysis::resolveThermalSurfaceGroupFaces(nullptr, "11", named, groups, faces));
  EXPECT_TRUE(faces.empty());
}

TEST_F(SurfaceReferences, FaceDiagnosticsOfEveryGroup) {
  testsupport::ScratchDir scratch;
  auto mesh = cube();
  config::ThermalSurfaceGroup axis;
  config::ThermalSurfaceFace onAxis;  // on the z axis: r = 0, theta = 0
  onAxis.ownerElementId = 4;
  onAxis.ownerBulkSectionId = 3;
  // With r = 0 and theta = 0 the radial direction is +x, which makes normal_radial exactly 1.
  onAxis.normalX = 1.0;
  onAxis.area = 2.0;
  config::ThermalSurfaceFace slanted;
  slanted.centroidX = 1.0;
  slanted.centroidY = 1.0;
  // The centroid (1, 1) lies at 45 degrees and the normal points the same way: radial 0.5 + 0.5 =
  // 1, tangential 0.
  slanted.normalX = slanted.normalY = std::sqrt(0.5);
  axis.faces = {onAxis, slanted};
  conditions.bdf_import_input.bulk_sections = {{3, "core"}};
  std::vector<thermal_analysis::ThermalSurfaceFaceDiagnostic> rows;
  std::string error;
  ASSERT_TRUE(thermal_analysis::computeThermalSurfaceFaceDiagnostics(mesh.get(), {{"hot", 12}, {"zz", 55}},
                                                                     {{"axis, \"a\"", axis}}, rows, error));
  // Two faces of the group and four of "hot"; "zz" has no face and adds no row.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].surface_group_name, "axis, \"a\"");
  EXPECT_EQ(rows[0].r, 0.0);
  EXPECT_EQ(rows[0].theta, 0.0);
  EXPECT_EQ(rows[0].normal_radial, 1.0);
  EXPECT_EQ(rows[0].bulk_section_name, "core");
  EXPECT_EQ(rows[0].face_class, "radial_like");
  EXPECT_NEAR(rows[1].normal_radial, 1.0, 1e-15);
  EXPECT_NEAR(rows[1].normal_tangential, 0.0, 1e-15);
  EXPECT_EQ(rows[1].face_index, 1);
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(rows[i].surface_group_name, "hot");
    // The index starts again at 0 in each group.
    EXPECT_EQ(rows[i].face_index, i - 2);
    EXPECT_EQ(rows[i].bulk_section_id, -1);
    EXPECT_EQ(rows[i].bulk_section_name, "");
  }
  ASSERT_TRUE(thermal_analysis::writeThermalSurfaceFacesCsv("faces.csv", rows));
  const std::string text = testsupport::readFile("faces.csv");
  EXPECT_EQ(text.find("surface_group_name,face_index,bulk_section_id,bulk_section_name,property_id,region_id,"
                      "element_id,centroid_x,"),
            0u);
  // The name holds a comma and quotes, so the field is quoted and its inner quotes are doubled.
  EXPECT_NE(text.find("\n\"axis, \"\"a\"\"\",0,3,core,0,0,4,"), std::string::npos);

  ASSERT_TRUE(thermal_analysis::computeThermalSurfaceFaceDiagnostics(mesh.get(), {}, {}, rows, error));
  EXPECT_TRUE(rows.empty());
  ASSERT_TRUE(thermal_analysis::writeThermalSurfaceFacesCsv("empty.csv", rows));
  const std::string empty = testsupport::readFile("empty.csv");
  // Without rows the file still gets its header line.
  EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 1);
}

}  // namespace
