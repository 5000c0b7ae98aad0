/*
 * Checks the files written for modal results: CSV tables, Femap vectors, VTK fields and the
 * expansion of a cyclic sector to the full circle. Synthetic modes on small bent box meshes are
 * passed to the writers, and the text is read back from a scratch directory and compared with
 * values worked out by hand. The expansion also depends on the global conditions, so a test sets
 * the sector there before it calls the writer.
 */
#include <climits>
#include <sstream>

#include <gtest/gtest.h>

#include "FreshConditions.h"
#include "ModalTestSupport.h"
#include "TestSupport.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "linalg/CyclicModeExpansion.h"
#include "linalg/ModalResultFiles.h"

using testsupport::fileExists;
using testsupport::readFile;

namespace {

// Mode m has shape entry e = 100 m + e (1-based e), so every value names
// its mode and equation.
std::vector<solver::EigenMode> numberedModes(int count, int equations) {
  std::vector<solver::EigenMode> modes;
  for (int m = 1; m <= count; ++m) {
    solver::EigenMode mode;
    mode.modeId = m;
    mode.lambda = m * m;
    mode.omega = m;
    mode.frequencyHz = m * 10.0;
    for (int e = 1; e <= equations; ++e) mode.shape.push_back(100.0 * m + e);
    modes.push_back(mode);
  }
  return modes;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops the line ends, and a final newline adds no empty entry, so the size of the
  // result is the number of rows, header included.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class ModalFiles : public testsupport::FreshConditions {
 protected:
  testsupport::ScratchDir scratch;
};

}  // namespace

TEST_F(ModalFiles, NodalDisplacementReadsTheNodesUnknowns) {
  auto mesh = modaltest::annularSector(1, 1, 1, 90.0);
  const solver::EigenMode mode = numberedModes(1, 24)[0];
  fem::Node& node = mesh->nodeSet->nodes[2];
  // The node at stored index 2 holds equations 7, 8 and 9, which read 107, 108 and 109 in mode 1.
  EXPECT_EQ(solver::nodalModeDisplacement(node, mode), (std::array<double, 3>{{107, 108, 109}}));
  // No x unknown, a z equation beyond the shape, no potential at all.
  node.potential = std::make_unique<fem::Potential>();
  node.potential->setVariables(fem::Variable::DISPLACEMENT_X_GIVEN, 0, 0.5);
  node.potential->setVariables(fem::Variable::DISPLACEMENT_Y_UNKNOWN, 2, 1.0);
  node.potential->setVariables(fem::Variable::DISPLACEMENT_Z_UNKNOWN, 25, 1.0);
  // The prescribed x gives 0 and not its value 0.5, equation 2 reads 102, and equation 25 lies
  // past the 24 shape entries and gives 0.
  EXPECT_EQ(solver::nodalModeDisplacement(node, mode), (std::array<double, 3>{{0, 102, 0}}));
  node.potential.reset();
  EXPECT_EQ(solver::nodalModeDisplacement(node, mode), (std::array<double, 3>{{0, 0, 0}}));
}

TEST_F(ModalFiles, TablesListEveryModeAndNode) {
  auto mesh = modaltest::annularSector(1, 1, 1, 90.0);
  const auto modes = numberedModes(2, 24);
  ASSERT_TRUE(solver::writeModalFrequenciesCsv(modes, "dense_jacobi_generalized", 0));
  const auto table = lines(readFile("modal_frequencies.csv"));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[2],
            "2,4.000000000000000e+00,2.000000000000000e+00,2.000000000000000e+01,0.000000000000000e+00,"
            "0.000000000000000e+00,none,dense_jacobi_generalized");
  solver::writeModalModesCsv(modes, mesh.get());
  const auto rows = lines(readFile("modal_modes.csv"));
  ASSERT_EQ(rows.size(), 1u + 2 * 8);
  EXPECT_EQ(rows[1], "1," + std::to_string(mesh->nodeSet->nodes[0].id) +
                         ",1.010000000000000e+02,1.020000000000000e+02,1.030000000000000e+02");
  // Row 0 is the header and rows 1 to 8 are the eight nodes of mode 1, so row 9 opens mode 2:
  // nodes run fastest.
  EXPECT_EQ(rows[9].substr(0, 2), "2,");
}

TEST_F(ModalFiles, FemapVectorsAndVtkFieldsAreNamedByMode) {
  auto mesh = modaltest::annularSector(1, 1, 1, 90.0);
  const auto modes = numberedModes(3, 24);
  ASSERT_TRUE(solver::writeModalModesNeu(modes, mesh.get()));
  const std::string neu = readFile("modal_modes.neu");
  for (int id : {80011, 80014, 80021, 80034})
    EXPECT_NE(neu.find("1," + std::to_string(id) + ",1,\n"), std::string::npos) << id;
  EXPECT_NE(neu.find("MODE_002_UMAG_20Hz\n"), std::string::npos);
  ASSERT_TRUE(solver::writeModalModesVtk(modes, mesh.get()));
  const std::string vtk = readFile("modal_modes.vtk");
  EXPECT_NE(vtk.find("Velostra modal mode shapes\n"), std::string::npos);
  EXPECT_NE(vtk.find("VECTORS mode_003_displacement double\n"), std::string::npos);
  EXPECT_NE(vtk.find("SCALARS mode_001_displacement_magnitude double 1\n"), std::string::npos);
  auto big = numberedModes(1, 24);
  // Mode numbers are padded to three digits elsewhere in this test; a longer one must be written
  // whole, not cut.
  big[0].modeId = 1234;
  ASSERT_TRUE(solver::writeModalModesVtk(big, mesh.get()));
  EXPECT_NE(readFile("modal_modes.vtk").find("VECTORS mode_1234_displacement double\n"), std::string::npos);
  // Without a mesh: no shape files, a header-only shape table.
  std::remove("modal_modes.vtk");
  // The file from the calls above was removed first, so the absence check below speaks for this
  // call alone.
  EXPECT_FALSE(solver::writeModalModesVtk(modes, nullptr));
  EXPECT_FALSE(solver::writeModalModesNeu(modes, nullptr));
  EXPECT_FALSE(solver::writeModalCyclicFullExpansion(modes, nullptr));
  EXPECT_FALSE(fileExists("modal_modes.vtk"));
}

TEST(CyclicModeExpansion, SectorCountFromSwitchAndAngle) {
  struct Case {
    int enabled;
    double angle;
    int sectors;
  } cases[] = {{0, 45.0, 2}, {1, 0.0, 2}, {1, -5.0, 2}, {1, 45.0, 8}, {1, 144.0, 3},
               {1, 7.0, 51}, {1, 0.5, 360}, {1, 500.0, 1}, {1, 1e-300, 360}};
  // The count is 360 / angle, rounded and kept within 1 .. 360: 144 gives 2.5 and so 3, 7 gives
  // 51.4 and so 51, 0.5 gives 720 and so 360. With the switch off or an angle not above zero it is
  // 2. The quotient for 1e-300 is far beyond int and must still end at 360.
  for (const Case& c : cases) EXPECT_EQ(solver::cyclicSectorCount(c.enabled, c.angle), c.sectors) << c.angle;
}

// A sector detected from 0 to 180 degrees.
void detectHalf() {
  // Changes the global conditions, so it has to run before the writer is called. A sector of 180
  // degrees makes two copies.
  auto& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
  cyclic.ENABLED = 1;
  cyclic.detected_theta_min_deg = 0.0;
  cyclic.detected_theta_max_deg = cyclic.detected_sector_deg = 180.0;
}

TEST_F(ModalFiles, HalfModelTakesItsSignFromTheCutFaces) {
  auto mesh = modaltest::annularSector(1, 2, 1, 180.0);
  detectHalf();
  const int n = mesh->nodeSet->no_nodes;
  // Mode 1 pushes every node along +x: the cut faces at 0 and 180 degrees,
  // the low one turned by half a circle, give -ux_a ux_b < 0, so copy 1 is
  // negated. Mode 2 moves along +z: +1.
  std::vector<solver::EigenMode> modes = numberedModes(2, 3 * n);
  // Overwrites the numbered shapes with unit motions; the ids and frequencies of 10 and 20 Hz stay
  // and show up in the table rows.
  for (int i = 0; i < n; ++i) {
    for (int d = 0; d < 3; ++d) {
      modes[0].shape[3 * i + d] = d == 0 ? 1.0 : 0.0;
      modes[1].shape[3 * i + d] = d == 2 ? 1.0 : 0.0;
    }
  }
  ASSERT_TRUE(solver::writeModalCyclicFullExpansion(modes, mesh.get()));
  const auto table = lines(readFile("modal_cyclic_full_expansion.csv"));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], "mode_id,frequency_hz,cyclic_sign,sector_count,sector_angle_deg,boundary_pair_count,"
                      "boundary_dot_sum");
  // Four nodes stand on each cut face.
  EXPECT_EQ(table[1], "1,1.000000000000000e+01,-1,2,1.800000000000000e+02,4,-4.000000000000000e+00");
  EXPECT_EQ(table[2], "2,2.000000000000000e+01,1,2,1.800000000000000e+02,4,4.000000000000000e+00");
  const std::string vtk = readFile("modal_modes_cyclic_full.vtk");
  EXPECT_NE(vtk.find("POINTS " + std::to_string(2 * n) + " double\n"), std::string::npos);
  // Two elements in two copies make 4 cells, and each takes 9 integers, its node count and eight
  // nodes: 36. The 2 n points above show that the copies do not share their seam nodes.
  EXPECT_NE(vtk.find("CELLS 4 36\n"), std::string::npos);
  EXPECT_NE(vtk.find("SCALARS mode_001_cyclic_sign int 1\n"), std::string::npos);
}

TEST_F(ModalFiles, ExpandedIdsUseOffsetsAndIdsBeyondIntSkipTheFile) {
  auto mesh = modaltest::annularSector(1, 1, 1, 45.0);
  conditions.structural_input.structural_cyclic_sector_bc.ENABLED = 1;
  conditions.structural_input.structural_cyclic_sector_bc.detected_sector_deg = 45.0;
  // The raised ids make the offsets recognisable: 1500 and 1900 are the largest node and element
  // id plus 1000.
  mesh->nodeSet->nodes[7].id = 500;
  mesh->elementSet->volumeElements[0].id = 900;
  const auto modes = numberedModes(1, 24);
  ASSERT_TRUE(solver::writeModalCyclicFullExpansion(modes, mesh.get()));
  const std::string vtk = readFile("modal_modes_cyclic_full.vtk");
  // Node 7 in copy 2: 7 + 2 x 1500; element 900 in copy 1: 900 + 1900.
  EXPECT_NE(vtk.find("\n3007\n"), std::string::npos);
  EXPECT_NE(vtk.find("CELL_DATA 8\nSCALARS element_id int 1\nLOOKUP_TABLE default\n900\n2800\n"), std::string::npos);
  // The seam sum is formed for every count of copies (it decides the sign).
  EXPECT_EQ(lines(readFile("modal_cyclic_full_expansion.csv"))[1].rfind(
                "1,1.000000000000000e+01,1,8,4.500000000000000e+01,4,", 0),
            0u);

  std::remove("modal_modes_cyclic_full.vtk");
  // INT_MAX / 4 is 536870911. Eight copies with separate id ranges of that size would reach 8 x
  // 536870911 = 4294967288, beyond the int limit of 2147483647.
  mesh->nodeSet->nodes[7].id = INT_MAX / 4;
  {
    utility::Checker checker;
    EXPECT_FALSE(solver::writeModalCyclicFullExpansion(modes, mesh.get()));
  }
  EXPECT_FALSE(fileExists("modal_modes_cyclic_full.vtk"));
  EXPECT_NE(readFile("check").find("STRUCTURAL_MODAL: cyclic full-circle expansion skipped: expanded ids of 8 "
                                   "sectors exceed the int range"),
            std::string::npos);
}

// Copying a whole ring or a beam around the axis would lay it over itself:
// without a detected sector there is no full circle to fill.
TEST_F(ModalFiles, NoSectorDetectedWritesNoExpansion) {
  auto mesh = modaltest::annularSector(1, 2, 1, 180.0);
  const auto modes = numberedModes(1, 3 * mesh->nodeSet->no_nodes);
  auto& cyclic = conditions.structural_input.structural_cyclic_sector_bc;
  struct Case {
    int enabled;
    double sector;
  } cases[] = {{0, 0.0}, {1, 0.0}, {0, 180.0}};
  // cyclicSectorCount returns 2 for these three cases as well, so the count cannot tell the writer
  // to stop; it must refuse on the switch and the detected angle, and leave neither file behind.
  for (const Case& c : cases) {
    cyclic.ENABLED = c.enabled;
    cyclic.detected_theta_max_deg = cyclic.detected_sector_deg = c.sector;
    EXPECT_FALSE(solver::writeModalCyclicFullExpansion(modes, mesh.get())) << c.enabled << " " << c.sector;
    EXPECT_FALSE(fileExists("modal_modes_cyclic_full.vtk"));
    EXPECT_FALSE(fileExists("modal_cyclic_full_expansion.csv"));
  }
  // The same mesh and modes now succeed, which pins the refusals above on the conditions.
  detectHalf();
  EXPECT_TRUE(solver::writeModalCyclicFullExpansion(modes, mesh.get()));
}
