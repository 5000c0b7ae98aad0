// The result files of the scalar field post-processing: the total result
// text, the ORMEL and FEMAP post files and their failure results.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "TestSupport.h"
#include "assembly/ScalarProblems.h"
#include "post/ElectroStaticPostProcessor.h"

using fem::PotentialSource;
using namespace scalarproblems;
using testsupport::readFile;

namespace {

// Rule line of the total result file, 104 characters wide, the width the step line between two of
// them is padded to.
const std::string kStars(104, '*');

// Builds the whole expected text, so the tests compare the file byte for byte. Step 1 and time
// 1e-3 s are fixed in it. Each column title is padded to 18 characters: "Temperature" has 11 and
// gets 7 blanks. A title over 18 characters would wrap the unsigned subtraction and make the
// string constructor throw.
std::string totalFile(const std::string& value, const std::string& source, const std::string& rows) {
  return kStars + "\n" +
         "*                            Step No.     1    Time   1.0000000000e-03 sec                         "
         "    *\n" +
         kStars + "\n\n" + "***  Sources   *********************************************************\n" +
         "       ID No.      " + value + std::string(18 - value.size(), ' ') + " " + source +
         std::string(18 - source.size(), ' ') + "\n" + rows;
}

class ScalarFieldResultFiles : public testing::Test {
 protected:
  // The box is two cells long in x, and its face at x = 0 carries the number 11 that the surface
  // sources below refer to. No system is solved here: the solution stays empty and compute must
  // still accept it.
  void SetUp() override {
    resetRun(1, 2.0, {11});
    setSources({});
    meshbuilders::Box box;
    box.nx = 2;
    mesh = boxWithFaces(box, {{0, 0.0, 11}});
    mesh->defineMesh();
    solution.clear();
  }
  // The run's conditions are global and would otherwise carry over into the next test.
  void TearDown() override { config::resetConditions(); }
  testsupport::ScratchDir scratch;
  std::unique_ptr<fem::Mesh> mesh;
  std::vector<double> solution;
};

TEST_F(ScalarFieldResultFiles, TotalResultFileWithAndWithoutSources) {
  post::ElectroStaticPostProcessor p;
  ASSERT_TRUE(p.compute(mesh.get(), solution));
  ASSERT_TRUE(p.writeTotalThermalResultFile("t"));
  EXPECT_EQ(readFile("t"), totalFile("Temperature", "Heat Source", "      (no sources)\n"));

  // One source of each kind, with the row it must give: the surface potential shows its 2.5, the
  // nodal one the sum of its list (1 + 3 = 4, not the 9.0), the volume source 7 in the second
  // column, and convection zeros in both.
  setSources({{PotentialSource::POTENTIAL_GIVEN_SURFACE, 11, 2.5},
              {PotentialSource::NODAL_POTENTIAL, 0, 9.0, 0.0, {1, 2}, {1.0, 3.0}},
              {PotentialSource::VOLUME_SOURCE, 1, 7.0},
              {PotentialSource::CONVECTION, 11, 5.0, 20.0}});
  // The sources were replaced after compute ran, so their totals have to be formed again before
  // writing.
  p.calculateSourceTotals(conditions.potential_source_set.get());
  ASSERT_TRUE(p.writeTotalResultFile("e"));
  EXPECT_EQ(readFile("e"), totalFile("Potential(V)", "Charge(C)",
                                     "           1        2.50000e+00        0.00000e+00\n"
                                     "           2        4.00000e+00        0.00000e+00\n"
                                     "           3        0.00000e+00        7.00000e+00\n"
                                     "           4        0.00000e+00        0.00000e+00\n"));
  EXPECT_FALSE(p.writeTotalResultFile(nullptr));
  EXPECT_FALSE(p.writeTotalResultFile("no_such_dir/e"));
}

TEST_F(ScalarFieldResultFiles, OrmelFileHoldsElementAndNodeBlocks) {
  post::ElectroStaticPostProcessor p;
  ASSERT_TRUE(p.compute(mesh.get(), solution));
  ASSERT_TRUE(p.writeOrmelThermalFile("thermal.orm", 1, 1, 0.001));
  const std::string text = readFile("thermal.orm");
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("STEP", 0), 0u);
  EXPECT_NE(text.find("EVAL    1(I8,5E14.0)\n"), std::string::npos);
  EXPECT_NE(text.find("STRE    1(I8,5E14.0)\n"), std::string::npos);
  size_t rows = 0;
  // Counts line ends, so the last row must be terminated too.
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++rows;
  // Step header (2 lines), two block headers, two terminators, one row per
  // volume element and per node.
  EXPECT_EQ(rows,
            6u + mesh->elementSet->volumeElements.size() + static_cast<size_t>(mesh->nodeSet->no_nodes));
}

TEST_F(ScalarFieldResultFiles, FemapThermalFileHoldsTenVectors) {
  post::ElectroStaticPostProcessor p;
  ASSERT_TRUE(p.compute(mesh.get(), solution));
  ASSERT_TRUE(p.writeFemapThermalFile("thermal.neu", 1, 0.001));
  const std::string text = readFile("thermal.neu");
  // Element and node vectors are numbered in step with their titles: k = 4 expects 70175 with
  // THERM-elem-5 and 275 with THERM-node-5.
  for (int k = 0; k < 5; ++k) {
    EXPECT_NE(text.find("1," + std::to_string(70171 + k) + ",1,\nTHERM-elem-" + std::to_string(k + 1) + "\n"),
              std::string::npos);
    EXPECT_NE(text.find("1," + std::to_string(271 + k) + ",1,\nTHERM-node-" + std::to_string(k + 1) + "\n"),
              std::string::npos);
  }
}

// A file that cannot be created is reported as not written.
TEST_F(ScalarFieldResultFiles, UnwritablePostFilesFail) {
  post::ElectroStaticPostProcessor p;
  ASSERT_TRUE(p.compute(mesh.get(), solution));
  // A directory holding the name makes opening it for writing fail, whatever the user's
  // permissions.
  ASSERT_EQ(mkdir("taken", 0755), 0);
  // Keeps anything these two writers print out of the test output; the captured text is dropped.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(p.writeOrmelThermalFile("taken", 1, 1, 0.001));
  EXPECT_FALSE(p.writeFemapThermalFile("taken", 1, 0.001));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(p.writeVtkFieldFile("taken", mesh.get(), "temperature"));
  EXPECT_FALSE(p.writeOrmelThermalFile(nullptr, 1, 1, 0.0));
  EXPECT_FALSE(p.writeVtkFieldFile("x.vtk", nullptr, nullptr));
}

// Nodes without degrees of freedom read 0; an unusable mesh gives no rows.
TEST_F(ScalarFieldResultFiles, ComputeOnUnusableMeshes) {
  post::ElectroStaticPostProcessor p;
  EXPECT_FALSE(p.compute(nullptr, solution));
  fem::Mesh empty;
  EXPECT_FALSE(p.compute(&empty, solution));
  EXPECT_TRUE(p.elementResults().empty());
  EXPECT_TRUE(p.nodeResults().empty());
  // Electrostatic and thermal files of an empty result are still complete.
  ASSERT_TRUE(p.writeOrmelElectricFile("e.orm", 1, 1, 0.001));
  // The block's terminator follows its header directly, with no rows between.
  EXPECT_NE(readFile("e.orm").find("STRE    1(I8,5E14.0)\n      -1\n"), std::string::npos);
}

}  // namespace
