/*
 * Checks the FEMAP mesh writer and reader against each other and against hand-written text. The
 * first half writes single-element meshes to disk and either reads them back or compares the exact
 * record text; the second half builds small version 4.41 files from kHeader, nodeLine and
 * tetraRecord and looks at what the reader makes of them. The last test sends the mesh through the
 * ORMEL format as well and compares the resulting VTK files. Each file has to be written and
 * closed before it is read, which is why writeFemap closes the writer itself.
 */
#include <gtest/gtest.h>

#include "core/io/Error.h"
#include "formats/FEMAPMeshReader.h"
#include "formats/FEMAPMeshWriter.h"
#include "formats/ORMELMeshReader.h"
#include "formats/ORMELMeshWriter.h"
#include "formats/VtkUnstructuredGridWriter.h"
#include "tests/TestSupport.h"
#include "tests/formats/ElementMeshes.h"
#include "tests/formats/MeshCompare.h"

namespace {

using fem::SurfaceElementType;
using fem::VolumeElementType;

// Returns whatever the reader gives, null included, so each caller checks the pointer before using
// the mesh. The file and the reader are gone by then.
std::unique_ptr<fem::Mesh> readFemap(const std::string& path) {
  io::File file(path.c_str(), io::File::TEXT_FILE);
  io::FEMAPMeshReader reader(&file);
  return reader.loadMesh();
}

// The writer is closed only if the mesh was written; a failure of either step gives false.
bool writeFemap(const std::string& path, fem::Mesh* mesh) {
  io::File file(path.c_str(), io::File::TEXT_FILE);
  io::FEMAPMeshWriter writer(&file);
  return writer.writeMesh(mesh) && writer.close();
}

// The element type expected after a round trip. FEMAP output does not keep every variant apart:
// the 20-node brick with 12 edges and the 27-node brick both come back as HEXA_N20E36, and the
// 8-node and 9-node quads with more edges as QUAD_N8E4. Every other type is expected back
// unchanged.
const fem::ElementType* femapReadType(const fem::ElementType* t) {
  if (t == &VolumeElementType::HEXA_N20E12 || t == &VolumeElementType::HEXA_N27E54)
    return &VolumeElementType::HEXA_N20E36;
  if (t == &SurfaceElementType::QUAD_N8E10 || t == &SurfaceElementType::QUAD_N9E12)
    return &SurfaceElementType::QUAD_N8E4;
  return t;
}

// A node record of 15 fields: the id, ten fixed fields, x, y, z and one closing field after z.
// StatedVersionSelectsTheRecordLayout builds its own lines because it needs the shorter form
// without that last field.
std::string nodeLine(int id, double x, double y, double z) {
  char text[128];
  std::snprintf(text, sizeof text, "%d,0,0,1,46,0,0,0,0,0,0,%12.5e,%12.5e,%12.5e,0,\n", id, x, y, z);
  return text;
}

// The block that states version 4.41, framed by its two -1 lines. The record helpers here follow
// that version's layout, so changing the number means changing them too.
const char* kHeader = "   -1\n   100\n<NULL>\n4.41,\n   -1\n";

// A seven-line element record of topology 6. The fourth corner goes in slot 5 and slot 4 stays 0:
// nodes 1, 2, 3, 4 give the slots 1,2,3,0,4,0,0,0,0,0.
std::string tetraRecord(int id, int a, int b, int c, int d) {
  return std::to_string(id) + ",124,1,25,6,1,0,0,\n" + std::to_string(a) + "," + std::to_string(b) +
         "," + std::to_string(c) + ",0," + std::to_string(d) +
         ",0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0,\n0.,0.,0.,\n0.,0.,0.,\n0.,0.,0.,\n"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n";
}

TEST(FEMAPMesh, EveryTypeRoundTrips) {
  testsupport::ScratchDir scratch;
  for (const auto& c : formatstest::allTypes()) {
    auto mesh = formatstest::singleElementMesh(c);
    ASSERT_TRUE(writeFemap("m.neu", mesh.get()));
    auto back = readFemap("m.neu");
    ASSERT_NE(back, nullptr) << c.type->name;
    formatstest::expectSameSingleElementMesh(*mesh, *back, femapReadType(c.type), 1e-4, c.type->name);
  }
}

// Compares exact text, since a round trip would also pass if the writer and the reader shared the
// same wrong slot order.
TEST(FEMAPMesh, RecordSlotsOfTriangleQuadAndPyramid) {
  testsupport::ScratchDir scratch;
  const auto types = formatstest::allTypes();
  struct Case {
    int typeIndex;
    std::string head, slots;
  };
  // Internal node k has id 10 + 3 (k - 1).
  const std::vector<Case> cases = {
      {16, "7,124,5,0,3,1,0,0,", "10,13,16,0,19,22,25,0,0,0,"},
      {12, "7,124,5,18,5,1,0,0,", "10,13,16,19,22,31,25,28,0,0,"},
      {8, "7,124,5,25,7,1,0,0,", "10,16,13,0,10,19,22,0,0,0,"},
  };
  for (const Case& c : cases) {
    auto mesh = formatstest::singleElementMesh(types[c.typeIndex]);
    ASSERT_TRUE(writeFemap("r.neu", mesh.get()));
    const std::string text = testsupport::readFile("r.neu");
    const std::string record = c.head + "\n" + c.slots + "\n0,0,0,0,0,0,0,0,0,0,\n0.,0.,0.,\n0.,0.,0.,\n"
                               "0.,0.,0.,\n0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n   -1\n";
    // The searched text ends with the block's -1 line, so nothing may stand between the record and
    // the end of its block.
    EXPECT_NE(text.find(record), std::string::npos) << text;
    const std::string start = std::string(kHeader) + "   -1\n   403\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
  }
}

TEST(FEMAPMesh, SecondNodeAndElementBlocksAreKept) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  std::string text = kHeader;
  text += "   -1\n   403\n" + nodeLine(1, 0, 0, 0) + nodeLine(2, 1, 0, 0) + nodeLine(3, 0, 1, 0) + "   -1\n";
  // Element 1 uses node 4, which is defined only in the node block after it. The reader therefore
  // cannot settle node references until it has read the later blocks.
  text += "   -1\n   404\n" + tetraRecord(1, 1, 2, 3, 4) + "   -1\n";
  text += "   -1\n   403\n" + nodeLine(4, 0, 0, 1) + nodeLine(5, 1, 1, 1) + "   -1\n";
  text += "   -1\n   404\n" + tetraRecord(2, 2, 3, 4, 5) + "   -1\n";
  testsupport::writeFile("b.neu", text);
  auto mesh = readFemap("b.neu");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->nodeSet->no_nodes, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mesh->nodeSet->nodes[i].id, i + 1);
  ASSERT_EQ(mesh->elementSet->no_volumeElements(), 2);
  EXPECT_EQ(mesh->elementSet->volumeElements[0].getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(mesh->elementSet->volumeElements[1].getNodeIds(), (std::vector<int>{2, 3, 4, 5}));
}

TEST(FEMAPMesh, StatedVersionSelectsTheRecordLayout) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  // Version 4.41 node records end after z; a reader that took 4.41 for a
  // later version would read one token more and swallow the next record.
  std::string nodes;
  // These lines have 14 fields and x equals the id, so a record that was skipped or shifted shows
  // up in the ids or in x below.
  for (int id = 1; id <= 4; ++id)
    nodes += std::to_string(id) + ",0,0,1,46,0,0,0,0,0,0," + std::to_string(id) + ".,0.,0.\n";
  const std::string body = "   -1\n   404\n" + tetraRecord(8, 1, 2, 3, 4) + "   -1\n";
  testsupport::writeFile("v.neu", std::string(kHeader) + "   -1\n   403\n" + nodes + "   -1\n" + body);
  testing::internal::CaptureStdout();
  io::File file("v.neu", io::File::TEXT_FILE);
  io::FEMAPMeshReader reader(&file);
  auto mesh = reader.loadMesh();
  // The printed version has one decimal, while the stored one must stay 4.41.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Version: 4.4\n");
  EXPECT_DOUBLE_EQ(reader.version, 4.41);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->nodeSet->no_nodes, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh->nodeSet->nodes[i].id, i + 1);
    EXPECT_DOUBLE_EQ(mesh->nodeSet->nodes[i].x, i + 1.0);
  }
}

TEST(FEMAPMesh, LineWithEmptySecondSlotIsNotAnElement) {
  testsupport::ScratchDir scratch;
  fem::ElementType::initializeElementType();
  std::string text = kHeader;
  text += "   -1\n   403\n" + nodeLine(1, 0, 0, 0) + nodeLine(2, 1, 0, 0) + "   -1\n";
  // Slot 1 holds node 1 and slot 2 is 0. As this is the file's only element, the load gives null.
  text += "   -1\n   404\n9,124,1,1,0,1,0,0,\n1,0,0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,0,0,\n"
          "0.,0.,0.,\n0.,0.,0.,\n0.,0.,0.,\n0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n   -1\n";
  testsupport::writeFile("l.neu", text);
  EXPECT_EQ(readFemap("l.neu"), nullptr);
  testsupport::writeFile("h.neu", "   -1\n   403\n" + nodeLine(1, 0, 0, 0) + "   -1\n");
  EXPECT_EQ(readFemap("h.neu"), nullptr);  // no header block
}

// FEMAP -> mesh -> ORMEL -> mesh -> VTK gives the same file as FEMAP -> mesh
// -> VTK, for a mesh of every type ORMEL keeps.
TEST(FEMAPMesh, OrmelDetourKeepsNodesAndConnectivity) {
  testsupport::ScratchDir scratch;
  for (const auto& c : formatstest::allTypes()) {
    if (c.type == &SurfaceElementType::LINE_N2E1) continue;  // ORMEL keeps no line elements
    auto mesh = formatstest::singleElementMesh(c);
    ASSERT_TRUE(writeFemap("in.neu", mesh.get()));
    // The detour starts from the mesh as read back, so the types FEMAP merges are already merged
    // on both paths and cannot cause a difference.
    auto direct = readFemap("in.neu");
    ASSERT_NE(direct, nullptr);
    {
      // This scope ends the writer and its file before the same path is opened for reading.
      io::File file("via.orm", io::File::TEXT_FILE);
      io::ORMELMeshWriter writer(&file);
      ASSERT_TRUE(writer.writeMesh(direct.get()));
      ASSERT_TRUE(writer.close());
    }
    io::File file("via.orm", io::File::TEXT_FILE);
    io::ORMELMeshReader reader(&file);
    auto viaOrmel = reader.loadMesh();
    ASSERT_NE(viaOrmel, nullptr) << c.type->name;
    // Both files get the same title, so differing text can only come from the meshes.
    ASSERT_TRUE(io::writeMeshVtk("direct.vtk", direct.get(), "m"));
    ASSERT_TRUE(io::writeMeshVtk("via.vtk", viaOrmel.get(), "m"));
    EXPECT_EQ(testsupport::readFile("direct.vtk"), testsupport::readFile("via.vtk")) << c.type->name;
  }
}

}  // namespace
