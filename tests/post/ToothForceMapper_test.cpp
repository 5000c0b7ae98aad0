// Harmonic tooth forces spread over the boundary segments of their tooth.
#include "post/ToothForceMapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <limits>

#include "FreshConditions.h"
#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/io/Logs.h"

namespace {

using nvhtest::csvRows;
using nvhtest::num;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

// Runs motor_nvh::runConfiguredToothForceMapping on a small two-tooth mesh and checks what it
// leaves on disk, in the logs and on stderr. The fixture builds the mesh, numbers some of its
// nodes and fills the settings in the global conditions. A test then adjusts those settings,
// writes a force table, runs the step and reads the CSV tables back by column index. Failure tests
// also check that none of the step's three tables remains. The last test exercises addLoad alone,
// without the fixture. The array order matters: index 0 is the per-node table, 1 the summary and 2
// the reduced vectors.
const char* const kFiles[] = {"tooth_force_mapping_nodes.csv", "tooth_force_mapping_summary.csv",
                              "tooth_force_reduced_vectors.csv"};

class ToothForceMapping : public testsupport::FreshConditions {
 protected:
  void SetUp() override {
    FreshConditions::SetUp();
    fem::SurfaceElementType::initializeElementType();
    fem::ElementType* line = &fem::SurfaceElementType::LINE_N2E1;
    fem::ElementType* quad = &fem::SurfaceElementType::QUAD_N4E4;
    // Tooth A (material 5): four collinear nodes on y = 2, segments of
    // lengths 1, 1 and 2. Tooth B (material 6): one quadrilateral.
    mesh = meshbuilders::buildMesh({{1, -2.0, 2.0, 0.0}, {2, -1.0, 2.0, 0.0}, {3, 0.0, 2.0, 0.0},
                                    {4, 2.0, 2.0, 0.0}, {11, 3.0, 0.0, 0.0}, {12, 4.0, 0.0, 0.0},
                                    {13, 4.0, 1.0, 0.0}, {14, 3.0, 1.0, 0.0}},
                                   {}, {{line, {1, 2}, 5}, {line, {2, 3}, 5}, {line, {3, 4}, 5},
                                        {quad, {11, 12, 13, 14}, 6}});
    // Node n gets unknown 2n - 1 for x and 2n for y, so node 4 holds 7 and 8. The nodes of tooth
    // B, 11 to 14, are left unnumbered, which is why a load on that tooth gives no reduced rows.
    for (int id : {1, 2, 3, 4}) nvhtest::numberNode(nvhtest::node(*mesh, id), 2 * id - 1, 2 * id);
    // Replaces the pair 5, 6 given just above. A 0 stands for no unknown, so 6 must not turn up in
    // the reduced vectors.
    nvhtest::numberNode(nvhtest::node(*mesh, 3), 5, 0);  // y of node 3 fixed
    settings().ENABLED = 1;
    settings().FORCE_FILE = "teeth.csv";
    // The fields are tooth id, material, has_angle and ANGLE_RAD. Force records name the tooth id
    // (3 or 4), while the mesh elements carry the material (5 or 6). With has_angle at 0 the angle
    // comes from the tooth's centroid as seen from CENTER.
    settings().TEETH = {{3, 5, 0, 0.0}, {4, 6, 0, 0.0}};
  }
  // Returns a reference into the global conditions, which is how an edit in a test reaches a run
  // that is handed only the mesh.
  config::TOOTH_FORCE_MAPPING& settings() { return conditions.motor_nvh_input.tooth_force_mapping; }
  std::string check() { return readFile("check"); }

  // Declared ahead of the two logs, so it is constructed before them and destroyed after them.
  testsupport::ScratchDir scratch;
  utility::Checker checkLog;
  utility::Outputter outputLog;
  std::unique_ptr<fem::Mesh> mesh;
};

TEST_F(ToothForceMapping, SharesFollowSegmentLengthsAndARadialForceOnPlusYPointsAlongY) {
  // One record among lines the reader has to pass over: a header, a comment and a blank line. The
  // record itself has blanks around its fields and a carriage return at its end.
  writeFile("teeth.csv",
            "frequency_hz,tooth_id,fr_re,fr_im,ft_re,ft_im\n"
            "# comment line\n"
            "\n"
            " 100 , 3, 1, 0, 0, 0 \r\n");
  // The centroid of tooth A is (-0.25, 2): its angle from this centre is +y.
  settings().CENTER = {-0.25, 0.0};
  EXPECT_TRUE(motor_nvh::runConfiguredToothForceMapping(mesh.get()));
  const auto nodes = csvRows(kFiles[0]);
  ASSERT_EQ(nodes.size(), 4u);
  // Each segment gives half its length to each of its end nodes, divided by the total length 4.
  // Node 1 gets 0.5/4, node 2 (0.5 + 0.5)/4, node 3 (0.5 + 1)/4 and node 4 1/4.
  const double shares[] = {0.125, 0.25, 0.375, 0.25};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(nodes[i][1], "3");
    EXPECT_EQ(nodes[i][2], "5");
    EXPECT_EQ(nodes[i][3], std::to_string(i + 1));
    // The centroid is the plain mean of the node positions, x = (-2 - 1 + 0 + 2)/4 = -0.25.
    // Weighting by segment length would give x = 0 and another angle.
    EXPECT_NEAR(num(nodes[i][4]), M_PI / 2, 1e-15);
    EXPECT_NEAR(num(nodes[i][9]), shares[i], 1e-15);
    EXPECT_NEAR(num(nodes[i][5]), 0.0, 1e-15);
    EXPECT_NEAR(num(nodes[i][7]), shares[i], 1e-15);
  }
  const auto summary = csvRows(kFiles[1]);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0][3], "uniform_on_boundary");
  EXPECT_EQ(summary[0][4], "3");
  EXPECT_EQ(summary[0][5], "4");
  EXPECT_DOUBLE_EQ(num(summary[0][6]), 4.0);
  EXPECT_NEAR(num(summary[0][8]), 0.0, 1e-15);   // Fx
  EXPECT_NEAR(num(summary[0][10]), 1.0, 1e-15);  // Fy
  EXPECT_NEAR(num(summary[0][12]), 0.0, 1e-15);
  EXPECT_NEAR(num(summary[0][14]), 1.0, 1e-15);
  // Every x and y unknown but node 3's y: dofs 1..5, 7, 8.
  const auto reduced = csvRows(kFiles[2]);
  std::vector<std::string> dofs;
  for (const auto& row : reduced) dofs.push_back(row[1]);
  EXPECT_EQ(dofs, (std::vector<std::string>{"1", "2", "3", "4", "5", "7", "8"}));
  EXPECT_NE(readFile("output").find("TOOTH_FORCE_MAPPING: mapped harmonic records = 1\n"), std::string::npos);
}

TEST_F(ToothForceMapping, TableLinesAndTeeth) {
  // Tooth 4 has only a quadrilateral: equal shares. Tangential -2 + 0.5i with
  // an angle of 0 acts along y. Tooth 9 is unknown.
  settings().TEETH[1].has_angle = 1;
  settings().DISTRIBUTION = 1;
  // The first line is already a record, so a table needs no header. The second is commented out,
  // and the third names a tooth that is not in TEETH, which drops that record without failing the
  // run.
  writeFile("teeth.csv",
            "100,4,1.5,0,-2,0.5\n"
            "#100,4,1.5,0,-2,0.5\n"
            "200,9,1,0,0,0\n");
  EXPECT_TRUE(motor_nvh::runConfiguredToothForceMapping(mesh.get()));
  const auto summary = csvRows(kFiles[1]);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0][3], "nearest_node_fallback");
  EXPECT_EQ(summary[0][4], "0");
  EXPECT_EQ(summary[0][5], "4");
  EXPECT_DOUBLE_EQ(num(summary[0][8]), 1.5);   // Fx = radial
  // At angle 0 the radial direction is +x and the tangential one +y, so the force is (1.5, -2 +
  // 0.5i) with no mixing of the two parts.
  EXPECT_DOUBLE_EQ(num(summary[0][10]), -2.0);  // Fy = tangential
  EXPECT_DOUBLE_EQ(num(summary[0][11]), 0.5);
  for (const auto& row : csvRows(kFiles[0])) EXPECT_DOUBLE_EQ(num(row[9]), 0.25);
  EXPECT_TRUE(csvRows(kFiles[2]).empty());  // the quadrilateral's nodes have no unknowns
}

// A record is read whole or the table is refused naming its line and field:
// a tooth read in part, a number with text after it, hexadecimal, inf, nan,
// a line of other fields (semicolons make one field) and a control
// character. (Such lines were once skipped, or taken in part: tooth "3.9"
// as tooth 3.) Only the first line that holds fields may be a header.
TEST_F(ToothForceMapping, ARecordThatDoesNotReadWholeIsRefusedNamingItsLineAndField) {
  // The table is a std::string so that one case can hold a zero byte. The nan case shows that a
  // first line with numbers in its other fields is not taken for a header.
  const struct {
    std::string table;
    const char* reason;
  } cases[] = {
      {"100,3.9,1,0,0,0\n", "line 1: field tooth \"3.9\" is not an integer"},
      {"frequency,tooth,fr_re,fr_im,ft_re,ft_im\n100,4x,1,0,0,0\n", "line 2: field tooth \"4x\" is not an integer"},
      {"100,4,1.5x,0,0,0\n", "line 1: field fr_re \"1.5x\" is not a number"},
      {"100,4,1,0x1,0,0\n", "line 1: field fr_im \"0x1\" is not a number"},
      {"100,4,1,0,inf,0\n", "line 1: field ft_re \"inf\" is not a number"},
      {"nan,4,1,0,0,0\n", "line 1: field frequency \"nan\" is not a number"},
      {"100,4,1,0,0,1e999\n", "line 1: field ft_im \"1e999\" is too large for a number"},
      {"100,4,1,0,0,0\n100;4;1.5;0;-2;0.5\n",
       "line 2: it holds 1 fields; a record is frequency,tooth,fr_re,fr_im,ft_re,ft_im and nothing after them"},
      {"100,4,1,0,0,0,7\n",
       "line 1: it holds 7 fields; a record is frequency,tooth,fr_re,fr_im,ft_re,ft_im and nothing after them"},
      {"100,4,1,0,0,0\nfrequency,tooth,fr_re,fr_im,ft_re,ft_im\n", "line 2: field frequency \"frequency\" is not a number"},
      {std::string("100,4,1,0\0,0,0\n", 16),
       "line 1: it holds the control character 0x00 at column 10; a force table holds text, blanks and tabs only"},
  };
  for (const auto& c : cases) {
    writeFile("teeth.csv", c.table);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::runConfiguredToothForceMapping(mesh.get())) << c.table;
    const std::string reason = std::string("TOOTH_FORCE_MAPPING: teeth.csv, ") + c.reason + "\n";
    // Compares the whole of stderr, so a second message from the same run would fail too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), reason) << c.table;
    for (const char* name : kFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
}

TEST_F(ToothForceMapping, RecordsOfAToothWithoutAFiniteAngleAreCountedAndLeftOut) {
  settings().TEETH[1].has_angle = 1;
  settings().TEETH[1].ANGLE_RAD = std::numeric_limits<double>::infinity();
  // Two records belong to tooth 4, whose given angle is infinite, and one to tooth 3, whose angle
  // is computed. The run still succeeds, with one summary row.
  writeFile("teeth.csv", "100,4,1,0,0,0\n200,4,1,0,0,0\n100,3,1,0,0,0\n");
  EXPECT_TRUE(motor_nvh::runConfiguredToothForceMapping(mesh.get()));
  EXPECT_EQ(csvRows(kFiles[1]).size(), 1u);
  EXPECT_NE(check().find("TOOTH_FORCE_MAPPING: skipped 2 records whose tooth angle is not finite\n"),
            std::string::npos);
}

TEST_F(ToothForceMapping, NoTeethGivesFalseAndLeavesNoFileOfTheStep) {
  settings().TEETH.clear();
  writeFile("teeth.csv", "100,3,1,0,0,0\n");
  // Stale tables are planted first, so their absence afterwards shows that the failing run removed
  // them.
  for (const char* name : kFiles) writeFile(name, "earlier run\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::runConfiguredToothForceMapping(mesh.get()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TOOTH_FORCE_MAPPING: no force record of teeth.csv names a tooth of TEETH.\n");
  // The tables it began to write go with the failed step.
  for (const char* name : kFiles) EXPECT_FALSE(fileExists(name)) << name;
}

TEST_F(ToothForceMapping, FailuresSayWhyAndLeaveNoEarlierRunsFiles) {
  // message is a std::string because the missing-file text includes a path known only at run time.
  struct Case {
    const char* name;
    bool nullMesh;
    const char* forceFile;
    const char* table;
    std::string message;
  };
  // A file that is not there says so, naming the path the run looked in.
  const std::string absent = (std::filesystem::current_path() / "absent.csv").string();
  const Case cases[] = {
      {"null mesh", true, "teeth.csv", "100,3,1,0,0,0\n", "TOOTH_FORCE_MAPPING: skipped because mesh is null.\n"},
      {"no file", false, "", "", "TOOTH_FORCE_MAPPING: skipped because FORCE_FILE is empty.\n"},
      {"missing", false, "absent.csv", "",
       "TOOTH_FORCE_MAPPING: the force file \"absent.csv\" (FORCE_FILE) cannot be opened: No such file or directory "
       "(looked for " + absent + ")\n"},
      {"no records", false, "teeth.csv", "f,t,a,b,c,d\n# none\n\n",
       "TOOTH_FORCE_MAPPING: no force records in teeth.csv\n"},
      {"a short record", false, "teeth.csv", "f,t,a,b,c,d\n1,2,3\n",
       "TOOTH_FORCE_MAPPING: teeth.csv, line 2: it holds 3 fields; a record is frequency,tooth,fr_re,fr_im,ft_re,"
       "ft_im and nothing after them\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Planted again for every case, since the run before has just removed them.
    for (const char* name : kFiles) writeFile(name, "earlier run\n");
    writeFile("teeth.csv", c.table);
    settings().FORCE_FILE = c.forceFile;
    EXPECT_FALSE(motor_nvh::runConfiguredToothForceMapping(c.nullMesh ? nullptr : mesh.get()));
    // Searched for rather than compared whole, because one checkLog serves all the cases.
    EXPECT_NE(check().find(c.message), std::string::npos) << check();
    for (const char* name : kFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
}

// The force is added as passed, not multiplied by the weight: fx = (1 + 2i) + 1 = 2 + 2i and fy =
// 3 + 1 = 4, while the weights sum separately to 0.25 + 0.5. A caller that wants a share of a
// force must scale it beforehand.
TEST(ToothForceAddLoad, AccumulatesAndIgnoresNullNodes) {
  std::map<int, motor_nvh::NodeLoad> loads;
  fem::Node node(8, 0.0, 0.0, 0.0);
  motor_nvh::addLoad(loads, nullptr, {1.0, 1.0}, 1.0);
  motor_nvh::addLoad(loads, &node, {{1.0, 2.0}, 3.0}, 0.25);
  motor_nvh::addLoad(loads, &node, {{1.0, 0.0}, 1.0}, 0.5);
  // Checked before loads[8] is read, because operator[] would insert a missing entry.
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[8].node, &node);
  EXPECT_EQ(loads[8].fx, std::complex<double>(2.0, 2.0));
  EXPECT_EQ(loads[8].fy, std::complex<double>(4.0, 0.0));
  EXPECT_DOUBLE_EQ(loads[8].weight, 0.75);
}

}  // namespace
