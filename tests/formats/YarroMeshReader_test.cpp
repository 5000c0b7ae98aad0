/*
 * Checks the loading of a mesh from two small text files written on the spot: a main file with
 * header, connectivity and coordinates, and a range file that gives runs of elements their
 * material number. All tests but the last go through one helper that writes both files, loads them
 * and hands back the mesh, or lets a refusal escape to the test. The last one builds its files
 * itself, because it must stretch the main file before it is opened. Each test creates a scratch
 * directory first, since the file names are relative.
 */
#include "formats/YarroMeshReader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/config/Conditions.h"
#include "core/elements/SurfaceElementType.h"
#include "core/elements/VolumeElementType.h"
#include "core/io/Error.h"
#include "core/io/RunRefusal.h"
#include "tests/TestSupport.h"

namespace {

// Both files and the reader are destroyed on return, so the callers look at a mesh that has
// outlived them.
std::unique_ptr<fem::Mesh> readYarro(const std::string& main, const std::string& range) {
  fem::ElementType::initializeElementType();
  testsupport::writeFile("mesh.dat", main);
  testsupport::writeFile("range.dat", range);
  io::File mainFile("mesh.dat", io::File::TEXT_FILE);
  io::File rangeFile("range.dat", io::File::TEXT_FILE);
  io::YarroMeshReader reader(&mainFile, &rangeFile);
  return reader.loadMesh();
}

TEST(YarroMeshReader, ThreeDimensionalTetrahedron) {
  testsupport::ScratchDir scratch;
  // The header announces four nodes and one element, so one connectivity line and four coordinate
  // lines follow. The range line "1 1 5" gives elements 1 to 1 the material 5.
  auto mesh = readYarro("4 1 0 0 1.0 0 0\n1 2 3 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n", "1 1 5\n");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->no_volumeElements, 1);
  const auto& e = mesh->elementSet->volumeElements[0];
  EXPECT_EQ(e.elementType, &fem::VolumeElementType::TETRA_N4E6);
  EXPECT_EQ(e.id, 1);
  EXPECT_EQ(e.materialNumber, 5);
  EXPECT_EQ(e.getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
  // Node ids count from 1 but the array from 0: nodes[3] is node 4, read from "0 0 1".
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[3].z, 1.0);
}

TEST(YarroMeshReader, TwoDimensionalScaledTriangles) {
  testsupport::ScratchDir scratch;
  // Cleared so that the 1 expected below can only come from the load.
  conditions.UNIT = 0;
  // Here the coordinates have two columns and the scale is 1000. Coordinates are divided by it:
  // node 4 at "1000 2000" becomes x = 1, y = 2, and z is filled with 0.
  auto mesh = readYarro("4 2 1 0 1000 0 0\n1 2 3\n2 4 3\n0 0\n1000 0\n0 2000\n1000 2000\n",
                        "1 1 3\n2 2 4\n");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(conditions.UNIT, 1);
  ASSERT_EQ(mesh->no_surfaceElements, 2);
  EXPECT_EQ(mesh->elementSet->surfaceElements[1].elementType, &fem::SurfaceElementType::TRIANGLE_N3E3);
  EXPECT_EQ(mesh->elementSet->surfaceElements[1].materialNumber, 4);
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[3].x, 1.0);
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[3].y, 2.0);
  EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[3].z, 0.0);
}

TEST(YarroMeshReader, EmptyMainFileLoadsNothing) {
  testsupport::ScratchDir scratch;
  // An empty main file yields a null mesh, not a refusal.
  EXPECT_EQ(readYarro("", ""), nullptr);
}

TEST(YarroMeshReader, FilesItCannotCompleteAreRefused) {
  testsupport::ScratchDir scratch;
  const std::string tetra = "1 2 3 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
  struct Case {
    std::string main, range, message;
  };
  const std::vector<Case> cases = {
      {"4 1 0 0 0 0 0\n" + tetra, "1 1 5\n", "the coordinate scale is 0"},
      {"4 1 0 0 1 0 0\n" + tetra, "1 2 5\n", "the range 1 to 2 lies outside elements 1 to 1"},
      {"4 1 0 0 1 0 0\n" + tetra, "0 1 5\n", "the range 0 to 1 lies outside elements 1 to 1"},
      {"4 2 0 0 1 0 0\n1 2 3 4\n1 2 3 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n", "1 1 5\n",
       "element 2 is covered by no range line"},
      {"4 1 0 0 1 0 0\n1 2 3 4\n0 0 0\n1 0 0\n", "1 1 5\n",
       "the coordinates hold fewer numbers than the header announces"},
      // Counts the 40 bytes cannot hold are refused before anything is allocated.
      {"2000000000 2000000000 0 0 1 0 0\n1 2 3 4\n", "1 1 5\n",
       "the header announces 2000000000 nodes and 2000000000 elements but its 40 bytes cannot hold them"},
  };
  for (const Case& c : cases) {
    // Code 0 and an empty text stand for "no refusal", so a load that wrongly succeeds fails both
    // checks below.
    int code = 0;
    std::string text;
    try {
      readYarro(c.main, c.range);
    } catch (const utility::RunRefusal& refused) {
      code = refused.code();
      text = refused.what();
    }
    EXPECT_EQ(text, "**** Yarro mesh mesh.dat is not read: " + c.message + " ****");
    EXPECT_EQ(code, 3) << c.message;
  }
}

// A header whose counts a sparse file seems to hold (its size passes the
// check, its bytes are zeros) reserves nothing before the records show up:
// the load ends at the first record that is not there, and the process has
// not grown by the gigabytes the counts would take (200 million nodes and
// elements are about 20 GB of mesh).
TEST(YarroMeshReader, ASparseFileWhoseHeaderClaimsMoreThanItHoldsReservesNothing) {
  testsupport::ScratchDir scratch;
  const std::string header = "200000000 200000000 0 0 1 0 0\n";
  testsupport::writeFile("range.dat", "1 1 5\n");
  testsupport::writeFile("mesh.dat", header);
  // 4,000,000,000 bytes over 400 million announced records leave 10 bytes for each, enough for the
  // size check to let the header pass.
  ASSERT_EQ(truncate("mesh.dat", 4000000000LL), 0);
  fem::ElementType::initializeElementType();
  // ru_maxrss is the peak of the process and does not fall when memory is freed, so even a
  // short-lived reservation that raises the peak shows in the difference.
  struct rusage before;
  getrusage(RUSAGE_SELF, &before);
  std::string text;
  try {
    io::File mainFile("mesh.dat", io::File::TEXT_FILE);
    io::File rangeFile("range.dat", io::File::TEXT_FILE);
    io::YarroMeshReader reader(&mainFile, &rangeFile);
    reader.loadMesh();
  } catch (const utility::RunRefusal& refused) {
    text = refused.what();
  }
  struct rusage after;
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(text,
            "**** Yarro mesh mesh.dat is not read: the connectivity holds fewer node numbers than the header "
            "announces ****");
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100L * 1024);  // kilobytes: less than 100 MB
}

}  // namespace
