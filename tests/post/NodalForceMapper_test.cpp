// Electromagnetic nodal forces of an ORMEL result file summed onto the
// structural unknowns of a mesh whose unknowns the tests number themselves.
#include "post/NodalForceMapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "FreshConditions.h"
#include "MotorNvhTestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/io/RunFailure.h"

namespace {

using nvhtest::ForceBlock;
using nvhtest::csvRows;
using nvhtest::num;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

const char* const kFiles[] = {"motor_nvh_nodal_force_summary.csv", "motor_nvh_nodal_force_nodes.csv",
                              "motor_nvh_nodal_force_reduced_vectors.csv"};

class NodalForceMapping : public testsupport::FreshConditions {
 protected:
  void SetUp() override {
    FreshConditions::SetUp();
    // Node 1: x, y, z free (1, 2, 3); node 2: x, y free (4, 5), z fixed;
    // node 3: no unknowns at all.
    mesh = meshbuilders::buildMesh({{1, 1.0, 0.0, 0.0}, {2, 0.0, 2.0, 0.0}, {3, -1.0, 0.0, 0.0}}, {});
    nvhtest::numberNode(nvhtest::node(*mesh, 1), 1, 2, 3);
    nvhtest::numberNode(nvhtest::node(*mesh, 2), 4, 5, -6);
    settings().ENABLED = 1;
    settings().FORCE_FILE = "forces.orm";
  }
  config::MOTOR_NVH_NODAL_FORCE& settings() { return conditions.motor_nvh_input.motor_nvh_nodal_force; }
  std::string check() { return readFile("check"); }

  testsupport::ScratchDir scratch;
  utility::Checker checkLog;
  utility::Outputter outputLog;
  std::unique_ptr<fem::Mesh> mesh;
};

TEST_F(NodalForceMapping, SumsRecordsOntoTheFreeUnknownsOfEachBlock) {
  // Out of time order; node 1 listed twice; node 9 is not in the mesh; the
  // third block is empty.
  writeFile("forces.orm", nvhtest::ormelForceFile({
                              {2, 1, 0.5, 7, {{1, 1.0, 2.0, 3.0}, {1, 10.0, 20.0, 30.0}, {2, 4.0, 5.0, 6.0},
                                              {9, 100.0, 100.0, 100.0}, {3, 0.25, 0.5, 0.75}}},
                              {1, 1, 0.25, 3, {{2, -4.0, 0.0, 1.0}}},
                              {3, 2, 0.75, 8, {}},
                          }));
  EXPECT_TRUE(motor_nvh::runConfiguredNodalForceMapping(mesh.get()));

  const auto summary = csvRows(kFiles[0]);
  ASSERT_EQ(summary.size(), 3u);
  // Block 1: 5 records, 4 matched (node 1 twice, 2, 3), 1 missing.
  EXPECT_EQ(summary[0][0], "2");
  EXPECT_EQ(summary[0][2], "7");
  EXPECT_DOUBLE_EQ(num(summary[0][3]), 0.5);
  EXPECT_EQ(summary[0][4], "5");
  EXPECT_EQ(summary[0][5], "4");
  EXPECT_EQ(summary[0][6], "1");
  EXPECT_DOUBLE_EQ(num(summary[0][7]), 115.25);   // total fx
  EXPECT_DOUBLE_EQ(num(summary[0][10]), 15.25);   // mapped fx
  EXPECT_DOUBLE_EQ(num(summary[0][12]), 39.75);   // mapped fz
  EXPECT_EQ(summary[0][13], "5");                 // dofs 1..5; node 2's fz is fixed, node 3 has none
  EXPECT_EQ(summary[2][4], "0");
  EXPECT_EQ(summary[2][13], "0");

  const auto nodes = csvRows(kFiles[1]);
  ASSERT_EQ(nodes.size(), 6u);
  EXPECT_EQ(nodes[3][4], "9");
  EXPECT_EQ(nodes[3][5], "0");
  EXPECT_EQ(nodes[1][5], "1");

  const auto reduced = csvRows(kFiles[2]);
  ASSERT_EQ(reduced.size(), 7u);  // 5 of block 1, then 2 of block 2 (file order, not time order)
  const double expected[] = {11.0, 22.0, 33.0, 4.0, 5.0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(reduced[i][4], std::to_string(i + 1));
    EXPECT_DOUBLE_EQ(num(reduced[i][5]), expected[i]);
    EXPECT_DOUBLE_EQ(num(reduced[i][6]), 0.0);
  }
  EXPECT_EQ(reduced[5][0], "1");
  EXPECT_EQ(reduced[5][4], "4");
  EXPECT_DOUBLE_EQ(num(reduced[5][5]), -4.0);

  EXPECT_NE(readFile("output").find("MOTOR_NVH_NODAL_FORCE: blocks = 3, matched node records = 5\n"),
            std::string::npos);
  EXPECT_NE(check().find("motor_nvh_nodal_force_reduced_vectors.csv; missing records=1\n"), std::string::npos);
}

TEST_F(NodalForceMapping, RecordsOfUnknownNodesAloneGiveFalseAndLeaveNoFileOfTheStep) {
  writeFile("forces.orm", nvhtest::ormelForceFile({{1, 1, 0.0, 1, {{41, 1.0, 1.0, 1.0}, {42, 2.0, 2.0, 2.0}}}}));
  for (const char* name : kFiles) writeFile(name, "earlier run\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(motor_nvh::runConfiguredNodalForceMapping(mesh.get()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: MOTOR_NVH_NODAL_FORCE: forces.orm: force records naming a node the mesh does not hold: 2 (the "
            "first: node 41, line 4); their force is left out of the mapped force\n"
            "MOTOR_NVH_NODAL_FORCE: no force record of forces.orm matched a mesh node.\n");
  // The tables it began to write go with the failed step; the check log
  // does not claim them.
  for (const char* name : kFiles) EXPECT_FALSE(fileExists(name)) << name;
  EXPECT_EQ(check().find("motor_nvh_nodal_force_reduced_vectors.csv; missing records"), std::string::npos);
}

// A spectrum or orders the input switched on that cannot be formed fail the
// step: its reason on stderr and in check, none of its files left.
TEST_F(NodalForceMapping, AnAskedForOutputThatCannotBeFormedFailsTheStep) {
  struct Case {
    int timeFft, orders;
    std::vector<const char*> files;  // the switched-on output's own
    const char* message;
  };
  const Case cases[] = {
      {1, 0, {"motor_nvh_nodal_force_fft_reduced_vectors.csv"},
       "MOTOR_NVH_NODAL_FORCE_FFT: skipped because time grid is not valid.\n"},
      {0, 1,
       {"motor_nvh_force_circumferential_orders.csv", "motor_nvh_force_circumferential_order_summary.csv",
        "motor_nvh_force_circumferential_grid.csv"},
       "MOTOR_NVH_FORCE_CIRCUMFERENTIAL_ORDER: skipped because explicit FFT_FUNDAMENTAL_FREQUENCY and "
       "FFT_SAMPLES_PER_PERIOD are required.\n"},
  };
  // A single block: no time grid, and no fundamental frequency given.
  writeFile("forces.orm", nvhtest::ormelForceFile({{1, 1, 0.0, 1, {{1, 1.0, 1.0, 1.0}}}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const char* name : kFiles) writeFile(name, "earlier run\n");
    for (const char* name : c.files) writeFile(name, "earlier run\n");
    settings().TIME_FFT = c.timeFft;
    settings().FORCE_CIRCUMFERENTIAL_ORDER = c.orders;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::runConfiguredNodalForceMapping(mesh.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_NE(check().find(c.message), std::string::npos) << check();
    for (const char* name : kFiles) EXPECT_FALSE(fileExists(name)) << name;
    for (const char* name : c.files) EXPECT_FALSE(fileExists(name)) << name;
  }
}

TEST_F(NodalForceMapping, SwitchedOffDoesNothing) {
  settings().ENABLED = 0;
  writeFile(kFiles[0], "old\n");
  EXPECT_TRUE(motor_nvh::runConfiguredNodalForceMapping(nullptr));
  EXPECT_EQ(readFile(kFiles[0]), "old\n");
}

TEST_F(NodalForceMapping, EarlyFailuresSayWhyAndLeaveNoEarlierRunsFiles) {
  struct Case {
    const char* name;
    bool nullMesh;
    std::string forceFile;
    std::string blockName;
    std::string message;
  };
  const Case cases[] = {
      {"null mesh", true, "forces.orm", "STRE", "MOTOR_NVH_NODAL_FORCE: skipped because mesh is null.\n"},
      {"no force file", false, "", "STRE", "MOTOR_NVH_NODAL_FORCE: skipped because FORCE_FILE is empty.\n"},
      // The file's name as given and the path it was looked for under.
      {"missing file", false, "absent.orm", "",
       "MOTOR_NVH_NODAL_FORCE: the force file \"absent.orm\" (FORCE_FILE) cannot be opened: No such file or "
       "directory (looked for " + (std::filesystem::current_path() / "absent.orm").string() + ")\n"},
      {"a directory", false, "forces.d", "",
       "MOTOR_NVH_NODAL_FORCE: the force file \"forces.d\" (FORCE_FILE) cannot be opened: Is a directory "
       "(looked for " + (std::filesystem::current_path() / "forces.d").string() + ")\n"},
      // Read, it would block until a writer came.
      {"a FIFO", false, "forces.fifo", "",
       "MOTOR_NVH_NODAL_FORCE: the force file \"forces.fifo\" (FORCE_FILE) cannot be opened: it is a FIFO, not a "
       "regular file (looked for " + (std::filesystem::current_path() / "forces.fifo").string() + ")\n"},
      {"no such block", false, "forces.orm", "FORC",
       "MOTOR_NVH_NODAL_FORCE: failed to read FORC block from forces.orm\n"},
  };
  writeFile("forces.orm", nvhtest::ormelForceFile({{1, 1, 0.0, 1, {{1, 1.0, 1.0, 1.0}}}}));
  ASSERT_EQ(mkdir("forces.d", 0700), 0);
  ASSERT_EQ(mkfifo("forces.fifo", 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : kFiles) writeFile(name, "earlier run\n");
    writeFile("motor_nvh_nodal_force_fft_reduced_vectors.csv", "earlier run\n");
    settings().TIME_FFT = 1;
    settings().FORCE_FILE = c.forceFile;
    settings().BLOCK_NAME = c.blockName;
    EXPECT_FALSE(motor_nvh::runConfiguredNodalForceMapping(c.nullMesh ? nullptr : mesh.get()));
    EXPECT_NE(check().find(c.message), std::string::npos) << check();
    for (const char* name : kFiles) EXPECT_FALSE(fileExists(name)) << name;
    EXPECT_FALSE(fileExists("motor_nvh_nodal_force_fft_reduced_vectors.csv"));
  }
}

TEST_F(NodalForceMapping, AnOutputThatCannotBeCreatedIsNamed) {
  writeFile("forces.orm", nvhtest::ormelForceFile({{1, 1, 0.0, 1, {{1, 1.0, 1.0, 1.0}}}}));
  // A directory where the file should go, holding a user's file: no run
  // removes it, nor an empty one (a run writes no directory), and the link
  // ends naming it and the system's reason.
  ASSERT_EQ(mkdir("motor_nvh_nodal_force_nodes.csv", 0700), 0);
  writeFile("motor_nvh_nodal_force_nodes.csv/kept", "a user's file\n");
  try {
    motor_nvh::runConfiguredNodalForceMapping(mesh.get());
    ADD_FAILURE() << "the link ran over a directory of its output's name";
  } catch (const utility::RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "Cannot remove the earlier file motor_nvh_nodal_force_nodes.csv: Is a directory");
  }
  EXPECT_EQ(readFile("motor_nvh_nodal_force_nodes.csv/kept"), "a user's file\n");
}

// Values absent at the end of a record read as 0.
TEST_F(NodalForceMapping, ValuesAbsentAtTheEndOfARecordReadAsZero) {
  writeFile("forces.orm", "STEP\n1 1 0.0\nSTRE 1\n1 1.0 2.0 3.0\n2 4.0 5.0\n      -1\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(motor_nvh::runConfiguredNodalForceMapping(mesh.get()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const auto nodes = csvRows(kFiles[1]);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0][4], "1");
  EXPECT_EQ(nodes[1][4], "2");
  EXPECT_EQ(num(nodes[1][8]), 0.0);  // absent at the end of the row
  const auto summary = csvRows(kFiles[0]);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0][4], "2");
  EXPECT_DOUBLE_EQ(num(summary[0][7]), 5.0);
}

// A record with a value that is not a finite number ends the link naming
// its file, line and field, and the link leaves none of its files. (Such
// records were once left out with a warning, a block whose time was not
// finite skipped, and a file of nothing else failed only for that.)
TEST_F(NodalForceMapping, ARecordThatDoesNotReadWholeFailsNamingIt) {
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"STEP\n1 1 0.0\nSTRE 1\n1 1.0 2.0 3.0\n38 1.0 nan 3.0\n      -1\n",
       "MOTOR_NVH_NODAL_FORCE: forces.orm, line 5: node 38: its fy \"nan\" is not a number\n"},
      {"STEP\n1 1 0.0\nSTRE 1\n41 1e400 2.0 0\n      -1\n",
       "MOTOR_NVH_NODAL_FORCE: forces.orm, line 4: node 41: its fx \"1e400\" is too large for a number\n"},
      {"STEP\n1 1 0.0\nSTRE 1\n1 1.0 1.0 1.0\n      -1\nSTEP\n2 1 nan\nSTRE 2\n1 1.0 1.0 1.0\n      -1\n",
       "MOTOR_NVH_NODAL_FORCE: forces.orm, line 7: the time \"nan\" is not a number\n"},
      // A header moved off the first column would drop its step's forces.
      {"STEP\n1 1 0.0\n STRE 200\n1 1.0 2.0 3.0\n      -1\n",
       "MOTOR_NVH_NODAL_FORCE: forces.orm, line 3: \"STRE 200\" is neither a step header nor a block header "
       "(\"STRE step-number\" from the line's first column) nor within a block\n"},
      {"STEP\n1 1 0.0\nSTRE 1\n-3 1e-2 0 0\n      -1\n",
       "MOTOR_NVH_NODAL_FORCE: forces.orm, line 4: node id -3 is outside 1 to 2147483647, the ids a mesh can "
       "hold\n"},
  };
  for (const auto& c : cases) {
    writeFile("forces.orm", c.text);
    for (const char* name : kFiles) writeFile(name, "earlier run\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(motor_nvh::runConfiguredNodalForceMapping(mesh.get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.reason);
    for (const char* name : kFiles) EXPECT_FALSE(fileExists(name)) << name;
  }
}

// A block of another name holds no forces of the run: it is passed over
// with a warning naming its first line, so that a mistyped force block
// ("STR 200") is seen, and the forces of the STRE blocks are mapped.
TEST_F(NodalForceMapping, BlocksOfOtherNamesArePassedOverWithAWarning) {
  writeFile("forces.orm",
            "STEP\n1 1 0.0\nSTR 200\n1 9.0 9.0 9.0\n      -1\nSTRE 1\n1 1.0 2.0 3.0\n      -1\n"
            "STEP\n2 1 0.5\nDISP 2\n1 5 5 5\n      -1\nSTRE 2\n2 4.0 0 0\n      -1\nDISP 3\n1 5 5 5\n      -1\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(motor_nvh::runConfiguredNodalForceMapping(mesh.get()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: MOTOR_NVH_NODAL_FORCE: forces.orm, line 11: the block \"DISP\" is passed over (2 blocks so "
            "named); the forces are read from STRE blocks (BLOCK_NAME)\n"
            "WARNING: MOTOR_NVH_NODAL_FORCE: forces.orm, line 3: the block \"STR\" is passed over (1 block so "
            "named); the forces are read from STRE blocks (BLOCK_NAME)\n");
  const auto rows = csvRows("motor_nvh_nodal_force_summary.csv");
  ASSERT_EQ(rows.size(), 2u);
  // The total force of each STRE block alone.
  EXPECT_DOUBLE_EQ(num(rows[0][7]), 1.0);
  EXPECT_DOUBLE_EQ(num(rows[1][7]), 4.0);
}

}  // namespace
